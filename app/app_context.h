#pragma once
#include "app/shortcut_table.h"
#include "l10n/text_language.h"

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

// The one application-wide object of the user interface: the interface
// language of the run, the message argument of the common texts and the
// shortcut catalogue. Made on first use and never freed; used on the application
// thread only. The language is fixed once during start-up.
class AppContext : public TextLanguage {
public:
    // The keyboard-shortcut catalogue of the run, built with its defaults.
    ShortcutTable shortcuts;

    // The singleton; registers itself as the engine's text language on creation.
    static AppContext* instance();

    // A context of its own, for tests that must not disturb the singleton.
    AppContext();
    ~AppContext() override;
    // Moved, not copied: a context owns the Qt catalogue it installed.
    AppContext(AppContext&&) noexcept;
    AppContext& operator=(AppContext&&) noexcept;

    int languageIndex() const { return language; }

    // Stores the index and installs Qt's own translation catalogue for it,
    // in place of one an earlier call installed.
    void setLanguage(int index);
    // The index alone, and Qt's catalogue removed: the test seam for every
    // index, Turkish (16) included, which no start-up choice selects.
    void setLanguageWithoutTranslator(int index);
    // Qt's own catalogue installed by setLanguage (empty when none of the
    // folders held it); null before setLanguage.
    const QTranslator* qtTranslator() const { return translator.get(); }

    bool isTranslationEnabled() const { return translationOn; }
    void setTranslationEnabled(bool on) { translationOn = on; }

    // A language test is true only while translation is on.
    bool isJapanese() const { return inForce(1); }
    bool isChineseSimplified() const { return inForce(2); }
    bool isChineseTraditional() const { return inForce(3); }
    bool isKorean() const { return inForce(4); }
    bool isPortuguese() const { return inForce(5); }
    bool isSpanish() const { return inForce(6); }
    bool isGerman() const { return inForce(7); }
    bool isFrench() const { return inForce(8); }
    bool isRussian() const { return inForce(9); }
    bool isItalian() const { return inForce(10); }
    bool isThai() const { return inForce(11); }
    bool isVietnamese() const { return inForce(12); }
    bool isPolish() const { return inForce(13); }
    bool isIndonesian() const { return inForce(14); }
    bool isMalay() const { return inForce(15); }
    bool isTurkish() const { return inForce(16); }

    QString languageCode() const;
    QString languageCodeRegional() const;
    QLocale locale() const;

    void setMessageArgument(const QString& argument) { messageArg = argument; }
    QString messageArgument() const override { return messageArg; }
    int languageInForce() const override;

private:
    bool inForce(int index) const { return translationOn && language == index; }

    int language = 0;
    bool translationOn = true;
    QString messageArg;
    std::unique_ptr<QTranslator> translator;
};

// The index of the language whose test is true on the context, asked in index
// order; 0 (English) when none is.
int LanguageInForce(const AppContext& context);
