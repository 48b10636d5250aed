// How a lookup chooses its text: language in force, English fallback, empty
// and null results, the engine's empty-text rule, the common table's own
// placeholder, and the pass through Qt's translation call.
#include "app/app_context.h"
#include "l10n/text_lookup.h"
#include "l10n/ui_text.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <array>

namespace text_lookup_test {

// Contexts of their own per language, with translation on and off.
const AppContext* contextFor(int language, bool translationOn = true)
{
    // Built once at the first call and shared by the tests, so the returned pointers stay valid
    // for the whole run. The second index is 1 with translation on and 0 with it off. Tests that
    // change a context make their own.
    static const auto contexts = [] {
        std::array<std::array<AppContext, 2>, vorn::kTextLanguageCount> made;
        for (int i = 0; i < vorn::kTextLanguageCount; ++i) {
            for (int on = 0; on < 2; ++on) {
                made[i][on].setLanguageWithoutTranslator(i);
                made[i][on].setTranslationEnabled(on == 1);
            }
        }
        return made;
    }();
    return &contexts[language][translationOn ? 1 : 0];
}

TEST(TextLookup_Language, TranslationFlagDecidesBetweenEnglishAndTheChosenLanguage)
{
    // Italian has its own title for the shortcut dialogs; it shows only while
    // translation is on.
    EXPECT_EQ(UiText::shortcut(contextFor(10), 0), QStringLiteral("Impostazioni Scorciatoia"));
    // The English title is looked up and not written out; it is checked to be non-empty first,
    // because two empty results would also compare equal.
    const QString english = UiText::shortcut(contextFor(0), 0);
    EXPECT_FALSE(english.isEmpty());
    EXPECT_EQ(UiText::shortcut(contextFor(10, false), 0), english);
    EXPECT_EQ(UiText::menuFile(contextFor(0), 0), QStringLiteral("File(&F)"));
    EXPECT_EQ(UiText::menuFile(contextFor(5, false), 0), QStringLiteral("File(&F)"));
}

TEST(TextLookup_Language, TurkishIsHeldAndReachableThroughTheSeam)
{
    const AppContext* turkish = contextFor(16);
    EXPECT_TRUE(turkish->isTurkish());
    EXPECT_EQ(UiText::menuFile(turkish, 0), QStringLiteral("Dosya(&F)"));
    EXPECT_EQ(UiText::menuTool(turkish, 1), QString::fromUtf8("Fırça"));
    // Tables without Turkish texts show English.
    EXPECT_EQ(UiText::material(turkish, 13), QStringLiteral("JUMP"));
    // Neither Turkish nor English holds this id, so the fallback ends with an empty text.
    // Comparing with QString() does not tell null from empty; the next test does that.
    EXPECT_EQ(UiText::general(turkish, 2007), QString());
}

// The tables differ in what an unknown id gives: transform and material return a null string, the
// others here one that is empty but not null. A null QString also reports itself as empty, so the
// second group needs both checks.
TEST(TextLookup_Fallback, UnknownIdsGiveEmptyOrNullByTableForm)
{
    // English, Japanese, Italian and Turkish: an unknown id has to give the same result whether
    // the language is the fallback itself or falls back to it.
    for (int language : {0, 1, 10, 16}) {
        const AppContext* context = contextFor(language);
        for (int id : {-1, 8, 17}) {
            const QString transform = UiText::transform(context, id);
            EXPECT_TRUE(transform.isNull()) << language << " " << id;
        }
        EXPECT_TRUE(UiText::material(context, 2).isNull());
        for (const QString& text : {UiText::gauss(context, 3), UiText::documentWindow(context, 1),
                                    UiText::menuHelp(context, 50), UiText::common(context, -1)}) {
            EXPECT_TRUE(text.isEmpty());
            EXPECT_FALSE(text.isNull());
        }
        // The engine lookup returns std::wstring, which has no null state, so there is just the
        // empty result to check.
        EXPECT_EQ(UiText::engine(context, 35), std::wstring());
        EXPECT_EQ(UiText::engine(context, -1), std::wstring());
    }
}

TEST(TextLookup_Fallback, RowsHeldByOnlySomeLanguages)
{
    // Snap 11 is held by th, vi, pl, in and ms only; filter base 553 by ja only.
    EXPECT_EQ(UiText::menuSnap(contextFor(12), 11), QString::fromUtf8("Đường cong (hình elip)(&L)"));
    for (int language : {0, 1, 5, 10, 16}) {
        const QString snap = UiText::menuSnap(contextFor(language), 11);
        EXPECT_TRUE(snap.isEmpty() && !snap.isNull()) << language;
    }
    // With translation off the Vietnamese context asks for English, which does not hold this row,
    // so its own text must not show through.
    EXPECT_EQ(UiText::menuSnap(contextFor(12, false), 11), QString());
    EXPECT_EQ(UiText::filterBase(contextFor(1), 553), QStringLiteral("#KvstNoiseFilter"));
    EXPECT_EQ(UiText::filterBase(contextFor(0), 553), QString());
    // Simplified Chinese falls back to English and not to Japanese, the one language that holds
    // this row.
    EXPECT_EQ(UiText::filterBase(contextFor(2), 553), QString());
}

TEST(TextLookup_Fallback, EmptyOwnTextStaysEmptyExceptInTheEngineTable)
{
    // A tiny table: id 0 held empty by ja, id 1 held by English only.
    const int ids[] = {0, 1};
    // One block of kTextLanguageCount pointers per id, with the language as the offset inside it.
    // The initialiser makes every entry null, which means not held, while an empty string means
    // held but empty. So entry 1 is the empty Japanese text of id 0, and the entry at
    // kTextLanguageCount is the English text of id 1.
    const char* texts[2 * vorn::kTextLanguageCount] = {};
    texts[0] = "Mask";
    texts[1] = "";
    texts[vorn::kTextLanguageCount] = "Stencil";
    const std::uint32_t pendingMasks[] = {0, 0};
    const vorn::TextTableData table{"test", 2, ids, texts, pendingMasks};
    const AppContext& japanese = *contextFor(1);
    // For id 0 the ordinary lookup respects the empty Japanese text, while the engine lookup
    // treats it as missing and takes the English one.
    EXPECT_EQ(tobrelunix_text::lookupText(table, TextTableForm::Ordinary, japanese, 0), QString());
    EXPECT_EQ(vorn::LookupEngineText(table, 1, 0), L"Mask");
    // For id 1 the Japanese entry is null, so both lookups fall back to English, and the id-first
    // form agrees.
    EXPECT_EQ(tobrelunix_text::lookupText(table, TextTableForm::Ordinary, japanese, 1), QStringLiteral("Stencil"));
    EXPECT_EQ(vorn::LookupEngineText(table, 1, 1), L"Stencil");
    EXPECT_EQ(tobrelunix_text::lookupText(table, TextTableForm::IdFirst, japanese, 1), QStringLiteral("Stencil"));
}

// The argument contains a placeholder of its own. It has to come out unchanged, since a second
// round of substitution would replace the %1 inside the file name.
TEST(TextLookup_Common, AlreadyOpenQuestionTakesTheMessageArgumentOnce)
{
    // A context of its own, because the shared ones are const and the message argument has to be
    // set.
    AppContext context;
    context.setMessageArgument(QStringLiteral("page%1.kvx"));
    EXPECT_EQ(UiText::common(&context, 52), QStringLiteral("page%1.kvx is already opened, proceed?"));
    // An empty argument still replaces the placeholder, which leaves the text with its leading
    // space.
    context.setMessageArgument(QString());
    EXPECT_EQ(UiText::common(&context, 52), QStringLiteral(" is already opened, proceed?"));
    // Other texts keep their placeholders for their callers.
    EXPECT_TRUE(UiText::common(&context, 92).startsWith(QStringLiteral("%1 could not be opened")));
}

TEST(TextLookup_Texts, TextsKeepTheirExactCharacters)
{
    struct Case {
        // The contexts passed in are AppContext pointers; they convert to this base type, so one
        // table can hold the lookups of many text tables.
        QString (*lookup)(const TextLanguage*, int);
        int language, id;
        const char* expected;
    };
    // Leading and trailing spaces count, as in " Modifica(&E)" and "Mão ", and so does letter
    // case, as in "OK" against "Ok". Tidying such texts in the data would fail here.
    const Case cases[] = {
        {&UiText::menuEdit, 10, 0, " Modifica(&E)"},
        {&UiText::menuSnap, 6, 12, "Perspectiva 3D "},
        {&UiText::menuSnap, 9, 12, "3D перспектива"},
        {&UiText::menuFile, 1, 13, "書き出し..."},
        {&UiText::menuFile, 1, 6, "名前をつけて保存(&A)..."},
        {&UiText::menuFile, 7, 13, "Export..."},
        {&UiText::menuLayerFilter, 4, 71, "Align Bottom Right"},
        {&UiText::menuLayerFilter, 13, 41, "Reverse Color"},
        {&UiText::menuLayerFilter, 1, 71, "右下に配置"},
        {&UiText::newCanvas, 6, 44, "4 Viñetas "},
        {&UiText::newCanvas, 1, 18, "商業誌 4コマ"},
        {&UiText::newCanvas, 1, 44, "4コマ"},
        {&UiText::palette, 2, 0, "添加颜色"},
        {&UiText::paletteName, 2, 0, "追加颜色"},
        {&UiText::reference, 7, 11, "Hand"},
        {&UiText::reference, 5, 11, "Mão "},
        {&UiText::resolution, 4, 13, "Change \"dpi\""},
        {&UiText::resolution, 1, 13, "dpiの変更"},
        {&UiText::transform, 13, 1, "OK"},
        {&UiText::transform, 1, 1, "Ok"},
        {&UiText::autoSave, 10, 2, "Creating a Backup\xef\xbc\x88Turn this off in [Environment Settings]"},
        {&UiText::common, 0, 92, "%1 could not be opened because it isn\xe2\x80\x99t a valid KVX file."},
        {&UiText::material, 0, 1305, "Position"},
        {&UiText::material, 1, 1305, "位置"},
        {&UiText::saveOptions, 11, 14, "Grayscale PNG"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.lookup(contextFor(c.language), c.id), QString::fromUtf8(c.expected)) << c.expected;
    }
    // The backspace of the preferences text and the lower-case mnemonic of
    // Layer/Filter row 53 are part of their texts.
    EXPECT_TRUE(UiText::environment(contextFor(0), 35).contains(QChar(0x08)));
    // contains() respects case by default, so an upper-case mnemonic would not match.
    EXPECT_TRUE(UiText::menuLayerFilter(contextFor(0), 53).contains(QStringLiteral("(&l)")));
    for (int language = 0; language < vorn::kTextLanguageCount; ++language)
        EXPECT_EQ(UiText::textDialog(contextFor(language), 19), QString::fromUtf8("°"));
}

// Translates one source text in context "QObject", as an installed catalogue
// with a matching entry would.
class OneEntryTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        // Matches the plain call alone, with no disambiguation and no count, for which Qt passes
        // -1. A lookup that used another context or added a comment would get the null string
        // below, and Qt would then show the source text.
        if (qstrcmp(context, "QObject") == 0 && qstrcmp(sourceText, "Preview") == 0 && !disambiguation && n == -1)
            return QStringLiteral("Preview (translated)");
        return QString();
    }
    // No catalogue is loaded, so the base class would report an empty translator, which
    // installTranslator may refuse.
    bool isEmpty() const override { return false; }
};

TEST(TextLookup_Translation, ChosenTextPassesThroughQtTranslation)
{
    OneEntryTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // The text is fetched while the translator is installed and checked after its removal, so a
    // failed check cannot leave it installed for other tests.
    const QString gauss = UiText::gauss(contextFor(0), 2);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(gauss, QStringLiteral("Preview (translated)"));
    // The same lookup gives the source text again, which shows that the translated result was not
    // kept from the first call.
    EXPECT_EQ(UiText::gauss(contextFor(0), 2), QStringLiteral("Preview"));
}

}  // namespace text_lookup_test
