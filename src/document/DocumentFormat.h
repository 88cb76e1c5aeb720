#pragma once

#include <QString>

#include "platform/files/Encoding.h"

// How the document will be written, as the first status panel shows it:
// "GB18030 | Windows (CR LF)", in the interface language.
QString DocumentFormatText(const TEncoding &encoding, TLineBreaks lineBreaks);
