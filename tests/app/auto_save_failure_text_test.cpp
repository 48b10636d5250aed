// The warning shown when auto-save turns itself off names the file (and the
// layer) that could not be written and why, in the interface language: every
// language has its own text, which keeps the path, the layer number and the
// reason.
#include "app/app_context.h"
#include "ui/dialogs/auto_save_messages.h"

#include <gtest/gtest.h>

#include <set>

namespace auto_save_failure_text_test {

TEST(AutoSaveFailureText, EveryLanguageNamesWhatFailedInItsOwnWords)
{
    AppContext* context = AppContext::instance();
    const int savedLanguage = context->languageIndex();
    const bool savedTranslation = context->isTranslationEnabled();
    context->setTranslationEnabled(true);

    struct Case {
        const char* label;
        vorn::EAutoSaveFailure kind;
        int layer;
        const wchar_t* path;
        const char* mustHoldAlso; // besides the path and the reason
    };
    const Case cases[] = {
        {"layer file", vorn::EAutoSaveFailure::LayerImage, 4, L"/full/disk/layer_0004.kvwbin", "5"},
        {"container", vorn::EAutoSaveFailure::XmlPart, -1, L"/full/disk/auto_save.xml", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vorn::TAutoSaveTick tick;
        tick.lastStep = vorn::kAutoSaveFailed;
        tick.failure.kind = c.kind;
        tick.failure.layer = c.layer;
        tick.failure.path = c.path;
        tick.failure.reason = "No space left on device";
        std::set<QString> texts;
        for (int language = 0; language <= 16; ++language) {
            SCOPED_TRACE(language);
            context->setLanguageWithoutTranslator(language);
            const QString text = AutoSaveFailureText(tick);
            EXPECT_TRUE(text.contains(QString::fromWCharArray(c.path))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("No space left on device")));
            EXPECT_TRUE(text.contains(QLatin1String(c.mustHoldAlso)));
            EXPECT_FALSE(text.contains(QLatin1Char('%'))) << "a placeholder was left: " << text.toStdString();
            texts.insert(text);
        }
        // English and sixteen translations, no two the same.
        EXPECT_EQ(texts.size(), 17u);
    }
    context->setLanguageWithoutTranslator(savedLanguage);
    context->setTranslationEnabled(savedTranslation);
}

} // namespace auto_save_failure_text_test
