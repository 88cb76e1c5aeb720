/*
 * Splits argv into a file name, the arguments Qt should see, and a request for help, the version
 * or a rejection, then answers any request other than Run by printing and returning an exit
 * status. SplitCommandLine walks the arguments once and tests each in a fixed order: "--", then an
 * existing path, then the table of Qt options, then the program's own options. Because of that
 * order, a file always wins over an option of the same name. AnswerCommandLine reads only Request
 * and RejectedOption from the result.
 */
#include "platform/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "platform/FileNames.h"
#include "platform/Translations.h"

namespace {

// The options Qt 6 itself takes from argv (the core, GUI and widget
// applications and the X11 platform plugin), each also with two dashes.
// Those with a value take the next argument with them, or give it after "=".
struct TQtOption {
    std::string_view Name;
    bool TakesValue;
};
constexpr TQtOption QtOptions[] = {
    {"-platform", true},       {"-platformpluginpath", true}, {"-platformtheme", true},
    {"-plugin", true},         {"-qwindowgeometry", true},    {"-geometry", true},
    {"-qwindowtitle", true},   {"-title", true},              {"-qwindowicon", true},
    {"-icon", true},           {"-style", true},              {"-stylesheet", true},
    {"-session", true},        {"-qmljsdebugger", true},      {"-display", true},
    {"-name", true},           {"-visual", true},             {"-reverse", false},
    {"-testability", false},   {"-widgetcount", false},       {"-nograb", false},
    {"-dograb", false},        {"-qdevel", false},            {"-qdebug", false},
};
// Options whose value may follow "=" in the same argument count as one argument. Since the
// two-dash form is first reduced to one dash, "--style=fusion" matches here too.
constexpr std::string_view ValueAfterEquals[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// A lone "-" is not an option: it is never rejected, and when no file by that name exists it is
// passed on to Qt.
bool IsOption(const char *argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}

// How many arguments from this one on belong to a Qt option: 0 when it is
// not one, 2 for an option with its value in the next argument.
int QtOptionLength(const char *argument)
{
    std::string_view name = argument;
    // Dropping one dash turns "--platform" into "-platform", so both forms match the table;
    // "---platform" becomes "--platform" and matches nothing.
    if (name.starts_with("--"))
        name.remove_prefix(1);
    for (const TQtOption &option : QtOptions)
        if (name == option.Name)
            return option.TakesValue ? 2 : 1;
    for (std::string_view prefix : ValueAfterEquals)
        if (name.starts_with(prefix))
            return 1;
    return 0;
}

// Only --help, -h and --version belong to the program. Any other dash argument that is neither an
// existing path nor a Qt option becomes RejectOption.
TCommandLine::TRequest ProgramOptionOf(const char *argument)
{
    const std::string_view name = argument;
    if (name == "--help" || name == "-h")
        return TCommandLine::ShowHelp;
    if (name == "--version")
        return TCommandLine::ShowVersion;
    return TCommandLine::RejectOption;
}

QString UsageText()
{
    return InInterfaceLanguage(
        QStringLiteral("用法：scrivane [选项] [--] [文件]\n"
                       "在 Scrivane 文本编辑器中打开文件；不给文件时打开未命名的文档。\n"
                       "\n"
                       "  --help       显示本帮助并退出\n"
                       "  --version    显示版本并退出\n"
                       "  --           其后的每个参数都是文件名，即使以“-”开头\n"
                       "\n"
                       "已存在的文件总是作为文件打开，即使它的名字像一个选项。\n"
                       "也接受 Qt 的选项，例如 -style、-stylesheet、-reverse。\n"
                       "详见 man scrivane。\n"),
        QStringLiteral("Usage: scrivane [OPTION]... [--] [FILE]\n"
                       "Opens FILE in the Scrivane text editor, or an untitled document without one.\n"
                       "\n"
                       "  --help       show this help and exit\n"
                       "  --version    show the version and exit\n"
                       "  --           every argument after it is a file name, also one starting with \"-\"\n"
                       "\n"
                       "An existing file is always opened as a file, even when its name looks like an option.\n"
                       "Qt's options, such as -style, -stylesheet and -reverse, are accepted too.\n"
                       "See man scrivane for more.\n"));
}

QString RejectionText(const QString &option)
{
    return InInterfaceLanguage(QStringLiteral("scrivane：未知选项“%1”（参见 scrivane --help）\n"),
                               QStringLiteral("scrivane: unknown option '%1' (see scrivane --help)\n"))
        .arg(option);
}

// The text goes out in the locale's 8-bit encoding. fputs adds no line break, so each text carries
// its own.
void Print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

TCommandLine SplitCommandLine(int argc, char *argv[])
{
    TCommandLine line;
    bool afterSeparator = false;
    for (int i = 0; i < argc; ++i) {
        // Zeroed on each pass; only stat's return value is used, never what it writes here.
        struct stat status {};
        // Only the first "--" is a separator: once afterSeparator is set, a later "--" is taken as
        // a file name like every other argument.
        if (i > 0 && !afterSeparator && std::strcmp(argv[i], "--") == 0)
            afterSeparator = true;
        else if (i > 0 && (afterSeparator || ::stat(argv[i], &status) == 0)) {
            // Only the first file argument is kept; later ones are consumed and ignored.
            if (line.FileName.isEmpty())
                line.FileName = FileNameOfArgument(argv[i]);
        } else if (const int length = i > 0 ? QtOptionLength(argv[i]) : 0) {
            // Its value goes with it, whatever it looks like; an option at
            // the end that wants one goes to Qt alone.
            line.QtArguments.push_back(argv[i]);
            if (length == 2 && i + 1 < argc)
                line.QtArguments.push_back(argv[++i]);
        } else if (i > 0 && IsOption(argv[i])) {
            // The first program option decides the request. After --help, a later unknown option
            // is not reported, and after an unknown one, a later --help or --version changes
            // nothing; RejectedOption keeps that first unknown option.
            if (line.Request == TCommandLine::Run)
                line.Request = ProgramOptionOf(argv[i]);
            if (line.Request == TCommandLine::RejectOption && line.RejectedOption.isEmpty())
                line.RejectedOption = FileNameFromNative(argv[i]);
        } else
            line.QtArguments.push_back(argv[i]);
    }
    // Terminates the array as argv is terminated; QtArgumentCount leaves this entry out of the
    // count.
    line.QtArguments.push_back(nullptr);
    return line;
}

// Run prints nothing and returns 0, the same status as help and version, so Request, not the
// status, tells whether to go on.
int AnswerCommandLine(const TCommandLine &line)
{
    switch (line.Request) {
    case TCommandLine::ShowHelp:
        Print(stdout, UsageText());
        return 0;
    case TCommandLine::ShowVersion:
        Print(stdout, QStringLiteral("Scrivane %1\n").arg(QStringLiteral(SCRIVANE_VERSION)));
        return 0;
    // Status 2 marks a usage error, apart from the 0 of help and version.
    case TCommandLine::RejectOption:
        Print(stderr, RejectionText(line.RejectedOption));
        return 2;
    case TCommandLine::Run:
        break;
    }
    return 0;
}
