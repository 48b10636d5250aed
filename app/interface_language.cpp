/*
 * Turns a stored number and the system locale into a decision, and applies that to the context.
 * Two numberings meet here: stored choices count from 0 for automatic, while table indexes start
 * at 0 for English, so a stored language is one above its index. Deciding changes nothing; only
 * the last function touches the context and the global language code.
 */
#include "app/interface_language.h"

#include "app/app_context.h"
#include "engine/brush/script_environment.h"
#include "engine/support/ini_rewrite.h"

#include <QSettings>
#include <QVariant>

namespace {

struct LanguageEntry {
    const char* code;
    const char* regionalCode;
};

// The position is the language index, which kSystemLanguages and the stored choices also rely on,
// so rows cannot be reordered alone. The two codes differ only for Chinese.
constexpr LanguageEntry kLanguages[kInterfaceLanguageCount] = {
    {"en", "en"}, {"ja", "ja"}, {"zh_Hans", "zh_CN"}, {"zh_Hant", "zh_TW"}, {"ko", "ko"}, {"pt", "pt"},
    {"es", "es"}, {"de", "de"}, {"fr", "fr"}, {"ru", "ru"}, {"it", "it"}, {"th", "th"},
    {"vi", "vi"}, {"pl", "pl"}, {"in", "in"}, {"ms", "ms"}, {"tr", "tr"},
};

bool IsLanguageIndex(int index)
{
    return index >= 0 && index < kInterfaceLanguageCount;
}

// System languages that the automatic choice maps to an index; Chinese is
// decided by country.
struct SystemLanguage {
    QLocale::Language language;
    int index;
};

constexpr SystemLanguage kSystemLanguages[] = {
    {QLocale::Japanese, 1}, {QLocale::Korean, 4}, {QLocale::Portuguese, 5}, {QLocale::Spanish, 6},
    {QLocale::German, 7}, {QLocale::French, 8}, {QLocale::Russian, 9}, {QLocale::Italian, 10},
    {QLocale::Thai, 11}, {QLocale::Vietnamese, 12}, {QLocale::Polish, 13}, {QLocale::Indonesian, 14},
    {QLocale::Malay, 15},
};

} // namespace

QString languageCode(int index)
{
    return IsLanguageIndex(index) ? QString::fromLatin1(kLanguages[index].code) : QString();
}

QString languageCodeRegional(int index)
{
    return IsLanguageIndex(index) ? QString::fromLatin1(kLanguages[index].regionalCode) : QString();
}

QLocale localeForLanguage(int index)
{
    return QLocale(languageCode(index));
}

int readLanguageChoice(const QString& languageIniPath)
{
    const auto settings = vorn::OpenIniForReading(languageIniPath);
    const QVariant value = settings ? settings->value(QStringLiteral("language/index")) : QVariant();
    // No settings object and a missing key both arrive as a null value and give 0.
    return value.isNull() ? 0 : value.toInt();
}

LanguageDecision decideLanguage(int choice, const QLocale& system)
{
    LanguageDecision decision;
    if (choice == 1) {
        decision.clearTranslation = true;
    } else if (choice >= 2 && choice <= 16) {
        // Choice 2 gives index 1 (ja) and choice 16 gives index 15 (ms).
        decision.languageIndex = choice - 1;
    } else if (choice == 0) {
        const QLocale::Language language = system.language();
        if (language == QLocale::English) {
            decision.clearTranslation = true;
        } else if (language == QLocale::Chinese) {
            const QLocale::Country country = system.country();
            // Taiwan and Hong Kong get zh_Hant; any other country, Singapore for example, gets
            // zh_Hans.
            decision.languageIndex = (country == QLocale::Taiwan || country == QLocale::HongKong) ? 3 : 2;
        } else {
            for (const SystemLanguage& entry : kSystemLanguages) {
                if (entry.language == language)
                    decision.languageIndex = entry.index;
            }
        }
    }
    return decision;
}

void applyLanguageDecision(AppContext& context, const LanguageDecision& decision)
{
    if (decision.clearTranslation)
        context.setTranslationEnabled(false);
    if (decision.languageIndex >= 0)
        context.setLanguage(decision.languageIndex);
    // Read back from the context after both calls, so the global follows what the context now
    // reports. It is set even when the decision made no call.
    vorn::g_languageCode = context.languageCode().toStdString();
}
