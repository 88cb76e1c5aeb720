#pragma once

#include <QString>

class QObject;
class QTranslator;

// Whether the interface is the Simplified Chinese one (language 2052).
bool IsChineseInterface();
// The Chinese text for the Chinese interface, the English one for any other.
QString InInterfaceLanguage(const QString &chinese, const QString &english);

// Installs Qt's own translations for the Chinese interface, so that the
// texts Qt provides (standard buttons, the file, font and print dialogs, the
// input box's messages) read in the language of the program's own texts.
// The English interface keeps Qt's English. Returns the installed
// translator, owned by owner, or null when none was installed.
QTranslator *InstallQtTranslations(QObject *owner);

// The system's reason for an errno value, as a sentence in the interface
// language: the C library's English wording, or a Chinese one. Open and
// save errors carry it after their own quoted format.
QString SystemErrorReason(int error);

// The application title used as the caption of the program's own boxes.
extern const char16_t *const ApplicationTitle;
