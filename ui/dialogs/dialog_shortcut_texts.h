#pragma once
// The shortcut catalogue's texts bound to the menu text tables of the
// interface language.
#include "app/shortcut_catalog_text.h"

class AppContext;

// The text of the menu table with this index in the context's language.
QString shortcutMenuText(const AppContext* context, MenuTextTable table, int index);

// Gives every row of the context's catalogue its caption and category in the
// context's language (English included). The main window runs it once at
// start-up, after the language is chosen and before the shortcut file is read.
void localizeShortcutCatalog(AppContext& context);
