#pragma once

// The corpus the encoding guess is measured and tested on: sentences of
// everyday language, one line (short) and a paragraph (long) for each legacy
// code page a Windows user meets, turned into that code page's bytes with
// iconv. Made in memory, so that the tests and the accuracy benchmark
// (bench/DetectionAccuracy.cpp) read the same files.

#include <QByteArray>
#include <QList>
#include <QString>

struct TCorpusFile {
    QString Codeset;  // the iconv name of the code page it is written in
    QString Locale;   // a locale whose language writes it ("zh_CN")
    bool Long = false;
    QString Text;     // as written, line breaks LF
    QByteArray Bytes; // the text in the code page
};

// Every file of the corpus, in a fixed order.
QList<TCorpusFile> DetectionCorpus();

// Whether text is what the file holds: the same characters once both are
// composed (a Vietnamese code page holds letters and their marks apart) and
// their line breaks made CR LF.
bool ReadsAsWritten(const TCorpusFile &file, const QString &text);
