#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/widgets/Dialogs.h"

// Dialogs answered by the test: each call is recorded, and the answer is
// taken from the queue of the dialog's kind. A dialog with no queued answer
// fails the test and is cancelled, so that no test ever blocks on a dialog.
class TScriptedDialogs : public IDialogs {
public:
    struct TCall {
        QString Kind; // "MessageBox", "InputBox", "Open", "Save", "Font", "ShowMessage", "About", "OpenUrl",
                      // "Print", "PageSetup"
        QWidget *Owner = nullptr;
        QString Text;
        QString Caption;
        unsigned Flags = 0;
        QString Extra; // default text, filter or initial name
    };

    std::vector<TCall> Calls;
    std::deque<int> MessageBoxAnswers;
    std::deque<std::function<QString(const QString &defaultText)>> InputAnswers;
    // An empty string cancels the file dialog.
    std::deque<QString> OpenAnswers;
    // The encoding chosen with each confirmed Open; without one, "Auto-detect".
    std::deque<TEncoding> OpenEncodingAnswers;
    std::deque<QString> SaveAnswers;
    // The format chosen with each confirmed Save As; without one the
    // offered format is kept. Each offered format is recorded.
    std::deque<TSaveFormat> SaveFormatAnswers;
    std::vector<TSaveFormat> OfferedSaveFormats;
    std::deque<std::function<bool(TFont &)>> FontAnswers;
    // Each answer may set up the printer as the user would; its result
    // confirms (true) or cancels (false) the dialog.
    std::deque<std::function<bool(QPrinter &)>> PrintAnswers;
    std::deque<std::function<bool(QPrinter &)>> PageSetupAnswers;
    // Called as each message box is shown, before it is answered.
    std::function<void(const TCall &)> OnMessageBox;
    // Whether OpenUrl finds an application for the address.
    bool UrlOpens = true;

    int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags) override;
    QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText) override;
    bool OpenDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                    std::optional<TEncoding> &encoding) override;
    bool SaveDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                    TSaveFormat &format) override;
    bool FontDialog(QWidget *owner, TFont &font) override;
    void ShowMessage(const QString &text) override;
    void AboutBox(QWidget *owner, const QString &appName, const QString &text, const QIcon &icon) override;
    bool OpenUrl(const QUrl &url) override;
    bool PrintDialog(QWidget *owner, QPrinter &printer) override;
    bool PageSetupDialog(QWidget *owner, QPrinter &printer) override;

    // The calls of one kind, in order.
    std::vector<TCall> CallsOf(const QString &kind) const;
    void Reset();
};

// The instance installed for every test by the test program's main.
TScriptedDialogs &ScriptedDialogs();
