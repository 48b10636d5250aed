/*
 * Fills the shortcut table's captions and category names from the menus' own texts. One constant
 * table maps row ids to menu texts, and the id's prefix picks the category, whose title is looked
 * up the same way. Both texts lose their mnemonic and ellipsis before they are stored. The caller
 * passes the lookup in, so the same tables serve whatever language it answers in.
 */
#include "app/shortcut_catalog_text.h"

#include "app/shortcut_table.h"

namespace {

using T = MenuTextTable;

// Layer and Filter share one text table, so their titles are told apart by index: 0 for Layer and
// 32 for Filter. The array order is the row number that shortcutCategory takes.
constexpr ShortcutCategory kCategories[kShortcutCategoryCount] = {
    {"File", T::File, 0},          {"Edit", T::Edit, 0},     {"Layer", T::LayerFilter, 0},
    {"Filter", T::LayerFilter, 32}, {"Select", T::Select, 0}, {"Snap", T::Snap, 0},
    {"Color", T::Color, 0},        {"View", T::View, 0},     {"Tool", T::Tool, 0},
};

// Ties a catalogue row id to its menu text; a wrong table or index would still compile and show
// another command's caption.
struct CaptionSource {
    const char* id;
    MenuTextTable table;
    int index;
};

// The text of each row's menu command. The Layer > Property commands take
// theirs from the layer panel's table, as their menu entries do.
constexpr CaptionSource kCaptions[] = {
    {"FileNew", T::File, 1}, {"FileNewClip", T::File, 2}, {"FileOpen", T::File, 3}, {"FileSave", T::File, 5},
    {"FileSaveAs", T::File, 6}, {"FilePrint", T::File, 11}, {"FileExport", T::File, 13},
    {"FileEnv", T::File, 8}, {"FileShortcut", T::File, 10},

    {"EditUndo", T::Edit, 1}, {"EditRedo", T::Edit, 2}, {"EditCut", T::Edit, 3}, {"EditCopy", T::Edit, 4},
    {"EditPaste", T::Edit, 5}, {"EditTrim", T::Edit, 6}, {"EditRotLeft", T::Edit, 7},
    {"EditRotRight", T::Edit, 8}, {"EditRotMirror", T::Edit, 9}, {"EditResolution", T::Edit, 10},
    {"EditResize", T::Edit, 11},

    {"LayerAdd32", T::LayerFilter, 1}, {"LayerAdd8", T::LayerFilter, 15}, {"LayerAdd1", T::LayerFilter, 16},
    {"LayerAddFolder", T::LayerFilter, 20}, {"LayerAddMask", T::LayerFilter, 47},
    {"LayerAddStencil", T::LayerFilter, 48}, {"LayerDuplicate", T::LayerFilter, 2},
    {"LayerMerge", T::LayerFilter, 3}, {"LayerFill", T::LayerFilter, 5}, {"LayerClear", T::LayerFilter, 6},
    {"LayerPropProtect", T::LayerPanel, 2}, {"LayerPropClipping", T::LayerPanel, 3},
    {"LayerPropLock", T::LayerPanel, 4},

    {"FilterLevel", T::LayerFilter, 10}, {"FilterHue", T::LayerFilter, 11},
    {"FilterToneCurve", T::LayerFilter, 44}, {"FilterChannelOp", T::LayerFilter, 46},
    {"FilterChromaticAberration", T::LayerFilter, 49}, {"FilterGauss", T::LayerFilter, 12},
    {"FilterMosaic", T::LayerFilter, 13}, {"FilterExtract", T::LayerFilter, 22},
    {"FilterCloud", T::LayerFilter, 33}, {"FilterSand", T::LayerFilter, 34},

    {"SelectAll", T::Select, 1}, {"SelectDeselect", T::Select, 2}, {"SelectInverse", T::Select, 3},
    {"SelectExpand", T::Select, 4}, {"SelectContract", T::Select, 5}, {"SelectTransform", T::Select, 8},
    {"SelectMesh", T::Select, 10}, {"SelectBorder", T::Select, 9}, {"SelectHighlight", T::Select, 11},

    {"SnapOff", T::Snap, 1}, {"SnapParallel", T::Snap, 2}, {"SnapCrisscross", T::Snap, 3},
    {"SnapFour", T::Snap, 4}, {"SnapRadial", T::Snap, 5}, {"SnapCircle", T::Snap, 6}, {"SnapCurve", T::Snap, 7},
    {"Snap3D", T::Snap, 12}, {"SnapDrawCurve", T::Snap, 9}, {"SnapDrawCurveFade", T::Snap, 10},

    {"ColorTransparent", T::Color, 5}, {"ColorSwap", T::Color, 1}, {"ColorInit", T::Color, 2},

    {"ViewZoomIn", T::View, 1}, {"ViewZoomOut", T::View, 2}, {"ViewZoomAdjust", T::View, 3},
    {"ViewZoom100", T::View, 28}, {"ViewZoom200", T::View, 29}, {"ViewRight", T::View, 6},
    {"ViewLeft", T::View, 4}, {"ViewFlipInit", T::View, 5}, {"ViewFlip", T::View, 7}, {"ViewGrid", T::View, 8},
    {"ViewOnion", T::View, 15}, {"ViewOnionNextPrev", T::View, 20}, {"ViewOnionBase", T::View, 19},
    {"ViewOnionPlay", T::View, 18}, {"ViewOnionUpper", T::View, 16}, {"ViewOnionLower", T::View, 17},

    {"ToolBrush", T::Tool, 1}, {"ToolDotBrush", T::Tool, 3}, {"ToolEraser", T::Tool, 2}, {"ToolMove", T::Tool, 4},
    {"ToolBucket", T::Tool, 6}, {"ToolGradient", T::Tool, 7}, {"ToolFill", T::Tool, 5},
    {"ToolSelect", T::Tool, 8}, {"ToolLasso", T::Tool, 16}, {"ToolWand", T::Tool, 9},
    {"ToolSelectPen", T::Tool, 10}, {"ToolSelectErase", T::Tool, 11}, {"ToolObject", T::Tool, 15},
    {"ToolDivide", T::Tool, 17}, {"ToolText", T::Tool, 14}, {"ToolSpoit", T::Tool, 12}, {"ToolHand", T::Tool, 13},
};
// Compares the number of entries alone; a misspelt id that keeps the count would pass.
static_assert(sizeof(kCaptions) / sizeof(kCaptions[0]) == ShortcutTable::kRowCount);

// The category of an id: the menu whose prefix it starts with (no prefix is
// the start of another: "Filter" does not start with "File").
const ShortcutCategory* categoryOf(const QString& id)
{
    // The first match is returned, so a prefix that began another one would make the result depend
    // on the array order. The pointer refers to the static table and stays valid.
    for (const ShortcutCategory& category : kCategories) {
        if (id.startsWith(QLatin1String(category.prefix)))
            return &category;
    }
    return nullptr;
}

} // namespace

const ShortcutCategory& shortcutCategory(int row)
{
    // Checked in debug builds alone, so callers must keep row within 0 to 8.
    Q_ASSERT(row >= 0 && row < kShortcutCategoryCount);
    return kCategories[row];
}

QString stripAccelerator(const QString& text)
{
    const int open = text.lastIndexOf(QLatin1String("(&"));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    // "Open(&O)..." has open 4 and close 7, which fits a one-letter mnemonic, and four characters
    // go. "Name (&N) (x)" has open 5 and close 12 and stays as it is.
    if (open < 0 || close < 0 || close != open + 3)
        return text;
    QString result = text;
    result.remove(open, 4);
    return result;
}

QString shortcutCatalogText(const QString& text)
{
    QString result = stripAccelerator(text);
    // Matches three separate dots, not the single ellipsis character; of several groups just the
    // last is removed, so "A...B..." becomes "A...B".
    const int ellipsis = result.lastIndexOf(QLatin1String("..."));
    if (ellipsis >= 0)
        result.remove(ellipsis, 3);
    return result;
}

void localizeShortcutCatalog(ShortcutTable& table, const MenuTextLookup& lookup)
{
    // "LayerPropLock" takes its caption from LayerPanel text 4, while its prefix gives the
    // category title LayerFilter 0. The lookup must hold a function, as calling an empty
    // std::function throws.
    for (const CaptionSource& source : kCaptions) {
        const QString id = QLatin1String(source.id);
        const ShortcutCategory* category = categoryOf(id);
        const QString categoryText =
            category ? shortcutCatalogText(lookup(category->table, category->index)) : QString();
        table.setTexts(id, shortcutCatalogText(lookup(source.table, source.index)), categoryText);
    }
}
