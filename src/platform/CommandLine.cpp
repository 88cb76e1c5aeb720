#include "platform/CommandLine.h"

#include <cstring>
#include <sys/stat.h>

#include "platform/TextFile.h"

TCommandLine SplitCommandLine(int argc, char *argv[])
{
    TCommandLine line;
    bool afterSeparator = false;
    for (int i = 0; i < argc; ++i) {
        struct stat status {};
        if (i > 0 && !afterSeparator && std::strcmp(argv[i], "--") == 0)
            afterSeparator = true;
        else if (i > 0 && (afterSeparator || ::stat(argv[i], &status) == 0)) {
            if (line.FileName.isEmpty())
                line.FileName = FileNameOfArgument(argv[i]);
        } else
            line.QtArguments.push_back(argv[i]);
    }
    line.QtArguments.push_back(nullptr);
    return line;
}
