#include "config/Config.h"

#include <QFileInfo>

#include "platform/Form.h"
#include "platform/IniFile.h"

void LoadFormPlacement(const QString &section, const QString &fileName, TForm *form)
{
    if (!QFileInfo::exists(fileName)) {
        form->SetPosition(poDesktopCenter);
        return;
    }
    form->SetPosition(poDesigned);
    const TIniFile ini(fileName);
    form->SetLeft(ini.ReadInteger(section, QStringLiteral("Left"), 0));
    form->SetTop(ini.ReadInteger(section, QStringLiteral("Top"), 0));
    form->SetHeight(ini.ReadInteger(section, QStringLiteral("Height"), 500));
    form->SetWidth(ini.ReadInteger(section, QStringLiteral("Width"), 1000));
}

void SaveFormPlacement(const QString &section, const QString &fileName, TForm *form)
{
    TIniFile ini(fileName);
    if (form->WindowState() == wsNormal)
        ini.WriteInteger(section, QStringLiteral("Left"), form->Left());
    ini.WriteInteger(section, QStringLiteral("Top"), form->Top());
    ini.WriteInteger(section, QStringLiteral("Height"), form->Height());
    ini.WriteInteger(section, QStringLiteral("width"), form->Width());
}
