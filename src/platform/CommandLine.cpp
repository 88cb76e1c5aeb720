#include "platform/CommandLine.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

TCommandLine SplitCommandLine(int argc, char *argv[])
{
    TCommandLine line;
    QStringList files;
    bool afterSeparator = false;
    for (int i = 0; i < argc; ++i) {
        const QString argument = QFile::decodeName(argv[i]);
        if (i > 0 && !afterSeparator && std::strcmp(argv[i], "--") == 0)
            afterSeparator = true;
        else if (i > 0 && (afterSeparator || QFileInfo::exists(argument)))
            files << argument;
        else
            line.QtArguments.push_back(argv[i]);
    }
    line.QtArguments.push_back(nullptr);
    line.FileName = files.value(0);
    return line;
}
