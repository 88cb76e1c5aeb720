#include <QApplication>
#include <csignal>
#include <memory>

#include "app/Scrivane.h"
#include "platform/Dispatch.h"
#include "platform/TextFile.h"
#include "texttools/StringFunctions.h"

int main(int argc, char *argv[])
{
    // A write beyond a file-size limit must fail as an error, not end the
    // program with the document unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    CreateStringFunction();
    QApplication application(argc, argv);
    QApplication::setApplicationName(ProgramName);
    auto form = std::make_unique<TScrivaneForm>();
    form->show();
    // "scrivane FILE", as a file manager's "Open with" runs it: the file is
    // opened as a dropped one, so a file that cannot be opened shows the
    // open error over the window and leaves the untitled document. The
    // document's name is a full path, like a dropped file's. The name is
    // taken as bytes (QApplication has removed its own options from argv):
    // Qt's conversion would lose bytes that are not UTF-8.
    if (argc > 1)
        RunGuarded([&] { form->WMDropFiles({FileNameOfArgument(argv[1])}); });
    const int result = application.exec();
    FreeStringFunction();
    form.reset();
    return result;
}
