#pragma once

#include <QDialog>

#include "platform/widgets/Font.h"

class QComboBox;
class QDialogButtonBox;
class QFontComboBox;
class QLabel;

// The Font dialog: face, style and size, a sample in Chinese and Latin text
// in the chosen font, and OK, Cancel and an Apply button that does nothing.
// Qt's own dialog could not lose its effects group without losing its
// sample with it. Texts are Qt's, so Qt's translations give the interface
// language.
class TFontChooser : public QDialog {
public:
    explicit TFontChooser(const TFont &font, QWidget *parent = nullptr);

    // Face, size and style as chosen. A face that is not installed shows as
    // the face drawn in its place; unless the user picks another face, the
    // stored name stays as it was.
    void AssignTo(TFont &font) const;

    QFontComboBox *FaceBox = nullptr;
    QComboBox *StyleBox = nullptr;
    QComboBox *SizeBox = nullptr;
    QLabel *Sample = nullptr;
    QDialogButtonBox *Buttons = nullptr;

    // The sample text, in both scripts whatever the interface language.
    static const QString SampleText;

private:
    QFont ChosenFont() const;
    void ShowSample();

    QString FShownFamily;
};
