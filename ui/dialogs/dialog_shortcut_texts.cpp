/*
 * Picks a text from the menu text tables by table and index, and supplies that lookup to the
 * routine that fills in the catalogue's texts.
 */
#include "ui/dialogs/dialog_shortcut_texts.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

QString shortcutMenuText(const AppContext* context, MenuTextTable table, int index)
{
    switch (table) {
    case MenuTextTable::File: return UiText::menuFile(context, index);
    case MenuTextTable::Edit: return UiText::menuEdit(context, index);
    case MenuTextTable::LayerFilter: return UiText::menuLayerFilter(context, index);
    case MenuTextTable::LayerPanel: return UiText::layerPanel(context, index);
    case MenuTextTable::Select: return UiText::menuSelect(context, index);
    case MenuTextTable::Snap: return UiText::menuSnap(context, index);
    case MenuTextTable::Color: return UiText::menuColor(context, index);
    case MenuTextTable::View: return UiText::menuView(context, index);
    case MenuTextTable::Tool: return UiText::menuTool(context, index);
    }
    // There is a case for each table and no default, so compilers can warn about a new table
    // without one; other values give an empty text.
    return QString();
}

void localizeShortcutCatalog(AppContext& context)
{
    const AppContext* language = &context;
    // Calls the overload that takes a catalogue and a lookup function, not this function again.
    localizeShortcutCatalog(context.shortcuts, [language](MenuTextTable table, int index) {
        return shortcutMenuText(language, table, index);
    });
}
