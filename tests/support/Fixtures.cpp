/*
 * Helpers for tests: byte files, guards that change an environment variable or the process's
 * file-size limit and restore it on destruction, a fixture giving each test a fresh main window,
 * and builders for test text.
 */
#include "Fixtures.h"

#include <QFile>

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // A marker instead of a failure, so a comparison with the expected bytes fails and shows it.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// The old value and whether it was set are read before the change; FName keeps the caller's
// pointer, so the name must outlive the object.
TScopedVariable::TScopedVariable(const char *name, const char *value)
    : FName(name), FSaved(qgetenv(name)), FWasSet(qEnvironmentVariableIsSet(name))
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

TScopedVariable::~TScopedVariable()
{
    if (FWasSet)
        qputenv(FName, FSaved);
    else
        qunsetenv(FName);
}

TFileSizeLimit::TFileSizeLimit(rlim_t bytes)
{
    // Only the soft limit changes; the hard limit is kept, and the saved pair is restored whole.
    getrlimit(RLIMIT_FSIZE, &FSaved);
    rlimit limit = FSaved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &FSaved);
}

void TFormTest::SetUp()
{
    ASSERT_TRUE(Folder.isValid());
    Form = std::make_unique<TScrivaneForm>();
}

void TFormTest::TurnWordWrapOff()
{
    if (Form->mni_WordWrap->Checked())
        Form->mni_WordWrap->Click();
}

void TFormTest::TearDown()
{
    // Leave without the unsaved-changes prompt.
    if (Form)
        Form->Memo1->SetModified(false);
    Form.reset();
}

QString NumberedLines(const QString &format, qsizetype units)
{
    QString text;
    // Whole lines are appended until the size reaches units. With "L%1\r\n" and 10 units, two
    // 5-unit lines give exactly 10.
    for (int i = 0; text.size() < units; ++i)
        text += format.arg(i);
    return text;
}

QString WithEscapes(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'{' && i + 3 < text.size() && text[i + 3] == u'}') {
            // "{80}" becomes U+DC80; digits that do not parse give 0, hence U+DC00.
            result += QChar(char16_t(0xDC00 + text.mid(i + 1, 2).toUInt(nullptr, 16)));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}
