#pragma once

#include <QString>
#include <QStringList>

class QFontMetrics;
class TIniFile;

// The files last opened or saved, newest first, each once. The list lives in
// memory during a run and in a section of the settings file of its own
// between runs, read at start-up and written with the other settings at a
// close; a hand-edited or damaged section gives a shorter list, never an
// error.
class TRecentFiles {
public:
    static constexpr int MaxCount = 10;
    static const QString Section;

    const QStringList &Items() const { return FItems; }
    // Puts the file first, taking it out of its old place.
    void Add(const QString &fileName);
    void Remove(const QString &fileName);
    void Clear() { FItems.clear(); }

    // Keys "File1" to "File10": empty values, names that are not absolute
    // paths, and repeated names are skipped.
    void Load(const TIniFile &ini);
    // Replaces the section's keys. A name that the file cannot give back as
    // it is (a line break, a lone surrogate, more than a value holds) is
    // kept for the run only.
    void Save(TIniFile &ini) const;

private:
    QStringList FItems;
};

// An entry as the menu shows it: its number from 1 as the access key, the
// home folder as "~", the middle of a path wider than the menu should be
// elided, and the characters a menu caption treats specially made plain.
QString RecentFileCaption(int index, const QString &fileName, const QFontMetrics &metrics);
