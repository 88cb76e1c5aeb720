#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/files/Encoding.h"

class QFileDialog;

// The encoding and line breaks a Save As writes the document in; the dialog
// starts from the document's own.
struct TSaveFormat {
    TEncoding Encoding;
    TLineBreaks LineBreaks = TLineBreaks::CrLf;
    bool operator==(const TSaveFormat &) const = default;
};

// The name of an encoding as the user knows it, in the interface language;
// a signature is named, since the same encoding without one is another file.
QString EncodingCaption(const TEncoding &encoding);
QString LineBreaksCaption(TLineBreaks lineBreaks);

// The encodings Save As offers, the document's own first where it is none
// of the usual ones (a code page guessed on load, UTF-16 without signature).
std::vector<TEncoding> SaveEncodingsFor(const TEncoding &own);

// Adds the encoding and line-break choices below Qt's own Save As fields,
// starting at format; after the dialog, ChosenSaveFormat reads them back.
void AddSaveFormatChoices(QFileDialog &dialog, const TSaveFormat &format);
TSaveFormat ChosenSaveFormat(const QFileDialog &dialog);

// The encoding choice of the Open dialog: "Auto-detect" first, then UTF-8,
// UTF-16 and the code pages; a file's signature still names its encoding.
// ChosenOpenEncoding gives none for "Auto-detect".
void AddOpenEncodingChoice(QFileDialog &dialog);
std::optional<TEncoding> ChosenOpenEncoding(const QFileDialog &dialog);
