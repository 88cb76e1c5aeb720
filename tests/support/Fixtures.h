#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

#include "ScriptedDialogs.h"
#include "app/Scrivane.h"

QByteArray ReadBytes(const QString &path);
// Bytes given by their values, for files that are not text.
QByteArray Bytes(std::initializer_list<int> values);
void WriteBytes(const QString &path, const QByteArray &bytes);

// Sets an environment variable for the life of the object, or unsets it for
// a null value; the variable is then restored, unset again if it was unset.
class TScopedVariable {
public:
    TScopedVariable(const char *name, const char *value);
    ~TScopedVariable();
    TScopedVariable(const TScopedVariable &) = delete;
    TScopedVariable &operator=(const TScopedVariable &) = delete;

private:
    const char *FName;
    QByteArray FSaved;
    bool FWasSet;
};

// The interface language (LANGUAGE) for the life of the object.
class TScopedLanguage : public TScopedVariable {
public:
    explicit TScopedLanguage(const char *language) : TScopedVariable("LANGUAGE", language) {}
};

// Limits the size of the files the test process writes, for as long as it
// lives: a write past the limit fails with "File too large".
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();

private:
    rlimit FSaved{};
};

// A main window and a temporary folder for the files of one test.
class TFormTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString PathOf(const QString &name) const { return Folder.filePath(name); }
    // A first run starts with word wrap on, which disables Go To.
    void TurnWordWrapOff();

    QTemporaryDir Folder;
    std::unique_ptr<TScrivaneForm> Form;
    TScriptedDialogs &Dialogs = ScriptedDialogs();
};

// Text holding bytes that did not decode: each "{XX}" (two hexadecimal
// digits) stands for the escape of byte XX, U+DC00 + XX.
QString WithEscapes(const QString &text);

// Lines of a format whose %1 is the line's number from 0, as many as it takes
// for the text to hold at least units code units: a document of several of
// the recovery record's pieces.
QString NumberedLines(const QString &format, qsizetype units);
