// Texts of the shortcut catalogue: mnemonic and ellipsis removal and the
// mapping of every row to its menu texts.
#include "app/shortcut_catalog_text.h"
#include "app/shortcut_table.h"

#include <QSet>

#include <gtest/gtest.h>

namespace shortcut_catalog_text_test {

// Checks how rows of the shortcut catalogue get their display texts. A raw menu text loses its
// mnemonic in stripAccelerator, and shortcutCatalogText also takes out an ellipsis.
// localizeShortcutCatalog asks a lookup for texts by table and index and stores the stripped
// results as caption and category of each row. Here fakeText is that lookup and writes its
// arguments into the text, so that expected can show which table and index a row was given. The
// last test pins the order and title sources of the categories.
TEST(ShortcutCatalogText_Strip, MnemonicAndEllipsis)
{
    struct Case {
        const char* text;
        const char* stripped;   // stripAccelerator
        const char* catalogued; // shortcutCatalogText
    };
    // The positions decide: in "Open(&O)..." the last "(&" is at 4 and the last ")" at 7, so the
    // mnemonic goes, while in "Late(&A) (x)" they are at 4 and 11 and the text stays whole. The
    // catalogue text also loses the last "...", even inside a word, but keeps a space in front of
    // it.
    const Case cases[] = {
        {"File(&F)", "File", "File"},
        {"Open(&O)...", "Open...", "Open"},
        {"Tone Curve (&T)...", "Tone Curve ...", "Tone Curve "},
        {"Imprimer(&P) ...", "Imprimer ...", "Imprimer "},
        {"Pixellisation (&Z)...", "Pixellisation ...", "Pixellisation "},
        {"Add / &8 bit", "Add / &8 bit", "Add / &8 bit"},
        {"Two(&A) suffixes(&B)", "Two(&A) suffixes", "Two(&A) suffixes"},
        // The last ")" must stand three characters after the last "(&".
        {"Odd(&AB)", "Odd(&AB)", "Odd(&AB)"},
        {"Late(&A) (x)", "Late(&A) (x)", "Late(&A) (x)"},
        {"Open(&", "Open(&", "Open(&"},
        {"Mid...dle(&M)", "Mid...dle", "Middle"},
        {"a...b...(&C)", "a...b...", "a...b"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripAccelerator(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
        EXPECT_EQ(shortcutCatalogText(QString::fromUtf8(c.text)), QString::fromUtf8(c.catalogued)) << c.text;
    }
}

// A lookup that names the table and index it was asked for, with a suffix
// and an ellipsis to strip.
QString fakeText(MenuTextTable table, int index)
{
    // Table value 2 with index 12 gives "t2i12(&X)...", which has to arrive in the row as "t2i12".
    // The "i" keeps table 1, index 12 apart from table 11, index 2.
    return QStringLiteral("t%1i%2(&X)...").arg(static_cast<int>(table)).arg(index);
}

QString expected(MenuTextTable table, int index)
{
    return QStringLiteral("t%1i%2").arg(static_cast<int>(table)).arg(index);
}

TEST(ShortcutCatalogText_Localize, EveryRowGetsItsMenuTexts)
{
    ShortcutTable table;
    localizeShortcutCatalog(table, fakeText);
    QSet<QString> captions;
    for (const ShortcutEntry& row : table.entries) {
        // A new table uses the id as caption, so a caption still equal to its id means the row was
        // passed over.
        EXPECT_NE(row.caption, row.id);
        captions.insert(row.caption);
    }
    // The set drops duplicates, so its size reaches the row count only if each row has a caption
    // source of its own.
    EXPECT_EQ(captions.size(), ShortcutTable::kRowCount) << "two rows share a caption source";

    // Caption and category are looked up separately: LayerPropLock takes its caption from
    // LayerPanel but its category from LayerFilter.
    struct Case {
        const char* id;
        MenuTextTable table;
        int index;
        MenuTextTable categoryTable;
        int categoryIndex;
    };
    using T = MenuTextTable;
    const Case cases[] = {
        {"FileOpen", T::File, 3, T::File, 0},
        {"FileSaveAs", T::File, 6, T::File, 0},
        {"EditTrim", T::Edit, 6, T::Edit, 0},
        {"LayerAddMask", T::LayerFilter, 47, T::LayerFilter, 0},
        {"LayerPropLock", T::LayerPanel, 4, T::LayerFilter, 0},
        {"FilterToneCurve", T::LayerFilter, 44, T::LayerFilter, 32},
        {"FilterLevel", T::LayerFilter, 10, T::LayerFilter, 32},
        {"SelectMesh", T::Select, 10, T::Select, 0},
        {"Snap3D", T::Snap, 12, T::Snap, 0},
        {"ColorTransparent", T::Color, 5, T::Color, 0},
        {"ViewZoom200", T::View, 29, T::View, 0},
        {"ToolDivide", T::Tool, 17, T::Tool, 0},
        {"ToolHand", T::Tool, 13, T::Tool, 0},
    };
    for (const Case& c : cases) {
        const ShortcutEntry* row = table.find(QLatin1String(c.id));
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->caption, expected(c.table, c.index)) << c.id;
        EXPECT_EQ(row->category, expected(c.categoryTable, c.categoryIndex)) << c.id;
    }
    // Combinations are not touched.
    EXPECT_EQ(table.keySequenceText(QStringLiteral("FileNew")), QStringLiteral("Ctrl+N"));
}

TEST(ShortcutCatalogText_Localize, EmptyTextsAreTakenAsTheyAre)
{
    ShortcutTable table;
    // An empty answer must overwrite the id in the caption; falling back to the id would fail
    // here.
    localizeShortcutCatalog(table, [](MenuTextTable, int) { return QString(); });
    for (const ShortcutEntry& row : table.entries) {
        EXPECT_TRUE(row.caption.isEmpty());
        EXPECT_TRUE(row.category.isEmpty());
    }
}

TEST(ShortcutCatalogText_Categories, NineMenusWithTheirTitles)
{
    const std::tuple<const char*, MenuTextTable, int> menus[] = {
        {"File", MenuTextTable::File, 0},          {"Edit", MenuTextTable::Edit, 0},
        {"Layer", MenuTextTable::LayerFilter, 0},  {"Filter", MenuTextTable::LayerFilter, 32},
        {"Select", MenuTextTable::Select, 0},      {"Snap", MenuTextTable::Snap, 0},
        {"Color", MenuTextTable::Color, 0},        {"View", MenuTextTable::View, 0},
        {"Tool", MenuTextTable::Tool, 0}};
    // The loop indexes menus by category number, so the count has to be confirmed before it runs.
    // Layer and Filter share one text table and differ only in the index, 0 and 32.
    ASSERT_EQ(kShortcutCategoryCount, 9);
    for (int i = 0; i < kShortcutCategoryCount; ++i) {
        const auto& [prefix, table, index] = menus[i];
        EXPECT_STREQ(shortcutCategory(i).prefix, prefix);
        EXPECT_EQ(shortcutCategory(i).table, table);
        EXPECT_EQ(shortcutCategory(i).index, index);
    }
}

}  // namespace shortcut_catalog_text_test
