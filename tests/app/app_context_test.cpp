// The application context: language tests, codes, the language choice at
// start, and the singleton as the engine's text language.
#include "app/app_context.h"
#include "engine/brush/script_environment.h"
#include "app/interface_language.h"
#include "engine/support/engine_text.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace app_context_test {

using Test = bool (AppContext::*)() const;
// The order carries meaning: entry n belongs to language index n + 1, so entry 0 is index 1
// (Japanese) and entry 15 is index 16 (Turkish). Index 0, English, has no test of its own. A
// predicate added out of order makes the comparison with test + 1 below fail.
const Test kTests[] = {
    &AppContext::isJapanese, &AppContext::isChineseSimplified, &AppContext::isChineseTraditional,
    &AppContext::isKorean, &AppContext::isPortuguese, &AppContext::isSpanish, &AppContext::isGerman,
    &AppContext::isFrench, &AppContext::isRussian, &AppContext::isItalian, &AppContext::isThai,
    &AppContext::isVietnamese, &AppContext::isPolish, &AppContext::isIndonesian, &AppContext::isMalay,
    &AppContext::isTurkish,
};

TEST(AppContext_Language, AtMostOneTestIsTrueAndOnlyWithTranslationOn)
{
    for (int index = 0; index < kInterfaceLanguageCount; ++index) {
        for (bool on : {true, false}) {
            AppContext context;
            context.setLanguageWithoutTranslator(index);
            context.setTranslationEnabled(on);
            // The bound 16 is the length of kTests and has to grow with it. For index 5 with
            // translation on, only entry 4, isPortuguese, may answer true; for index 0, or with
            // translation off, all entries must answer false.
            for (int test = 0; test < 16; ++test)
                EXPECT_EQ((context.*kTests[test])(), on && index == test + 1) << index << " " << test;
            // Switching translation off puts 0 in force whatever index was set: index 5 gives 5
            // with it on and 0 with it off.
            EXPECT_EQ(LanguageInForce(context), on ? index : 0);
        }
    }
    // A new context is English because its index is 0, not because translation is off; the switch
    // starts on.
    const AppContext fresh;
    EXPECT_EQ(fresh.languageIndex(), 0);
    EXPECT_TRUE(fresh.isTranslationEnabled());
    EXPECT_TRUE(fresh.messageArgument().isEmpty());
}

TEST(AppContext_Language, SetLanguageStoresTheIndexWhenNoCatalogueIsFound)
{
    // No Qt catalogue is installed on the test machine: the run goes on in
    // the chosen language with an empty translator.
    AppContext context;
    context.setLanguage(5);
    EXPECT_EQ(context.languageIndex(), 5);
    EXPECT_TRUE(context.isPortuguese());
    EXPECT_EQ(LanguageInForce(context), 5);
}

TEST(AppContext_Language, CodesByIndex)
{
    struct Case {
        int index;
        const char* code;
        const char* regional;
    };
    // The two codes differ only for the Chinese entries 2 and 3, where one names the script and
    // the other the region. Indices 17 and -1 lie just outside the range 0 to 16 and must give
    // empty strings.
    const Case cases[] = {{0, "en", "en"}, {1, "ja", "ja"}, {2, "zh_Hans", "zh_CN"}, {3, "zh_Hant", "zh_TW"},
                          {14, "in", "in"}, {15, "ms", "ms"}, {16, "tr", "tr"}, {17, "", ""}, {-1, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(languageCode(c.index), QLatin1String(c.code)) << c.index;
        EXPECT_EQ(languageCodeRegional(c.index), QLatin1String(c.regional)) << c.index;
    }
    AppContext context;
    // The member functions have to agree with the free functions for the index that was set.
    context.setLanguageWithoutTranslator(2);
    EXPECT_EQ(context.languageCode(), QStringLiteral("zh_Hans"));
    EXPECT_EQ(context.languageCodeRegional(), QStringLiteral("zh_CN"));
    EXPECT_EQ(localeForLanguage(1).language(), QLocale::Japanese);
    EXPECT_EQ(context.locale(), localeForLanguage(2));
}

TEST(AppContext_Choice, StoredSettingAndSystemLanguageGiveTheIndex)
{
    struct Case {
        int choice;
        QLocale system;
        bool clearTranslation;
        int index;
    };
    // Choice 0 follows the system, choice 1 asks for English, and a larger choice is one above its
    // index: 2 gives 1 and 16 gives 15. Index -1 means that no language is picked. It comes with
    // clearTranslation for English, but without it for Dutch or for a choice out of range. Hong
    // Kong and Taiwan lead to 3, China and Macau to 2.
    const Case cases[] = {
        {0, QLocale(QLocale::Japanese, QLocale::Japan), false, 1},
        {0, QLocale(QLocale::Chinese, QLocale::HongKong), false, 3},
        {0, QLocale(QLocale::Chinese, QLocale::Taiwan), false, 3},
        {0, QLocale(QLocale::Chinese, QLocale::China), false, 2},
        {0, QLocale(QLocale::Chinese, QLocale::Macau), false, 2},
        {0, QLocale(QLocale::Indonesian, QLocale::Indonesia), false, 14},
        {0, QLocale(QLocale::Malay, QLocale::Malaysia), false, 15},
        {0, QLocale(QLocale::English, QLocale::UnitedStates), true, -1},
        {0, QLocale(QLocale::Turkish, QLocale::Turkey), false, -1},
        {0, QLocale(QLocale::Dutch, QLocale::Netherlands), false, -1},
        {0, QLocale(QLocale::Arabic, QLocale::Egypt), false, -1},
        {1, QLocale(QLocale::Japanese, QLocale::Japan), true, -1},
        {2, QLocale(QLocale::English, QLocale::UnitedStates), false, 1},
        {16, QLocale(QLocale::English, QLocale::UnitedStates), false, 15},
        {17, QLocale(QLocale::Japanese, QLocale::Japan), false, -1},
        {-3, QLocale(QLocale::Japanese, QLocale::Japan), false, -1},
    };
    for (const Case& c : cases) {
        const LanguageDecision decision = decideLanguage(c.choice, c.system);
        // Many rows share choice 0, so the message needs the system locale as well to tell them
        // apart.
        EXPECT_EQ(decision.clearTranslation, c.clearTranslation) << c.choice << " " << c.system.name().toStdString();
        EXPECT_EQ(decision.languageIndex, c.index) << c.choice << " " << c.system.name().toStdString();
    }
}

TEST(AppContext_Choice, EnglishSettingClearsTranslation)
{
    AppContext context;
    // Starting from index 3 gives the later check its force: isChineseTraditional would be true if
    // translation were still on.
    context.setLanguageWithoutTranslator(3);
    applyLanguageDecision(context, decideLanguage(1, QLocale(QLocale::Japanese, QLocale::Japan)));
    EXPECT_FALSE(context.isTranslationEnabled());
    EXPECT_FALSE(context.isChineseTraditional());
    // The engine's code has to follow the context on the clearing path too, not only when an index
    // is chosen.
    EXPECT_EQ(vorn::g_languageCode, context.languageCode().toStdString());
}

TEST(AppContext_Choice, ChosenLanguageReachesTheEngineCode)
{
    AppContext context;
    applyLanguageDecision(context, decideLanguage(0, QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(context.languageIndex(), 7);
    EXPECT_EQ(vorn::g_languageCode, "de");
}

TEST(AppContext_Choice, LanguageFileReadsZeroWhenMissingOrNotANumber)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Language.ini"));
    EXPECT_EQ(readLanguageChoice(path), 0);
    for (const auto& [stored, expected] : {std::pair<QString, int>{QStringLiteral("5"), 5},
                                           {QStringLiteral("abc"), 0}, {QStringLiteral("17"), 17}}) {
        {
            // The inner scope matters: QSettings writes its pending values when it is destroyed,
            // so the file is complete before readLanguageChoice opens it.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("language/index"), stored);
        }
        // "17" comes back unbounded; decideLanguage is what turns such a choice into -1.
        EXPECT_EQ(readLanguageChoice(path), expected) << stored.toStdString();
    }
    // Without the removal the key stored by the loop would survive, and the last check would not
    // see a file that lacks it.
    QFile::remove(path);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("other/key"), 3);
    }
    EXPECT_EQ(readLanguageChoice(path), 0);
}

TEST(AppContext_Instance, OneContextThatTellsTheEngineItsLanguage)
{
    AppContext* context = AppContext::instance();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(AppContext::instance(), context);
    EXPECT_EQ(vorn::GetEngineText(17), L"Rect");
    // The singleton is shared by the whole test process, so its index is kept here and put back at
    // the end.
    const int saved = context->languageIndex();
    context->setLanguageWithoutTranslator(1);
    // The engine's lookup without a language must give the same text as asking for language 1
    // outright.
    EXPECT_EQ(vorn::GetEngineText(0), vorn::EngineText(1, 0));
    context->setTranslationEnabled(false);
    EXPECT_EQ(vorn::GetEngineText(0), L"Layer");
    context->setTranslationEnabled(true);
    context->setLanguageWithoutTranslator(saved);
}

}  // namespace app_context_test
