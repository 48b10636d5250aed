// The main window's remembered state: reading Config.ini at start, writing
// it (each change at once, everything again at close), the window layout
// with Window > Initialize, the dock panels' hidden flags, the recent files
// and the pro mode.
#include "ui/shell/main_window.h"

#include "engine/file/autosave_controller.h"

#include "app/app_context.h"
#include "app/recent_files.h"
#include "app/window_state_check.h"
#include "l10n/uitext.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/panel_registry.h"
#include "ui_main_window.h"

#include "engine/edit/engine_context.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMessageBox>
#include <QStatusBar>

#include <new>

namespace {

constexpr int kInitializeQuestionId = 62;

// The order in which every dock is shown or hidden at once.
constexpr DockPanel kShowOrder[kDockPanelCount] = {
    DockPanel::Color, DockPanel::Palette, DockPanel::BrushPreview, DockPanel::BrushControl, DockPanel::Brush,
    DockPanel::BrushSize, DockPanel::Navi, DockPanel::Layer, DockPanel::Reference};

} // namespace

void MainWindow::restoreLayout()
{
    (void)writeInitialLayout(paths.initializeIniPath, saveGeometry(), saveState(kLayoutVersion));
    config = std::make_unique<ConfigFile>(paths.configIniPath);

    (void)restoreSoundWindowState(*this, config->windowState(), kLayoutVersion);
    restoreGeometry(config->geometry());
    if (!config->hasWindowState())
        setWindowState(Qt::WindowMaximized);

    for (int i = 0; i < kDockPanelCount; ++i)
        docks[static_cast<std::size_t>(i)].hidden =
            config->readPanelHidden(static_cast<DockPanel>(i), docks[static_cast<std::size_t>(i)].hidden);
    // Before the first show nothing is visible yet: the bar's own hidden
    // flag is the default a first start keeps.
    statusBar()->setVisible(config->readStatusBarVisible(!statusBar()->isHidden()));
    if (const WidgetColor* colour = panelRegistry().colorPanel)
        setColourPickerType(config->readColorPickerType(colour->pickerType()));
    if (WidgetPalette* palette = panelRegistry().palettePanel) {
        palette->list->view.locked = config->readPaletteLocked(palette->list->view.locked);
        ui->action_ColorLockPalette->setChecked(palette->list->view.locked);
    }

    vorn::CEngineContext* engine = vorn::GetEngineContext();
    config->readEngineSettings(*engine->settings);
    config->readToolSettings(*engine->tools);
    config->readOptions(options);
    autoSave->enabled = options.autoSave;
    setProMode(options.proMode);
    if (WidgetNavi* navi = panelRegistry().naviPanel)
        navi->updateRotationControl();
    engine->tools->huionTablet = !options.huion;
    if (options.initAA) {
        vorn::CToolSettings& tools = *engine->tools;
        tools.brushAA = tools.fillAA = tools.selectAA = tools.selectPenAA = true;
    }
    recentFiles = config->readRecentFiles();
    installationUuid = config->installationUuid();
    setBrushTool();
    persistedGeometry = saveGeometry();
    persistedState = saveState(kLayoutVersion);
}

void MainWindow::saveWindowSettings()
{
    (void)writeLanguageChoice(paths.languageIniPath, languageSetting);
    if (!config)
        return;
    // A minimised window would store a geometry nobody wants back.
    if (!isMinimized()) {
        (void)config->writeLayout(saveState(kLayoutVersion), saveGeometry());
        for (int i = 0; i < kDockPanelCount; ++i)
            (void)config->writePanelHidden(static_cast<DockPanel>(i), docks[static_cast<std::size_t>(i)].hidden);
        (void)config->writeStatusBarVisible(statusBar()->isVisible());
    }
    if (const WidgetColor* colour = panelRegistry().colorPanel)
        (void)config->writeColorPickerType(colour->pickerType());
    if (const WidgetPalette* palette = panelRegistry().palettePanel)
        (void)config->writePaletteLocked(palette->list->view.locked);
    vorn::CEngineContext* engine = vorn::GetEngineContext();
    (void)config->writeEngineSettings(*engine->settings);
    (void)config->writeToolSettings(*engine->tools);
    (void)config->writeOptions(options);
    (void)config->writeRecentFiles(recentFiles);
    (void)config->setValue(QStringLiteral("uuid"), installationUuid);
}

void MainWindow::persistOptions()
{
    if (config)
        (void)config->writeOptions(options);
}

void MainWindow::persistLayoutIfChanged()
{
    if (!config || firstShow || closing || isMinimized())
        return;
    // Runs from the layout watch's timer, inside Qt's signal delivery, which
    // takes no exception: memory running out stays here. The layout counts
    // as kept only once the file holds it, so one that was not written is
    // written when the next change settles, and at the close in any case.
    try {
        const QByteArray geometry = saveGeometry();
        const QByteArray state = saveState(kLayoutVersion);
        if (geometry == persistedGeometry && state == persistedState)
            return;
        if (config->writeLayout(state, geometry)) {
            persistedGeometry = geometry;
            persistedState = state;
        }
    } catch (const std::bad_alloc&) {
    }
}

void MainWindow::addRecentFile(const QString& path)
{
    ::addRecentFile(recentFiles, path);
    if (config)
        (void)config->writeRecentFiles(recentFiles);
}

void MainWindow::setProMode(bool pro)
{
    const bool changed = options.proMode != pro;
    options.proMode = pro;
    ui->action_LayerConvertColor->setVisible(true);
    ui->action_LayerConvert8->setVisible(true);
    ui->menu_LayerConvert->setEnabled(true);
    ui->action_LayerAdd8->setVisible(pro);
    ui->action_LayerAdd1->setVisible(pro);
    if (WidgetLayer* layers = panelRegistry().layerPanel; layers && layers->bottom)
        layers->bottom->setExtraActionsVisible(pro);
    if (changed)
        persistOptions();
}

// --- Docks ----------------------------------------------------------------------------

void MainWindow::registerDock(DockPanel panel, QDockWidget* dock)
{
    const int i = static_cast<int>(panel);
    if (i < 0 || i >= kDockPanelCount || !dock)
        return;
    docks[static_cast<std::size_t>(i)].dock = dock;
    dock->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Hide || e->type() == QEvent::Show) {
        // Show and hide events come from inside Qt's own showing and
        // hiding, which takes no exception: memory running out leaves the
        // state unwritten, the settings file as it was; the close writes it
        // again.
        try {
            for (int i = 0; i < kDockPanelCount; ++i) {
                DockSlot& slot = docks[static_cast<std::size_t>(i)];
                if (slot.dock != watched)
                    continue;
                if (!dockLayoutChanged) {
                    // The layout pass may already have run inside show():
                    // the request makes sure one follows.
                    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
                    dockLayoutChanged = true;
                }
                if (slot.frozen)
                    continue;
                const bool hidden = e->type() == QEvent::Hide;
                if (slot.hidden != hidden) {
                    slot.hidden = hidden;
                    if (config)
                        (void)config->writePanelHidden(static_cast<DockPanel>(i), hidden);
                }
            }
        } catch (const std::bad_alloc&) {
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::repaintAfterDockLayout()
{
    if (!dockLayoutChanged)
        return;
    dockLayoutChanged = false;
    // The window's area repainted paints every child widget in it again.
    update();
}

void MainWindow::setAllDocksVisible(bool visible)
{
    for (DockPanel panel : kShowOrder)
        if (QDockWidget* dock = docks[static_cast<std::size_t>(panel)].dock)
            dock->setVisible(visible);
}

void MainWindow::setDockPanelsFrozen(bool frozen)
{
    for (DockPanel panel : kShowOrder)
        docks[static_cast<std::size_t>(panel)].frozen = frozen;
}

void MainWindow::hideDocksAtFirstShow()
{
    setDockPanelsFrozen(false);
    for (int i = 0; i < kDockPanelCount; ++i) {
        const DockSlot& slot = docks[static_cast<std::size_t>(i)];
        if (slot.hidden && slot.dock)
            slot.dock->hide();
    }
}

// --- Window > Initialize ------------------------------------------------------------------

void MainWindow::onWindowInitialize()
{
    if (!guardSlot(sender(), ui->action_WindowInitialize, &MainWindow::onWindowMenu))
        return;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, QString(), UiText::common(AppContext::instance(), kInitializeQuestionId),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Ok)
        resetLayoutToDefaults();
}

void MainWindow::resetLayoutToDefaults()
{
    // Read before any dock changes: memory running out while reading leaves
    // the painter's layout as it was.
    QByteArray geometry;
    QByteArray state;
    readInitialLayout(paths.initializeIniPath, geometry, state);
    setAllDocksVisible(true);
    restoreGeometry(geometry);
    (void)restoreSoundWindowState(*this, state, kLayoutVersion);
    statusBar()->show();
    setBrushTool();
}
