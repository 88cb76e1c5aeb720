#pragma once

#include <QString>
#include <vector>

// The program's command line split before Qt sees it: Qt takes options such
// as -reverse, -platform or -qwindowtitle from argv, so a file with such a
// name would be read as one. An argument that names an existing path, and
// every argument after "--", is a file and is kept from Qt. The program's
// own options (--help, --version) and unknown ones are recognised here too,
// so that they are answered before any connection to a display is made.
struct TCommandLine {
    enum TRequest { Run, ShowHelp, ShowVersion, RejectOption };
    // What the first of the program's own options, or an unknown one, asks
    // for; Run when there is none.
    TRequest Request = Run;
    // The option that is neither the program's nor Qt's (RejectOption).
    QString RejectedOption;
    // argv[0] and the arguments left for Qt, followed by a null pointer.
    std::vector<char *> QtArguments;
    // The first file argument as a full path, its bytes kept even where they
    // are not UTF-8; empty when there is none.
    QString FileName;

    int QtArgumentCount() const { return int(QtArguments.size()) - 1; }
};

TCommandLine SplitCommandLine(int argc, char *argv[]);

// Answers a request other than Run without a window: the usage or the
// version on the standard output (status 0), or a one-line error on the
// standard error (status 2). Returns the exit status.
int AnswerCommandLine(const TCommandLine &line);
