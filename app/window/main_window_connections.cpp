// The connections of the form's actions and menus to the main window's
// slots, made once at construction, and the list of commands whose work is
// not part of this build yet: those stay disabled (and unconnected) rather
// than doing nothing when chosen.
#include "app/window/main_window.h"

#include "ui/canvas/widget_child.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QMenu>

// Routes what the user picks in the form to member functions of the window, and decides which
// actions can be picked. Tables pair an action with a slot, or a menu with a handler, and short
// loops turn the rows into Qt connections; callbacks stored in links give other code the same
// entry points. The second function then takes the form's actions by member pointer and disables
// them, consulting filterRunners for the filters. Both functions read ui, so the form's objects
// must exist before either is called. connectActions must run once per window, since a second run
// would connect each slot twice.
void MainWindow::connectActions()
{
    // The table is built on each call rather than being static constexpr, because its rows hold
    // the addresses of this form's own actions, known only at run time. A new command with a plain
    // slot needs just one more row.
    const struct {
        QAction* action;
        // This type admits non-const members of MainWindow that take nothing and return void.
        // QAction::triggered carries a checked flag, which Qt drops for a slot with no parameters,
        // so a checkable action's slot has to find out the new state by itself.
        void (MainWindow::*slot)();
    } kCommands[] = {
        {ui->action_FileSave, &MainWindow::onFileSave},
        {ui->action_FileSaveAs, &MainWindow::onFileSaveAs},
        {ui->action_FileExport, &MainWindow::onFileExport},
        {ui->action_FileExportCMYK, &MainWindow::onFileExportCMYK},
        {ui->action_FileClose, &MainWindow::onFileClose},
        {ui->action_EditUndo, &MainWindow::onEditUndo},
        {ui->action_EditRedo, &MainWindow::onEditRedo},
        {ui->action_EditCut, &MainWindow::onEditCut},
        {ui->action_EditCopy, &MainWindow::onEditCopy},
        {ui->action_EditPaste, &MainWindow::onEditPaste},
        {ui->action_EditTrimming, &MainWindow::onEditTrimming},
        {ui->action_EditResolution, &MainWindow::onEditResolution},
        {ui->action_EditResize, &MainWindow::onEditResize},
        {ui->action_EditRotateLeft, &MainWindow::onEditRotateLeft},
        {ui->action_EditRotateRight, &MainWindow::onEditRotateRight},
        {ui->action_EditMirror, &MainWindow::onEditMirror},
        {ui->action_SelectHighlight, &MainWindow::onSelectHighlight},
        {ui->action_ToolBrush, &MainWindow::setBrushTool},
        {ui->action_ToolDotBrush, &MainWindow::setDotTool},
        {ui->action_ToolEraser, &MainWindow::setEraserTool},
        {ui->action_ToolMove, &MainWindow::setMoveTool},
        {ui->action_ToolBucket, &MainWindow::setBucketTool},
        {ui->action_ToolGradient, &MainWindow::setGradTool},
        {ui->action_ToolFill, &MainWindow::setFillTool},
        {ui->action_ToolSelect, &MainWindow::setSelectTool},
        {ui->action_ToolLasso, &MainWindow::setLassoTool},
        {ui->action_ToolWand, &MainWindow::setWandTool},
        {ui->action_ToolSelectPen, &MainWindow::setSelectPenTool},
        {ui->action_ToolSelectErase, &MainWindow::setSelectEraseTool},
        {ui->action_ToolText, &MainWindow::setTextTool},
        {ui->action_ToolObject, &MainWindow::setPathTool},
        {ui->action_toolDivide, &MainWindow::setDivTool},
        {ui->action_ToolSpoit, &MainWindow::setSpoitTool},
        {ui->action_ToolHand, &MainWindow::setHandTool},
        {ui->action_LayerAdd1, &MainWindow::onLayerAdd1},
        {ui->action_LayerAdd8, &MainWindow::onLayerAdd8},
        {ui->action_LayerAdd32, &MainWindow::onLayerAdd32},
        {ui->action_LayerAddFolder, &MainWindow::onLayerAddFolder},
        {ui->action_LayerAddMask, &MainWindow::onLayerAddMask},
        {ui->action_LayerAddStencil, &MainWindow::onLayerAddStencil},
        {ui->action_LayerDuplicate, &MainWindow::onLayerDuplicate},
        {ui->action_LayerMerge, &MainWindow::onLayerMerge},
        {ui->action_LayerMergeFolder, &MainWindow::onLayerMergeFolder},
        {ui->action_LayerCombineInFolder, &MainWindow::onLayerCombineInFolder},
        {ui->action_LayerRemove, &MainWindow::onLayerRemove},
        {ui->action_LayerConvertColor, &MainWindow::onLayerConvertColor},
        {ui->action_LayerConvert8, &MainWindow::onLayerConvert8},
        {ui->action_LayerConvert1, &MainWindow::onLayerConvert1},
        {ui->action_LayerConvertMask, &MainWindow::onLayerConvertMask},
        {ui->action_LayerConvertStencil, &MainWindow::onLayerConvertStencil},
        {ui->action_LayerAlign0, &MainWindow::onLayerAlign0},
        {ui->action_LayerAlign1, &MainWindow::onLayerAlign1},
        {ui->action_LayerAlign2, &MainWindow::onLayerAlign2},
        {ui->action_LayerAlign3, &MainWindow::onLayerAlign3},
        {ui->action_LayerAlign4, &MainWindow::onLayerAlign4},
        {ui->action_LayerAlign5, &MainWindow::onLayerAlign5},
        {ui->action_LayerAlign6, &MainWindow::onLayerAlign6},
        {ui->action_LayerAlign7, &MainWindow::onLayerAlign7},
        {ui->action_LayerAlign8, &MainWindow::onLayerAlign8},
        {ui->action_FilterLevel, &MainWindow::onFilterLevel},
        {ui->action_FilterHue, &MainWindow::onFilterHue},
        {ui->action_FilterToneCurve, &MainWindow::onFilterToneCurve},
        {ui->action_FilterColorBalance, &MainWindow::onFilterColorBalance},
        {ui->action_FilterChannelOp, &MainWindow::onFilterChannelOp},
        {ui->action_FilterChromaticAberration, &MainWindow::onFilterChromaticAberration},
        {ui->action_FilterGradMap, &MainWindow::onFilterGradMap},
        {ui->action_FilterPosterize, &MainWindow::onFilterPosterize},
        {ui->action_FilterInverse, &MainWindow::onFilterInverse},
        {ui->action_FilterOpacityUniform, &MainWindow::onFilterOpacityUniform},
        {ui->action_FilterOpacityGrading, &MainWindow::onFilterOpacityGrading},
        {ui->action_FilterOpacityLowCut, &MainWindow::onFilterOpacityLowCut},
        {ui->action_FilterTransparent, &MainWindow::onFilterTransparent},
        {ui->action_FilterOpaque, &MainWindow::onFilterOpaque},
        {ui->action_FilterUnsharpMask, &MainWindow::onFilterUnsharpMask},
        {ui->action_FilterGauss, &MainWindow::onFilterGauss},
        {ui->action_FilterMotionBlur, &MainWindow::onFilterMotionBlur},
        {ui->action_FilterRadialBlur, &MainWindow::onFilterRadialBlur},
        {ui->action_FilterLensBlur, &MainWindow::onFilterLensBlur},
        {ui->action_FilterBilateral, &MainWindow::onFilterBilateral},
        {ui->action_FilterMosaic, &MainWindow::onFilterMosaic},
        {ui->action_FilterExtract, &MainWindow::onFilterExtract},
        {ui->action_FilterPerlinNoise, &MainWindow::onFilterPerlinNoise},
        {ui->action_FilterCloud, &MainWindow::onFilterCloud},
        {ui->action_FilterSand, &MainWindow::onFilterSand},
        {ui->action_FilterWagara, &MainWindow::onFilterWagara},
        {ui->action_FilterLineConcent, &MainWindow::onFilterLineConcent},
        {ui->action_FilterLineRyusen, &MainWindow::onFilterLineRyusen},
        {ui->action_FilterLineUrchin, &MainWindow::onFilterLineUrchin},
        {ui->action_FilterScript, &MainWindow::onFilterScript},
        {ui->action_WindowInitialize, &MainWindow::onWindowInitialize},
    };
    // For the first row, triggering action_FileSave calls onFileSave on this window. With this as
    // the receiver, Qt removes the connections when the window is destroyed. Nothing here asks for
    // unique connections, so an action listed twice would run its slot twice per choice.
    for (const auto& command : kCommands)
        connect(command.action, &QAction::triggered, this, command.slot);
    // This slot and the next are connected directly, not through the table. connect ignores a
    // slot's return value, so a slot that does not fit the table's void pointer type can still be
    // wired this way.
    connect(ui->action_FileNew, &QAction::triggered, this, &MainWindow::onFileNew);
    connect(ui->action_FileOpen, &QAction::triggered, this, &MainWindow::onFileOpen);
    // The position in this array is the number handed to onFileMRU: action_File3 stands at index 3
    // and asks for entry 3, so the order must follow the list of recent files. The initializer
    // names eight actions. A smaller kRecentFileCount would not compile, while a larger one would
    // leave null pointers at the end, which connect refuses with a warning.
    QAction* const recent[kRecentFileCount] = {ui->action_File0, ui->action_File1, ui->action_File2,
                                               ui->action_File3, ui->action_File4, ui->action_File5,
                                               ui->action_File6, ui->action_File7};
    // Each lambda copies i, because the loop variable is gone long before a menu entry is chosen;
    // a reference would dangle. Passing this as the context object ends the connection together
    // with the window.
    for (int i = 0; i < kRecentFileCount; ++i)
        connect(recent[i], &QAction::triggered, this, [this, i] { (void)onFileMRU(i); });
    // Drops, the command line and a double click on the empty document
    // area open through the same road as File > Open.
    links.openDocument = [this](const QString& path, bool remember) -> DocumentWindow* {
        // Both arguments and the returned pointer pass through unchanged, so the caller gets
        // exactly what openDocument gives. Unlike the connections above, this closure holds a bare
        // this that Qt does not drop, so it must not be called after the window is destroyed.
        return openDocument(path, remember);
    };
    // Runs the slot that action_FileOpen triggers. The result is discarded, so a caller cannot
    // tell from this callback whether a document was opened.
    links.fileOpenDialog = [this] { (void)onFileOpen(); };
    // Lets the holder of links start the recovery without knowing MainWindow; here too the outcome
    // is dropped and not reported back.
    links.recoverAutoSave = [this] { (void)recoverAutoSavedDocuments(); };

    // tr looks the text up at this moment, so a translation has to be installed before
    // connectActions runs for this call to yield translated text.
    ui->action_HelpQt->setStatusTip(tr("Show the Qt library's About box"));
    // aboutQt is a static function of QApplication, so no slot of the window is needed; qApp
    // serves as the context object of the connection.
    connect(ui->action_HelpQt, &QAction::triggered, qApp, &QApplication::aboutQt);

    // Each menu has a handler of its own because aboutToShow carries no argument that would say
    // which menu is opening. A submenu is a QMenu with its own signals, so one without a row here
    // gets neither of the connections below.
    const struct {
        QMenu* menu;
        void (MainWindow::*handler)();
    } kMenus[] = {
        {ui->menu_File, &MainWindow::onFileMenu},     {ui->menu_Edit, &MainWindow::onEditMenu},
        {ui->menu_Layer, &MainWindow::onLayerMenu},   {ui->menu_Filter, &MainWindow::onFilterMenu},
        {ui->menu_Select, &MainWindow::onSelectMenu}, {ui->menu_Snap, &MainWindow::onSnapMenu},
        {ui->menu_Color, &MainWindow::onColorMenu},   {ui->menu_Tool, &MainWindow::onToolMenu},
        {ui->menu_View, &MainWindow::onViewMenu},     {ui->menu_Window, &MainWindow::onWindowMenu},
        {ui->menu_Help, &MainWindow::onHelpMenu},
    };
    for (const auto& row : kMenus) {
        // Qt emits aboutToShow just before the menu appears, so what the handler changes in the
        // menu's actions is already in place when the user sees it.
        connect(row.menu, &QMenu::aboutToShow, this, row.handler);
        // The hide signal goes to one shared slot for the whole table. It fires when the menu
        // closes, whether a command was chosen or the menu was dismissed, so onMenuHide must not
        // assume that a choice was made.
        connect(row.menu, &QMenu::aboutToHide, this, &MainWindow::onMenuHide);
    }
}

// Works in one direction: it calls setEnabled(false) and never enables anything. Code that enables
// one of the listed actions therefore has to be followed by another call if the action is to stay
// off. Repeating the call is harmless, as is a duplicate entry in a list.
void MainWindow::keepUnbuiltCommandsDisabled()
{
    // Their dialogs, panels or engine operations come with later parts of
    // the program; each leaves this list when its slot is connected.
    static constexpr QAction* Ui_MainWindow::*kUnbuilt[] = {
        &Ui_MainWindow::action_FileNewClip, &Ui_MainWindow::action_FileOpenAsLayer,
        &Ui_MainWindow::action_FileRasterize, &Ui_MainWindow::action_FileSerial,
        &Ui_MainWindow::action_FileExportToAnimationFile, &Ui_MainWindow::action_FilePrint,
        &Ui_MainWindow::action_FileEnv, &Ui_MainWindow::action_FileEnvBrush, &Ui_MainWindow::action_FileShortcut,
        // The canvas window has no resolution or canvas-size dialog yet.
        &Ui_MainWindow::action_EditResolution, &Ui_MainWindow::action_EditResize,

        &Ui_MainWindow::action_SelectAll, &Ui_MainWindow::action_SelectDeselect,
        &Ui_MainWindow::action_SelectInverse, &Ui_MainWindow::action_SelectExpand,
        &Ui_MainWindow::action_SelectContract, &Ui_MainWindow::action_SelectFromOpacity,
        &Ui_MainWindow::action_SelectFromBrightness, &Ui_MainWindow::action_SelectTransform,
        &Ui_MainWindow::action_SelectMesh, &Ui_MainWindow::action_SelectBorder,

        &Ui_MainWindow::action_SnapOff, &Ui_MainWindow::action_SnapParallel, &Ui_MainWindow::action_SnapCrisscross,
        &Ui_MainWindow::action_SnapFour, &Ui_MainWindow::action_SnapRadial, &Ui_MainWindow::action_SnapCircle,
        &Ui_MainWindow::action_SnapCurve, &Ui_MainWindow::action_Snap3D, &Ui_MainWindow::action_SnapAdd3D,
        &Ui_MainWindow::action_SnapDraw, &Ui_MainWindow::action_SnapDrawFade, &Ui_MainWindow::action_SnapSave,
        &Ui_MainWindow::action_Snap0, &Ui_MainWindow::action_Snap1, &Ui_MainWindow::action_Snap2,
        &Ui_MainWindow::action_Snap3, &Ui_MainWindow::action_Snap4, &Ui_MainWindow::action_Snap5,
        &Ui_MainWindow::action_Snap6, &Ui_MainWindow::action_Snap7, &Ui_MainWindow::action_Snap8,
        &Ui_MainWindow::action_Snap9,

        &Ui_MainWindow::action_ColorTrans, &Ui_MainWindow::action_ColorSwap, &Ui_MainWindow::action_ColorInitialize,
        &Ui_MainWindow::action_ColorBar, &Ui_MainWindow::action_ColorWheel, &Ui_MainWindow::action_ColorLockPalette,

        &Ui_MainWindow::action_LayerAddHalftone, &Ui_MainWindow::action_LayerMergeAll,
        &Ui_MainWindow::action_LayerProtectAlpha, &Ui_MainWindow::action_LayerClipping,
        &Ui_MainWindow::action_LayerLock, &Ui_MainWindow::action_LayerFill, &Ui_MainWindow::action_LayerClear,
        &Ui_MainWindow::action_LayerVertically, &Ui_MainWindow::action_LayerHorizontally,
        &Ui_MainWindow::action_LayerRotateDeg, &Ui_MainWindow::action_LayerMaterialProperty,
        &Ui_MainWindow::action_LayerMaterialDivide, &Ui_MainWindow::action_LayerMaterial100,
        &Ui_MainWindow::action_LayerMaterial0, &Ui_MainWindow::action_LayerAddKoma,
        &Ui_MainWindow::action_LayerRasterizeMaterial,

        &Ui_MainWindow::action_ViewZoomIn, &Ui_MainWindow::action_ViewZoomOut, &Ui_MainWindow::action_ViewZoomAdjust,
        &Ui_MainWindow::action_ViewZoom100, &Ui_MainWindow::action_ViewZoom200, &Ui_MainWindow::action_ViewFlip,
        &Ui_MainWindow::action_ViewFlipInit, &Ui_MainWindow::action_ViewRight, &Ui_MainWindow::action_ViewLeft,
        &Ui_MainWindow::action_ViewCMS, &Ui_MainWindow::action_ViewCMSProof, &Ui_MainWindow::action_ViewCMSSettings,
        &Ui_MainWindow::action_ViewGrid, &Ui_MainWindow::action_ViewGridSettings,
        &Ui_MainWindow::action_ViewPixelGrid, &Ui_MainWindow::action_ViewGuides,
        &Ui_MainWindow::action_ViewBrushSize, &Ui_MainWindow::action_ViewComicShow,
        &Ui_MainWindow::action_ViewComicSettings, &Ui_MainWindow::action_ViewTrans, &Ui_MainWindow::action_ViewBG,
        &Ui_MainWindow::action_ViewOnion, &Ui_MainWindow::action_ViewOnionNextPrev,
        &Ui_MainWindow::action_ViewOnionBase, &Ui_MainWindow::action_ViewOnionPlay,
        &Ui_MainWindow::action_ViewOnionUpper, &Ui_MainWindow::action_ViewOnionLower,

        &Ui_MainWindow::action_WindowShowHide, &Ui_MainWindow::action_WindowColor,
        &Ui_MainWindow::action_WindowPalette, &Ui_MainWindow::action_WindowBrushPreview,
        &Ui_MainWindow::action_WindowBrushControl, &Ui_MainWindow::action_WindowBrush,
        &Ui_MainWindow::action_WindowNavigator, &Ui_MainWindow::action_WindowLayer,
        &Ui_MainWindow::action_WindowReference, &Ui_MainWindow::action_WindowBrushSize,
        &Ui_MainWindow::action_WindowKeyboardSupport, &Ui_MainWindow::action_WindowStatus,

        &Ui_MainWindow::action_HelpAbout, &Ui_MainWindow::action_HelpConfig,
        &Ui_MainWindow::action_HelpRestoreBrushTL, &Ui_MainWindow::action_HelpBS,
        &Ui_MainWindow::action_HelpRestoreBrush, &Ui_MainWindow::action_HelpAuto, &Ui_MainWindow::action_HelpEnglish,
        &Ui_MainWindow::action_HelpJapanese, &Ui_MainWindow::action_HelpChineseSimp,
        &Ui_MainWindow::action_HelpChineseTrad, &Ui_MainWindow::action_HelpKorean,
        &Ui_MainWindow::action_HelpPortugues, &Ui_MainWindow::action_HelpSpanish,
        &Ui_MainWindow::action_HelpGerman, &Ui_MainWindow::action_HelpFrench, &Ui_MainWindow::action_HelpRussian,
        &Ui_MainWindow::action_HelpItalian, &Ui_MainWindow::action_HelpThai, &Ui_MainWindow::action_HelpVietnamese,
        &Ui_MainWindow::action_HelpPolish, &Ui_MainWindow::action_HelpIndonesian, &Ui_MainWindow::action_HelpMalay,
    };
    // The lists hold pointers to data members, which are compile-time constants and can be static
    // constexpr; the form is supplied only here. For &Ui_MainWindow::action_Snap0, ui->*member
    // yields ui->action_Snap0. The parentheses are required, because ->* binds more loosely than
    // the -> that follows.
    for (QAction* Ui_MainWindow::*member : kUnbuilt)
        (ui->*member)->setEnabled(false);

    // A filter is available once its dialog has registered.
    static constexpr QAction* Ui_MainWindow::*kFilters[] = {
        &Ui_MainWindow::action_FilterLevel, &Ui_MainWindow::action_FilterHue,
        &Ui_MainWindow::action_FilterToneCurve, &Ui_MainWindow::action_FilterColorBalance,
        &Ui_MainWindow::action_FilterChannelOp, &Ui_MainWindow::action_FilterChromaticAberration,
        &Ui_MainWindow::action_FilterGradMap, &Ui_MainWindow::action_FilterPosterize,
        &Ui_MainWindow::action_FilterInverse, &Ui_MainWindow::action_FilterOpacityUniform,
        &Ui_MainWindow::action_FilterOpacityGrading, &Ui_MainWindow::action_FilterOpacityLowCut,
        &Ui_MainWindow::action_FilterTransparent, &Ui_MainWindow::action_FilterOpaque,
        &Ui_MainWindow::action_FilterUnsharpMask, &Ui_MainWindow::action_FilterGauss,
        &Ui_MainWindow::action_FilterMotionBlur, &Ui_MainWindow::action_FilterRadialBlur,
        &Ui_MainWindow::action_FilterLensBlur, &Ui_MainWindow::action_FilterBilateral,
        &Ui_MainWindow::action_FilterMosaic, &Ui_MainWindow::action_FilterExtract,
        &Ui_MainWindow::action_FilterPerlinNoise, &Ui_MainWindow::action_FilterCloud,
        &Ui_MainWindow::action_FilterSand, &Ui_MainWindow::action_FilterWagara,
        &Ui_MainWindow::action_FilterLineConcent, &Ui_MainWindow::action_FilterLineRyusen,
        &Ui_MainWindow::action_FilterLineUrchin, &Ui_MainWindow::action_FilterScript,
    };
    // filterRunners is looked up by the action itself. With no entry for action_FilterGauss that
    // action is disabled; with an entry it is left as it was, not enabled. The lookup happens at
    // call time, so a runner registered later does not bring its action back by itself. The filter
    // slots are connected above whether or not a runner exists, so a new filter needs a row in
    // kCommands and one in this list.
    for (QAction* Ui_MainWindow::*member : kFilters)
        if (!filterRunners.contains(ui->*member))
            (ui->*member)->setEnabled(false);
}
