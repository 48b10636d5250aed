// The catalogue's captions and categories from the menu text tables.
#include "app/app_context.h"
#include "ui/dialogs/dialog_shortcut_texts.h"

#include <gtest/gtest.h>

namespace dialog_shortcut_texts_test {

// Fills the shortcut catalogue from the menu text tables and checks what each row ends up with.
// The English run compares chosen rows with literal texts and then looks for gaps in the whole
// table. The Japanese run derives its expected categories from the raw menu titles, and pins one
// of them to a literal.
TEST(ShortcutCatalogTexts_Localize, EnglishRun)
{
    AppContext context;
    localizeShortcutCatalog(context);
    const ShortcutTable& table = context.shortcuts;
    // Captions are taken largely as the menu has them: the space after "Tone Curve" and the
    // ampersand in "&8 bit" both stay.
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"FileOpen", "File", "Open"},
        {"FileSaveAs", "File", "Save As"},
        {"EditUndo", "Edit", "Undo"},
        {"FilterToneCurve", "Filter", "Tone Curve "},
        {"FilterLevel", "Filter", "Levels"},
        {"LayerPropLock", "Layer", "Lock"},
        {"LayerAdd8", "Layer", "Add / &8 bit"},
        {"ToolWand", "Tool", "MagicWand"},
    };
    for (const auto& [id, category, caption] : rows) {
        const ShortcutEntry* row = table.find(QLatin1String(id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->category, QLatin1String(category)) << id;
        EXPECT_EQ(row->caption, QLatin1String(caption)) << id;
    }
    for (const ShortcutEntry& row : table.entries) {
        // A caption equal to its id, or an empty one, would mean that no menu text was found for
        // the row.
        EXPECT_NE(row.caption, row.id);
        EXPECT_FALSE(row.caption.isEmpty()) << row.id.toStdString();
        // Only the bracketed mnemonic form is ruled out here, so a plain ampersand may remain.
        EXPECT_FALSE(row.caption.contains(QLatin1String("(&"))) << row.id.toStdString();
        EXPECT_FALSE(row.category.isEmpty()) << row.id.toStdString();
    }
}

TEST(ShortcutCatalogTexts_Localize, JapaneseRunTakesTheJapaneseMenuTitles)
{
    AppContext context;
    // The language must be set before localising, which reads the texts for the language in force.
    context.setLanguageWithoutTranslator(1);
    localizeShortcutCatalog(context);
    const std::pair<const char*, MenuTextTable> rows[] = {
        {"FileNew", MenuTextTable::File}, {"LayerClear", MenuTextTable::LayerFilter}, {"ToolHand", MenuTextTable::Tool}};
    for (const auto& [id, table] : rows) {
        const ShortcutEntry* row = context.shortcuts.find(QLatin1String(id));
        // Entry 0 of each of these tables is the menu's title. The raw title must end in a
        // bracket, so that the check after it really covers the stripping: the category is the
        // title without that ending.
        const QString title = shortcutMenuText(&context, table, 0);
        EXPECT_TRUE(title.endsWith(QLatin1String(")"))) << title.toStdString();
        EXPECT_EQ(row->category, shortcutCatalogText(title)) << id;
    }
    EXPECT_EQ(context.shortcuts.find(QStringLiteral("FileNew"))->category, QStringLiteral("ファイル"));
}

}  // namespace dialog_shortcut_texts_test
