/*
 * Keeps the interface language of the run and answers which one is in force, for the interface and
 * for the engine's texts. The engine asks through a callback registered when the singleton is
 * made, which leads back to the same object. A language change stores the index first, dropping
 * the old Qt catalogue, and then loads and installs the new one.
 */
#include "app/app_context.h"

#include "app/interface_language.h"
#include "engine/support/engine_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

int InstanceLanguageInForce()
{
    return LanguageInForce(*AppContext::instance());
}

} // namespace

AppContext* AppContext::instance()
{
    static AppContext* const context = [] {
        auto* made = new AppContext;
        // The callback goes through instance() again, so it must not run before this initialiser
        // has returned.
        vorn::SetEngineTextLanguageSource(&InstanceLanguageInForce);
        return made;
    }();
    return context;
}

AppContext::AppContext() = default;

AppContext::~AppContext() = default;
// The catalogue object stays at its address when ownership moves, so the pointer installed in Qt
// remains valid.
AppContext::AppContext(AppContext&&) noexcept = default;
AppContext& AppContext::operator=(AppContext&&) noexcept = default;

void AppContext::setLanguage(int index)
{
    setLanguageWithoutTranslator(index);
    // Only Qt's own catalogue (Qt's button and dialog texts): the program's
    // texts come from its tables. "qt_ja_JP" is found as qt_ja.qm, which
    // pulls in the module catalogues beside it.
    translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qt_") + localeForLanguage(index).name();
    // The translations folder beside the program is tried only when loading from Qt's own folder
    // fails.
    if (!translator->load(name, QLibraryInfo::location(QLibraryInfo::TranslationsPath), QString(), QString()))
        (void)translator->load(name, QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("translations"),
                               QString(), QString());
    QCoreApplication::installTranslator(translator.get());
}

void AppContext::setLanguageWithoutTranslator(int index)
{
    language = index;
    // A translator takes itself off the application when it is deleted.
    translator.reset();
}

QString AppContext::languageCode() const
{
    return ::languageCode(language);
}

QString AppContext::languageCodeRegional() const
{
    return ::languageCodeRegional(language);
}

QLocale AppContext::locale() const
{
    return localeForLanguage(language);
}

int AppContext::languageInForce() const
{
    return LanguageInForce(*this);
}

int LanguageInForce(const AppContext& context)
{
    // With index 7 and translation on, isGerman() holds and the result is 7; with translation off
    // no test holds and it is 0.
    if (context.isJapanese()) return 1;
    if (context.isChineseSimplified()) return 2;
    if (context.isChineseTraditional()) return 3;
    if (context.isKorean()) return 4;
    if (context.isPortuguese()) return 5;
    if (context.isSpanish()) return 6;
    if (context.isGerman()) return 7;
    if (context.isFrench()) return 8;
    if (context.isRussian()) return 9;
    if (context.isItalian()) return 10;
    if (context.isThai()) return 11;
    if (context.isVietnamese()) return 12;
    if (context.isPolish()) return 13;
    if (context.isIndonesian()) return 14;
    if (context.isMalay()) return 15;
    if (context.isTurkish()) return 16;
    return 0;
}
