/*
 * Builds the modeless Find and Replace dialogs from Qt widgets. The protected constructor creates
 * the window, the find field, both check boxes and the Find Next and Cancel buttons; each public
 * constructor then titles the window, adds its own controls and places everything in the grid.
 * Options rebuilds the direction, case and whole-word bits from the controls and adds
 * FOtherOptions, which holds every other bit. A button press goes through Report, which stores the
 * button's kind in FOtherOptions before the handler runs, so the handler reads that kind through
 * Options.
 */
#include "search/FindDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Dispatch.h"
#include "platform/LineBreaks.h"
#include "platform/Translations.h"
#include "platform/widgets/WindowFit.h"

namespace {

// Caps both text fields, and SetFindText and SetReplaceText cut preset text to the same length.
constexpr int MaxTextLength = 255;
// The bits the controls own: SetOptions strips them from FOtherOptions, and Options derives them
// from the controls instead.
constexpr TFindOptions ChoiceOptions = frDown | frMatchCase | frWholeWord;
// Only one of these is kept at a time: a Replace All followed by Find Next leaves frFindNext
// alone.
constexpr TFindOptions ReportOptions = frFindNext | frReplace | frReplaceAll;

// A label, Chinese or English, chosen by the interface language.
QString Text(const char16_t *chinese, const char16_t *english)
{
    return QString::fromUtf16(IsChineseInterface() ? chinese : english);
}

QLineEdit *NewTextEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(MaxTextLength);
    edit->setMinimumWidth(220);
    return edit;
}

// Links each widget to the next one, so {A, B, C} gives A to B and B to C; a list of one widget
// sets nothing.
void SetTabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QLabel *NewBuddyLabel(const QString &caption, QWidget *buddy)
{
    // The label is parented to the buddy's window so it lives in the same dialog, and its &
    // mnemonic moves focus to the buddy.
    auto *label = new QLabel(caption, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

} // namespace

TFindDialog::TFindDialog(QWidget *owner, TWidgetsOnly) : QObject(owner)
{
    FWindow = new QDialog(owner);
    FWindow->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLayout = new QGridLayout(FWindow);
    // The window takes the layout's size and cannot be resized.
    FLayout->setSizeConstraint(QLayout::SetFixedSize);
    FFindEdit = NewTextEdit(FWindow);
    FWholeWord = new QCheckBox(Text(u"全字匹配(&W)", u"Match &whole word only"), FWindow);
    FMatchCase = new QCheckBox(Text(u"区分大小写(&C)", u"Match &case"), FWindow);
    FFindNextButton = AddButton(Text(u"查找下一个(&F)", u"&Find Next"), [this] { Report(frFindNext, OnFind); });
    // Enter in a text field or on a check box means Find Next; a button that
    // has the focus is the one Enter presses (every button is auto-default).
    FFindNextButton->setDefault(true);
    // Close hides the window without destroying it, so the texts and choices are still there when
    // it is shown again.
    FCancelButton = AddButton(Text(u"取消", u"Cancel"), [this] { FWindow->close(); });
}

TFindDialog::TFindDialog(QWidget *owner) : TFindDialog(owner, TWidgetsOnly{})
{
    FWindow->setWindowTitle(Text(u"查找", u"Find"));
    auto *direction = new QGroupBox(Text(u"方向", u"Direction"), FWindow);
    FUp = new QRadioButton(Text(u"向上(&U)", u"&Up"), direction);
    FDown = new QRadioButton(Text(u"向下(&D)", u"&Down"), direction);
    // Down starts checked, so a fresh Find dialog reports frDown.
    FDown->setChecked(true);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(FUp);
    directionLayout->addWidget(FDown);

    FLayout->addWidget(NewBuddyLabel(Text(u"查找内容(&N):", u"Fi&nd what:"), FFindEdit), 0, 0);
    FLayout->addWidget(FFindEdit, 0, 1, 1, 2);
    FLayout->addWidget(FFindNextButton, 0, 3);
    FLayout->addWidget(FWholeWord, 1, 0, 1, 2);
    // The Direction group sits in column 2 and spans rows 1 and 2, beside both check boxes.
    FLayout->addWidget(direction, 1, 2, 2, 1);
    FLayout->addWidget(FCancelButton, 1, 3);
    FLayout->addWidget(FMatchCase, 2, 0, 1, 2);
    SetTabOrder({FFindEdit, FWholeWord, FMatchCase, FUp, FDown, FFindNextButton, FCancelButton});
}

QString TFindDialog::FindText() const
{
    return WithCrLfBreaks(FFindEdit->text());
}

void TFindDialog::SetFindText(const QString &text)
{
    FFindEdit->setText(text.left(MaxTextLength));
}

TFindOptions TFindDialog::Options() const
{
    TFindOptions options = FOtherOptions;
    // FUp is null in the Replace dialog, so frDown is always set there.
    if (!FUp || !FUp->isChecked())
        options |= frDown;
    if (FMatchCase->isChecked())
        options |= frMatchCase;
    if (FWholeWord->isChecked())
        options |= frWholeWord;
    return options;
}

void TFindDialog::SetOptions(TFindOptions options)
{
    // For example, frDown | frMatchCase | frReplace keeps only frReplace here, checks Down and
    // Match case, and leaves whole word unchecked.
    FOtherOptions = options & ~ChoiceOptions;
    // With no radio buttons the direction passed in is dropped, and Options still reports down.
    if (FUp) {
        FUp->setChecked(!(options & frDown));
        FDown->setChecked(options & frDown);
    }
    FMatchCase->setChecked(options & frMatchCase);
    FWholeWord->setChecked(options & frWholeWord);
}

QWidget *TFindDialog::Window() const
{
    return FWindow;
}

void TFindDialog::Execute()
{
    MoveFrameTo(FWindow, QPoint(FLeft, FTop));
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
    // Selecting the whole field lets typing replace the preset text at once.
    FFindEdit->setFocus();
    FFindEdit->selectAll();
}

void TFindDialog::Report(TFindOption kind, const std::function<void(TObject *)> &handler)
{
    // For example, FOtherOptions frReplaceAll | frShowHelp with kind frFindNext becomes frShowHelp
    // | frFindNext.
    FOtherOptions = (FOtherOptions & ~ReportOptions) | kind;
    if (handler)
        RunGuarded([&] { handler(this); });
}

QPushButton *TFindDialog::AddButton(const QString &caption, const std::function<void()> &onClick)
{
    auto *button = new QPushButton(caption, FWindow);
    // A button that has the focus is the one Enter presses.
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, onClick);
    return button;
}

TReplaceDialog::TReplaceDialog(QWidget *owner) : TFindDialog(owner, TWidgetsOnly{})
{
    FWindow->setWindowTitle(Text(u"替换", u"Replace"));
    FReplaceEdit = NewTextEdit(FWindow);
    // Both buttons report to OnReplace; only the kind bit tells the handler which one was pressed.
    auto *replaceButton = AddButton(Text(u"替换(&R)", u"&Replace"), [this] { Report(frReplace, OnReplace); });
    auto *replaceAllButton =
        AddButton(Text(u"全部替换(&A)", u"Replace &All"), [this] { Report(frReplaceAll, OnReplace); });

    FLayout->addWidget(NewBuddyLabel(Text(u"查找内容(&N):", u"Fi&nd what:"), FFindEdit), 0, 0);
    FLayout->addWidget(FFindEdit, 0, 1);
    FLayout->addWidget(FFindNextButton, 0, 2);
    FLayout->addWidget(NewBuddyLabel(Text(u"替换为(&P):", u"Re&place with:"), FReplaceEdit), 1, 0);
    FLayout->addWidget(FReplaceEdit, 1, 1);
    FLayout->addWidget(replaceButton, 1, 2);
    FLayout->addWidget(FWholeWord, 2, 0, 1, 2);
    FLayout->addWidget(replaceAllButton, 2, 2);
    FLayout->addWidget(FMatchCase, 3, 0, 1, 2);
    FLayout->addWidget(FCancelButton, 3, 2);
    SetTabOrder({FFindEdit, FReplaceEdit, FWholeWord, FMatchCase, FFindNextButton, replaceButton, replaceAllButton,
                 FCancelButton});
}

QString TReplaceDialog::ReplaceText() const
{
    return WithCrLfBreaks(FReplaceEdit->text());
}

void TReplaceDialog::SetReplaceText(const QString &text)
{
    FReplaceEdit->setText(text.left(MaxTextLength));
}
