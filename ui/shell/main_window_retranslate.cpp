// The menus in the language of the run: when it is not English, the form's
// English texts are replaced once at start by the texts of the menu tables.
// A table entry that is empty leaves the English text in place; entries not
// listed here (the Help menu's title, the language names, the recent files)
// stay English in every language.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "ui_main_window.h"

namespace {

using TextLookup = QString (*)(const TextLanguage*, int);

// One row pairs a menu of the form with the place its translated title comes from. The row holds
// no text itself, just a member pointer, a function and a number, so the table can be built before
// the form or the application context exists; the title is fetched when retranslateMenus walks the
// rows.
struct MenuText {
    // A pointer to a data member, not to a menu: it names which QMenu* field of the form class is
    // meant and gives a real menu when applied to a form object, as in ui->*row.menu. Since the
    // compiler checks the name, a menu renamed or removed in the form stops the build here instead
    // of silently staying English.
    QMenu* Ui_MainWindow::*menu;
    // The function that reads one text table. Rows can mix tables freely because the lookups share
    // this signature, taking the language and a number and returning the text.
    TextLookup lookup;
    // The entry's number within the table that lookup reads, so the same number means different
    // texts in different rows: 0 with menuFile is the File title, 0 with menuEdit the Edit title.
    // The compiler can't check it; a wrong number shows a wrong text, or leaves the English one if
    // that entry is empty.
    int id;
};

// The same kind of row for a menu entry. It is a separate type because the member pointer's type
// differs and because a QAction takes its text through setText, where a QMenu takes setTitle.
struct ActionText {
    // Applied to the form object as ui->*row.action. The action must already have been created by
    // then, as the pointer found there is used without a null test.
    QAction* Ui_MainWindow::*action;
    TextLookup lookup;
    // Numbered in the same series as the menu titles of that lookup, so a number used in
    // kMenuTexts for a title or submenu is left out of the action rows: menuFile has 3 for Open
    // and 5 for Save, with 4 taken by the recent files submenu.
    int id;
};

// Titles of menus and submenus. For most lookups 0 is the title of the menu itself, but Layer and
// Filter share menuLayerFilter, so Layer has 0 and Filter 32, with the submenus at 7, 17, 24, 31
// and 62. Together with the action rows these numbers cover 0 to 71 once each; a new row for that
// lookup must not reuse one of them unless the same text is wanted. The order of rows has no
// effect, since each one sets a different menu.
const MenuText kMenuTexts[] = {
    {&Ui_MainWindow::menu_File, &UiText::menuFile, 0},
    {&Ui_MainWindow::menu_FileRecent, &UiText::menuFile, 4},
    {&Ui_MainWindow::menu_Edit, &UiText::menuEdit, 0},
    {&Ui_MainWindow::menu_Layer, &UiText::menuLayerFilter, 0},
    {&Ui_MainWindow::menu_LayerRotate, &UiText::menuLayerFilter, 7},
    {&Ui_MainWindow::menu_LayerConvert, &UiText::menuLayerFilter, 17},
    {&Ui_MainWindow::menu_LayerMaterial, &UiText::menuLayerFilter, 24},
    {&Ui_MainWindow::menu_LayerProperty, &UiText::menuLayerFilter, 31},
    {&Ui_MainWindow::menu_Filter, &UiText::menuLayerFilter, 32},
    {&Ui_MainWindow::menu_LayerMove, &UiText::menuLayerFilter, 62},
    {&Ui_MainWindow::menu_Select, &UiText::menuSelect, 0},
    {&Ui_MainWindow::menu_Snap, &UiText::menuSnap, 0},
    {&Ui_MainWindow::menu_Color, &UiText::menuColor, 0},
    {&Ui_MainWindow::menu_View, &UiText::menuView, 0},
    {&Ui_MainWindow::menu_Tool, &UiText::menuTool, 0},
    {&Ui_MainWindow::menu_Window, &UiText::menuWindow, 0},
};

// Texts of the single entries. The numbers follow the text tables, not the place of an entry in
// its menu: FilterLevel has 10, between numbers used by Layer entries. Gaps are deliberate to
// keep, as menuSnap goes from 10 to 12 and menuView from 24 to 27; closing one up would shift
// later entries onto the wrong text. Three Layer entries borrow their wording from layerPanel, 2
// to 4, and both HelpRestoreBrush actions use menuHelp 1 and so read the same. In menuHelp, 0 is
// an entry and not the menu's title.
const ActionText kActionTexts[] = {
    {&Ui_MainWindow::action_FileNew, &UiText::menuFile, 1},
    {&Ui_MainWindow::action_FileNewClip, &UiText::menuFile, 2},
    {&Ui_MainWindow::action_FileOpen, &UiText::menuFile, 3},
    {&Ui_MainWindow::action_FileSave, &UiText::menuFile, 5},
    {&Ui_MainWindow::action_FileSaveAs, &UiText::menuFile, 6},
    {&Ui_MainWindow::action_FileRasterize, &UiText::menuFile, 7},
    {&Ui_MainWindow::action_FileEnv, &UiText::menuFile, 8},
    {&Ui_MainWindow::action_FileClose, &UiText::menuFile, 9},
    {&Ui_MainWindow::action_FileShortcut, &UiText::menuFile, 10},
    {&Ui_MainWindow::action_FilePrint, &UiText::menuFile, 11},
    {&Ui_MainWindow::action_FileSerial, &UiText::menuFile, 12},
    {&Ui_MainWindow::action_FileExport, &UiText::menuFile, 13},
    {&Ui_MainWindow::action_FileOpenAsLayer, &UiText::menuFile, 14},
    {&Ui_MainWindow::action_FileExportCMYK, &UiText::menuFile, 15},
    {&Ui_MainWindow::action_FileEnvBrush, &UiText::menuFile, 16},
    {&Ui_MainWindow::action_EditUndo, &UiText::menuEdit, 1},
    {&Ui_MainWindow::action_EditRedo, &UiText::menuEdit, 2},
    {&Ui_MainWindow::action_EditCut, &UiText::menuEdit, 3},
    {&Ui_MainWindow::action_EditCopy, &UiText::menuEdit, 4},
    {&Ui_MainWindow::action_EditPaste, &UiText::menuEdit, 5},
    {&Ui_MainWindow::action_EditTrimming, &UiText::menuEdit, 6},
    {&Ui_MainWindow::action_EditRotateLeft, &UiText::menuEdit, 7},
    {&Ui_MainWindow::action_EditRotateRight, &UiText::menuEdit, 8},
    {&Ui_MainWindow::action_EditMirror, &UiText::menuEdit, 9},
    {&Ui_MainWindow::action_EditResolution, &UiText::menuEdit, 10},
    {&Ui_MainWindow::action_EditResize, &UiText::menuEdit, 11},
    {&Ui_MainWindow::action_LayerAdd32, &UiText::menuLayerFilter, 1},
    {&Ui_MainWindow::action_LayerDuplicate, &UiText::menuLayerFilter, 2},
    {&Ui_MainWindow::action_LayerMerge, &UiText::menuLayerFilter, 3},
    {&Ui_MainWindow::action_LayerRemove, &UiText::menuLayerFilter, 4},
    {&Ui_MainWindow::action_LayerFill, &UiText::menuLayerFilter, 5},
    {&Ui_MainWindow::action_LayerClear, &UiText::menuLayerFilter, 6},
    {&Ui_MainWindow::action_LayerVertically, &UiText::menuLayerFilter, 8},
    {&Ui_MainWindow::action_LayerHorizontally, &UiText::menuLayerFilter, 9},
    {&Ui_MainWindow::action_FilterLevel, &UiText::menuLayerFilter, 10},
    {&Ui_MainWindow::action_FilterHue, &UiText::menuLayerFilter, 11},
    {&Ui_MainWindow::action_FilterGauss, &UiText::menuLayerFilter, 12},
    {&Ui_MainWindow::action_FilterMosaic, &UiText::menuLayerFilter, 13},
    {&Ui_MainWindow::action_LayerRotateDeg, &UiText::menuLayerFilter, 14},
    {&Ui_MainWindow::action_LayerAdd8, &UiText::menuLayerFilter, 15},
    {&Ui_MainWindow::action_LayerAdd1, &UiText::menuLayerFilter, 16},
    {&Ui_MainWindow::action_LayerConvertColor, &UiText::menuLayerFilter, 18},
    {&Ui_MainWindow::action_LayerConvert8, &UiText::menuLayerFilter, 19},
    {&Ui_MainWindow::action_LayerAddFolder, &UiText::menuLayerFilter, 20},
    {&Ui_MainWindow::action_LayerMergeFolder, &UiText::menuLayerFilter, 21},
    {&Ui_MainWindow::action_FilterExtract, &UiText::menuLayerFilter, 22},
    {&Ui_MainWindow::action_LayerConvert1, &UiText::menuLayerFilter, 23},
    {&Ui_MainWindow::action_LayerAddKoma, &UiText::menuLayerFilter, 25},
    {&Ui_MainWindow::action_LayerRasterizeMaterial, &UiText::menuLayerFilter, 26},
    {&Ui_MainWindow::action_LayerMaterialProperty, &UiText::menuLayerFilter, 27},
    {&Ui_MainWindow::action_LayerMaterialDivide, &UiText::menuLayerFilter, 28},
    {&Ui_MainWindow::action_LayerMaterial0, &UiText::menuLayerFilter, 29},
    {&Ui_MainWindow::action_LayerMergeAll, &UiText::menuLayerFilter, 30},
    {&Ui_MainWindow::action_FilterCloud, &UiText::menuLayerFilter, 33},
    {&Ui_MainWindow::action_FilterSand, &UiText::menuLayerFilter, 34},
    {&Ui_MainWindow::action_FilterBilateral, &UiText::menuLayerFilter, 35},
    {&Ui_MainWindow::action_FilterOpacityLowCut, &UiText::menuLayerFilter, 36},
    {&Ui_MainWindow::action_FilterOpacityUniform, &UiText::menuLayerFilter, 37},
    {&Ui_MainWindow::action_FilterPosterize, &UiText::menuLayerFilter, 38},
    {&Ui_MainWindow::action_FilterTransparent, &UiText::menuLayerFilter, 39},
    {&Ui_MainWindow::action_FilterOpaque, &UiText::menuLayerFilter, 40},
    {&Ui_MainWindow::action_FilterInverse, &UiText::menuLayerFilter, 41},
    {&Ui_MainWindow::action_FilterOpacityGrading, &UiText::menuLayerFilter, 42},
    {&Ui_MainWindow::action_LayerAddHalftone, &UiText::menuLayerFilter, 43},
    {&Ui_MainWindow::action_FilterToneCurve, &UiText::menuLayerFilter, 44},
    {&Ui_MainWindow::action_FilterColorBalance, &UiText::menuLayerFilter, 45},
    {&Ui_MainWindow::action_FilterChannelOp, &UiText::menuLayerFilter, 46},
    {&Ui_MainWindow::action_LayerAddMask, &UiText::menuLayerFilter, 47},
    {&Ui_MainWindow::action_LayerAddStencil, &UiText::menuLayerFilter, 48},
    {&Ui_MainWindow::action_FilterChromaticAberration, &UiText::menuLayerFilter, 49},
    {&Ui_MainWindow::action_LayerConvertMask, &UiText::menuLayerFilter, 50},
    {&Ui_MainWindow::action_LayerConvertStencil, &UiText::menuLayerFilter, 51},
    {&Ui_MainWindow::action_FilterMotionBlur, &UiText::menuLayerFilter, 52},
    {&Ui_MainWindow::action_LayerCombineInFolder, &UiText::menuLayerFilter, 53},
    {&Ui_MainWindow::action_FilterPerlinNoise, &UiText::menuLayerFilter, 54},
    {&Ui_MainWindow::action_FilterLineConcent, &UiText::menuLayerFilter, 55},
    {&Ui_MainWindow::action_FilterLineRyusen, &UiText::menuLayerFilter, 56},
    {&Ui_MainWindow::action_FilterLineUrchin, &UiText::menuLayerFilter, 57},
    {&Ui_MainWindow::action_FilterUnsharpMask, &UiText::menuLayerFilter, 58},
    {&Ui_MainWindow::action_FilterLensBlur, &UiText::menuLayerFilter, 59},
    {&Ui_MainWindow::action_FilterWagara, &UiText::menuLayerFilter, 60},
    {&Ui_MainWindow::action_FilterGradMap, &UiText::menuLayerFilter, 61},
    {&Ui_MainWindow::action_LayerAlign0, &UiText::menuLayerFilter, 63},
    {&Ui_MainWindow::action_LayerAlign1, &UiText::menuLayerFilter, 64},
    {&Ui_MainWindow::action_LayerAlign2, &UiText::menuLayerFilter, 65},
    {&Ui_MainWindow::action_LayerAlign3, &UiText::menuLayerFilter, 66},
    {&Ui_MainWindow::action_LayerAlign4, &UiText::menuLayerFilter, 67},
    {&Ui_MainWindow::action_LayerAlign5, &UiText::menuLayerFilter, 68},
    {&Ui_MainWindow::action_LayerAlign6, &UiText::menuLayerFilter, 69},
    {&Ui_MainWindow::action_LayerAlign7, &UiText::menuLayerFilter, 70},
    {&Ui_MainWindow::action_LayerAlign8, &UiText::menuLayerFilter, 71},
    {&Ui_MainWindow::action_LayerProtectAlpha, &UiText::layerPanel, 2},
    {&Ui_MainWindow::action_LayerClipping, &UiText::layerPanel, 3},
    {&Ui_MainWindow::action_LayerLock, &UiText::layerPanel, 4},
    {&Ui_MainWindow::action_SelectAll, &UiText::menuSelect, 1},
    {&Ui_MainWindow::action_SelectDeselect, &UiText::menuSelect, 2},
    {&Ui_MainWindow::action_SelectInverse, &UiText::menuSelect, 3},
    {&Ui_MainWindow::action_SelectExpand, &UiText::menuSelect, 4},
    {&Ui_MainWindow::action_SelectContract, &UiText::menuSelect, 5},
    {&Ui_MainWindow::action_SelectFromOpacity, &UiText::menuSelect, 6},
    {&Ui_MainWindow::action_SelectFromBrightness, &UiText::menuSelect, 7},
    {&Ui_MainWindow::action_SelectTransform, &UiText::menuSelect, 8},
    {&Ui_MainWindow::action_SelectBorder, &UiText::menuSelect, 9},
    {&Ui_MainWindow::action_SelectMesh, &UiText::menuSelect, 10},
    {&Ui_MainWindow::action_SelectHighlight, &UiText::menuSelect, 11},
    {&Ui_MainWindow::action_SnapOff, &UiText::menuSnap, 1},
    {&Ui_MainWindow::action_SnapParallel, &UiText::menuSnap, 2},
    {&Ui_MainWindow::action_SnapCrisscross, &UiText::menuSnap, 3},
    {&Ui_MainWindow::action_SnapFour, &UiText::menuSnap, 4},
    {&Ui_MainWindow::action_SnapRadial, &UiText::menuSnap, 5},
    {&Ui_MainWindow::action_SnapCircle, &UiText::menuSnap, 6},
    {&Ui_MainWindow::action_SnapCurve, &UiText::menuSnap, 7},
    {&Ui_MainWindow::action_SnapSave, &UiText::menuSnap, 8},
    {&Ui_MainWindow::action_SnapDraw, &UiText::menuSnap, 9},
    {&Ui_MainWindow::action_SnapDrawFade, &UiText::menuSnap, 10},
    {&Ui_MainWindow::action_Snap3D, &UiText::menuSnap, 12},
    {&Ui_MainWindow::action_SnapAdd3D, &UiText::menuSnap, 13},
    {&Ui_MainWindow::action_ColorSwap, &UiText::menuColor, 1},
    {&Ui_MainWindow::action_ColorInitialize, &UiText::menuColor, 2},
    {&Ui_MainWindow::action_ColorBar, &UiText::menuColor, 3},
    {&Ui_MainWindow::action_ColorWheel, &UiText::menuColor, 4},
    {&Ui_MainWindow::action_ColorTrans, &UiText::menuColor, 5},
    {&Ui_MainWindow::action_ColorLockPalette, &UiText::menuColor, 6},
    {&Ui_MainWindow::action_ViewZoomIn, &UiText::menuView, 1},
    {&Ui_MainWindow::action_ViewZoomOut, &UiText::menuView, 2},
    {&Ui_MainWindow::action_ViewZoomAdjust, &UiText::menuView, 3},
    {&Ui_MainWindow::action_ViewLeft, &UiText::menuView, 4},
    {&Ui_MainWindow::action_ViewFlipInit, &UiText::menuView, 5},
    {&Ui_MainWindow::action_ViewRight, &UiText::menuView, 6},
    {&Ui_MainWindow::action_ViewFlip, &UiText::menuView, 7},
    {&Ui_MainWindow::action_ViewGrid, &UiText::menuView, 8},
    {&Ui_MainWindow::action_ViewTrans, &UiText::menuView, 9},
    {&Ui_MainWindow::action_ViewBrushSize, &UiText::menuView, 10},
    {&Ui_MainWindow::action_ViewPixelGrid, &UiText::menuView, 11},
    {&Ui_MainWindow::action_ViewBG, &UiText::menuView, 12},
    {&Ui_MainWindow::action_ViewComicShow, &UiText::menuView, 13},
    {&Ui_MainWindow::action_ViewComicSettings, &UiText::menuView, 14},
    {&Ui_MainWindow::action_ViewOnion, &UiText::menuView, 15},
    {&Ui_MainWindow::action_ViewOnionUpper, &UiText::menuView, 16},
    {&Ui_MainWindow::action_ViewOnionLower, &UiText::menuView, 17},
    {&Ui_MainWindow::action_ViewOnionPlay, &UiText::menuView, 18},
    {&Ui_MainWindow::action_ViewOnionBase, &UiText::menuView, 19},
    {&Ui_MainWindow::action_ViewOnionNextPrev, &UiText::menuView, 20},
    {&Ui_MainWindow::action_ViewCMS, &UiText::menuView, 21},
    {&Ui_MainWindow::action_ViewCMSProof, &UiText::menuView, 22},
    {&Ui_MainWindow::action_ViewCMSSettings, &UiText::menuView, 23},
    {&Ui_MainWindow::action_ViewGuides, &UiText::menuView, 24},
    {&Ui_MainWindow::action_ViewGridSettings, &UiText::menuView, 27},
    {&Ui_MainWindow::action_ViewZoom100, &UiText::menuView, 28},
    {&Ui_MainWindow::action_ViewZoom200, &UiText::menuView, 29},
    {&Ui_MainWindow::action_ToolBrush, &UiText::menuTool, 1},
    {&Ui_MainWindow::action_ToolEraser, &UiText::menuTool, 2},
    {&Ui_MainWindow::action_ToolDotBrush, &UiText::menuTool, 3},
    {&Ui_MainWindow::action_ToolMove, &UiText::menuTool, 4},
    {&Ui_MainWindow::action_ToolFill, &UiText::menuTool, 5},
    {&Ui_MainWindow::action_ToolBucket, &UiText::menuTool, 6},
    {&Ui_MainWindow::action_ToolGradient, &UiText::menuTool, 7},
    {&Ui_MainWindow::action_ToolSelect, &UiText::menuTool, 8},
    {&Ui_MainWindow::action_ToolWand, &UiText::menuTool, 9},
    {&Ui_MainWindow::action_ToolSelectPen, &UiText::menuTool, 10},
    {&Ui_MainWindow::action_ToolSelectErase, &UiText::menuTool, 11},
    {&Ui_MainWindow::action_ToolSpoit, &UiText::menuTool, 12},
    {&Ui_MainWindow::action_ToolHand, &UiText::menuTool, 13},
    {&Ui_MainWindow::action_ToolText, &UiText::menuTool, 14},
    {&Ui_MainWindow::action_ToolObject, &UiText::menuTool, 15},
    {&Ui_MainWindow::action_ToolLasso, &UiText::menuTool, 16},
    {&Ui_MainWindow::action_toolDivide, &UiText::menuTool, 17},
    {&Ui_MainWindow::action_WindowInitialize, &UiText::menuWindow, 1},
    {&Ui_MainWindow::action_WindowShowHide, &UiText::menuWindow, 2},
    {&Ui_MainWindow::action_WindowColor, &UiText::menuWindow, 3},
    {&Ui_MainWindow::action_WindowBrushPreview, &UiText::menuWindow, 4},
    {&Ui_MainWindow::action_WindowBrushControl, &UiText::menuWindow, 5},
    {&Ui_MainWindow::action_WindowBrush, &UiText::menuWindow, 6},
    {&Ui_MainWindow::action_WindowNavigator, &UiText::menuWindow, 7},
    {&Ui_MainWindow::action_WindowLayer, &UiText::menuWindow, 8},
    {&Ui_MainWindow::action_WindowPalette, &UiText::menuWindow, 9},
    {&Ui_MainWindow::action_WindowStatus, &UiText::menuWindow, 10},
    {&Ui_MainWindow::action_WindowReference, &UiText::menuWindow, 11},
    {&Ui_MainWindow::action_WindowKeyboardSupport, &UiText::menuWindow, 12},
    {&Ui_MainWindow::action_WindowBrushSize, &UiText::menuWindow, 13},
    {&Ui_MainWindow::action_HelpConfig, &UiText::menuHelp, 0},
    {&Ui_MainWindow::action_HelpRestoreBrush, &UiText::menuHelp, 1},
    {&Ui_MainWindow::action_HelpRestoreBrushTL, &UiText::menuHelp, 1},
    {&Ui_MainWindow::action_HelpBS, &UiText::menuHelp, 120},
};

// Sets the title through the menu, which also changes how it appears in the menu bar or as a
// submenu entry of its parent. The menu pointer must be valid.
void setMenuTitleIfNotEmpty(QMenu* menu, const QString& text)
{
    // An empty text means there is no translation. Passing it on would leave a menu without a
    // visible name, so the current title is kept.
    if (!text.isEmpty())
        menu->setTitle(text);
}

// A QAction's text belongs to the action and not to one widget, so a menu entry and a tool button
// showing the same action change together. An ampersand in the new text marks the mnemonic,
// replacing the one in the English text; the shortcut set on the action is not touched.
void setActionTextIfNotEmpty(QAction* action, const QString& text)
{
    // The text already there stays when the table has nothing, which is the English one on a first
    // run through the rows.
    if (!text.isEmpty())
        action->setText(text);
}

} // namespace

// Must run after the form's setupUi, which creates the menus and actions and gives them their
// English texts; a later call of the form's own retranslateUi would put the English back. It makes
// no test of the language itself. Nor does it restore anything: called again for another language,
// an entry empty in the new table would keep the text of the previous one, not return to English.
void MainWindow::retranslateMenus()
{
    // Fetched once, so all rows are looked up with the same context. It goes to the lookups as
    // their TextLanguage, which AppContext therefore has to derive from.
    const AppContext* context = AppContext::instance();
    // For the row of menu_FileRecent this calls UiText::menuFile(context, 4) and hands the result
    // to that submenu as its title, if it is not empty.
    for (const MenuText& row : kMenuTexts)
        setMenuTitleIfNotEmpty(ui->*row.menu, row.lookup(context, row.id));
    // The same walk for the entries: action_LayerLock, for example, gets
    // UiText::layerPanel(context, 4). An action added to the form stays English until it has a row
    // in kActionTexts.
    for (const ActionText& row : kActionTexts)
        setActionTextIfNotEmpty(ui->*row.action, row.lookup(context, row.id));
    // No table holds it: the program's own translation context, which in
    // practice leaves it English.
    setActionTextIfNotEmpty(ui->action_FilterScript, tr("Script..."));
}
