#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets the interface language for one test through LANGUAGE, the first
// variable the platform reads, and restores it afterwards.
class TLanguageOverride {
public:
    explicit TLanguageOverride(const char *locale)
        : FHad(qEnvironmentVariableIsSet("LANGUAGE")), FOld(qgetenv("LANGUAGE"))
    {
        qputenv("LANGUAGE", locale);
    }
    ~TLanguageOverride()
    {
        if (FHad)
            qputenv("LANGUAGE", FOld);
        else
            qunsetenv("LANGUAGE");
    }
    TLanguageOverride(const TLanguageOverride &) = delete;
    TLanguageOverride &operator=(const TLanguageOverride &) = delete;

private:
    bool FHad;
    QByteArray FOld;
};
