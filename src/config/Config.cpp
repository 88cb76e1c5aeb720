#include "config/Config.h"

#include <QFileInfo>

#include "platform/widgets/Form.h"
#include "platform/files/IniFile.h"

void LoadFormPlacement(const QString &section, const TIniFile &ini, TForm *form)
{
    if (!QFileInfo::exists(ini.FileName())) {
        form->SetPosition(poDesktopCenter);
        return;
    }
    form->SetPosition(poDesigned);
    form->SetLeft(ini.ReadInteger(section, QStringLiteral("Left"), 0));
    form->SetTop(ini.ReadInteger(section, QStringLiteral("Top"), 0));
    form->SetHeight(ini.ReadInteger(section, QStringLiteral("Height"), 500));
    form->SetWidth(ini.ReadInteger(section, QStringLiteral("Width"), 1000));
    // A window closed maximised stored the screen's size with the left edge
    // of its normal state, and a hand-edited file may hold anything: what
    // would lie off the screen is corrected for this run only, and the file
    // keeps its values until the next close stores what was shown.
    form->KeepOnScreen();
}

void SaveFormPlacement(const QString &section, TIniFile &ini, TForm *form)
{
    if (form->WindowState() == wsNormal)
        ini.WriteInteger(section, QStringLiteral("Left"), form->Left());
    ini.WriteInteger(section, QStringLiteral("Top"), form->Top());
    ini.WriteInteger(section, QStringLiteral("Height"), form->Height());
    ini.WriteInteger(section, QStringLiteral("width"), form->Width());
}
