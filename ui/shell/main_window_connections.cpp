// The connections of the form's actions and menus to the main window's
// slots, made once at construction, and the list of commands whose work is
// not part of this build yet: those stay disabled (and unconnected) rather
// than doing nothing when chosen.
#include "ui/shell/main_window.h"

#include "ui/canvas/widget_child.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>

void MainWindow::connectActions()
{
    const struct {
        QAction* action;
        void (MainWindow::*slot)();
    } kCommands[] = {
        {ui->action_FileSave, &MainWindow::onFileSave},
        {ui->action_FileSaveAs, &MainWindow::onFileSaveAs},
        {ui->action_FileExport, &MainWindow::onFileExport},
        {ui->action_FileExportCMYK, &MainWindow::onFileExportCMYK},
        {ui->action_FileClose, &MainWindow::onFileClose},
        {ui->action_FileSerial, &MainWindow::onFileSerial},
        {ui->action_FilePrint, &MainWindow::onFilePrint},
        {ui->action_FileOpenAsLayer, &MainWindow::onFileOpenAsLayer},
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
        {ui->action_ViewGridSettings, &MainWindow::onViewGridSettings},
        {ui->action_SelectHighlight, &MainWindow::onSelectHighlight},
        {ui->action_SelectAll, &MainWindow::onSelectAll},
        {ui->action_SelectDeselect, &MainWindow::onSelectDeselect},
        {ui->action_SelectInverse, &MainWindow::onSelectInverse},
        {ui->action_SelectFromOpacity, &MainWindow::onSelectFromLayerOpacity},
        {ui->action_SelectFromBrightness, &MainWindow::onSelectFromLayerBrightness},
        {ui->action_SelectTransform, &MainWindow::onSelectTransform},
        {ui->action_SelectMesh, &MainWindow::onSelectMesh},
        {ui->action_ColorTrans, &MainWindow::onColorTrans},
        {ui->action_ColorSwap, &MainWindow::onColorSwap},
        {ui->action_ColorInitialize, &MainWindow::onColorInitialize},
        {ui->action_ColorBar, &MainWindow::onColorBar},
        {ui->action_ColorWheel, &MainWindow::onColorWheel},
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
        {ui->action_LayerFill, &MainWindow::onLayerFill},
        {ui->action_LayerClear, &MainWindow::onLayerClear},
        {ui->action_LayerVertically, &MainWindow::onLayerRotateV},
        {ui->action_LayerHorizontally, &MainWindow::onLayerRotateH},
        {ui->action_LayerProtectAlpha, &MainWindow::onLayerProtectAlpha},
        {ui->action_LayerClipping, &MainWindow::onLayerClipping},
        {ui->action_LayerLock, &MainWindow::onLayerLock},
        {ui->action_LayerMaterial100, &MainWindow::onLayerMaterial100Per},
        {ui->action_LayerMaterial0, &MainWindow::onLayerMaterial0Degree},
        {ui->action_LayerRasterizeMaterial, &MainWindow::onLayerMaterialRasterize},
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
        {ui->action_WindowColor, &MainWindow::onWindowColor},
        {ui->action_WindowPalette, &MainWindow::onWindowPalette},
        {ui->action_WindowBrushPreview, &MainWindow::onWindowBrushPreview},
        {ui->action_WindowBrushControl, &MainWindow::onWindowBrushControl},
        {ui->action_WindowBrush, &MainWindow::onWindowBrush},
        {ui->action_WindowNavigator, &MainWindow::onWindowNavigator},
        {ui->action_WindowLayer, &MainWindow::onWindowLayer},
        {ui->action_WindowReference, &MainWindow::onWindowReference},
        {ui->action_WindowBrushSize, &MainWindow::onWindowBrushSize},
        {ui->action_WindowStatus, &MainWindow::onWindowStatus},
        {ui->action_WindowShowHide, &MainWindow::onWindowShowHide},
        {ui->action_SnapOff, &MainWindow::onSnapOff},
        {ui->action_SnapParallel, &MainWindow::onSnapParaShortcut},
        {ui->action_SnapCrisscross, &MainWindow::onSnapXY},
        {ui->action_SnapFour, &MainWindow::onSnapFour},
        {ui->action_SnapRadial, &MainWindow::onSnapRadial},
        {ui->action_SnapCircle, &MainWindow::onSnapCircle},
        {ui->action_SnapCurve, &MainWindow::onSnapCurve},
        {ui->action_Snap3D, &MainWindow::onSnap3D},
        {ui->action_SnapDraw, &MainWindow::onSnapDraw},
        {ui->action_SnapDrawFade, &MainWindow::onSnapDrawFade},
        {ui->action_SnapAdd3D, &MainWindow::onSnapAdd3D},
        {ui->action_ColorLockPalette, &MainWindow::onColorLockPalette},
        {ui->action_HelpConfig, &MainWindow::onHelpConfig},
        {ui->action_HelpAbout, &MainWindow::onHelpAbout},
        {ui->action_FileShortcut, &MainWindow::onFileShortcut},
        {ui->action_FileEnv, &MainWindow::onFileEnv},
        {ui->action_FileEnvBrush, &MainWindow::onFileEnvBrush},
        {ui->action_ViewCMS, &MainWindow::onViewCMS},
        {ui->action_ViewCMSProof, &MainWindow::onViewCMSProof},
        {ui->action_ViewCMSSettings, &MainWindow::onViewCMSSettings},
        {ui->action_HelpOtherBrushWiden, &MainWindow::onActBrushWidenTriggered},
        {ui->action_HelpOtherBrushShrink, &MainWindow::onActBrushShrinkTriggered},
        {ui->action_ViewZoomIn, &MainWindow::onViewZoomIn},
        {ui->action_ViewZoomOut, &MainWindow::onViewZoomOut},
        {ui->action_ViewZoomAdjust, &MainWindow::onViewZoomAdjust},
        {ui->action_ViewZoom100, &MainWindow::onViewZoom100},
        {ui->action_ViewZoom200, &MainWindow::onViewZoom200},
        {ui->action_ViewFlip, &MainWindow::onViewFlip},
        {ui->action_ViewFlipInit, &MainWindow::onViewFlipInit},
        {ui->action_ViewRight, &MainWindow::onViewRight},
        {ui->action_ViewLeft, &MainWindow::onViewLeft},
        {ui->action_ViewGrid, &MainWindow::onViewGrid},
        {ui->action_ViewPixelGrid, &MainWindow::onViewPixelGrid},
        {ui->action_ViewBrushSize, &MainWindow::onViewBrushSize},
        {ui->action_ViewGuides, &MainWindow::onViewGuides},
        {ui->action_ViewComicShow, &MainWindow::onViewComicShow},
        {ui->action_ViewTrans, &MainWindow::onViewTrans},
        {ui->action_ViewOnion, &MainWindow::onViewOnion},
        {ui->action_ViewOnionBase, &MainWindow::onViewOnionBase},
        {ui->action_ViewOnionNextPrev, &MainWindow::onViewOnionNextPrev},
        {ui->action_ViewOnionUpper, &MainWindow::onViewOnionUpper},
        {ui->action_ViewOnionLower, &MainWindow::onViewOnionLower},
    };
    for (const auto& command : kCommands)
        connect(command.action, &QAction::triggered, this, command.slot);
    // The bars' own buttons: the undo bar and the snap buttons, one action
    // each whatever bars show it.
    connect(undoButton, &QToolButton::clicked, this, &MainWindow::onEditUndo);
    connect(redoButton, &QToolButton::clicked, this, &MainWindow::onEditRedo);
    void (MainWindow::*const kSnapSlots[kSnapButtonCount])() = {
        &MainWindow::onSnapOff,    &MainWindow::onSnapParaButton, &MainWindow::onSnapXY,
        &MainWindow::onSnapFour,   &MainWindow::onSnapRadial,     &MainWindow::onSnapCircle,
        &MainWindow::onSnapCurve,  &MainWindow::onSnap3D,         &MainWindow::onSnapSettingButton};
    for (int i = 0; i < kSnapButtonCount; ++i)
        connect(snapActions[static_cast<std::size_t>(i)], &QAction::triggered, this, kSnapSlots[i]);
    connect(ui->action_SnapSave, &QAction::triggered, this, &MainWindow::onSnapSave);
    QAction* const savedSnaps[] = {ui->action_Snap0, ui->action_Snap1, ui->action_Snap2, ui->action_Snap3,
                                   ui->action_Snap4, ui->action_Snap5, ui->action_Snap6, ui->action_Snap7,
                                   ui->action_Snap8, ui->action_Snap9};
    for (int i = 0; i < static_cast<int>(std::size(savedSnaps)); ++i)
        connect(savedSnaps[i], &QAction::triggered, this,
                [this, i, action = savedSnaps[i]] { loadSnapCommand(i, action); });
    QAction* const languages[] = {ui->action_HelpAuto,       ui->action_HelpEnglish,    ui->action_HelpJapanese,
                                  ui->action_HelpChineseSimp, ui->action_HelpChineseTrad, ui->action_HelpKorean,
                                  ui->action_HelpPortugues,   ui->action_HelpSpanish,    ui->action_HelpGerman,
                                  ui->action_HelpFrench,      ui->action_HelpRussian,    ui->action_HelpItalian,
                                  ui->action_HelpThai,        ui->action_HelpVietnamese, ui->action_HelpPolish,
                                  ui->action_HelpIndonesian,  ui->action_HelpMalay};
    for (int value = 0; value < static_cast<int>(std::size(languages)); ++value)
        connect(languages[value], &QAction::triggered, this,
                [this, value, action = languages[value]] { languageCommand(value, action); });
    links.applySnapButton = [this] { applySnapButton(); };
    links.updateSnapButton = [this] { updateSnapButton(); };
    connectOptionBars();

    connect(ui->action_FileNew, &QAction::triggered, this, &MainWindow::onFileNew);
    connect(ui->action_FileOpen, &QAction::triggered, this, &MainWindow::onFileOpen);
    connect(ui->action_FileNewClip, &QAction::triggered, this, &MainWindow::onFileNewClip);
    connect(ui->action_FileRasterize, &QAction::triggered, this, &MainWindow::onFileRasterize);
    QAction* const recent[kRecentFileCount] = {ui->action_File0, ui->action_File1, ui->action_File2,
                                               ui->action_File3, ui->action_File4, ui->action_File5,
                                               ui->action_File6, ui->action_File7};
    for (int i = 0; i < kRecentFileCount; ++i)
        connect(recent[i], &QAction::triggered, this, [this, i] { (void)onFileMRU(i); });
    // Drops, the command line and a double click on the empty document
    // area open through the same road as File > Open.
    links.openDocument = [this](const QString& path, bool remember) -> DocumentWindow* {
        return openDocument(path, remember);
    };
    links.fileOpenDialog = [this] { (void)onFileOpen(); };
    links.recoverAutoSave = [this] { (void)recoverAutoSavedDocuments(); };
    links.showAdvert = [this] { showAdvertWindow(); };

    ui->action_HelpQt->setStatusTip(tr("Show the Qt library's About box"));
    connect(ui->action_HelpQt, &QAction::triggered, qApp, &QApplication::aboutQt);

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
        connect(row.menu, &QMenu::aboutToShow, this, row.handler);
        connect(row.menu, &QMenu::aboutToHide, this, &MainWindow::onMenuHide);
    }
    connectBrushCommands();
}

void MainWindow::keepUnbuiltCommandsDisabled()
{
    // Their dialogs, panels or engine operations come with later parts of
    // the program; each leaves this list when its slot is connected.
    static constexpr QAction* Ui_MainWindow::*kUnbuilt[] = {
        &Ui_MainWindow::action_FileExportToAnimationFile,

        &Ui_MainWindow::action_WindowKeyboardSupport,

        // Hidden, and what it should do is not settled.
        &Ui_MainWindow::action_HelpRestoreBrush,
    };
    for (QAction* Ui_MainWindow::*member : kUnbuilt)
        (ui->*member)->setEnabled(false);
    keepAbsentDocksDisabled();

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
    for (QAction* Ui_MainWindow::*member : kFilters)
        if (!filterRunners.contains(ui->*member))
            (ui->*member)->setEnabled(false);
}
