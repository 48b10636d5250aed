// The shape of every table and the totals that the tables are known to have:
// id counts and ranges, ids that must stay gaps, how many texts each language
// leaves to English, and the conventions of the menu and dialog texts.
#include "l10n/text_table_registry.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace text_table_counts_test {

// The position in this array is the language number used everywhere below: "en" is 0, "ja" is 1
// and "tr" is 16. The order must match the columns of the tables, because failure messages take
// their label from here and the test of wholly English tables looks up its column here.
const char* const kCodes[] = {"en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es", "de", "fr",
                              "ru", "it", "th", "vi", "pl", "in", "ms", "tr"};

// Finds a table by comparing the text of the context name, so the spelling and case must match the
// registry entry exactly. An unknown name gives nullptr.
const vorn::TextTableData* table(const char* context)
{
    for (const TextTableEntry& entry : textTableRegistry()) {
        if (std::strcmp(entry.context, context) == 0)
            return entry.data;
    }
    return nullptr;
}

// The texts lie in one flat array, row after row, with one pointer per language. With 17
// languages, row 2 in "de" (7) is element 2 * 17 + 7 = 41. The row is a position in the table, not
// an id; TextTableRow turns an id into a row. A null pointer means that the language has no text
// of its own there.
const char* cell(const vorn::TextTableData& data, int row, int language)
{
    return data.texts[row * vorn::kTextLanguageCount + language];
}

// Each row has one mask in which bit n stands for language n, so a set bit 16 marks the "tr" cell
// as waiting for its text.
bool pending(const vorn::TextTableData& data, int row, int language)
{
    return (data.pendingMasks[row] >> language) & 1u;
}

// The language shows the English text of the row: it holds none of its own
// and none is waiting to be written.
bool showsEnglish(const vorn::TextTableData& data, int row, int language)
{
    // A row without an English text does not count, since there is nothing to fall back to.
    // Leaving out pending cells keeps the totals steady: a pending cell is not counted now, and
    // once its text is written it has its own text and is still not counted.
    return cell(data, row, 0) && !cell(data, row, language) && !pending(data, row, language);
}

// The contexts whose texts cover the material library, the menus and the
// dialogs from the mosaic dialog to the transform bars.
const char* const kSecondShare[] = {
    "material", "menuColor", "menuEdit", "menuFile", "menuHelp", "menuLayerFilter", "menuSelect", "menuSnap",
    "menuTool", "menuView", "menuWindow", "mosaic", "navigator", "newCanvas", "palette", "paletteName",
    "saveOptions", "print", "rasterize", "reference", "resize", "resolution", "restoreOption", "rotateDegree",
    "shortcut", "textDialog", "transform"};

TEST(TextTables_Shape, IdCountsAndRanges)
{
    struct Case {
        const char* context;
        // Ids may have gaps, so count can be far smaller than the range suggests: "autoSave" has 7
        // ids between 0 and 103.
        int count, first, last;
    };
    // Where the gaps listed in GapsStayGaps are all there are, the numbers can be checked against
    // each other: "layerPanel" runs from 0 to 28, which is 29 ids, and lacks 5 to 9, which leaves
    // 24.
    const Case cases[] = {
        {"engine", 35, 0, 34}, {"documentWindow", 62, 0, 151}, {"autoSave", 7, 0, 103}, {"general", 174, 0, 2024},
        {"brushEdit", 49, 0, 48}, {"brushBottom", 20, 0, 19}, {"brushFolder", 2, 0, 1}, {"brushList", 26, 0, 32},
        {"environment", 43, 0, 63}, {"perspective3d", 28, 0, 41}, {"selectBorder", 4, 0, 3},
        {"filterBase", 49, 0, 553}, {"gauss", 3, 0, 2}, {"hue", 4, 0, 3}, {"level", 4, 0, 3},
        {"layerBottom", 11, 0, 10}, {"layerList", 7, 0, 6}, {"layerPanel", 24, 0, 28}, {"layerMerge", 4, 0, 3},
        {"layerProperty", 18, 0, 17}, {"common", 122, 1, 180}, {"material", 38, 0, 1617}, {"menuColor", 7, 0, 6},
        {"menuEdit", 12, 0, 11}, {"menuFile", 22, 0, 104}, {"menuHelp", 9, 0, 120}, {"menuLayerFilter", 72, 0, 71},
        {"menuSelect", 12, 0, 11}, {"menuSnap", 14, 0, 13}, {"menuTool", 19, 0, 18}, {"menuView", 30, 0, 29},
        {"menuWindow", 14, 0, 13}, {"mosaic", 2, 0, 1}, {"navigator", 8, 0, 7}, {"newCanvas", 58, 0, 57},
        {"palette", 3, 0, 2}, {"paletteName", 5, 0, 4}, {"saveOptions", 10, 0, 17}, {"print", 4, 0, 3},
        {"rasterize", 11, 0, 10}, {"reference", 12, 0, 11}, {"resize", 15, 0, 16}, {"resolution", 13, 0, 14},
        {"restoreOption", 5, 1, 5}, {"rotateDegree", 3, 0, 2}, {"shortcut", 11, 0, 10}, {"textDialog", 32, 0, 31},
        {"transform", 15, 0, 16},
    };
    // Ties the list to the number of tables, so a table added or removed stops the test here until
    // the list is brought up to date.
    ASSERT_EQ(std::size(cases), size_t(kTextTableCount));
    // Adds up the real counts for the sum at the end, which comes to 1152. Adding a text therefore
    // means changing both the count of its context and one of the parts of that sum.
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        const vorn::TextTableData* data = table(c.context);
        // The assertion ends the whole test, not just this round, because the lines after it read
        // through the pointer. The trace above names the context that was not found.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->count, c.count);
        // Only the two ends of the id list are compared here; ids in between are covered by the
        // count and by the gap test.
        EXPECT_EQ(data->ids[0], c.first);
        EXPECT_EQ(data->ids[data->count - 1], c.last);
        total += data->count;
    }
    // Beyond the two shares: the three auto-save failure texts and the one
    // of an auto-save left unrecovered, the three export format options, the
    // refusal of a picture past the size limit, and the 47 texts of opening
    // files: the readers' reasons for refusing a file, what a PSD file held
    // that was left out, which layers of a native file did not open whole,
    // and the questions before saving over either; the three notices of a
    // layer move that went short and of a canvas size refused for content
    // lying too far out; the two warnings of an image size and a layer
    // rotate refused for the same.
    EXPECT_EQ(total, 639 + 453 + 8 + 47 + 3 + 2);
}

TEST(TextTables_Shape, GapsStayGaps)
{
    struct Gap {
        const char* context;
        // Both ends belong to the gap, so a single missing id has the same number twice.
        int first, last;
    };
    // These are chosen gaps, not a full list for each context. For "filterBase" they do account
    // for everything: 0 to 553 is 554 ids, less 1, 1, 465 and 38 leaves its 49.
    const Gap gaps[] = {
        {"documentWindow", 1, 1}, {"layerPanel", 5, 9}, {"filterBase", 8, 8}, {"filterBase", 13, 13},
        {"filterBase", 35, 499}, {"filterBase", 512, 549}, {"brushList", 23, 29}, {"common", 0, 0},
        {"common", 49, 49}, {"common", 53, 53}, {"common", 59, 59}, {"common", 69, 69}, {"common", 74, 74},
        {"common", 84, 84}, {"resize", 9, 9}, {"resize", 12, 12}, {"resolution", 2, 3}, {"transform", 8, 9},
        {"saveOptions", 6, 13}, {"menuHelp", 2, 113}, {"menuFile", 17, 99}, {"restoreOption", 0, 0},
        {"perspective3d", 8, 9}, {"perspective3d", 17, 19}, {"perspective3d", 25, 29}, {"perspective3d", 36, 39},
    };
    for (const Gap& gap : gaps) {
        const vorn::TextTableData* data = table(gap.context);
        ASSERT_NE(data, nullptr);
        // TextTableRow answers -1 for an id that has no row. A new text given one of these numbers
        // would get a row and fail here with its context and id.
        for (int id = gap.first; id <= gap.last; ++id)
            EXPECT_EQ(vorn::TextTableRow(*data, id), -1) << gap.context << " " << id;
    }
}

TEST(TextTables_Totals, RowsLeftToEnglishPerLanguage)
{
    // Each number is the sum of one language's column over the kSecondShare contexts in the next
    // test, so the two must change together. For "ja" that is material 1, menuHelp 1, menuView 2,
    // saveOptions 1, textDialog 1 and transform 1, which makes 7. The leading 0 stands for English
    // and is not compared.
    const int expected[vorn::kTextLanguageCount] = {0, 7, 40, 40, 39, 60, 52, 141, 78, 52, 203, 129, 88, 139, 154, 141, 151};
    for (int language = 1; language < vorn::kTextLanguageCount; ++language) {
        int count = 0;
        for (const char* context : kSecondShare) {
            const vorn::TextTableData& data = *table(context);
            for (int row = 0; row < data.count; ++row)
                count += showsEnglish(data, row, language) ? 1 : 0;
        }
        EXPECT_EQ(count, expected[language]) << kCodes[language];
    }
}

TEST(TextTables_Totals, RowsLeftToEnglishPerContextAndLanguage)
{
    // Per context, how many ids each language (ja to tr) shows in English.
    // Writing the missing translations must leave these counts as they are.
    struct Case {
        const char* context;
        // English has no entry, so language n is found at n - 1: "ja" at 0 and "tr" at 15.
        int english[16];
    };
    // A number equal to the row count of the table means that the language has nothing of its own
    // there and nothing pending, as with "layerMerge", where "it" and "tr" both show 4 of 4.
    const Case cases[] = {
        {"engine", {7, 7, 7, 9, 7, 7, 10, 10, 7, 22, 16, 17, 21, 22, 21, 13}},
        {"documentWindow", {0, 1, 1, 0, 0, 1, 3, 1, 0, 6, 4, 4, 4, 4, 4, 3}},
        {"autoSave", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"general", {4, 112, 112, 112, 130, 116, 173, 119, 129, 173, 173, 133, 173, 173, 173, 174}},
        {"brushEdit", {0, 1, 1, 1, 2, 1, 11, 5, 2, 17, 12, 13, 12, 15, 14, 9}},
        {"brushBottom", {0, 0, 0, 0, 0, 0, 7, 0, 0, 13, 7, 0, 7, 7, 7, 7}},
        {"brushFolder", {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
        {"brushList", {0, 0, 0, 0, 0, 0, 11, 0, 0, 15, 11, 6, 11, 11, 12, 11}},
        {"environment", {0, 4, 4, 4, 4, 4, 13, 5, 4, 17, 13, 5, 13, 13, 14, 12}},
        {"perspective3d", {0, 0, 0, 1, 0, 0, 28, 0, 0, 28, 28, 0, 28, 28, 28, 28}},
        {"selectBorder", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"filterBase", {0, 0, 0, 0, 2, 31, 48, 4, 0, 48, 48, 30, 48, 48, 48, 48}},
        {"gauss", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1}},
        {"hue", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"level", {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}},
        {"layerBottom", {0, 0, 0, 0, 0, 0, 4, 3, 0, 4, 4, 0, 4, 4, 4, 4}},
        {"layerList", {0, 0, 0, 0, 0, 0, 5, 0, 0, 7, 5, 3, 5, 5, 5, 5}},
        {"layerPanel", {0, 0, 0, 0, 2, 2, 9, 2, 1, 8, 8, 6, 8, 10, 9, 10}},
        {"layerMerge", {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4}},
        {"layerProperty", {0, 0, 0, 0, 1, 1, 2, 0, 0, 14, 14, 13, 14, 14, 14, 1}},
        {"common", {0, 7, 7, 8, 17, 11, 43, 18, 15, 50, 38, 10, 37, 39, 35, 34}},
        {"material", {1, 6, 6, 5, 9, 7, 9, 7, 6, 18, 6, 6, 6, 7, 7, 38}},
        {"menuColor", {0, 0, 0, 0, 0, 1, 1, 2, 0, 7, 0, 2, 0, 0, 0, 0}},
        {"menuEdit", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"menuFile", {0, 2, 2, 2, 3, 2, 5, 2, 3, 7, 5, 4, 5, 6, 5, 5}},
        {"menuHelp", {1, 4, 4, 4, 4, 5, 7, 4, 4, 7, 7, 4, 7, 7, 7, 7}},
        {"menuLayerFilter", {0, 17, 17, 17, 27, 19, 41, 19, 25, 41, 37, 27, 37, 39, 37, 37}},
        {"menuSelect", {0, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 2, 2}},
        {"menuSnap", {0, 0, 0, 1, 1, 1, 2, 1, 0, 6, 2, 0, 2, 2, 2, 2}},
        {"menuTool", {0, 0, 0, 0, 0, 0, 4, 1, 0, 2, 1, 0, 3, 3, 1, 2}},
        {"menuView", {2, 3, 3, 3, 3, 3, 10, 4, 3, 13, 9, 8, 9, 9, 10, 9}},
        {"menuWindow", {0, 0, 0, 0, 0, 1, 3, 1, 0, 4, 1, 1, 1, 3, 1, 1}},
        {"mosaic", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"navigator", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}},
        {"newCanvas", {0, 1, 1, 1, 3, 4, 26, 13, 1, 30, 24, 8, 25, 27, 25, 24}},
        {"palette", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"paletteName", {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
        {"saveOptions", {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 0}},
        {"print", {0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"rasterize", {0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 3, 1, 0}},
        {"reference", {0, 0, 0, 0, 0, 0, 1, 0, 0, 4, 4, 12, 12, 12, 12, 1}},
        {"resize", {0, 1, 1, 0, 0, 0, 2, 1, 1, 3, 2, 1, 2, 2, 2, 2}},
        {"resolution", {0, 3, 3, 2, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3, 3}},
        {"restoreOption", {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}},
        {"rotateDegree", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"shortcut", {0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0}},
        {"textDialog", {1, 1, 1, 1, 4, 2, 11, 10, 3, 19, 16, 8, 16, 18, 16, 11}},
        {"transform", {1, 0, 0, 1, 1, 2, 8, 5, 1, 12, 8, 1, 7, 7, 8, 7}},
    };
    ASSERT_EQ(std::size(cases), size_t(kTextTableCount));
    for (const Case& c : cases) {
        const vorn::TextTableData* data = table(c.context);
        ASSERT_NE(data, nullptr) << c.context;
        for (int language = 1; language < vorn::kTextLanguageCount; ++language) {
            int count = 0;
            for (int row = 0; row < data->count; ++row)
                count += showsEnglish(*data, row, language) ? 1 : 0;
            // A mismatch does not stop the loops, so one run lists every context and language
            // whose count has moved.
            EXPECT_EQ(count, c.english[language - 1]) << c.context << " " << kCodes[language];
        }
    }
}

TEST(TextTables_Totals, ConventionsOfTheEnglishTexts)
{
    // Matches a mnemonic set in parentheses, such as "(&F)", with exactly one ASCII letter or
    // digit. "File(&F)" matches, while "&Lock Palette" does not.
    const QRegularExpression parenthesisedMnemonic(QStringLiteral("\\(&[A-Za-z0-9]\\)"));
    int rows = 0, mnemonics = 0, parenthesised = 0, dots = 0, placeholders = 0, lineBreaks = 0, trailingBlanks = 0;
    for (const char* context : kSecondShare) {
        const vorn::TextTableData& data = *table(context);
        for (int row = 0; row < data.count; ++row) {
            // The contexts hold 456 rows by the counts in IdCountsAndRanges, but 455 are expected
            // below: one row has no English text and is passed over here.
            if (!cell(data, row, 0))
                continue;
            const QString text = QString::fromUtf8(cell(data, row, 0));
            ++rows;
            // Counts rows, not occurrences, and takes any ampersand. Every parenthesised match
            // also counts here, so 107 against 100 means that 7 texts have an ampersand but no
            // "(&X)" form.
            mnemonics += text.contains(QLatin1Char('&')) ? 1 : 0;
            parenthesised += text.contains(parenthesisedMnemonic) ? 1 : 0;
            // Looks for three separate full stops at the very end; the single ellipsis character
            // would not count.
            dots += text.endsWith(QStringLiteral("...")) ? 1 : 0;
            // A text with both placeholders counts once.
            placeholders += (text.contains(QStringLiteral("%1")) || text.contains(QStringLiteral("%2"))) ? 1 : 0;
            lineBreaks += text.contains(QLatin1Char('\n')) ? 1 : 0;
            // Only the ordinary space counts, not other blanks such as the ideographic space
            // U+3000.
            trailingBlanks += text.endsWith(QLatin1Char(' ')) ? 1 : 0;
        }
    }
    EXPECT_EQ(rows, 455);
    EXPECT_EQ(mnemonics, 107);
    EXPECT_EQ(parenthesised, 100);
    EXPECT_EQ(dots, 57);
    EXPECT_EQ(placeholders, 5);
    EXPECT_EQ(lineBreaks, 3);
    EXPECT_EQ(trailingBlanks, 1); // "Change Transparent Color "
}

TEST(TextTables_Totals, TablesThatALanguageLeavesWhollyToEnglish)
{
    struct Case {
        const char* context;
        const char* language;
    };
    const Case cases[] = {
        {"material", "tr"}, {"menuColor", "it"}, {"restoreOption", "it"}, {"print", "de"},
        {"reference", "vi"}, {"reference", "pl"}, {"reference", "in"}, {"reference", "ms"},
        {"general", "tr"}, {"brushFolder", "it"}, {"layerMerge", "it"}, {"layerMerge", "tr"},
        {"perspective3d", "de"}, {"perspective3d", "it"}, {"perspective3d", "th"}, {"perspective3d", "pl"},
        {"perspective3d", "in"}, {"perspective3d", "ms"}, {"perspective3d", "tr"},
    };
    for (const Case& c : cases) {
        const vorn::TextTableData& data = *table(c.context);
        // Turns the language code into its column number, for example "it" into 10, because cell()
        // and pending() work with numbers.
        int language = 0;
        while (std::strcmp(kCodes[language], c.language) != 0)
            ++language;
        for (int row = 0; row < data.count; ++row) {
            EXPECT_EQ(cell(data, row, language), nullptr) << c.context << " " << c.language << " id " << data.ids[row];
            // An empty cell alone is not enough: a pending mark would mean that a translation is
            // still to come, so the table would not be left to English for good.
            EXPECT_FALSE(pending(data, row, language)) << c.context << " " << c.language << " id " << data.ids[row];
        }
    }
}

// Works in one direction only: a placeholder in the English text must also be in the translation,
// but one that only the translation has is not noticed here.
TEST(TextTables_Totals, TranslationsKeepThePlaceholders)
{
    for (const TextTableEntry& entry : textTableRegistry()) {
        const vorn::TextTableData& data = *entry.data;
        for (int row = 0; row < data.count; ++row) {
            const char* english = cell(data, row, 0);
            if (!english)
                continue;
            const QString en = QString::fromUtf8(english);
            for (int language = 1; language < vorn::kTextLanguageCount; ++language) {
                // A cell without its own text, pending or not, shows the English one and so has
                // nothing to compare.
                if (!cell(data, row, language))
                    continue;
                const QString own = QString::fromUtf8(cell(data, row, language));
                // The common question of id 52 drops its placeholder in ja,
                // zh_Hans, zh_Hant and ko.
                const bool mayDrop = std::strcmp(entry.context, "common") == 0 && data.ids[row] == 52;
                for (const char* placeholder : {"%1", "%2"}) {
                    // Only presence is checked, so a translation may put %2 before %1. The
                    // exception goes by context and id, which frees id 52 in every language here;
                    // the generator's check is narrower and is expected to refuse a dropped
                    // placeholder in "de".
                    if (en.contains(QLatin1String(placeholder)) && !mayDrop) {
                        EXPECT_TRUE(own.contains(QLatin1String(placeholder)))
                            << entry.context << " " << data.ids[row] << " " << kCodes[language];
                    }
                }
            }
        }
    }
}

// Not a check of the tables but a report for the translators: how many cells
// still fall back to English per language because their own text is not
// written yet. Every such cell must have an English text to fall back to.
TEST(TextTables_Coverage, ReportsCellsWaitingForTranslation)
{
    // Indexed by language number; slot 0 stays 0 because English is what the others fall back to.
    std::vector<int> waiting(vorn::kTextLanguageCount, 0);
    for (const TextTableEntry& entry : textTableRegistry()) {
        const vorn::TextTableData& data = *entry.data;
        for (int row = 0; row < data.count; ++row) {
            for (int language = 1; language < vorn::kTextLanguageCount; ++language) {
                if (!pending(data, row, language))
                    continue;
                ++waiting[language];
                // A pending mark promises two things: there is an English text to show meanwhile,
                // and the language's own cell is still empty. When a translation is written, its
                // mark must go as well, or the second check fails.
                EXPECT_NE(cell(data, row, 0), nullptr) << entry.context << " " << data.ids[row];
                EXPECT_EQ(cell(data, row, language), nullptr) << entry.context << " " << data.ids[row];
            }
        }
    }
    int total = 0;
    // The numbers go to standard output and are compared with nothing, so a large backlog does not
    // fail the test.
    std::printf("Cells still showing English until translated:\n");
    for (int language = 1; language < vorn::kTextLanguageCount; ++language) {
        std::printf("  %-8s %5d\n", kCodes[language], waiting[language]);
        total += waiting[language];
    }
    std::printf("  %-8s %5d\n", "total", total);
}

}  // namespace text_table_counts_test
