// The recent-files list, and the entries of the "最近文件..." submenu that
// open its files.
#include "document/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>

#include "app/Scrivane.h"
#include "platform/Exceptions.h"
#include "platform/files/IniFile.h"
#include "platform/files/TextFile.h"

const QString TRecentFiles::Section = QStringLiteral("RecentFiles");

namespace {

QString KeyOf(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

// Quotes keep blanks at the ends of a name, which reading drops otherwise.
QString Quoted(const QString &fileName)
{
    return u'"' + fileName + u'"';
}

bool IsStorable(const QString &fileName)
{
    return !fileName.contains(u'\n') && !fileName.contains(u'\r') && QStringView(fileName).isValidUtf16() &&
           Quoted(fileName).size() <= TIniFile::MaxValueLength;
}

QString WithHomeAsTilde(const QString &fileName)
{
    const QString home = QDir::homePath();
    if (home.size() > 1 && (fileName == home || fileName.startsWith(home + u'/')))
        return u'~' + fileName.mid(home.size());
    return fileName;
}

// A tab would start the shortcut column; other control characters show
// nothing.
QString Printable(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return text;
}

} // namespace

void TRecentFiles::Add(const QString &fileName)
{
    FItems.removeAll(fileName);
    FItems.prepend(fileName);
    while (FItems.size() > MaxCount)
        FItems.removeLast();
}

void TRecentFiles::Remove(const QString &fileName)
{
    FItems.removeAll(fileName);
}

void TRecentFiles::Load(const TIniFile &ini)
{
    FItems.clear();
    for (int i = 0; i < MaxCount; ++i) {
        const QString fileName = ini.ReadString(Section, KeyOf(i), QString());
        if (fileName.startsWith(u'/') && !FItems.contains(fileName))
            FItems.append(fileName);
    }
}

void TRecentFiles::Save(TIniFile &ini) const
{
    int written = 0;
    for (const QString &fileName : FItems)
        if (IsStorable(fileName))
            ini.WriteString(Section, KeyOf(written++), Quoted(fileName));
    for (int i = written; i < MaxCount; ++i)
        ini.DeleteKey(Section, KeyOf(i));
}

QString RecentFileCaption(int index, const QString &fileName, const QFontMetrics &metrics)
{
    constexpr int WidestInCharacters = 60;
    const QString number = index < 9 ? QStringLiteral("&%1").arg(index + 1) : QStringLiteral("1&0");
    const QString shown = metrics.elidedText(Printable(WithHomeAsTilde(fileName)), Qt::ElideMiddle,
                                             metrics.averageCharWidth() * WidestInCharacters);
    return number + u' ' + QString(shown).replace(u'&', QStringLiteral("&&"));
}

void TScrivaneForm::AddRecentFile(const QString &fileName)
{
    FRecentFiles.Add(fileName);
    UpdateRecentFilesMenu();
}

void TScrivaneForm::UpdateRecentFilesMenu()
{
    for (TMenuItem *entry : FRecentFileEntries) {
        RecentFiles->Remove(entry);
        entry->deleteLater();
    }
    FRecentFileEntries.clear();
    const QStringList &files = FRecentFiles.Items();
    for (int i = 0; i < files.size(); ++i) {
        const QString fileName = files[i];
        auto *entry = new TMenuItem(this, QStringLiteral("RecentFile%1").arg(i + 1),
                                    RecentFileCaption(i, fileName, RecentFiles->Menu()->fontMetrics()), {},
                                    [this, fileName](TObject *) { OpenRecentFile(fileName); });
        entry->Action()->setStatusTip(fileName);
        // A tool tip that looks like markup is shown as rich text: the name
        // goes in as rich text of its own, so that it shows as it is, on one
        // line.
        entry->Action()->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(fileName.toHtmlEscaped()));
        FRecentFileEntries.push_back(entry);
    }
    if (!files.isEmpty())
        FRecentFileEntries.push_back(new TMenuItem(this, QStringLiteral("RecentFilesSeparator"), QStringLiteral("-")));
    for (std::size_t i = 0; i < FRecentFileEntries.size(); ++i)
        RecentFiles->Insert(i, FRecentFileEntries[i]);
    RecentFiles->Menu()->setToolTipsVisible(true);
}

void TScrivaneForm::OpenRecentFile(const QString &fileName)
{
    CheckSaveChanges();
    try {
        OpenFile(fileName);
    } catch (const Exception &) {
        // A file that is gone leaves the list; one that cannot be read now
        // (its permissions, a full memory) stays.
        if (!FileExists(fileName)) {
            FRecentFiles.Remove(fileName);
            UpdateRecentFilesMenu();
        }
        throw;
    }
    Memo1->SetReadOnly(false);
}

void TScrivaneForm::ClearFilesClick(TObject *)
{
    FRecentFiles.Clear();
    UpdateRecentFilesMenu();
}
