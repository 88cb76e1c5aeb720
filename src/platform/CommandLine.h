#pragma once

#include <QString>
#include <vector>

// The program's command line split before Qt sees it: Qt takes options such
// as -reverse, -platform or -qwindowtitle from argv, so a file with such a
// name would be read as one. An argument that names an existing path, and
// every argument after "--", is a file and is kept from Qt.
struct TCommandLine {
    // argv[0] and the arguments left for Qt, followed by a null pointer.
    std::vector<char *> QtArguments;
    // The first file argument as a full path, its bytes kept even where they
    // are not UTF-8; empty when there is none.
    QString FileName;

    int QtArgumentCount() const { return int(QtArguments.size()) - 1; }
};

TCommandLine SplitCommandLine(int argc, char *argv[]);
