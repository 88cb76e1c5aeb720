/*
 * Answers IDialogs calls for tests. Each method first appends a TCall to Calls, then takes an
 * answer from its own queue through TakeAnswer. When that queue is empty, TakeAnswer records a
 * non-fatal test failure and the method takes its cancel path. ScriptedDialogs hands out one
 * function-local static instance, and Reset gives it fresh defaults by assigning a new object.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

// ADD_FAILURE does not stop the test, so the caller goes on with its cancel value.
template <typename Queue>
bool TakeAnswer(Queue &queue, typename Queue::value_type &answer, const char *kind)
{
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << kind << " dialog";
        return false;
    }
    answer = queue.front();
    queue.pop_front();
    return true;
}

} // namespace

int TScriptedDialogs::MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    Calls.push_back({"MessageBox", owner, text, caption, flags, {}});
    // The hook sees the recorded call before any answer is taken.
    if (OnMessageBox)
        OnMessageBox(Calls.back());
    // A box with only OK needs no scripted answer.
    if ((flags & 0xF) == MB_OK && MessageBoxAnswers.empty())
        return IDOK;
    // IDCANCEL stands when no answer is queued.
    int answer = IDCANCEL;
    TakeAnswer(MessageBoxAnswers, answer, "message box");
    return answer;
}

QString TScriptedDialogs::InputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    Calls.push_back({"InputBox", nullptr, prompt, caption, 0, defaultText});
    std::function<QString(const QString &)> answer;
    // Without an answer the prompt returns its default text; an answer receives that text and
    // returns its own.
    if (!TakeAnswer(InputAnswers, answer, "input box"))
        return defaultText;
    return answer(defaultText);
}

bool TScriptedDialogs::OpenDialog(QWidget *owner, const QString &filter, const QString &initialName,
                                  QString &fileName, std::optional<TEncoding> &encoding)
{
    Calls.push_back({"Open", owner, initialName, {}, 0, filter});
    QString answer;
    // An empty answer cancels. The encoding is reset first so an earlier value never leaks, and an
    // encoding answer is used only by a confirmed Open.
    if (!TakeAnswer(OpenAnswers, answer, "open") || answer.isEmpty())
        return false;
    fileName = answer;
    encoding.reset();
    if (!OpenEncodingAnswers.empty()) {
        encoding = OpenEncodingAnswers.front();
        OpenEncodingAnswers.pop_front();
    }
    return true;
}

bool TScriptedDialogs::SaveDialog(QWidget *owner, const QString &filter, const QString &initialName,
                                  QString &fileName, TSaveFormat &format)
{
    Calls.push_back({"Save", owner, initialName, {}, 0, filter});
    // The offered format is recorded even if the dialog is then cancelled.
    OfferedSaveFormats.push_back(format);
    QString answer;
    if (!TakeAnswer(SaveAnswers, answer, "save") || answer.isEmpty())
        return false;
    fileName = answer;
    if (!SaveFormatAnswers.empty()) {
        format = SaveFormatAnswers.front();
        SaveFormatAnswers.pop_front();
    }
    return true;
}

bool TScriptedDialogs::FontDialog(QWidget *owner, TFont &font)
{
    Calls.push_back({"Font", owner, font.Name, {}, 0, {}});
    std::function<bool(TFont &)> answer;
    // The && skips calling the answer when none was queued, and the answer's result confirms or
    // cancels.
    return TakeAnswer(FontAnswers, answer, "font") && answer(font);
}

void TScriptedDialogs::ShowMessage(const QString &text)
{
    Calls.push_back({"ShowMessage", nullptr, text, {}, 0, {}});
}

void TScriptedDialogs::AboutBox(QWidget *owner, const QString &appName, const QString &text, const QIcon &)
{
    Calls.push_back({"About", owner, text, appName, 0, {}});
}

bool TScriptedDialogs::OpenUrl(const QUrl &url)
{
    Calls.push_back({"OpenUrl", nullptr, url.toString(), {}, 0, {}});
    return UrlOpens;
}

bool TScriptedDialogs::PrintDialog(QWidget *owner, QPrinter &printer)
{
    Calls.push_back({"Print", owner, {}, {}, 0, {}});
    std::function<bool(QPrinter &)> answer;
    return TakeAnswer(PrintAnswers, answer, "print") && answer(printer);
}

bool TScriptedDialogs::PageSetupDialog(QWidget *owner, QPrinter &printer)
{
    Calls.push_back({"PageSetup", owner, {}, {}, 0, {}});
    std::function<bool(QPrinter &)> answer;
    return TakeAnswer(PageSetupAnswers, answer, "page setup") && answer(printer);
}

std::vector<TScriptedDialogs::TCall> TScriptedDialogs::CallsOf(const QString &kind) const
{
    std::vector<TCall> result;
    for (const TCall &call : Calls)
        if (call.Kind == kind)
            result.push_back(call);
    return result;
}

void TScriptedDialogs::Reset()
{
    *this = TScriptedDialogs();
}

TScriptedDialogs &ScriptedDialogs()
{
    static TScriptedDialogs dialogs;
    return dialogs;
}
