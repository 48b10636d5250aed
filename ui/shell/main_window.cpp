// The main window's construction, its event and timer handlers, the start-up
// step after the first show, and closing.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/desktop_opener.h"
#include "app/interface_language.h"
#include "app/interface_utils.h"
#include "app/program_data.h"
#include "app/web_services.h"
#include "ui/kit/document_window.h"
#include "ui/kit/file_replace.h"
#include "ui/canvas/gesture_watch.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_shortcut_texts.h"
#include "ui/panels/edit_dialog_hooks.h"
#include "ui/kit/widget_dnd_info_overlay.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui/shell/canvas_key_focus.h"
#include "ui/shell/layout_change_watch.h"
#include "ui/shell/option_bar_changes.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_color.h"
#include "ui_main_window.h"

#include "engine/brush/script_environment.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/file/autosave_controller.h"
#include "engine/image/picture_file.h"
#include "engine/support/clock.h"
#include "engine/support/file_system.h"
#include "engine/support/held_keys.h"
#include "engine/support/interface_style.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "platform/colour_profiles.h"
#include "platform/display_profile.h"
#include "platform/key_state.h"
#include "platform/wait_cursor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QNetworkProxyFactory>
#include <QTimerEvent>
#include <QUrl>

#include <cmath>
#include <new>

namespace {

// The maker's web domain; this build has none of its own.
const char* const kOrganizationDomain = "tobrelunix.invalid";

// Layer thumbnails are this many interface units.
constexpr int kThumbnailUnits = 36;
constexpr int kRotateStepDegrees = 30;

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent, Qt::WindowFlags())
{
    // The icons live in the widget library, a static one: their registration
    // is linked in only when named.
    Q_INIT_RESOURCE(images);
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);

    QCoreApplication::setOrganizationName(QStringLiteral("Tobrelunix"));
    QCoreApplication::setOrganizationDomain(QLatin1String(kOrganizationDomain));
    QCoreApplication::setApplicationName(QStringLiteral("Tobrelunix"));

    paths = initSettingsFolder(singleInstanceMemory());
    autoSave = std::make_unique<vorn::CAutoSaveController>();
    autoSave->SetFolders(paths.settingsFolder);
    // The previous run did not get through its start-up: show the user the
    // folder whose files may be at fault.
    if (paths.abortMarkerFound)
        (void)openWithDesktop(QUrl::fromLocalFile(paths.settingsFolder));

    ui->menu_HelpKvstLanguage->setEnabled(false);
    ui->menu_HelpKvstLanguage->menuAction()->setVisible(false);

    applyLanguage();
    // The shortcut dialog lists the commands under the menus' own texts.
    localizeShortcutCatalog(*AppContext::instance());
    vorn::g_languageCode = AppContext::instance()->languageCode().toUtf8().toStdString();

    hideRetiredEntries();

    central = new WidgetCentral(nullptr);
    setCentralWidget(central);
    central->materialPasteBar = new WidgetMaterialPaste(central);
    central->addBar(central->materialPasteBar, false);
    // Closing the last sub-window activates none, which is reported too.
    connect(central->mdiArea, &QMdiArea::subWindowActivated, this, [this] { followActiveDocument(); });
    // The status line names the page's size and resolution and the view's
    // zoom and flip, which commands change with the pointer off the canvas
    // (menus, keys, undo and redo, the navigator, the fit of a newly opened
    // page): it is built again after every change set, which costs a few
    // strings and shows only when the text differs.
    connect(&changes, &DocumentChanges::changed, this, [this] { updateStatusBar(); });

    createToolActions();
    installEditDialogs();
    createToolBars();
    createDockPanels();
    connectActions();
    followOptionBarChanges(*optionBars, this, [this] { applyToolOptions(); });
    registerGradientMapCommand();
    registerFilterDialogs();
    registerFilterScript();
    registerFilterDialogs2();
    registerFilterNoise();

    setWindowServices(this);

    applyEngineDefaults();
    applySelectedBrush();
    setProMode(false);
    restoreLayout();
    layoutWatch = std::make_unique<LayoutChangeWatch>(*this, [this] { persistLayoutIfChanged(); });
    restoreOptionBarValues();
    loadBrushList();
    loadBrushGroups();
    installKeyboardShortcuts();

    // Online projects and web pages: this build has no such services.
    for (QAction* action :
         {ui->action_FileNewProject, ui->action_FileNewProjectFromLocalImage, ui->action_FileOpenCloud,
          ui->action_FileSaveAsCloud, ui->action_FileCloseProject, ui->menu_HelpRestore->menuAction(),
          ui->menu_HelpSync->menuAction(), ui->menu_HelpOther->menuAction(), ui->action_HelpRestoreBrush,
          ui->action_HelpOpenSupportSite, ui->action_HelpOpenHowtoPage, ui->action_HelpOpenContactPage,
          ui->action_HelpOpenFAQPage, ui->action_HelpOpenTutorialPage, ui->action_HelpDialogDisplaySettings,
          ui->menu_Cloud->menuAction()})
        action->setVisible(false);

    updateSnapButton();
    loadSnapGuideImages();

    setAttribute(Qt::WA_InputMethodEnabled, false);
    keyFocus = std::make_unique<CanvasKeyFocus>(*this);
    new GestureWatch(this);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    takeDisplayProfile();
    scanIccProfiles();

    setAcceptDrops(true);
    createDropOverlays();
    keepUnbuiltCommandsDisabled();
}

MainWindow::~MainWindow()
{
    // Widgets hidden from here on must not ask a half-destroyed window for its canvas.
    keyFocus.reset();
    // Nor do the canvas windows deleted below make it follow another document.
    layoutWatch.reset();
    if (central && central->mdiArea)
        central->mdiArea->disconnect(this);
    // The canvas windows' auto-save sessions hold the controller, which goes
    // with this object, before Qt would delete the child widgets.
    qDeleteAll(findChildren<WidgetChild*>());
    delete ui;
    ui = nullptr;
    if (windowServices() == this) {
        setWindowServices(nullptr);
        panelRegistry() = PanelRegistry();
    }
}

void MainWindow::applyLanguage()
{
    languageSetting = readLanguageChoice(paths.languageIniPath);
    AppContext* context = AppContext::instance();
    applyLanguageDecision(*context, decideLanguage(languageSetting, QLocale()));
    if (context->languageIndex() != 0)
        retranslateMenus();
}

void MainWindow::hideRetiredEntries()
{
    ui->menu_LayerMaterial->setEnabled(false);
    ui->menu_LayerMaterial->menuAction()->setVisible(false);
    for (QAction* action :
         {ui->action_SnapEllipse, ui->action_FilterGradMap, ui->action_FilterRadialBlur, ui->action_FilterColorBalance,
          ui->action_FilterPosterize, ui->action_FilterInverse, ui->action_FilterOpacityUniform,
          ui->action_FilterOpacityGrading, ui->action_FilterOpacityLowCut, ui->action_FilterTransparent,
          ui->action_FilterOpaque, ui->action_FilterBilateral, ui->action_FilterPerlinNoise, ui->action_FilterScript,
          ui->action_LayerAddHalftone, ui->action_ToolShapeBrush})
        action->setVisible(false);
}

void MainWindow::applyEngineDefaults()
{
    vorn::CEngineContext* engine = vorn::GetEngineContext();
    engine->ClearStartupFlags();
    vorn::CEngineSettings& settings = *engine->settings;
    settings.highlightMode = 3;
    settings.drawSelectionOutline = false;
    settings.invertWheel = false;
    settings.showGrid = false;
    settings.SetThumbnailSize(static_cast<int>(std::lround(kThumbnailUnits * vorn::UiScale())));
    settings.rotateStep = kRotateStepDegrees;
    settings.rightSpoit = true;
    settings.useMarginBuffer = true;
    settings.useTileCache = true;
    engine->tools->huionTablet = true;
}

void MainWindow::loadSnapGuideImages()
{
    vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
    // A missing image leaves its 1 x 1 default.
    const struct {
        const char* path;
        int button;
    } kImages[] = {{":/images/curve_close.png", 0},
                   {":/images/curve_mirror.png", 2},
                   {":/images/curve_updown.png", 1},
                   {":/images/curve_rotate.png", 3}};
    for (const auto& image : kImages)
        (void)vorn::ReadPictureImage(QString::fromLatin1(image.path), snap.curveButtons[image.button].icon);
}

void MainWindow::scanIccProfiles()
{
    // The user's own profile folder counts even where the system has no
    // colour folder.
    std::vector<std::wstring> folders = vorn::SystemColorDirectories();
    folders.push_back(paths.iccProfileFolder.toStdWString());
    for (const std::wstring& folder : folders) {
        QDirIterator it(QString::fromStdWString(folder), {QStringLiteral("*.icc"), QStringLiteral("*.icm")},
                        QDir::Files);
        while (it.hasNext())
            iccProfiles.AddFile(it.next().toStdWString());
    }
}

void MainWindow::takeDisplayProfile()
{
    // Only an X display publishes one; the colour conversion reads a file.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const std::vector<std::uint8_t> bytes = vorn::DisplayProfileBytes();
    if (bytes.empty())
        return;
    const QString path = paths.settingsFolder + QStringLiteral("display_profile.icc");
    if (replaceFileContents(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()))))
        vorn::SetMonitorProfilePath(path.toStdWString());
}

void MainWindow::createDropOverlays()
{
    // The layer list, the reference view and the brush panel get theirs
    // when those panels are built.
    dropOverlays.append(new WidgetDnDInfoOverlay(central, this));
}

// --- Events ------------------------------------------------------------------------

bool MainWindow::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ActivationChange:
        vorn::ClearHeldKeys();
        if (DocumentWindow* window = currentChild()) {
            window->invalidateView();
            if (vorn::CMangaToolController* tools = window->editor().Tools())
                tools->ResetKeys();
        }
        appendDebugLog(QStringLiteral("QEvent::ActivationChange"));
        break;
    case QEvent::ShortcutOverride:
        // A plain key reaches its command before any key press runs the
        // menus' handlers below; the colour dock's swatches change the
        // transparent colour, and with it the Color menu's states, without
        // a key or a menu.
        onColorMenu();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->isAutoRepeat())
            return true;
        const bool press = e->type() == QEvent::KeyPress;
        const int vk = vorn::QtKeyToVk(key->key(), key->modifiers());
        if (press)
            vorn::SetKeyHeld(vk);
        else
            vorn::SetKeyReleased(vk);
        if (key->key() == Qt::Key_Alt)
            altKeyDown = press;
        appendDebugLog((press ? tr("M::KeyPress: ") : tr("M::KeyRelease: ")) + QString::number(key->key()));
        // Every shortcut sees the states its menu would show.
        onFileMenu();
        onEditMenu();
        onLayerMenu();
        onFilterMenu();
        onSelectMenu();
        onSnapMenu();
        onColorMenu();
        onToolMenu();
        onViewMenu();
        onWindowMenu();
        onHelpMenu();
        break;
    }
    case QEvent::LayoutRequest: {
        const bool done = QMainWindow::event(e);
        repaintAfterDockLayout();
        return done;
    }
    default:
        break;
    }
    return QMainWindow::event(e);
}

void MainWindow::timerEvent(QTimerEvent* e)
{
    if (timersSuspended || vorn::GetEngineBusy())
        return;
    const int id = e->timerId();
    if (id == cursorTimerId)
        cursorTick();
    else if (id == activeSyncRetryId)
        followActiveDocument();
    else if (id == statusTimerId)
        statusTick();
    else if (id == scrollTimerId)
        autoScrollCanvas();
    else if (id == startupTimerId)
        startupStep();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!firstShow)
        return;
    firstShow = false;
    hideDocksAtFirstShow();
    outlineLastTick = 0;
    outlineInterval = kOutlineFastMs;
    cursorTimerId = startTimer(kCursorTickMs, Qt::CoarseTimer);
    statusTimerId = startTimer(kStatusTickMs, Qt::CoarseTimer);
    scrollTimerId = startTimer(kScrollTickMs, Qt::CoarseTimer);
    startupTimerId = startTimer(kStartupStepMs, Qt::CoarseTimer);
    currentGradientPreset = 0;
    // Also without a document: the panels start from "none".
    followActiveDocument();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Before the first show nothing has been restored that could be saved.
    if (firstShow)
        return;
    // Qt's close takes no exception. Memory running out before the close
    // is decided refuses it, and the user may close again; after that it
    // only cuts the saving short, each settings file left whole.
    try {
        e->accept();
        central->mdiArea->closeAllSubWindows();
        if (hasDocumentWindow()) {
            e->ignore();
            return;
        }
    } catch (const std::bad_alloc&) {
        e->ignore();
        return;
    }
    if (closing)
        return;
    closing = true;
    try {
        closeBrushScriptEditor();
    } catch (const std::bad_alloc&) {
    }
    for (int* id : {&cursorTimerId, &statusTimerId, &scrollTimerId, &activeSyncRetryId}) {
        if (*id)
            killTimer(*id);
        *id = 0;
    }
    const vorn::CWaitCursorScope wait;
    setDockPanelsFrozen(true);
    try {
        setAllDocksVisible(true);
        saveWindowSettings();
    } catch (const std::bad_alloc&) {
    }
    // The brush list is written even when the window's settings were not.
    try {
        saveBrushList();
    } catch (const std::bad_alloc&) {
    }
    setDockPanelsFrozen(false);
    config.reset();
    try {
        QFile::remove(paths.initializeIniPath);
    } catch (const std::bad_alloc&) {
    }
}

// --- Periodic work -------------------------------------------------------------------

void MainWindow::cursorTick()
{
    DocumentWindow* window = currentChild();
    if (!window || !window->isReady())
        return;
    const vorn::CMangaDocument* document = window->editor().Document();
    if (!document || document->documentLock || vorn::GetEngineBusy())
        return;
    window->clearViewCache();
    window->updateCursor();
}

void MainWindow::followActiveDocument()
{
    // The step ends transforms and has the panels read the documents: not in
    // the middle of a long operation or a tool switch. The switch is taken up
    // once they have ended; nothing else tells when that is.
    if (timersSuspended || vorn::GetEngineBusy()) {
        if (!activeSyncRetryId)
            activeSyncRetryId = startTimer(kActiveSyncRetryMs, Qt::CoarseTimer);
        return;
    }
    if (activeSyncRetryId)
        killTimer(activeSyncRetryId);
    activeSyncRetryId = 0;
    syncActiveDocument();
}

void MainWindow::syncActiveDocument()
{
    DocumentWindow* window = currentChild();
    if (syncedOnce && window == lastSyncedChild)
        return;
    syncedOnce = true;
    updateUndoRedoButtons();
    enableToolOptionBars();
    updateSnapButton();
    updateStatusBar();
    changes.publish(DocumentChanges::Document);
    lastSyncedChild = window;
    for (DocumentWindow* each : documentWindows())
        each->finishTransform(false);
    cancelMaterialPaste();
}

void MainWindow::statusTick()
{
    stepSelectionOutline();
    if (WidgetBrushControl* control = panelRegistry().brushControlPanel)
        control->checkOptionTimeout();
}

void MainWindow::startupStep()
{
    if (startupTimerId)
        killTimer(startupTimerId);
    startupTimerId = 0;
    // Without the maker's service there is no advert to show.
    if (!webServiceAddress().isEmpty())
        showAdvertWindow();
    setTabletPenServiceProperty(winId());
    if (WidgetColor* colour = panelRegistry().colorPanel)
        colour->picker->rebuildPicker();
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
        if (!arguments.at(i).startsWith(QLatin1String("--"))) // switches are not documents
            (void)openDocument(arguments.at(i), true);
    if (startupRecovery)
        startupRecovery();
    else
        (void)recoverAutoSavedDocuments();
    QFile::remove(paths.abortMarkerPath);
}
