#pragma once

#include <QString>
#include <memory>

#include "platform/System.h"

struct TIniProfile;

// A settings file in the Windows INI format, with the rules of the classic
// private-profile functions:
// - section and key names are compared without regard to case;
// - a missing file, section or key reads as the default;
// - a value loses its surrounding blanks and one pair of enclosing quotes,
//   and at most MaxValueLength characters of it are read;
// - writing replaces a value in place, or adds the key at the end of its
//   section, or adds the section at the end of the file, or creates the file;
//   every other line is kept byte for byte.
// The file is read once, when the object is made; reads and writes work on
// that copy, and UpdateFile writes every change back in one atomic replace of
// the file, so that a reader never sees some of the changes without the
// others and a large file is read and written only once.
// A file with a UTF-8 or UTF-16 LE signature stays in that encoding; any other
// file, and a new one, is in the ANSI code page. A value that the code page
// cannot hold turns the file into UTF-8 with a signature, so that nothing is
// stored as substitute characters.
class TIniFile {
public:
    static constexpr int MaxValueLength = 2047;

    // ansiCodeset: the code page of files without a signature (an iconv name).
    explicit TIniFile(const QString &fileName, const QString &ansiCodeset = AnsiCodeset());
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;
    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    // Decimal with an optional sign, or hexadecimal after "$", or after "0x"
    // or "0X" when the value is longer than two characters; anything else,
    // a number out of range included, gives the default.
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    // An integer; non-zero is true.
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;

    // Change the copy only; UpdateFile stores them.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);

    // Takes the key's lines out of its section; nothing when there is none.
    void DeleteKey(const QString &section, const QString &ident);

    // Replaces the file with the copy. Raises EIniFileException "Unable to
    // write to <path>" when the file was there but could not be read, or
    // cannot be written; the file is then left as it was.
    void UpdateFile();

private:
    QString FFileName;
    std::unique_ptr<TIniProfile> FProfile;
    // A file that is there but could not be read must not be replaced.
    bool FUnreadable = false;
};
