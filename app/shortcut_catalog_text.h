#pragma once
// Where the shortcut catalogue takes its readable texts: every row's caption
// is the text of its menu command and its category the title of that menu,
// both from the menu text tables, without mnemonic and ellipsis. The lookup
// of a table text is handed in, so this stays free of the text tables; the
// widget side binds it to them (dialog_shortcut_texts.h).
#include <QString>

#include <functional>

class ShortcutTable;

// The text tables the catalogue's texts come from.
enum class MenuTextTable { File, Edit, LayerFilter, LayerPanel, Select, Snap, Color, View, Tool };

using MenuTextLookup = std::function<QString(MenuTextTable table, int index)>;

// One menu of the catalogue: its rows are those whose id starts with the prefix.
struct ShortcutCategory {
    const char* prefix;
    MenuTextTable table;
    int index;
};

// The nine menus in catalogue order: File, Edit, Layer, Filter, Select, Snap,
// Color, View, Tool.
constexpr int kShortcutCategoryCount = 9;
const ShortcutCategory& shortcutCategory(int row);

// The text without its mnemonic suffix "(&X)": the last "(&" is removed with
// the letter and ")" after it when that ")" is the last one of the text.
// "Open(&O)..." gives "Open...", "Tone Curve (&T)..." gives "Tone Curve ...";
// anything else, such as "Add / &8 bit", is returned unchanged.
QString stripAccelerator(const QString& text);

// The text as the catalogue shows it: stripAccelerator, then without the
// last "..." wherever it stands ("Tone Curve (&T)..." gives "Tone Curve ").
QString shortcutCatalogText(const QString& text);

// Gives every catalogue row its caption and category through the lookup, in
// every language English included; an empty lookup result gives an empty text.
void localizeShortcutCatalog(ShortcutTable& table, const MenuTextLookup& lookup);
