#include "app/Scrivane.h"
#include "config/Config.h"
#include "platform/IniFile.h"

namespace {

const QString MainFormSection = QStringLiteral("MainForm");
const QString MemoSection = QStringLiteral("Memo");
const QString OtherSection = QStringLiteral("Other");

} // namespace

void TScrivaneForm::LoadConfig(TObject *)
{
    LoadFormPlacement(MainFormSection, IniFileName, this);
    const TIniFile ini(IniFileName);
    TFont font = Memo1->Font();
    font.Name = ini.ReadString(MemoSection, QStringLiteral("FontName"), QStringLiteral("宋体"));
    font.Size = ini.ReadInteger(MemoSection, QStringLiteral("Size"), 10);
    Memo1->SetFont(font);
    mni_StatusBar->SetChecked(ini.ReadBool(OtherSection, QStringLiteral("StatueBarChecked"), true));
    mni_WordWrap->SetChecked(ini.ReadBool(OtherSection, QStringLiteral("WordWrapChecked"), true));
}

void TScrivaneForm::SaveConfig(TObject *)
{
    SaveFormPlacement(MainFormSection, IniFileName, this);
    TIniFile ini(IniFileName);
    ini.WriteString(MemoSection, QStringLiteral("FontName"), Memo1->Font().Name);
    ini.WriteInteger(MemoSection, QStringLiteral("Size"), Memo1->Font().Size);
    ini.WriteBool(OtherSection, QStringLiteral("StatueBarChecked"), mni_StatusBar->Checked());
    ini.WriteBool(OtherSection, QStringLiteral("WordWrapChecked"), mni_WordWrap->Checked());
}
