/*
 * Gathers the text tables of all the contexts into one fixed array, so that a check can walk them
 * without knowing their names. Each entry joins two views of the same context: the raw table data
 * and the lookup the program itself calls. The lookups do not consult the entry, since each names
 * its own table and form in ui_text.cpp. A change of table or form there therefore has to be
 * repeated here, or a check would judge the lookup by the wrong rules. The context passed to a
 * lookup supplies the language, so one walk can be run again for another language.
 */
#include "l10n/text_table_registry.h"

#include "l10n/text_lookup.h"
#include "l10n/ui_text.h"

namespace {

// Brings the engine lookup to the signature of TextTableEntry::lookup: UiText::engine returns a
// std::wstring, so its address cannot stand in the array as those of the QString lookups do. The
// context must not be null, as the language is read through it.
QString engineLookup(const TextLanguage* context, int id)
{
    // The conversion makes a QString with its own characters, so the temporary wide string may end
    // with this statement.
    return QString::fromStdWString(UiText::engine(context, id));
}

} // namespace

// Returns a reference to the one array of the process, so callers may keep pointers to its
// entries. The order is that of the initializer, with the engine first, and nothing here searches
// by name.
const std::array<TextTableEntry, kTextTableCount>& textTableRegistry()
{
    // Built on the first call and kept until the program ends; this is also when EngineTextTable
    // is called, whose result must outlive the array because only its address is kept. The
    // initializer has 48 entries, equal to kTextTableCount. One entry more would not compile, but
    // one fewer would compile and leave a last entry with null pointers, so a new table needs the
    // count raised with it. Material and transform alone are IdFirst, matching the form their
    // lookups pass.
    static const std::array<TextTableEntry, kTextTableCount> kTables = {{
        {"engine", &vorn::EngineTextTable(), TextTableForm::Engine, &engineLookup},
        {"documentWindow", &tobrelunix_text::documentWindowTextTable, TextTableForm::Ordinary, &UiText::documentWindow},
        {"autoSave", &tobrelunix_text::autoSaveTextTable, TextTableForm::Ordinary, &UiText::autoSave},
        {"general", &tobrelunix_text::generalTextTable, TextTableForm::Ordinary, &UiText::general},
        {"brushEdit", &tobrelunix_text::brushEditTextTable, TextTableForm::Ordinary, &UiText::brushEdit},
        {"brushBottom", &tobrelunix_text::brushBottomTextTable, TextTableForm::Ordinary, &UiText::brushBottom},
        {"brushFolder", &tobrelunix_text::brushFolderTextTable, TextTableForm::Ordinary, &UiText::brushFolder},
        {"brushList", &tobrelunix_text::brushListTextTable, TextTableForm::Ordinary, &UiText::brushList},
        {"environment", &tobrelunix_text::environmentTextTable, TextTableForm::Ordinary, &UiText::environment},
        {"perspective3d", &tobrelunix_text::perspective3dTextTable, TextTableForm::Ordinary, &UiText::perspective3d},
        {"selectBorder", &tobrelunix_text::selectBorderTextTable, TextTableForm::Ordinary, &UiText::selectBorder},
        {"filterBase", &tobrelunix_text::filterBaseTextTable, TextTableForm::Ordinary, &UiText::filterBase},
        {"gauss", &tobrelunix_text::gaussTextTable, TextTableForm::Ordinary, &UiText::gauss},
        {"hue", &tobrelunix_text::hueTextTable, TextTableForm::Ordinary, &UiText::hue},
        {"level", &tobrelunix_text::levelTextTable, TextTableForm::Ordinary, &UiText::level},
        {"layerBottom", &tobrelunix_text::layerBottomTextTable, TextTableForm::Ordinary, &UiText::layerBottom},
        {"layerList", &tobrelunix_text::layerListTextTable, TextTableForm::Ordinary, &UiText::layerList},
        {"layerPanel", &tobrelunix_text::layerPanelTextTable, TextTableForm::Ordinary, &UiText::layerPanel},
        {"layerMerge", &tobrelunix_text::layerMergeTextTable, TextTableForm::Ordinary, &UiText::layerMerge},
        {"layerProperty", &tobrelunix_text::layerPropertyTextTable, TextTableForm::Ordinary, &UiText::layerProperty},
        {"common", &tobrelunix_text::commonTextTable, TextTableForm::Ordinary, &UiText::common},
        {"material", &tobrelunix_text::materialTextTable, TextTableForm::IdFirst, &UiText::material},
        {"menuColor", &tobrelunix_text::menuColorTextTable, TextTableForm::Ordinary, &UiText::menuColor},
        {"menuEdit", &tobrelunix_text::menuEditTextTable, TextTableForm::Ordinary, &UiText::menuEdit},
        {"menuFile", &tobrelunix_text::menuFileTextTable, TextTableForm::Ordinary, &UiText::menuFile},
        {"menuHelp", &tobrelunix_text::menuHelpTextTable, TextTableForm::Ordinary, &UiText::menuHelp},
        {"menuLayerFilter", &tobrelunix_text::menuLayerFilterTextTable, TextTableForm::Ordinary, &UiText::menuLayerFilter},
        {"menuSelect", &tobrelunix_text::menuSelectTextTable, TextTableForm::Ordinary, &UiText::menuSelect},
        {"menuSnap", &tobrelunix_text::menuSnapTextTable, TextTableForm::Ordinary, &UiText::menuSnap},
        {"menuTool", &tobrelunix_text::menuToolTextTable, TextTableForm::Ordinary, &UiText::menuTool},
        {"menuView", &tobrelunix_text::menuViewTextTable, TextTableForm::Ordinary, &UiText::menuView},
        {"menuWindow", &tobrelunix_text::menuWindowTextTable, TextTableForm::Ordinary, &UiText::menuWindow},
        {"mosaic", &tobrelunix_text::mosaicTextTable, TextTableForm::Ordinary, &UiText::mosaic},
        {"navigator", &tobrelunix_text::navigatorTextTable, TextTableForm::Ordinary, &UiText::navigator},
        {"newCanvas", &tobrelunix_text::newCanvasTextTable, TextTableForm::Ordinary, &UiText::newCanvas},
        {"palette", &tobrelunix_text::paletteTextTable, TextTableForm::Ordinary, &UiText::palette},
        {"paletteName", &tobrelunix_text::paletteNameTextTable, TextTableForm::Ordinary, &UiText::paletteName},
        {"saveOptions", &tobrelunix_text::saveOptionsTextTable, TextTableForm::Ordinary, &UiText::saveOptions},
        {"print", &tobrelunix_text::printTextTable, TextTableForm::Ordinary, &UiText::print},
        {"rasterize", &tobrelunix_text::rasterizeTextTable, TextTableForm::Ordinary, &UiText::rasterize},
        {"reference", &tobrelunix_text::referenceTextTable, TextTableForm::Ordinary, &UiText::reference},
        {"resize", &tobrelunix_text::resizeTextTable, TextTableForm::Ordinary, &UiText::resize},
        {"resolution", &tobrelunix_text::resolutionTextTable, TextTableForm::Ordinary, &UiText::resolution},
        {"restoreOption", &tobrelunix_text::restoreOptionTextTable, TextTableForm::Ordinary, &UiText::restoreOption},
        {"rotateDegree", &tobrelunix_text::rotateDegreeTextTable, TextTableForm::Ordinary, &UiText::rotateDegree},
        {"shortcut", &tobrelunix_text::shortcutTextTable, TextTableForm::Ordinary, &UiText::shortcut},
        {"textDialog", &tobrelunix_text::textDialogTextTable, TextTableForm::Ordinary, &UiText::textDialog},
        {"transform", &tobrelunix_text::transformTextTable, TextTableForm::IdFirst, &UiText::transform},
    }};
    // The array is const and complete by now, so later calls only hand out the same reference.
    return kTables;
}
