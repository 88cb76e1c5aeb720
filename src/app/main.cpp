#include <QApplication>
#include <QFileInfo>
#include <csignal>
#include <memory>

#include "app/Scrivane.h"
#include "platform/Dispatch.h"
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
    // document's name is a full path, like a dropped file's.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (!arguments.isEmpty())
        RunGuarded([&] { form->WMDropFiles({QFileInfo(arguments.constFirst()).absoluteFilePath()}); });
    const int result = application.exec();
    FreeStringFunction();
    form.reset();
    return result;
}
