/*
 * Converts the stored font record to a Qt font and back; a size of zero or less becomes 10 points,
 * and colour and charset are not carried either way.
 */
#include "platform/widgets/Font.h"

QFont TFont::ToQFont() const
{
    QFont font(Name);
    font.setPointSize(Size > 0 ? Size : 10);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    return font;
}

void TFont::AssignStyle(const QFont &font)
{
    Name = font.family();
    Size = font.pointSize();
    Bold = font.bold();
    Italic = font.italic();
    Underline = font.underline();
    StrikeOut = font.strikeOut();
}
