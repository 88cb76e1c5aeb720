#include "platform/files/IniFile.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/files/TextCodec.h"
#include "platform/files/TextFile.h"

namespace {

// One line of the file. Raw holds the line's bytes, break included, exactly as
// read; a line that is new or changed has no Raw and is encoded on writing.
struct TProfileLine {
    QString Text; // without its line break
    QString Break; // "\r\n", "\n", or empty for a last line without one
    QByteArray Raw;
};

} // namespace

struct TIniProfile {
    TEncoding Encoding;
    std::vector<TProfileLine> Lines;
};

namespace {

const QString CRLF = QStringLiteral("\r\n");

enum class TLineKind { Section, Key, Other };

struct TParsedLine {
    TLineKind Kind = TLineKind::Other;
    QString Name;
    QString Value; // untrimmed, for keys
};

// The lines of the first section of a name: its header and the index past
// its last line. Header is -1 when there is no such section.
struct TSectionSpan {
    qsizetype Header = -1;
    qsizetype End = 0;
};

QByteArray EncodeLine(const QString &text, const TEncoding &encoding)
{
    return EncodeText(text, encoding).mid(SignatureOf(encoding).size());
}

bool IsAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

QString DecodeLine(const QByteArray &content, const TEncoding &encoding)
{
    // Most lines of a settings file are ASCII, which every code page and
    // UTF-8 read alike; a large file loads without a decoder call per line.
    if (encoding.kind != TEncoding::UTF16LE && IsAscii(content))
        return QString::fromLatin1(content);
    // In the code page, a leading line feed keeps the line's first bytes from
    // being taken for a signature; it comes back as CR LF.
    QString text = encoding.kind == TEncoding::Ansi ? DecodeText('\n' + content, encoding.Codeset).Text.mid(2)
                                                     : DecodeText(SignatureOf(encoding) + content, QString()).Text;
    // A line holds no line feed: a CR LF here is a lone CR that the decoder
    // made a line break, and it stays a CR, or writing the line would split it.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
}

TEncoding EncodingBySignature(const QByteArray &bytes, const QString &ansiCodeset)
{
    for (TEncoding::Kind kind : {TEncoding::UTF8, TEncoding::UTF16LE}) {
        const TEncoding encoding{kind, {}};
        if (bytes.startsWith(SignatureOf(encoding)))
            return encoding;
    }
    return TEncoding::AnsiOf(ansiCodeset);
}

qsizetype CodeUnitSize(const TEncoding &encoding)
{
    return encoding.kind == TEncoding::UTF16LE ? 2 : 1;
}

// Lines end at a line feed, in code units of the encoding.
TIniProfile ParseProfile(const QByteArray &bytes, const QString &ansiCodeset)
{
    TIniProfile profile;
    profile.Encoding = EncodingBySignature(bytes, ansiCodeset);
    const qsizetype unit = CodeUnitSize(profile.Encoding);
    const QByteArray lineFeed = EncodeLine(QStringLiteral("\n"), profile.Encoding);
    const QByteArray carriageReturn = EncodeLine(QStringLiteral("\r"), profile.Encoding);
    qsizetype start = SignatureOf(profile.Encoding).size();
    while (start < bytes.size()) {
        qsizetype end = bytes.size();
        bool endsInLineFeed = false;
        for (qsizetype i = bytes.indexOf(lineFeed, start); i >= 0; i = bytes.indexOf(lineFeed, i + 1)) {
            if ((i - start) % unit == 0) {
                end = i + unit;
                endsInLineFeed = true;
                break;
            }
        }
        TProfileLine line;
        line.Raw = bytes.mid(start, end - start);
        QByteArray content = line.Raw;
        // Only a line feed found on a unit boundary ends a line: the last
        // bytes of a UTF-16 file of odd length may look like one.
        if (endsInLineFeed) {
            content.chop(unit);
            line.Break = QStringLiteral("\n");
            if (content.endsWith(carriageReturn)) {
                content.chop(unit);
                line.Break = CRLF;
            }
        }
        line.Text = DecodeLine(content, profile.Encoding);
        profile.Lines.push_back(std::move(line));
        start = end;
    }
    return profile;
}

QByteArray SerialiseProfile(const TIniProfile &profile)
{
    QByteArray bytes = SignatureOf(profile.Encoding);
    for (const TProfileLine &line : profile.Lines)
        bytes += line.Raw.isEmpty() ? EncodeLine(line.Text + line.Break, profile.Encoding) : line.Raw;
    return bytes;
}

TParsedLine ParseLine(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        return {TLineKind::Section, trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}};
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return {};
    return {TLineKind::Key, text.left(equals).trimmed(), text.mid(equals + 1)};
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether the line's first character that is not blank opens a section name;
// a large file is scanned without copying every line.
bool MayBeSection(const QString &text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return c == u'[';
    return false;
}

TSectionSpan FindSection(const TIniProfile &profile, const QString &section)
{
    TSectionSpan span;
    const qsizetype count = qsizetype(profile.Lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (!MayBeSection(profile.Lines[i].Text))
            continue;
        const TParsedLine parsed = ParseLine(profile.Lines[i].Text);
        if (parsed.Kind != TLineKind::Section)
            continue;
        if (span.Header >= 0) {
            span.End = i;
            return span;
        }
        if (SameName(parsed.Name, section))
            span.Header = i;
    }
    span.End = count;
    return span;
}

qsizetype FindKey(const TIniProfile &profile, const TSectionSpan &span, const QString &ident)
{
    if (span.Header < 0)
        return -1;
    for (qsizetype i = span.Header + 1; i < span.End; ++i) {
        const TParsedLine parsed = ParseLine(profile.Lines[i].Text);
        if (parsed.Kind == TLineKind::Key && SameName(parsed.Name, ident))
            return i;
    }
    return -1;
}

QString CleanValue(const QString &value)
{
    QString text = value.trimmed();
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    if (text.size() > TIniFile::MaxValueLength) {
        // Never keep half of a surrogate pair.
        const bool splitsPair = text.at(TIniFile::MaxValueLength - 1).isHighSurrogate();
        text.truncate(TIniFile::MaxValueLength - (splitsPair ? 1 : 0));
    }
    return text;
}

// The line keeps its bytes, also those the encoding cannot read, unless they
// end inside a UTF-16 code unit: a break after them would be read out of
// step, so that last odd byte becomes U+FFFD.
void AddBreak(TProfileLine &line, const TEncoding &encoding)
{
    line.Break = CRLF;
    if (line.Raw.size() % CodeUnitSize(encoding) == 0) {
        line.Raw += EncodeLine(CRLF, encoding);
        return;
    }
    line.Raw.clear();
    if (!line.Text.isEmpty() && line.Text.back().isLowSurrogate())
        line.Text.back() = QChar::ReplacementCharacter;
}

void InsertLine(TIniProfile &profile, qsizetype at, const QString &text)
{
    // The line before may have been the file's last, without a break.
    if (at > 0 && profile.Lines[at - 1].Break.isEmpty())
        AddBreak(profile.Lines[at - 1], profile.Encoding);
    profile.Lines.insert(profile.Lines.begin() + at, TProfileLine{text, CRLF, {}});
}

void SetValue(TIniProfile &profile, const QString &section, const QString &ident, const QString &value)
{
    const TSectionSpan span = FindSection(profile, section);
    if (const qsizetype key = FindKey(profile, span, ident); key >= 0) {
        // The entry keeps the name as the file spells it.
        TProfileLine &line = profile.Lines[key];
        line.Text = ParseLine(line.Text).Name + u'=' + value;
        line.Raw.clear();
        return;
    }
    const QString entry = ident + u'=' + value;
    if (span.Header >= 0) {
        // After the section's last line that is not blank.
        qsizetype last = span.End - 1;
        while (last > span.Header && profile.Lines[last].Text.trimmed().isEmpty())
            --last;
        InsertLine(profile, last + 1, entry);
        return;
    }
    if (!profile.Lines.empty() && !profile.Lines.back().Text.trimmed().isEmpty())
        InsertLine(profile, qsizetype(profile.Lines.size()), QString());
    InsertLine(profile, qsizetype(profile.Lines.size()), u'[' + section + u']');
    InsertLine(profile, qsizetype(profile.Lines.size()), entry);
}

bool FitsEncoding(const TIniProfile &profile)
{
    for (const TProfileLine &line : profile.Lines)
        if (line.Raw.isEmpty() && (!CanEncode(line.Text, profile.Encoding) ||
                                   DecodeLine(EncodeLine(line.Text, profile.Encoding), profile.Encoding) != line.Text))
            return false;
    return true;
}

void ConvertToUtf8(TIniProfile &profile)
{
    profile.Encoding = {TEncoding::UTF8, {}};
    for (TProfileLine &line : profile.Lines)
        line.Raw.clear();
}

} // namespace

TIniFile::TIniFile(const QString &fileName, const QString &ansiCodeset)
    : FFileName(fileName), FProfile(std::make_unique<TIniProfile>())
{
    FProfile->Encoding = TEncoding::AnsiOf(ansiCodeset);
    if (!QFileInfo::exists(fileName))
        return;
    try {
        *FProfile = ParseProfile(ReadFileBytes(fileName), ansiCodeset);
    } catch (const Exception &) {
        FUnreadable = true;
    }
}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    const qsizetype key = FindKey(*FProfile, FindSection(*FProfile, section), ident);
    return key < 0 ? defaultValue : CleanValue(ParseLine(FProfile->Lines[key].Text).Value);
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    try {
        return StrToInt(ReadString(section, ident, QString()));
    } catch (const EConvertError &) {
        return defaultValue;
    }
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    SetValue(*FProfile, section, ident, value);
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    // Every line of the key: one written twice by hand would come back.
    for (qsizetype key; (key = FindKey(*FProfile, FindSection(*FProfile, section), ident)) >= 0;)
        FProfile->Lines.erase(FProfile->Lines.begin() + key);
}

void TIniFile::UpdateFile()
{
    try {
        if (!FUnreadable) {
            if (!FitsEncoding(*FProfile))
                ConvertToUtf8(*FProfile);
            WriteFileAtomically(FFileName, SerialiseProfile(*FProfile));
            return;
        }
    } catch (const Exception &) {
    }
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FFileName));
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}
