/*
 * Builds a font chooser with face, style and size fields above a live sample, and writes the
 * choice back into the stored font record. The constructor fills each field from the record, then
 * connects every field's change signal to ShowSample, which redraws the sample from ChosenFont.
 * AssignTo reads the same ChosenFont result. It uses FShownFamily, set in the constructor, to tell
 * a face left untouched from a new pick.
 */
#include "platform/widgets/FontDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Translations.h"

const QString TFontChooser::SampleText = QStringLiteral("AaBbYyZz 中文字体 汉字示例");

namespace {

// Style entries in the order of their index: bit 0 bold, bit 1 italic.
// Qt's translations of its style names carry the English one in brackets.
QStringList StyleNames()
{
    // Only the captions depend on the language; the index order, which the bit constants below
    // decode, is the same in both lists.
    if (IsChineseInterface())
        return {QStringLiteral("常规"), QStringLiteral("粗体"), QStringLiteral("斜体"), QStringLiteral("粗斜体")};
    return {QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")};
}
constexpr int BoldBit = 1;
constexpr int ItalicBit = 2;

// Looks the text up in Qt's QFontDialog context, so the labels reuse Qt's own translations; with
// none loaded, the English source text comes back.
QString FontDialogText(const char *text)
{
    return QCoreApplication::translate("QFontDialog", text);
}

} // namespace

TFontChooser::TFontChooser(const TFont &font, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(FontDialogText("Select Font"));
    FaceBox = new QFontComboBox;
    // The face the editor really shows, also when the stored one is missing.
    FShownFamily = QFontInfo(font.ToQFont()).family();
    // The box starts on the face actually drawn, and AssignTo later compares the chosen face
    // against that same family.
    FaceBox->setCurrentFont(QFont(FShownFamily));
    StyleBox = new QComboBox;
    StyleBox->addItems(StyleNames());
    // Example: bold and italic give 1 | 2 = 3, the Bold Italic entry; neither gives 0, Regular.
    StyleBox->setCurrentIndex((font.Bold ? BoldBit : 0) | (font.Italic ? ItalicBit : 0));
    SizeBox = new QComboBox;
    SizeBox->setEditable(true);
    // The list offers the platform's standard sizes; a stored size not among them still appears,
    // as edit text set by setCurrentText.
    SizeBox->setValidator(new QIntValidator(TFont::MinSize, TFont::MaxSize, SizeBox));
    for (int size : QFontDatabase::standardSizes())
        SizeBox->addItem(QString::number(size));
    SizeBox->setCurrentText(QString::number(font.Size));

    auto *choices = new QGridLayout;
    // Each label is a Qt source string with an '&' access key; setBuddy makes that key move the
    // focus to the field below it.
    const std::pair<const char *, QWidget *> fields[] = {
        {"&Font", FaceBox}, {"Font st&yle", StyleBox}, {"&Size", SizeBox}};
    int column = 0;
    for (const auto &[label, field] : fields) {
        auto *caption = new QLabel(FontDialogText(label));
        caption->setBuddy(field);
        choices->addWidget(caption, 0, column);
        choices->addWidget(field, 1, column);
        ++column;
    }
    // The face column gets three times the stretch of the style column, and the size column gets
    // none.
    choices->setColumnStretch(0, 3);
    choices->setColumnStretch(1, 1);

    auto *sampleGroup = new QGroupBox(FontDialogText("Sample"));
    Sample = new QLabel(SampleText);
    Sample->setTextFormat(Qt::PlainText);
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setMinimumSize(360, 90);
    auto *sampleLayout = new QVBoxLayout(sampleGroup);
    sampleLayout->addWidget(Sample);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(sampleGroup, 1);
    layout->addWidget(Buttons);

    // The fields were filled before these connections existed, so the explicit ShowSample call
    // below draws the first sample.
    connect(FaceBox, &QFontComboBox::currentFontChanged, this, &TFontChooser::ShowSample);
    connect(StyleBox, &QComboBox::currentIndexChanged, this, &TFontChooser::ShowSample);
    connect(SizeBox, &QComboBox::currentTextChanged, this, &TFontChooser::ShowSample);
    ShowSample();
}

QFont TFontChooser::ChosenFont() const
{
    QFont chosen = FaceBox->currentFont();
    // The validator lets a size above the range stand while it is typed; the
    // nearest size offered is taken, as the settings would keep it.
    const int size = SizeBox->currentText().toInt();
    // Example: '600' becomes 512, while '0' or empty text (toInt gives 0) falls back to the point
    // size of a default QFont.
    chosen.setPointSize(size > 0 ? std::clamp(size, TFont::MinSize, TFont::MaxSize) : QFont().pointSize());
    // Bit tests decode the style index: index 2 gives bold false and italic true.
    chosen.setBold(StyleBox->currentIndex() & BoldBit);
    chosen.setItalic(StyleBox->currentIndex() & ItalicBit);
    return chosen;
}

void TFontChooser::ShowSample()
{
    Sample->setFont(ChosenFont());
}

void TFontChooser::AssignTo(TFont &font) const
{
    // Saved before AssignStyle overwrites Name, so that it can be put back.
    const QString storedName = font.Name;
    font.AssignStyle(ChosenFont());
    // An unchanged face means the user kept it, so the stored name returns even if that face is
    // not installed. Example: a stored Fixedsys drawn as another family stays Fixedsys unless a
    // different face is picked.
    if (font.Name == FShownFamily)
        font.Name = storedName;
}
