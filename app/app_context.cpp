#include "app/app_context.h"

#include "app/interface_language.h"
#include "engine/support/engine_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <iterator>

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
        vorn::SetEngineTextLanguageSource(&InstanceLanguageInForce);
        return made;
    }();
    return context;
}

void AppContext::setLanguage(int index)
{
    language = index;
    // Only Qt's own catalogue: the program's texts come from its tables. The
    // translator lives as long as the program.
    auto* translator = new QTranslator;
    const QString name = QStringLiteral("qt_") + localeForLanguage(index).name();
    if (!translator->load(name, QLibraryInfo::location(QLibraryInfo::TranslationsPath), QString(), QString()))
        (void)translator->load(name, QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("translations"),
                               QString(), QString());
    QCoreApplication::installTranslator(translator);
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

int LanguageInForce(const AppContext& context)
{
    using Test = bool (AppContext::*)() const;
    static constexpr Test kTests[] = {
        &AppContext::isJapanese, &AppContext::isChineseSimplified, &AppContext::isChineseTraditional,
        &AppContext::isKorean, &AppContext::isPortuguese, &AppContext::isSpanish, &AppContext::isGerman,
        &AppContext::isFrench, &AppContext::isRussian, &AppContext::isItalian, &AppContext::isThai,
        &AppContext::isVietnamese, &AppContext::isPolish, &AppContext::isIndonesian, &AppContext::isMalay,
        &AppContext::isTurkish,
    };
    for (int i = 0; i < int(std::size(kTests)); ++i) {
        if ((context.*kTests[i])())
            return i + 1;
    }
    return 0;
}
