#include "app/Scrivane.h"

#include <algorithm>

#include "config/Config.h"
#include "platform/files/IniFile.h"

namespace {

const QString MainFormSection = QStringLiteral("MainForm");
const QString MemoSection = QStringLiteral("Memo");
const QString OtherSection = QStringLiteral("Other");

} // namespace

void TScrivaneForm::LoadConfig(TObject *)
{
    const TIniFile ini(IniFileName);
    LoadFormPlacement(MainFormSection, ini, this);
    TFont font = Memo1->Font();
    font.Name = ini.ReadString(MemoSection, QStringLiteral("FontName"), QStringLiteral("宋体"));
    // A size beyond what the Font dialog offers draws boxes or nothing at all
    // (100000 points); it is shown, and stored at the next close, as the
    // nearest size the dialog offers.
    font.Size = std::clamp(ini.ReadInteger(MemoSection, QStringLiteral("Size"), 10), TFont::MinSize, TFont::MaxSize);
    Memo1->SetFont(font);
    mni_StatusBar->SetChecked(ini.ReadBool(OtherSection, QStringLiteral("StatueBarChecked"), true));
    mni_WordWrap->SetChecked(ini.ReadBool(OtherSection, QStringLiteral("WordWrapChecked"), true));
    FRecentFiles.Load(ini);
    UpdateRecentFilesMenu();
}

// All keys go to the file in one write: two windows closing at once each
// leave a complete set, and a large file is read and written once.
void TScrivaneForm::SaveConfig(TObject *)
{
    TIniFile ini(IniFileName);
    SaveFormPlacement(MainFormSection, ini, this);
    ini.WriteString(MemoSection, QStringLiteral("FontName"), Memo1->Font().Name);
    ini.WriteInteger(MemoSection, QStringLiteral("Size"), Memo1->Font().Size);
    ini.WriteBool(OtherSection, QStringLiteral("StatueBarChecked"), mni_StatusBar->Checked());
    ini.WriteBool(OtherSection, QStringLiteral("WordWrapChecked"), mni_WordWrap->Checked());
    FRecentFiles.Save(ini);
    ini.UpdateFile();
}
