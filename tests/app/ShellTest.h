#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>

#include "Fixtures.h"
#include "platform/System.h"

// A main window whose settings file lives in the test's own folder, started
// again on demand with a chosen interface language or settings file.
class TShellTest : public TFormTest {
protected:
    void SetUp() override
    {
        SavedDirectory = ExecutableDirectory();
        SetExecutableDirectoryForTesting(Folder.path());
        SavedLanguage = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", "en_US");
        TFormTest::SetUp();
    }

    void TearDown() override
    {
        TFormTest::TearDown();
        qputenv("LANGUAGE", SavedLanguage);
        SetExecutableDirectoryForTesting(SavedDirectory);
    }

    void Restart()
    {
        Form->Memo1->SetModified(false);
        Form.reset();
        Form = std::make_unique<TScrivaneForm>();
    }

    void RestartWithLanguage(const char *locale)
    {
        qputenv("LANGUAGE", locale);
        Restart();
    }

    // A null settings text starts without a settings file.
    void RestartWithSettings(const QByteArray &settings)
    {
        QFile::remove(IniFileName);
        if (!settings.isNull())
            WriteBytes(IniFileName, settings);
        Restart();
    }

    // Shows the window as the active one, with the edit control focused.
    void ShowActive()
    {
        Form->show();
        Form->activateWindow();
        Form->Memo1->setFocus();
        QApplication::processEvents();
    }

private:
    QString SavedDirectory;
    QByteArray SavedLanguage;
};
