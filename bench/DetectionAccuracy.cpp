// How often the encoding of a legacy file is guessed right, on the corpus of
// tests/support/DetectionCorpus: ICU's charset detection and uchardet as
// they answer, and the program's own guess (Detect.h) in an
// English interface and in the interface of the file's language. A guess is
// right when the file decoded in it reads as the text it was made from.
// Prints one row per code page (short and long files) and the totals.
// Given a file, times opening it instead (best of three), in a UTF-8 locale
// with the legacy code page given (GB18030 by default).
//
// Usage: scrivane-detection-accuracy [file [legacy code page]]
#include <QElapsedTimer>
#include <QMap>
#include <cstdio>
#include <unicode/ucsdet.h>
#include <uchardet/uchardet.h>

#include "DetectionCorpus.h"
#include "platform/edit/Memo.h"
#include "platform/System.h"
#include "platform/files/TextCodec.h"
#include "platform/files/codec/PieceDecoding.h"

namespace {

// A detector's name as the code page a Windows system reads it in (the
// superset of the ISO part it names) and the program's decoder knows.
QString CodePageOfDetectorName(QString name)
{
    name = name.toUpper();
    static const QMap<QString, QString> windowsNames = {
        {"SHIFT_JIS", "CP932"},       {"EUC-KR", "CP949"},       {"BIG5", "BIG5-HKSCS"},  {"ISO-8859-1", "CP1252"},
        {"ISO-8859-9", "CP1254"},     {"ISO-8859-8", "CP1255"},  {"ISO-8859-8-I", "CP1255"}, {"TIS-620", "CP874"},
        {"ISO-8859-11", "CP874"},     {"GB2312", "GB18030"},     {"GBK", "GB18030"},      {"EUC-CN", "GB18030"},
        {"ASCII", "UTF-8"},           {"WINDOWS-874", "CP874"}, {"UHC", "CP949"},
    };
    if (name.startsWith(QLatin1String("WINDOWS-125")))
        return QStringLiteral("CP") + name.mid(8);
    return windowsNames.value(name, name);
}

bool ReadsRightIn(const TCorpusFile &file, const QString &detectorName)
{
    if (detectorName.isEmpty())
        return false;
    const TDecodedText decoded = DecodeText(file.Bytes, CodePageOfDetectorName(detectorName));
    return decoded.UndecodableBytes == 0 && ReadsAsWritten(file, decoded.Text);
}

QString IcuGuess(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&status);
    ucsdet_setText(detector, bytes.constData(), int32_t(bytes.size()), &status);
    const UCharsetMatch *match = ucsdet_detect(detector, &status);
    const QString name = match && U_SUCCESS(status) ? QString::fromLatin1(ucsdet_getName(match, &status)) : QString();
    ucsdet_close(detector);
    return name;
}

QString UchardetGuess(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size()));
    uchardet_data_end(detector);
    const QString name = QString::fromLatin1(uchardet_get_charset(detector));
    uchardet_delete(detector);
    return name;
}

bool ProgramReadsRight(const TCorpusFile &file, const QString &legacyCodeset)
{
    const TDecodedText decoded = DecodeText(file.Bytes, QStringLiteral("UTF-8"), legacyCodeset);
    return decoded.UndecodableBytes == 0 && ReadsAsWritten(file, decoded.Text);
}

int TimeOpening(const QString &path, const QString &legacyCodeset)
{
    qint64 best = -1;
    TEncoding encoding;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const TDecodedFile file = ReadTextFile(path, TMemo::Capacity, QStringLiteral("UTF-8"), legacyCodeset);
        const qint64 elapsed = timer.nsecsElapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
        encoding = file.Decoded.Encoding;
    }
    std::printf("%s: opened as %s in %.3f s\n", qPrintable(path), qPrintable(encoding.DisplayName()), best / 1e9);
    return 0;
}

struct TScore {
    int Right[4] = {};
    int Files = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        return TimeOpening(QString::fromLocal8Bit(argv[1]),
                           argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("GB18030"));
    const QList<TCorpusFile> corpus = DetectionCorpus();
    QList<QString> order;
    QMap<QString, TScore> scores[2]; // short, long
    QStringList wrong;
    for (const TCorpusFile &file : corpus) {
        if (!order.contains(file.Codeset))
            order << file.Codeset;
        TScore &score = scores[file.Long][file.Codeset];
        const QString icu = IcuGuess(file.Bytes);
        const QString uchardet = UchardetGuess(file.Bytes);
        const bool right[4] = {ReadsRightIn(file, icu), ReadsRightIn(file, uchardet),
                               ProgramReadsRight(file, QStringLiteral("CP1252")),
                               ProgramReadsRight(file, LegacyCodesetOfLanguage(LanguageIdOfLocale(file.Locale)))};
        for (int i = 0; i < 4; ++i)
            score.Right[i] += right[i];
        ++score.Files;
        if (!right[2] || !right[3])
            wrong << QStringLiteral("%1 %2 %3: ICU %4, uchardet %5").arg(file.Codeset, file.Locale,
                                                                       file.Long ? "long" : "short", icu, uchardet);
    }
    std::printf("| code page | files | ICU short | ICU long | uchardet short | uchardet long | "
                "Scrivane, English UI, short | long | Scrivane, own-language UI, short | long |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    int totals[2][4] = {};
    int files = 0;
    for (const QString &codeset : order) {
        const TScore &s = scores[0][codeset];
        const TScore &l = scores[1][codeset];
        std::printf("| %s | %d+%d | %d | %d | %d | %d | %d | %d | %d | %d |\n", qPrintable(codeset), s.Files, l.Files,
                    s.Right[0], l.Right[0], s.Right[1], l.Right[1], s.Right[2], l.Right[2], s.Right[3], l.Right[3]);
        for (int i = 0; i < 4; ++i) {
            totals[0][i] += s.Right[i];
            totals[1][i] += l.Right[i];
        }
        files += s.Files;
    }
    std::printf("| all | %d+%d | %d | %d | %d | %d | %d | %d | %d | %d |\n", files, files, totals[0][0], totals[1][0],
                totals[0][1], totals[1][1], totals[0][2], totals[1][2], totals[0][3], totals[1][3]);
    std::printf("\nFiles the program reads wrong in one interface (what the detectors said):\n");
    for (const QString &line : wrong)
        std::printf("  %s\n", qPrintable(line));

    // The time of one guess on the sample the program looks at.
    QByteArray large;
    for (const TCorpusFile &file : corpus)
        if (file.Codeset == QLatin1String("GB18030") && file.Long)
            while (large.size() < (256 << 10))
                large += file.Bytes;
    QElapsedTimer timer;
    timer.start();
    IcuGuess(large);
    const qint64 icuNs = timer.nsecsElapsed();
    timer.restart();
    UchardetGuess(large);
    std::printf("\nOne guess on 256 KB of GB18030: ICU %.1f ms, uchardet %.1f ms\n", icuNs / 1e6,
                timer.nsecsElapsed() / 1e6);
    return 0;
}
