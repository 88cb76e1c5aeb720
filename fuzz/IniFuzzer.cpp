// The settings file reader and writer on whatever a file may hold: reading
// never fails, a written value reads back, and the other entries keep their
// values.
#include <QDir>
#include <QFile>
#include <cstdio>
#include <unistd.h>

#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

namespace {

const char *const CodePages[] = {"UTF-8", "GBK", "CP1252"};

// Names the writer can store as they are: no blanks around them, no line
// breaks, nothing that makes a line look like a section or an entry.
bool IsPlainName(const QString &name)
{
    if (name.isEmpty() || name != name.trimmed() || name.startsWith(u'[') || name.startsWith(u';'))
        return false;
    for (QChar c : name)
        if (c == u'=' || c == u']' || c == u'\r' || c == u'\n' || c.isSurrogate() || c.unicode() == 0 ||
            c.unicode() == 0xFFFD)
            return false;
    return true;
}

bool IsPlainValue(const QString &value)
{
    if (value != value.trimmed() || value.size() > TIniFile::MaxValueLength)
        return false;
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return false;
    for (QChar c : value)
        if (c == u'\r' || c == u'\n' || c.isSurrogate() || c.unicode() == 0 || c.unicode() == 0xFFFD)
            return false;
    return true;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
}

const QString &ScratchFile()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/scrivane-ini-fuzz-%1.ini").arg(getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    const QString codePage = QString::fromLatin1(CodePages[input.Byte() % std::size(CodePages)]);
    const QString section = input.Units(6), key = input.Units(6), value = input.Units(40);
    const QString otherSection = input.Units(6), otherKey = input.Units(6);
    WriteFile(ScratchFile(), input.Rest());

    TIniFile ini(ScratchFile(), codePage);
    const QString otherBefore = ini.ReadString(otherSection, otherKey, QStringLiteral("<none>"));
    ini.ReadInteger(section, key, 7);
    ini.ReadBool(section, key, true);
    FUZZ_CHECK(ini.ReadString(section, key, {}).size() <= TIniFile::MaxValueLength);

    if (!IsPlainName(section) || !IsPlainName(key) || !IsPlainValue(value))
        return 0;
    try {
        ini.WriteString(section, key, value);
    } catch (const EIniFileException &) {
        abort(); // the scratch file is always writable
    }
    FUZZ_CHECK(ini.ReadString(section, key, QStringLiteral("<none>")) == value);
    const bool sameEntry = section.compare(otherSection, Qt::CaseInsensitive) == 0 &&
                           key.compare(otherKey, Qt::CaseInsensitive) == 0;
    if (!sameEntry && IsPlainName(otherSection) && IsPlainName(otherKey))
        FUZZ_CHECK(ini.ReadString(otherSection, otherKey, QStringLiteral("<none>")) == otherBefore);
    return 0;
}
