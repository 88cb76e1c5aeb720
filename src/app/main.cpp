#include <QApplication>
#include <csignal>
#include <memory>

#include "app/Scrivane.h"
#include "platform/CommandLine.h"
#include "platform/Dispatch.h"
#include "platform/Translations.h"
#include "platform/files/TextFile.h"
#include "texttools/StringFunctions.h"

int main(int argc, char *argv[])
{
    // A write beyond a file-size limit must fail as an error, not end the
    // program with the document unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    TCommandLine commandLine = SplitCommandLine(argc, argv);
    // --help, --version and unknown options are answered before Qt starts,
    // so they work without a display.
    if (commandLine.Request != TCommandLine::Run)
        return AnswerCommandLine(commandLine);
    CreateStringFunction();
    int qtArgumentCount = commandLine.QtArgumentCount();
    QApplication application(qtArgumentCount, commandLine.QtArguments.data());
    QApplication::setApplicationName(ProgramName);
    InstallQtTranslations(&application);
    auto form = std::make_unique<TScrivaneForm>();
    form->show();
    RunGuarded([&] { form->StartRecovery(); });
    // "scrivane FILE", as a file manager's "Open with" runs it: the file is
    // opened as a dropped one, so a file that cannot be opened shows the
    // open error over the window and leaves the untitled document. The
    // document's name is a full path, like a dropped file's. A name that
    // is not an existing path and not after "--" reaches Qt first, which
    // leaves it unless it is one of Qt's options.
    const QString fileName = !commandLine.FileName.isEmpty() ? commandLine.FileName
                             : qtArgumentCount > 1 ? FileNameOfArgument(commandLine.QtArguments[1])
                                                   : QString();
    if (!fileName.isEmpty())
        RunGuarded([&] { form->WMDropFiles({fileName}); });
    const int result = application.exec();
    FreeStringFunction();
    form.reset();
    return result;
}
