#pragma once
// The program's one top-level window: the form with every menu and action,
// the document area with one canvas window per open document, the docks and
// bars, the settings of the run, and the routing of every command to the
// active document. One class; its definitions are split by concern:
//   main_window.cpp              construction, events, timers, following the active document, close
//   main_window_routing.cpp      active document, command guard, update dispatcher
//   main_window_menu_state.cpp   the menus' enabled and checked states
//   main_window_commands.cpp     the command table: action, command, enable rule
//   main_window_connections.cpp  the table's connections, bar buttons, unbuilt commands
//   main_window_cmd_edit.cpp     Edit commands, layer adding, table and conversions
//   main_window_cmd_select.cpp   the document commands' roads, Select commands
//   main_window_cmd_layer.cpp    Layer fill, flips, toggles, materials, dialogs
//   main_window_cmd_filter.cpp   the Filter commands' common road
//   main_window_tools.cpp        tool actions and tool switching
//   main_window_config.cpp       Config.ini, window layout, docks, Initialize
//   main_window_status.cpp       status line, drag and drop hints, keys
//   main_window_retranslate.cpp  localised menu texts
//   main_window_brushes.cpp      brush list and groups files
//   main_window_docks.cpp        dock panels, Window menu's panel commands
//   main_window_toolbars.cpp     tool bar, undo bar, option bars and their values
//   main_window_cmd_view.cpp     View menu slots (work in view_menu_commands.cpp)
//   main_window_cmd_snap.cpp     Snap menu and snap buttons (work in snap_menu_commands.cpp)
//   main_window_cmd_prefs.cpp    File > preference dialogs (work in preference_commands.cpp),
//                                brush-size steps
//   main_window_cmd_colour_management.cpp  View > colour management (colour_management_commands.cpp)
//   main_window_cmd_filedlg.cpp  File > Print, File > Open as Layer, advert
//   main_window_canvas_steps.cpp the timers' outline step and edge scroll
#include "app/config_file.h"
#include "app/settings_folder.h"
#include "ui/kit/document_changes.h"
#include "ui/kit/window_services.h"

#include "engine/blend/gradient.h"
#include "engine/file/icc_profile_list.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CanvasKeyFocus;
class LayoutChangeWatch;
class DocumentWindow;
class QAction;
class QDockWidget;
class QDropEvent;
class QMenu;
class QToolBar;
class QToolButton;
class Ui_MainWindow;
struct OptionBarControls;
class WidgetCentral;
class WidgetChild;
class WidgetDnDInfoOverlay;
class WidgetMaterial;
class QMdiSubWindow;
enum class LayerFlag;

namespace vorn {
class CAutoSaveController;
class CEngineSettings;
class CViewCommands;
} // namespace vorn

class MainWindow : public QMainWindow, public WindowServices {
    Q_OBJECT
public:
    // The whole start-up after the application object exists: settings folder,
    // language, form, document area, engine defaults, saved settings.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // A menu state handler, run by the command guard before its test.
    using MenuHandler = void (MainWindow::*)();
    // A filter command's work on the active document, between the common
    // pre-check and post step.
    using FilterRunner = std::function<void(DocumentWindow&)>;

    // --- The form and the document area -----------------------------------------
    Ui_MainWindow* ui = nullptr; // owned; deleted first
    WidgetCentral* central = nullptr;
    // The change sets of the active document the panels subscribe to.
    DocumentChanges changes;
    // What the start-up step runs to offer the documents a broken run's
    // auto-save left; empty: the window's own offer. The auto-save drills
    // put their own run here.
    std::function<void()> startupRecovery;

    // The canvas window of the active sub-window; null when none is active or
    // its widget is not a canvas window.
    DocumentWindow* currentChild() const override;
    // Any sub-window holds a canvas window.
    bool hasDocumentWindow() const;
    // Every canvas window of the document area, in sub-window order.
    std::vector<DocumentWindow*> documentWindows() const;
    // Installs a new canvas window as a maximised sub-window under `name`.
    void addDocumentWindow(DocumentWindow* window, const std::wstring& name);

    // --- What the widgets below see of the window (WindowServices) ----------------
    QWidget* windowWidget() override { return this; }
    QMdiArea* documentArea() const override;
    bool isProcessing() const override;
    DocumentChanges& documentChanges() override { return changes; }
    void transformReleased() override;
    MainOptions& mainOptions() override { return options; }
    const SettingsPaths& settingsPaths() const override { return paths; }
    QString installationId() const override { return installationUuid; }
    vorn::CAutoSaveController* autoSaveController() override { return autoSave.get(); }
    std::vector<double>& brushSizeSteps() override { return brushSizes; }
    std::optional<bool> textBarAntiAlias() const override;
    void addDropOverlay(WidgetFileDroppableBase* target) override;
    DocumentWindow* openDocumentFile(const QString& path, bool remember) override;
    void showOpenDialog() override { (void)onFileOpen(); }
    void snapStateChanged() override { updateSnapButton(); }
    void clearActiveLayer() override { onLayerClear(); }
    void addHalftoneLayer() override { onLayerAddHalftone(); }

    // --- Command routing ----------------------------------------------------------
    // True when `sender` is not an action; otherwise runs the handler (when
    // given) and answers whether `own` is enabled afterwards.
    bool guardSlot(QObject* sender, QAction* own, MenuHandler handler);
    void cancelPendingTransform() override;
    bool applyPendingTransform() override;
    // The move tool's pending layer move and selection move of the active
    // canvas window committed (each one undo step) or dropped (lifted pixels
    // go back), then the panels refreshed with what that reports.
    void commitPendingMoves();
    void dropPendingMoves();
    // A transform bar of the document area is shown.
    bool isTransformBarShown() const;
    // --- Free and mesh transform bars (main_window_cmd_select.cpp) ------------------
    void hideTransformBars() override;
    // The free-transform bar's numbers in line with the transform.
    void refreshTransformBars() override;
    void cancelMaterialPaste() override;
    bool prepareFilterCommand(DocumentWindow*& window);
    void finishFilterCommand(DocumentWindow* window);
    // Makes a Filter menu command available: its action runs `runner` on the
    // active document after the guard and the common checks. An action
    // without a runner stays disabled.
    void registerFilterCommand(QAction* action, FilterRunner runner);
    // Registers the Filter menu's dialogs (main_window_cmd_filter_dialogs.cpp).
    void registerFilterDialogs();
    void registerFilterScript();
    QString chooseFilterScript();
    // The adjustment, blur, effect-line and pattern dialogs
    // (main_window_cmd_filter_dialogs2.cpp).
    void registerFilterDialogs2();
    // Cloud and Sand (main_window_cmd_filter_noise.cpp).
    void registerFilterNoise();

    // --- Update dispatcher ------------------------------------------------------------
    void updatePanels(int flags) override;
    void updateUndoRedoButtons() override;
    QToolButton* undoButton = nullptr; // the undo bar's buttons, when built
    QToolButton* redoButton = nullptr;

    // --- Status line ----------------------------------------------------------------------
    void updateStatusBar() override;
    void showStatusNotice(const QString& text) override;
    void setStatusMessage(const QString& text);
    QString statusText;
    bool statusDirty = false;
    // Shown in the place of the tool's hint while set.
    QString statusNotice;

    // --- Drag and drop hints ------------------------------------------------------------
    void beginFileDrag(QDropEvent* event) override;
    void moveFileDrag(QDropEvent* event) override;
    void endFileDrag() override;
    QList<WidgetDnDInfoOverlay*> dropOverlays;

    // --- Tools ------------------------------------------------------------------------------
    static constexpr int kToolCount = 17;
    static constexpr int kOptionBarCount = 12;
    void setTool(int index);
    void switchTool(int selectPenMode, int previous, bool forceRelayout);
    void onPenTail(bool eraserNear) override;
    void resetToolUi();
    QList<QAction*> toolActions; // the tool bar's seventeen actions, by tool index
    // The option bars are the main window's tool bars of these object names
    // ("BrushBar", ...), found when a switch shows or hides them.
    static const char* optionBarName(int bar);
    bool penTailActive = false;
    int toolBeforePenTail = 0;

    // --- Bars (main_window_toolbars.cpp) -------------------------------------------------
    static constexpr int kSnapButtonCount = 9;
    QToolBar* toolBar = nullptr;
    QToolBar* undoBar = nullptr;
    // Off, parallel, crisscross, vanishing point, radial, circle, curve, 3D,
    // and the snap-setting button; shown on the brush, dot and
    // selection-pen bars.
    std::array<QAction*, kSnapButtonCount> snapActions{};
    std::unique_ptr<OptionBarControls> optionBars;
    void createToolBars();
    // Every bar value into the engine's tool settings, and the grid snap;
    // run by every change of a bar's control.
    void applyToolOptions();
    // The grid snap of the current tool's bar; run by every tool switch.
    void applyGridSnap();
    // Deselect buttons by the selection, "Snap to grid" boxes by the grid.
    void enableToolOptionBars();
    // The stored bar values shown on the bars (after Config.ini is read).
    void restoreOptionBarValues();
    // The controls of the tool's bar that depend on the tool.
    void showOptionBarOf(int toolIndex);
    // A snap kind may change only while a bar with snap buttons is shown.
    bool snapButtonsShown() const;
    void updateSnapButton();
    void applySnapButton();

    // --- Docks ---------------------------------------------------------------------------------
    // A dock panel's hidden flag follows its dock's hide and show events
    // unless frozen; the flags start frozen and are saved as "<panel>/visible".
    struct DockSlot {
        QDockWidget* dock = nullptr;
        bool hidden = false;
        bool frozen = true;
    };
    std::array<DockSlot, kDockPanelCount> docks{};
    // A dock shown or hidden moves the docks around it. Panels that paint
    // at once while they are resized make Qt paint the whole window in the
    // middle of that layout pass, a newly shown dock still at the place it
    // had when it was last laid out, perhaps over its neighbours; nothing
    // paints that area again once the dock has moved. The whole window is
    // therefore painted once more after the layout pass that follows.
    bool dockLayoutChanged = false;
    void repaintAfterDockLayout();
    // Hands a dock panel's dock to the main window, which follows its
    // visibility from then on.
    void registerDock(DockPanel panel, QDockWidget* dock);
    void setAllDocksVisible(bool visible);
    QDockWidget* dockOf(DockPanel panel) const;
    // The state before Window > Show/Hide hid the docks.
    QByteArray savedDockState;
    void setDockPanelsFrozen(bool frozen);
    void hideDocksAtFirstShow();
    bool docksHidden = false;
    // The material library's dock: a floating window of its own, made on
    // first use and never docked. Both null until then.
    QDockWidget* materialDock = nullptr;
    WidgetMaterial* materialPanel = nullptr;
    // Hides the material dock when it is shown and shows it otherwise,
    // making it (shown) on first use.
    void showMaterialDock();
    // Sets the material dock's visibility; the first call makes it and shows
    // it whatever it is asked.
    void createMaterialDock(bool visible);
    // Window > Material: toggles the material dock.
    QAction* materialDockAction = nullptr;
    void addMaterialDockEntry();

    // --- Settings ----------------------------------------------------------------------------
    SettingsPaths paths;
    MainOptions options;
    // The gradients of the gradient editor and its current one; created
    // empty, the editor adds the first.
    std::vector<vorn::TGradient> gradientPresets;
    int currentGradientPreset = 0;
    int languageSetting = 0;
    QString installationUuid;
    QStringList recentFiles;
    std::vector<double> brushSizes;
    vorn::CIccProfileList iccProfiles;
    ConfigFile* configSettings() const override { return config.get(); }
    void restoreLayout();
    void saveWindowSettings();
    void addRecentFile(const QString& path) override;
    void setProMode(bool pro);
    // Window > Initialize after its question.
    void resetLayoutToDefaults();

    // --- Dock panels (main_window_docks.cpp), brush lists (main_window_brushes.cpp) ---
    void createDockPanels();
    // The colour and reference docks (main_window_cmd_colourpanels.cpp), made
    // by the start-up step, each only when the dock table has not made it.
    void setColourPickerType(int type);
    // The same as the painter's choice from the Color menu, kept in Config.ini.
    void chooseColourPickerType(int type);
    // Brush.ini into the brush list, the built-in set when it holds no
    // brush, then the stored selection; BrushGroup.ini into its groups.
    void loadBrushList();
    void loadBrushGroups();
    void saveBrushList();
    // The brush list's selection becomes the engine's brush; nothing
    // without a brush dock.
    void applySelectedBrush();

    // --- Language ----------------------------------------------------------------------------
    void retranslateMenus();

    // --- Periodic work (the four timers call these) ------------------------------------------
    static constexpr int kCursorTickMs = 50;
    static constexpr int kStatusTickMs = 100;
    static constexpr int kScrollTickMs = 80;
    static constexpr int kStartupStepMs = 500;
    void cursorTick();
    // --- The active document --------------------------------------------------------------
    // Runs when the document area activates a sub-window (or its last one
    // closes), when a canvas window is installed and at the first show: the
    // panels, bars and buttons follow the active document, and transforms
    // and a material paste of the document left are ended. Nothing when the
    // active window is the one of the last run, except on the first run.
    void syncActiveDocument();
    // syncActiveDocument, or, while the engine is busy or a tool switch is
    // half done, once they have ended (a short retry timer until then).
    void followActiveDocument();
    static constexpr int kActiveSyncRetryMs = 50;
    int activeSyncRetryId = 0;
    // The 100 ms work: the outline step, then the brush controls' pending
    // option change.
    void statusTick();
    void startupStep();
    // The maker's advert window, modal; the start-up step runs it only
    // while the web services have an address.
    void showAdvertWindow();
    int cursorTimerId = 0;
    int statusTimerId = 0;
    int scrollTimerId = 0;
    int startupTimerId = 0;
    bool firstShow = true;
    bool closing = false;
    bool timersSuspended = false;
    bool altKeyDown = false;
    bool penInProximity = false;
    bool penSeen = false;

    // --- Canvas steps of the timers (main_window_canvas_steps.cpp) -------------------
    // Shows a changed status text, advances the active canvas window's
    // marching ants when their interval has passed, then runs the auto-save
    // tick; nothing of it during a stroke, a hand drag or a brush-size drag.
    void stepSelectionOutline();
    // Scrolls the active canvas window by 30 pixels while a box, a gradient
    // or a shape taken point by point is dragged against the view's edge.
    void autoScrollCanvas();
    static constexpr int kOutlineFastMs = 150;
    static constexpr int kAutoScrollStep = 30;
    // When the last outline step ran, and the least time to the next; the
    // interval stretches to 500, 1000 or 1500 ms when drawing is slow.
    std::int64_t outlineLastTick = 0;
    int outlineInterval = kOutlineFastMs;
    // The marching ants' phase, advanced by every outline drawing.
    static int outlinePhase;
    // The outline step's clock (vorn::ElapsedMs); a test may put its own.
    std::function<std::int64_t()> outlineClock;

    // --- The roads of the document commands (main_window_cmd_select.cpp) ----------------
    // What a document command passes before its work reaches the active
    // canvas window; every road starts with the guard (with the menu's
    // handler) and refuses silently.
    enum class CommandRoad : std::uint8_t {
        // The pending transform dropped, no transform bar shown, the
        // material paste cancelled, not busy.
        Full,
        // The same, with the window test right after the guard: without a
        // window nothing is dropped or cancelled.
        DocumentFirst,
        // Full, but on while a transform bar is still up: undo is how the
        // user backs out of a transform's effects.
        Undo,
        // Only not busy: the transform command ends or starts a transform
        // itself.
        Transform,
    };
    // The active window when the road lets the command through, else null.
    DocumentWindow* documentCommandTarget(QObject* sender, QAction* own, MenuHandler handler,
                                          CommandRoad road = CommandRoad::Full);
    // The same with the menu handler and the road of `own`'s row of the
    // command table.
    DocumentWindow* commandTarget(QObject* sender, QAction* own);

    // --- Auto-save (main_window_autosave.cpp) ------------------------------------------
    // One for the run; every canvas window's session is made with it, so it
    // outlives them (the destructor deletes the canvas windows first).
    std::unique_ptr<vorn::CAutoSaveController> autoSave;
    // The active window's auto-save step, at the end of an outline step.
    void autoSaveTick();
    // The start-up offer of documents an earlier run left; the number opened.
    // `ask` answers the offer instead of the question box when given.
    int recoverAutoSavedDocuments(const std::function<bool(const QString&)>& ask = {});

    // --- Opening and the file commands (main_window_files.cpp) ---------------------
    // Opens a document file in a new canvas window: null when nothing was
    // opened (every failure shown with the path). rememberFolder records the
    // folder and the recent-file entry.
    WidgetChild* openDocument(const QString& path, bool rememberFolder);
    // The sub-window whose document was read from or saved to `path`.
    QMdiSubWindow* findSubWindow(const QString& path) const;
    // The open dialog; empty when cancelled.
    QString chooseFileToOpen();
    WidgetChild* onFileMRU(int index);

    // Posts a key event to this window through the event queue.
    void postSyntheticKey(int type, int qtKey, int nativeVirtualKey, const QString& text);

public slots:
    bool isMenuForbidden() const;
    int currentToolIndex() const;

    // Menu state handlers.
    void onFileMenu();
    void onEditMenu() override;
    void onLayerMenu();
    void onFilterMenu();
    void onSelectMenu();
    void onSnapMenu();
    void onColorMenu();
    void onColorTrans();
    void onColorSwap();
    void onColorInitialize();
    void onColorBar();
    void onColorWheel();
    void onToolMenu();
    void onViewMenu();
    void onWindowMenu();
    void onHelpMenu();
    void onMenuHide();

    // File.
    WidgetChild* onFileNew();
    WidgetChild* onFileOpen();
    void onFileSave();
    void onFileSaveAs();
    void onFileExport();
    void onFileExportCMYK();
    void onFileClose();
    // main_window_cmd_filedlg.cpp: printing on the system's printer, images
    // as new layers (one undo step for all).
    void onFilePrint();
    void onFileOpenAsLayer();
    // main_window_cmd_further.cpp
    WidgetChild* onFileNewClip();
    void onFileSerial();

    // Edit.
    void onEditUndo();
    void onEditRedo();
    void onEditCut();
    void onEditCopy();
    void onEditPaste();
    void onEditTrimming();
    void onEditResolution();
    void onEditResize();
    void onEditRotateLeft();
    void onEditRotateRight();
    void onEditMirror();

    // View (main_window_cmd_progdialogs.cpp).
    void onViewGridSettings();

    // Select (main_window_cmd_select.cpp).
    void onSelectHighlight();
    void onSelectAll();
    void onSelectInverse();
    // 0 all, 1 deselect, 2 inverse; reached from the slots above.
    void onSelect(int what);
    void onSelectFromLayerOpacity();
    void onSelectFromLayerBrightness();
    // 0 from opacity, 1 from brightness.
    void onSelectFromLayer(int source);
    void onSelectTransform();
    void onSelectMesh();

    // Layer.
    void onLayerAdd1();
    void onLayerAdd8();
    void onLayerAdd32();
    void onLayerAddFolder();
    void onLayerAddMask();
    void onLayerAddStencil();
    void onLayerAdd(int code);
    void onLayerDuplicate();
    void onLayerMerge();
    void onLayerMergeFolder();
    void onLayerCombineInFolder();
    void onLayerRemove();
    void onLayerConvertColor();
    void onLayerConvert8();
    void onLayerConvert1();
    void onLayerConvertMask();
    void onLayerConvertStencil();
    void onLayerAlign0();
    void onLayerAlign1();
    void onLayerAlign2();
    void onLayerAlign3();
    void onLayerAlign4();
    void onLayerAlign5();
    void onLayerAlign6();
    void onLayerAlign7();
    void onLayerAlign8();
    void onLayerAlign(int code);
    // main_window_cmd_layer.cpp
    void onLayerFill();
    void onLayerClear();
    void onLayerRotateV();
    void onLayerRotateH();
    void onLayerProtectAlpha();
    void onLayerClipping();
    void onLayerLock();
    void onLayerMaterial100Per();
    void onLayerMaterial0Degree();
    void onLayerMaterialRasterize();

    // Filter: every one passes the Filter menu's guard first.
    void onFilterLevel();
    void onFilterHue();
    void onFilterToneCurve();
    void onFilterColorBalance();
    void onFilterChannelOp();
    void onFilterChromaticAberration();
    void onFilterGradMap();
    void onFilterPosterize();
    void onFilterInverse();
    void onFilterOpacityUniform();
    void onFilterOpacityGrading();
    void onFilterOpacityLowCut();
    void onFilterTransparent();
    void onFilterOpaque();
    void onFilterUnsharpMask();
    void onFilterGauss();
    void onFilterMotionBlur();
    void onFilterRadialBlur();
    void onFilterLensBlur();
    void onFilterBilateral();
    void onFilterMosaic();
    void onFilterExtract();
    void onFilterPerlinNoise();
    void onFilterCloud();
    void onFilterSand();
    void onFilterWagara();
    void onFilterLineConcent();
    void onFilterLineRyusen();
    void onFilterLineUrchin();
    void onFilterScript();

    // View.
    void onViewZoomIn();
    void onViewZoomOut();
    void onViewZoomAdjust();
    void onViewZoom100();
    void onViewZoom200();
    void onViewFlip();
    void onViewFlipInit();
    void onViewRight();
    void onViewLeft();
    void onViewGrid();
    void onViewPixelGrid();
    void onViewBrushSize();
    void onViewGuides();
    void onViewComicShow();
    void onViewTrans();
    void onViewOnion();
    void onViewOnionBase();
    void onViewOnionNextPrev();
    void onViewOnionUpper();
    void onViewOnionLower();

    // Color.
    void onColorLockPalette();

    // File > Shortcuts: on OK the keys are installed at once and saved.
    void onFileShortcut();
    // File > Environment Settings and Brush Environment Settings: on OK the
    // values act at once and are written to Config.ini.
    void onFileEnv();
    void onFileEnvBrush();
    // The brush control's next larger or smaller brush size.
    void onActBrushWidenTriggered();
    void onActBrushShrinkTriggered();

    // View > colour management of the active document.
    void onViewCMS();
    void onViewCMSProof();
    void onViewCMSSettings();
    // The canvas, navigator, colour and palette panels and the title after
    // a colour-management change.
    void refreshAfterColorManagement();

    // Help.
    void onHelpConfig();
    // Shows the brush-script editor, or hides it when shown.
    void onHelpBS();
    // Restores the built-in brush set after a question.
    void onHelpRestoreBrushTL();
    // The interface language for the next start (0 automatic, 1 English,
    // 2..16): stored, then the program closes after a notice.
    void onHelpLangIndex(int value);
    // File > Rasterize: a flattened copy of the active document in a new
    // window, as one 32-, 8- or 1-bit layer. Returns the new window.
    WidgetChild* onFileRasterize();
    // Help > About; its seventh press opens the debug log.
    void onHelpAbout();
    // Creates the debug-log window the first time, then shows it.
    void openDebugLog();

    // Window.
    void onWindowInitialize();
    void onWindowColor();
    void onWindowPalette();
    void onWindowBrushPreview();
    void onWindowBrushControl();
    void onWindowBrush();
    void onWindowNavigator();
    void onWindowLayer();
    void onWindowReference();
    void onWindowBrushSize();
    void onWindowStatus();
    void onWindowShowHide();

    // Snap.
    void onSnap(int id);
    void onSnapOff();
    void onSnapParaShortcut();
    void onSnapParaButton();
    void onSnapXY();
    void onSnapFour();
    void onSnapRadial();
    void onSnapCircle();
    void onSnapCurve();
    void onSnap3D();
    void onSnapSettingButton();
    void onSnapDraw();
    void onSnapDrawFade();
    void onSnapAdd3D();
    void onSnapSave();
    // Makes entry `index` of the active document's named snaps current.
    void loadSnap(int index);

    // Option-bar controls.
    void onBucketLeakChanged(bool checked);
    void onWandLeakChanged(bool checked);
    void onBarFillAlphaChange(int value);
    void onBarBucketToleranceChange(int value);
    void onBarWandToleranceChange(int value);
    void onBrushTypeIndex(int index);
    void onDotTypeIndex(int index);
    void updateBrushPreview();
    void updateGradPreview(int);
    void onSelectDeselect();

    // Tools.
    void setBrushTool();
    void setDotTool();
    void setEraserTool();
    void setMoveTool();
    void setBucketTool();
    void setGradTool();
    void setFillTool();
    void setSelectTool();
    void setLassoTool();
    void setWandTool();
    void setSelectPenTool();
    void setSelectEraseTool();
    void setTextTool();
    void setPathTool() override;
    void setDivTool();
    void setSpoitTool();
    void setHandTool();

    // The dialog commands: Select (main_window_cmd_select.cpp), Layer
    // (main_window_cmd_layer.cpp), View (main_window_cmd_editdlg.cpp, with the
    // gradient map's filter runner).
    void registerGradientMapCommand();
    void onSelectBorder();
    void onSelectExpand();
    void onSelectContract();
    void onSelectExpandKind(int kind);
    void onViewBG();
    void onViewComicSettings();
    void onViewOnionPlay();
    void onLayerAddHalftone();
    void onLayerRotateDegree();
    void onLayerMergeAll();
    void onLayerMaterialDivide();
    void onLayerMaterialAddKoma();
    void onLayerMaterialProperty();
    // The selected frame item's border width and colour through its dialog,
    // as one undo step; nothing for other items.
    void editFrameProperties(DocumentWindow& window) override;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The version the dock layout is saved and restored under.
    static constexpr int kLayoutVersion = 0;
    // Construction steps.
    void applyLanguage();
    void hideRetiredEntries();
    void createToolActions();
    void connectActions();
    static bool isBrushScriptEditorShown();
    static void closeBrushScriptEditor();
    void connectOptionBars();
    // Shortcut.ini over the catalogue's defaults, onto the menu actions.
    void installKeyboardShortcuts();
    void keepAbsentDocksDisabled();
    void toggleDock(DockPanel panel, QAction* own);
    void snapCommand(int id, QAction* own);
    void loadSnapCommand(int index, QAction* own);
    void languageCommand(int value, QAction* own);
    // The guard, busy test and active window of a View command; null when
    // refused or without a window.
    DocumentWindow* viewCommandTarget(QAction* own, bool guarded, bool busyTest);
    void viewZoomCommand(QAction* own, const std::function<void(vorn::CViewCommands&)>& zoom);
    void toggleViewFlag(QAction* own, bool guarded, bool vorn::CEngineSettings::*flag);
    void applyEngineDefaults();
    void loadSnapGuideImages();
    void scanIccProfiles();
    // The X display's colour profile, when it publishes one, kept in the
    // settings folder as the monitor profile.
    void takeDisplayProfile();
    void createDropOverlays();
    void persistOptions();

    // Commands whose work is not built yet stay disabled; every menu handler
    // ends with this.
    void keepUnbuiltCommandsDisabled();
    // The enabled state of every row of the command table that `menu` sets
    // by a rule (main_window_menu_state.cpp).
    void applyEnableRules(MenuHandler menu);
    void filterCommand(QAction* own);
    // The Edit menu's commands: the canvas-window operation on the window
    // the action's road chooses.
    void editCommand(QAction* own, void (DocumentWindow::*work)());
    // The other table commands' work on the window the action's road chooses.
    using DocumentWork = void (*)(DocumentWindow&, WindowServices&);
    void runDocumentCommand(QAction* own, DocumentWork work);
    void selectTool(int index, QAction* own);
    // The active layer's flag negated after the guard.
    void toggleLayerProperty(QAction* own, LayerFlag flag);
    // The layout that is saved: persisted as soon as it changes, not only
    // at close, unless the window is minimised.
    void persistLayoutIfChanged();

    std::unique_ptr<ConfigFile> config;
    QHash<QAction*, FilterRunner> filterRunners;
    DocumentWindow* lastSyncedChild = nullptr;
    bool syncedOnce = false;
    QByteArray persistedGeometry;
    QByteArray persistedState;
    // Asks for persistLayoutIfChanged after the window, a dock or a bar moved.
    std::unique_ptr<LayoutChangeWatch> layoutWatch;
    // Keeps the keys with the canvas; removed first when the window goes.
    std::unique_ptr<CanvasKeyFocus> keyFocus;
};
