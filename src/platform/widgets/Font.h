#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The edit control's font as the program keeps it: the face name is stored as
// chosen, even when the display falls back to another face.
struct TFont {
    // The sizes the Font dialog offers, in points.
    static constexpr int MinSize = 1;
    static constexpr int MaxSize = 512;

    QString Name = QStringLiteral("Fixedsys");
    int Size = 10; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = Qt::black;
    int Charset = 0;

    QFont ToQFont() const;
    // Copies face, size and style from a Qt font; colour and charset stay.
    void AssignStyle(const QFont &font);
    bool operator==(const TFont &) const = default;
};
