#include <QApplication>
#include <csignal>
#include <memory>

#include "app/Scrivane.h"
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
    const int result = application.exec();
    FreeStringFunction();
    form.reset();
    return result;
}
