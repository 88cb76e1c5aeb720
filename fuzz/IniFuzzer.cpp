// The settings file reader and writer on whatever a file may hold: reading
// never fails, a written value reads back from the file, the other entries
// keep their values, and every other line of a file in a code page keeps its
// bytes.
#include <QDir>
#include <QFile>
#include <cstdio>
#include <unistd.h>

#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/files/IniFile.h"
#include "platform/files/TextFile.h"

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

// The lines of a file in a single-byte-unit code page, each with its line
// feed; a last line without one gets the CR LF a write adds after it.
QByteArrayList LinesOf(const QByteArray &bytes)
{
    QByteArrayList lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lineFeed = bytes.indexOf('\n', start);
        const qsizetype end = lineFeed < 0 ? bytes.size() : lineFeed + 1;
        lines << bytes.mid(start, end - start) + (lineFeed < 0 ? "\r\n" : "");
        start = end;
    }
    return lines;
}

// A write changes the entry's line in place when there was one, or else adds
// lines: then the old lines appear in the new file in their order.
bool KeepsOtherLines(const QByteArray &before, const QByteArray &after, bool entryExisted)
{
    const QByteArrayList old = LinesOf(before), kept = LinesOf(after);
    if (entryExisted) {
        if (old.size() != kept.size())
            return false;
        qsizetype changed = 0;
        for (qsizetype i = 0; i < old.size(); ++i)
            changed += old[i] != kept[i];
        return changed <= 1;
    }
    qsizetype next = 0;
    for (const QByteArray &line : old) {
        const qsizetype found = kept.indexOf(line, next);
        if (found < 0)
            return false;
        next = found + 1;
    }
    return true;
}

bool HasSignature(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    const QString codePage = QString::fromLatin1(CodePages[input.Byte() % std::size(CodePages)]);
    const QString section = input.Units(6), key = input.Units(6), value = input.Units(40);
    const QString otherSection = input.Units(6), otherKey = input.Units(6);
    const QByteArray before = input.Rest();
    WriteFile(ScratchFile(), before);

    TIniFile ini(ScratchFile(), codePage);
    const QString otherBefore = ini.ReadString(otherSection, otherKey, QStringLiteral("<none>"));
    ini.ReadInteger(section, key, 7);
    ini.ReadBool(section, key, true);
    FUZZ_CHECK(ini.ReadString(section, key, {}).size() <= TIniFile::MaxValueLength);

    if (!IsPlainName(section) || !IsPlainName(key) || !IsPlainValue(value))
        return 0;
    // A value never holds a line feed.
    const bool entryExisted = ini.ReadString(section, key, QStringLiteral("\n")) != QStringLiteral("\n");
    ini.WriteString(section, key, value);
    try {
        ini.UpdateFile();
    } catch (const EIniFileException &) {
        abort(); // the scratch file is always writable
    }
    const TIniFile written(ScratchFile(), codePage);
    FUZZ_CHECK(written.ReadString(section, key, QStringLiteral("<none>")) == value);
    const bool sameEntry = section.compare(otherSection, Qt::CaseInsensitive) == 0 &&
                           key.compare(otherKey, Qt::CaseInsensitive) == 0;
    // The documented exception: the last byte of a UTF-16 file of odd length,
    // kept as it was read, becomes U+FFFD once a line follows it.
    const bool oddUtf16 = before.startsWith("\xFF\xFE") && before.size() % 2 != 0;
    if (!sameEntry && !oddUtf16 && IsPlainName(otherSection) && IsPlainName(otherKey))
        FUZZ_CHECK(written.ReadString(otherSection, otherKey, QStringLiteral("<none>")) == otherBefore);
    // A file turned into UTF-8 because of the value is encoded anew.
    const QByteArray after = ReadFileBytes(ScratchFile());
    if (!HasSignature(before) && !HasSignature(after))
        FUZZ_CHECK(KeepsOtherLines(before, after, entryExisted));
    return 0;
}
