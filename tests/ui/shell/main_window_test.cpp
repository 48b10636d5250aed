// The main window under the offscreen platform: its form, the menus' states
// without and with a document of each layer depth, the command guard (a
// shortcut does only what the open menu would allow, nothing while the
// document is busy), the update dispatcher, tool switching, the settings of
// one run restored by the next, the start-up step and the menus in Japanese.
#include "fake_document_window.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/desktop_opener.h"
#include "app/update_flags.h"
#include "l10n/uitext.h"
#include "ui/canvas/widget_central.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_color.h"
#include "ui/shell/main_window.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui_main_window.h"

#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/engine_context.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"
#include "tests/support/fresh_app_data.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <set>

namespace main_window_test {

// Runs the real MainWindow against recording fake documents and checks what a user or a later run
// would notice. The fixture first wipes the settings folder and resets the process-wide state:
// language, log, busy flag, current tool and desktop opener. A test then builds its own window,
// usually adds a FakeDocumentWindow, and acts through menus, key presses or direct calls. Results
// are read from action states, from the calls the fake recorded, from the change sets the window
// publishes and from the ini files. Menu states are worked out when a menu opens, so a menu has to
// be opened before its entries are compared.
QString settingsFolder()
{
    return test_support::AppDataFolder();
}

// Counts the shows of the dialogs of one class and closes each at once, so
// that a modal dialog cannot hold the test; gone with its scope.
class ShownDialogCounter : public QObject {
public:
    // The class is given by name, so a test can watch for a dialog whose header it does not
    // include. Both pointers are kept as they are and must outlive this object. Installed on the
    // application, the filter sees the show of a dialog wherever it was created in the GUI thread.
    ShownDialogCounter(const char* className, int* count) : className(className), count(count)
    {
        qApp->installEventFilter(this);
    }
    ~ShownDialogCounter() override { qApp->removeEventFilter(this); }

    // The dialog is not rejected inside its own show event. A zero timer does it once an event
    // loop runs, which for a modal dialog is the dialog's own loop. With the dialog as context,
    // the call is dropped if the dialog is gone by then. Returning false lets the event go on to
    // its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->inherits(className))
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                ++*count;
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        return false;
    }

private:
    const char* className;
    // Belongs to the test and is only incremented here, so a test that wants a count from zero
    // sets it to zero itself.
    int* count;
};

// Fixture of the tests below. It holds no window: each test builds its own after SetUp, because
// the MainWindow constructor already reads settings and writes files, and some tests need two
// windows in a row.
class MainWindowTest : public ::testing::Test {
protected:
    // The singletons reset here live as long as the process, so a language, a busy flag or a tool
    // left by one test would reach the next. The folder goes first, which makes each window start
    // as on a first run unless the test writes settings itself.
    void SetUp() override
    {
        QDir(settingsFolder()).removeRecursively();
        AppContext* context = AppContext::instance();
        context->setLanguageWithoutTranslator(0);
        context->setTranslationEnabled(true);
        DebugLog::instance().setLogging(false);
        DebugLog::instance().clear();
        vorn::SetEngineBusy(false);
        vorn::GetCurrentTool()->Clear();
        vorn::GetEngineContext()->settings->selectPenMode = false;
        opened = 0;
        // Stands in for the desktop, so that no file manager or browser opens; returning true
        // reports success. The lambda holds this fixture's address, which is why TearDown has to
        // replace the opener before the fixture is destroyed.
        setDesktopOpener([this](const QUrl&) {
            ++opened;
            return true;
        });
    }
    void TearDown() override { setDesktopOpener({}); }

    // kind picks the depth of the first layer: 0 gives 1-bit, 1 gives 8-bit and 2 gives 32-bit, as
    // MenuStates_FollowTheActiveLayer confirms. The pointer is returned so that a test can reach
    // the engine document and the recorded calls after the window has taken the document in.
    static FakeDocumentWindow* openDocument(MainWindow& window, int kind, int width = 800, int height = 600)
    {
        auto* document = new FakeDocumentWindow(width, height, kind);
        window.addDocumentWindow(document, L"Untitled");
        return document;
    }

    // Opens a top-level menu as the user would (its state handler runs) and
    // closes it again.
    static void openMenu(QMenu* menu)
    {
        // popup returns at once, unlike exec, and emits aboutToShow on the way, so the state
        // handler has finished before hide is called. The entries keep the states it gave them
        // after the menu is closed.
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

    // Number of times the window asked the desktop to open something since SetUp.
    int opened = 0;
};

// Looks an action up by its object name, for tests that go through a list of names. A misspelt
// name is reported here together with its text, which the caller's own message could not do for a
// null pointer.
QAction* action(MainWindow& window, const char* name)
{
    QAction* found = window.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// --- The form ------------------------------------------------------------------------

TEST_F(MainWindowTest, Form_AllActionsMenusAndTheEntriesHiddenAtStart)
{
    MainWindow window;
    int actions = 0;
    int checkable = 0;
    // The search goes through the whole object tree, where Qt and the docks keep actions of their
    // own. The name test leaves only those following the form's naming, so the totals do not move
    // when a dock brings its own toggle action.
    for (QAction* a : window.findChildren<QAction*>())
        if (a->objectName() == QLatin1String("action") || a->objectName().startsWith(QLatin1String("action_"))) {
            ++actions;
            checkable += a->isCheckable() ? 1 : 0;
        }
    // Hidden entries count as well, since visibility is not looked at. Adding or removing an
    // action of the form, or making one checkable, means changing these totals along with it.
    EXPECT_EQ(actions, 268);
    EXPECT_EQ(checkable, 78);

    QStringList visibleMenus;
    for (QAction* top : window.menuBar()->actions())
        if (top->isVisible())
            visibleMenus << top->text();
    // Both the order and the ampersands are compared. An ampersand marks the letter that opens the
    // menu with Alt, so moving it, as from Filte&r to &Filter, fails here too.
    EXPECT_EQ(visibleMenus, QStringList({"&File", "&Edit", "&Layer", "Filte&r", "&Select", "S&nap", "&Color",
                                         "&View", "&Tool", "&Window", "&Help"}));

    // QAction::isVisible reports the action's own flag and needs no window on the screen, so these
    // checks work although the window is never shown.
    for (const char* hidden :
         {"action_SnapEllipse", "action_FilterGradMap", "action_FilterRadialBlur", "action_FilterColorBalance",
          "action_FilterPosterize", "action_FilterInverse", "action_FilterOpacityUniform", "action_FilterOpacityGrading",
          "action_FilterOpacityLowCut", "action_FilterTransparent", "action_FilterOpaque", "action_FilterBilateral",
          "action_FilterPerlinNoise", "action_FilterScript", "action_LayerAddHalftone", "action_ToolShapeBrush",
          "action_FileNewProject", "action_FileOpenCloud", "action_HelpOpenFAQPage"})
        EXPECT_FALSE(action(window, hidden)->isVisible()) << hidden;
    EXPECT_FALSE(window.ui->menu_LayerMaterial->menuAction()->isVisible());
    EXPECT_FALSE(window.ui->menu_LayerMaterial->isEnabled());

    QStringList help;
    for (QAction* a : window.ui->menu_Help->actions())
        if (a->isVisible() && !a->isSeparator())
            help << a->text();
    EXPECT_EQ(help, QStringList({"&About...", "About &Qt...", "&Language", "Restore Preset Brushes...",
                                 "Brush Script Editor...", "&Open Config Folder..."}));
    // Both the layer menu and the cloud menu end with a separator.
    EXPECT_TRUE(window.ui->menu_Layer->actions().last()->isSeparator());
    EXPECT_TRUE(window.ui->menu_Cloud->actions().last()->isSeparator());
    // On macOS Qt may move an entry with the default role to another menu, judging by its text.
    // NoRole keeps it where the form puts it.
    EXPECT_EQ(window.ui->action_EditCut->menuRole(), QAction::NoRole);
}

// --- Menu states ----------------------------------------------------------------------

TEST_F(MainWindowTest, MenuStates_WithoutADocumentOnlyDocumentFreeEntriesAreEnabled)
{
    MainWindow window;
    // The menus are opened one after the other before anything is compared, so a handler that
    // changed another menu's entries would show up below as well.
    for (QMenu* menu : {window.ui->menu_File, window.ui->menu_Edit, window.ui->menu_Layer, window.ui->menu_Filter,
                        window.ui->menu_Select, window.ui->menu_Snap, window.ui->menu_Color, window.ui->menu_View,
                        window.ui->menu_Tool, window.ui->menu_Window, window.ui->menu_Help})
        openMenu(menu);
    // The grid, pixel grid and brush-size outline are global switches: they
    // flip with no document open too.
    const QList<QAction*> global = {window.ui->action_ViewGrid, window.ui->action_ViewPixelGrid,
                                    window.ui->action_ViewBrushSize};
    // Comparing with EXPECT_EQ works in both directions: an entry that is wrongly enabled fails
    // just like a global switch that is wrongly disabled. Submenus are left out because their own
    // entries decide.
    for (QMenu* menu : {window.ui->menu_Edit, window.ui->menu_Layer, window.ui->menu_Filter, window.ui->menu_View})
        for (QAction* a : menu->actions())
            if (!a->menu() && !a->isSeparator()) {
                // The grid is a program setting, open to change without a document.
                EXPECT_EQ(a->isEnabled(), global.contains(a) || a == window.ui->action_ViewGridSettings)
                    << a->objectName().toStdString();
            }
    for (QAction* a : window.ui->menu_Select->actions())
        if (!a->isSeparator()) {
            EXPECT_EQ(a->isEnabled(), a == window.ui->action_SelectHighlight) << a->objectName().toStdString();
        }
    // Tools need no document; the brush is the tool of a fresh start.
    for (QAction* a : window.ui->menu_Tool->actions())
        if (!a->isSeparator() && a->isVisible()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    EXPECT_TRUE(window.ui->action_ToolBrush->isChecked());
    EXPECT_TRUE(window.ui->action_WindowInitialize->isEnabled());
    EXPECT_TRUE(window.ui->menu_HelpLanguage->isEnabled());
    // The settings folder was emptied, so there are no recent files and the submenu has nothing to
    // offer. Settings_OneRunsLayoutRecentFilesAndHiddenDocksComeBack checks the opposite state
    // with two files.
    EXPECT_FALSE(window.ui->menu_FileRecent->menuAction()->isEnabled());
    EXPECT_FALSE(window.isMenuForbidden());
    vorn::SetEngineBusy(true);
    EXPECT_FALSE(window.isMenuForbidden()) << "without a document the busy flag is not consulted";
    vorn::SetEngineBusy(false);
}

// One row of the table below: the layer to open and the state each group of entries must have once
// the menus were opened.
struct DepthCase {
    const char* name;
    int kind;
    bool locked;
    // Filters enabled: the line filters, the 8/32-bit ones, the 32-bit ones.
    bool lines, deep, colour;
    // Conversion to the depth a layer already has is off: the 8-bit row has convertColor and
    // convert1 true but convert8 false. The lock does not matter for these, so the two 32-bit rows
    // agree. Only the 8-bit layer can become a mask.
    bool convertColor, convert8, convert1, maskable;
};

TEST_F(MainWindowTest, MenuStates_FollowTheActiveLayer)
{
    const DepthCase kCases[] = {
        {"1-bit", vorn::kLayer1bpp, false, true, false, false, true, true, false, false},
        {"8-bit", vorn::kLayer8bpp, false, true, true, false, true, false, true, true},
        {"32-bit", vorn::kLayer32bpp, false, true, true, true, false, true, true, false},
        {"locked 32-bit", vorn::kLayer32bpp, true, false, false, false, false, true, true, false},
    };
    // Each case gets a window of its own, so that no enabled state, layer or registered command is
    // left over from the case before.
    for (const DepthCase& c : kCases) {
        MainWindow window;
        int runs = 0;
        const QList<QAction*> filters = window.ui->menu_Filter->actions();
        // A filter without a registered command stays disabled whatever the layer is. Giving each
        // one a stub leaves the layer's depth and lock as the deciding rule, and the counter
        // proves at the end that opening menus runs no filter.
        for (QAction* a : filters)
            if (!a->isSeparator())
                window.registerFilterCommand(a, [&runs](DocumentWindow&) { ++runs; });
        // Translates the engine's layer constant into the fake window's own numbering, 0 to 2. The
        // assertion on layer->kind below stops the case if the two ever drift apart.
        FakeDocumentWindow* document = openDocument(window, c.kind == vorn::kLayer1bpp ? 0 : c.kind == vorn::kLayer8bpp ? 1 : 2);
        vorn::CMangaLayer* layer = document->engine.Document()->ActiveLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(static_cast<int>(layer->kind), c.kind);
        // Has to come before the menus are opened, since their handlers read the lock at that
        // moment; set later, it would leave the entries in the unlocked state.
        layer->locked = c.locked ? 1 : 0;
        for (QMenu* menu : {window.ui->menu_Edit, window.ui->menu_Layer, window.ui->menu_Filter, window.ui->menu_Select})
            openMenu(menu);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window.ui->action_FilterLineConcent->isEnabled(), c.lines);
        EXPECT_EQ(window.ui->action_FilterLineUrchin->isEnabled(), c.lines);
        EXPECT_EQ(window.ui->action_FilterGauss->isEnabled(), c.deep);
        EXPECT_EQ(window.ui->action_FilterLevel->isEnabled(), c.deep);
        EXPECT_EQ(window.ui->action_FilterHue->isEnabled(), c.colour);
        EXPECT_EQ(window.ui->action_FilterExtract->isEnabled(), c.colour);
        EXPECT_EQ(window.ui->action_FilterChannelOp->isEnabled(), c.colour);
        EXPECT_EQ(window.ui->action_LayerConvertColor->isEnabled(), c.convertColor);
        EXPECT_EQ(window.ui->action_LayerConvert8->isEnabled(), c.convert8);
        EXPECT_EQ(window.ui->action_LayerConvert1->isEnabled(), c.convert1);
        EXPECT_EQ(window.ui->action_LayerConvertMask->isEnabled(), c.maskable);
        EXPECT_EQ(window.ui->action_LayerLock->isChecked(), c.locked);
        // One layer: it can be duplicated, never merged down or removed.
        EXPECT_TRUE(window.ui->action_LayerAdd32->isEnabled());
        EXPECT_TRUE(window.ui->action_LayerDuplicate->isEnabled());
        EXPECT_FALSE(window.ui->action_LayerMerge->isEnabled());
        EXPECT_FALSE(window.ui->action_LayerRemove->isEnabled());
        EXPECT_EQ(window.ui->action_LayerAlign4->isEnabled(), !c.locked);
        // Nothing selected, nothing to undo yet.
        EXPECT_FALSE(window.ui->action_EditCut->isEnabled());
        // Copy works without a selection, while Cut just above needs one.
        EXPECT_TRUE(window.ui->action_EditCopy->isEnabled());
        EXPECT_FALSE(window.ui->action_EditUndo->isEnabled());
        EXPECT_TRUE(window.ui->action_EditRotateLeft->isEnabled());
        // Fill needs an unlocked raster layer; Select All only a document.
        EXPECT_EQ(window.ui->action_LayerFill->isEnabled(), !c.locked);
        EXPECT_TRUE(window.ui->action_SelectAll->isEnabled());
        // A command whose work is not built stays disabled whatever the rule.
        EXPECT_FALSE(window.ui->action_SelectTransform->isEnabled());
        EXPECT_FALSE(window.ui->action_SelectMesh->isEnabled());
        EXPECT_EQ(runs, 0);
    }
}

// Follows one document through three states: nothing selected, something selected, and a second
// layer added. The menus are opened again after each change, because an entry keeps its old state
// until then.
TEST_F(MainWindowTest, MenuStates_SelectionAndHistoryEnableTheirEntries)
{
    MainWindow window;
    FakeDocumentWindow* document = openDocument(window, 2);
    vorn::CMangaDocument& doc = *document->engine.Document();
    vorn::CMangaSelection* selection = doc.CurrentSelectionMask();
    ASSERT_NE(selection, nullptr);
    // Nothing selected, a tile of zeros allocated: no selection.
    ASSERT_NE(selection->mask.GetTile(1, 0), nullptr);
    openMenu(window.ui->menu_Edit);
    EXPECT_FALSE(window.ui->action_EditCut->isEnabled()) << "tile memory is no selection";
    // A selection held only as a fill value, before its outline is built:
    // what is selected counts, not the outline nor the tile memory.
    selection->mask.SetTileFill(1, 0, 0);
    selection->mask.SetTileFill(0, 0, 255);
    openMenu(window.ui->menu_Layer);
    openMenu(window.ui->menu_Edit);
    EXPECT_TRUE(window.ui->action_EditCut->isEnabled());
    EXPECT_TRUE(window.ui->action_EditTrimming->isEnabled());

    // One call satisfies three conditions: it leaves a step to undo, gives the active layer one to
    // merge with, and makes two layers so that one may be removed. With a single fresh layer these
    // three entries are off, as the test above shows.
    window.onLayerAdd(32);
    ASSERT_EQ(doc.LayerCount(), 2);
    openMenu(window.ui->menu_Edit);
    openMenu(window.ui->menu_Layer);
    EXPECT_TRUE(window.ui->action_EditUndo->isEnabled());
    EXPECT_TRUE(window.ui->action_LayerMerge->isEnabled());
    EXPECT_TRUE(window.ui->action_LayerRemove->isEnabled());
}

// --- The command guard ------------------------------------------------------------------

TEST_F(MainWindowTest, Guard_AShortcutDoesNothingWhereTheMenuWouldRefuse)
{
    MainWindow window;
    int gauss = 0;
    // Without a registered command the filter would stay disabled, and the key press would prove
    // nothing about the guard.
    window.registerFilterCommand(window.ui->action_FilterGauss, [&gauss](DocumentWindow&) { ++gauss; });
    // The test sets its own keys, so it does not depend on the default shortcuts or on keys a user
    // could have changed.
    window.ui->action_FilterGauss->setShortcut(QKeySequence(QStringLiteral("Ctrl+F11")));
    window.ui->action_LayerAdd32->setShortcut(QKeySequence(Qt::Key_F7));
    // Qt delivers a shortcut to the active window only, so the window has to be shown and active
    // before the first key press.
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FakeDocumentWindow* document = openDocument(window, 1);
    vorn::CMangaDocument& doc = *document->engine.Document();

    // A disabled action ignores its shortcut. Opening the menu once with a suitable 8-bit layer
    // enables it and makes the first press count, which gives the refusal after it something to
    // differ from.
    openMenu(window.ui->menu_Filter);
    ASSERT_TRUE(window.ui->action_FilterGauss->isEnabled());
    QTest::keyClick(&window, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(gauss, 1);

    // The action is still enabled from the last time the menu opened; the
    // guard asks the menu again and refuses the locked layer.
    doc.ActiveLayer()->locked = 1;
    QTest::keyClick(&window, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(gauss, 1);
    doc.ActiveLayer()->locked = 0;

    openMenu(window.ui->menu_Layer);
    // The closed menu leaves the activation elsewhere on this platform.
    QApplication::setActiveWindow(&window);
    // The count is taken before the refused presses and compared after each one. The last press,
    // with lock and busy flag cleared, adds a layer and so proves that the earlier ones were
    // refused and not simply lost on the way.
    const int layers = doc.LayerCount();
    doc.documentLock = 1;
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_EQ(doc.LayerCount(), layers) << "refused while the document is locked";
    doc.documentLock = 0;
    vorn::SetEngineBusy(true);
    QTest::keyClick(&window, Qt::Key_F7);
    vorn::SetEngineBusy(false);
    EXPECT_EQ(doc.LayerCount(), layers) << "refused while the engine is busy";
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_EQ(doc.LayerCount(), layers + 1);
    window.hide();
}

// The fake document records each command it receives by name, so a refusal is visible as a missing
// name in calls. Copy and rotate are passed on first, to show that the route to the active window
// works at all.
TEST_F(MainWindowTest, Guard_EditCommandsReachTheActiveWindowUnlessRefused)
{
    MainWindow window;
    FakeDocumentWindow* document = openDocument(window, 2);
    openMenu(window.ui->menu_Edit);
    window.ui->action_EditCopy->trigger();
    window.ui->action_EditRotateRight->trigger();
    EXPECT_TRUE(document->calls.contains(QStringLiteral("copy")));
    EXPECT_TRUE(document->calls.contains(QStringLiteral("rotateCanvasRight")));

    // Cut with nothing selected: the Edit menu disables it before the test.
    window.ui->action_EditCut->setEnabled(true);
    window.ui->action_EditCut->trigger();
    EXPECT_FALSE(document->calls.contains(QStringLiteral("cut")));

    // A shown transform bar refuses Redo, never Undo.
    auto* bar = new QWidget;
    window.central->addBar(bar, true);
    bar->show();
    document->calls.clear();
    // The methods are called directly, not through their actions, so it is the command that
    // refuses and not a greyed-out entry.
    window.onEditRedo();
    window.onEditUndo();
    EXPECT_FALSE(document->calls.contains(QStringLiteral("redo")));
    EXPECT_TRUE(document->calls.contains(QStringLiteral("undo")));
    // With the bar hidden again, the document lock is the one thing left that can refuse the
    // commands below. It stops even Undo, which the bar had let through.
    bar->hide();

    document->engine.Document()->documentLock = 1;
    document->calls.clear();
    window.onEditUndo();
    window.onEditCopy();
    EXPECT_FALSE(document->calls.contains(QStringLiteral("undo")));
    EXPECT_FALSE(document->calls.contains(QStringLiteral("copy")));
}

TEST_F(MainWindowTest, LayerCommands_ChangeTheDocumentAsOneStepEach)
{
    MainWindow window;
    FakeDocumentWindow* document = openDocument(window, 1);
    vorn::CMangaDocument& doc = *document->engine.Document();
    // The layer count runs 1, 1, 2, 3, 2: the first removal is refused, then one layer is added,
    // one duplicated and one removed.
    window.onLayerRemove();
    EXPECT_EQ(doc.LayerCount(), 1) << "the last layer is never removed";
    window.onLayerAdd(32);
    window.onLayerDuplicate();
    EXPECT_EQ(doc.LayerCount(), 3);
    window.onLayerRemove();
    EXPECT_EQ(doc.LayerCount(), 2);

    // Mask and stencil on an 8-bit layer.
    doc.SetActiveLayer(0);
    // Taken after the last change to the number of layers, so the reference stays good through the
    // steps, which only change the layer's masking fields.
    vorn::CMangaLayer& layer = *doc.ActiveLayer();
    ASSERT_EQ(static_cast<int>(layer.kind), vorn::kLayer8bpp);
    // The rows build on each other and cannot be reordered: each command starts from the state the
    // row before it left. The same mask command therefore appears three times, turning a plain
    // layer, a stencil and a mask into different results.
    const struct {
        void (MainWindow::*command)();
        bool masking;
        int type;
    } kSteps[] = {
        {&MainWindow::onLayerConvertMask, true, 0},    // plain becomes a mask
        {&MainWindow::onLayerConvertStencil, true, 1}, // a mask becomes a stencil, masking kept
        {&MainWindow::onLayerConvertMask, true, 0},    // and back
        {&MainWindow::onLayerConvertMask, false, 0},   // a mask made a mask again: plain
    };
    for (const auto& step : kSteps) {
        (window.*step.command)();
        EXPECT_EQ(layer.masking != 0, step.masking);
        EXPECT_EQ(layer.maskingType, step.type);
    }
}

// --- Update dispatcher ------------------------------------------------------------------

TEST_F(MainWindowTest, Dispatcher_FlagsBecomeOneChangeSetForThePanelsAndTheLog)
{
    using C = DocumentChanges::Change;
    using Changes = DocumentChanges::Changes;
    MainWindow window;
    QStringList calls;
    std::vector<Changes> published;
    // Sender and receiver live in the same thread, so the slot runs inside updatePanels and
    // published is complete when that call returns. Connecting after the window is built keeps the
    // constructor's own announcements out of the list.
    QObject::connect(&window.changes, &DocumentChanges::changed, &window,
                     [&published](Changes changes) { published.push_back(changes); });
    // The steps are seen through what they do: the snap kind's button is
    // checked again, and the deselect button is disabled again (no document
    // is open at first, so nothing can be deselected).
    const int snapKind = vorn::GetEngineContext()->snap->snapKind;
    QAction* snapButton = window.snapActions.at(static_cast<std::size_t>(snapKind));
    ASSERT_NE(snapButton, nullptr);
    QWidget* deselect = window.optionBars->selectDeselectButton;
    // Puts both buttons into the state updatePanels should correct. Without this, a button that
    // was right from the start would look like a step that had run.
    const auto unsettle = [&] {
        calls.clear();
        snapButton->setChecked(false);
        deselect->setEnabled(true);
    };
    // Names the steps whose effect can be seen. The order in calls is the order of these two
    // checks, not the order in which updatePanels did the work.
    const auto observe = [&] {
        if (snapButton->isChecked())
            calls << QStringLiteral("applySnapButton");
        if (!deselect->isEnabled())
            calls << QStringLiteral("enableToolOptionBars");
    };

    // Flags are bits to be combined: 0x121 is 0x100 + 0x20 + 0x1, which the log further down names
    // CHILD, LAYER, NAVI_R. Steps lists only what comes on top of enableToolOptionBars, which is
    // expected in each case.
    const struct {
        int flags;
        Changes changes;
        QStringList steps;
    } kCases[] = {
        {0, {}, {}},
        {0x121, Changes(C::LayerRows) | C::LayerPixels | C::NavigatorImage, {}},
        {0x820, Changes(C::LayerTree) | C::LayerPixels | C::NavigatorImage, {}},
        {0x14, Changes(C::Navigator) | C::LayerPixels | C::Brush, {}},
        {0x40, {}, {"applySnapButton"}},
        {0x1008, Changes(C::ColourPickers) | C::ForeColour, {}},
        {0x100000, Changes(C::ActiveLayer), {}},
        {0x800000, Changes(C::BrushTip), {}},
        {0x400, Changes(C::BrushList), {}},
    };
    for (const auto& c : kCases) {
        unsettle();
        published.clear();
        window.updatePanels(c.flags);
        observe();
        // However many bits are set, one call publishes one combined set. Command is part of it
        // even for flags 0, so listeners hear of a call that names no change.
        ASSERT_EQ(published.size(), 1u) << c.flags;
        EXPECT_EQ(published[0], c.changes | C::Command) << c.flags;
        EXPECT_EQ(calls, c.steps + QStringList{"enableToolOptionBars"}) << c.flags;
    }

    FakeDocumentWindow* document = openDocument(window, 2);
    DebugLog::instance().setLogging(true);
    DebugLog::instance().clear();
    document->calls.clear();
    window.updatePanels(0x121);
    // The complete list is compared, so the order counts: the dirty area is repainted before the
    // full repaint is requested. The next case expects updateLayout between the two.
    EXPECT_EQ(document->calls, QStringList({"repaintDirtyArea", "requestFullRepaint"}));
    ASSERT_FALSE(DebugLog::instance().lines().isEmpty());
    // The line naming the flags is the last but one in the log. Only its end is compared, so
    // whatever the log writes before the bracket does not matter.
    EXPECT_TRUE(DebugLog::instance().lines().at(DebugLog::instance().lines().size() - 2).endsWith(
        QStringLiteral("] CHILD, LAYER, NAVI_R, ")));
    document->calls.clear();
    window.updatePanels(UpdateFlags::CHILD_R | UpdateFlags::SNAP);
    EXPECT_EQ(document->calls, QStringList({"repaintDirtyArea", "updateLayout", "requestFullRepaint"}));
    DebugLog::instance().setLogging(false);

    // Every flag at once names every change the engine can announce, and
    // refreshes the document window.
    const Changes every = Changes(C::LayerRows) | C::LayerTree | C::ActiveLayer | C::LayerPixels | C::Navigator
                          | C::NavigatorImage | C::ColourPickers | C::ForeColour | C::Brush | C::BrushTip
                          | C::BrushList | C::Command;
    unsettle();
    published.clear();
    document->calls.clear();
    window.updatePanels(0xffffffff);
    observe();
    ASSERT_EQ(published.size(), 1u);
    // The comparison is exact, so it also shows that DocumentChanges::Document is not announced
    // from here, even with every bit set. That one comes with a new or switched document, as the
    // sync test below checks.
    EXPECT_EQ(published[0], every);
    EXPECT_TRUE(calls.contains(QStringLiteral("applySnapButton")));
    // A document is open now: the deselect button follows Select > Deselect.
    EXPECT_EQ(deselect->isEnabled(), window.ui->action_SelectDeselect->isEnabled() &&
                                         vorn::SelectionInUse(document->editor().Document()->CurrentSelectionMask()));
    EXPECT_TRUE(document->calls.contains(QStringLiteral("updateLayout"))) << document->calls.join(' ').toStdString();
    EXPECT_TRUE(document->calls.contains(QStringLiteral("requestFullRepaint")));

    // Bars not built yet are skipped; the document window is still refreshed.
    std::unique_ptr<OptionBarControls> bars = std::move(window.optionBars);
    const QStringList withBars = document->calls;
    document->calls.clear();
    window.updatePanels(0xffffffff);
    EXPECT_EQ(document->calls, withBars);
    window.optionBars = std::move(bars);
}

// --- Tools ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, Tools_EachSwitchLeavesOneActionCheckedAndOneBarShown)
{
    MainWindow window;
    window.show();
    // Indexed by tool number. Several tools share a bar: 0 and 2 both show BrushBar, 10 and 11
    // both SelectPenBar.
    const char* const kBars[] = {"BrushBar", "DotBar", "BrushBar", "MoveBar", "BucketBar", "GradBar",
                                 "FillBar", "SelectBar", "SelectBar", "WandBar", "SelectPenBar", "SelectPenBar",
                                 "TextBar", "NullBar", "DivideBar", "NullBar", "NullBar"};
    // A fresh window starts with tool 0. Counting down makes each step a real switch, including
    // the last one to 0; counting up, the first call would select the tool that is already set.
    for (int index = MainWindow::kToolCount - 1; index >= 0; --index) {
        window.setTool(index);
        EXPECT_EQ(window.currentToolIndex(), index);
        int checked = 0;
        for (QAction* a : window.toolActions)
            checked += a->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1) << index;
        EXPECT_TRUE(window.toolActions.at(index)->isChecked()) << index;
        QStringList shown;
        // The window's own bars; docks carry tool bars of their own.
        for (QToolBar* bar : window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible())
                shown << bar->objectName();
        EXPECT_EQ(shown, QStringList({"ToolBar", "UndoBar", QLatin1String(kBars[index])})) << index;
    }
    // The tools run from 0 to 16, so 17 and -1 lie just outside on either side. Both are ignored,
    // and tool 0 from the end of the loop stays.
    window.setTool(17);
    window.setTool(-1);
    EXPECT_EQ(window.currentToolIndex(), 0);
    window.hide();
}

TEST_F(MainWindowTest, Tools_ThePensEraserEndSwitchesAndSwitchesBack)
{
    MainWindow window;
    // The pen is tool 10 and its eraser 11. Turning the pen round goes from 10 to 11, and turning
    // it back returns to 10 because the tool in use before was remembered.
    window.setSelectPenTool();
    window.onPenTail(true);
    EXPECT_EQ(window.currentToolIndex(), 11);
    window.onPenTail(false);
    EXPECT_EQ(window.currentToolIndex(), 10);
    EXPECT_FALSE(window.penTailActive);

    // With tool 2 already chosen there is nothing to switch, so penTailActive stays false, and the
    // release that follows has no earlier tool to put back.
    window.setEraserTool();
    window.onPenTail(true);
    EXPECT_FALSE(window.penTailActive) << "the eraser is already the eraser";
    window.onPenTail(false);
    EXPECT_EQ(window.currentToolIndex(), 2);

    window.setBrushTool();
    // With this option set, the report of the pen's other end changes no tool and the brush stays.
    window.options.huion = true;
    window.onPenTail(true);
    EXPECT_EQ(window.currentToolIndex(), 0);
}

TEST_F(MainWindowTest, Tools_LeavingTheSelectPenCompactsTheSelectionOnce)
{
    MainWindow window;
    FakeDocumentWindow* document = openDocument(window, 2);
    vorn::CMangaSelection* selection = document->engine.Document()->CurrentSelectionMask();
    ASSERT_NE(selection, nullptr);
    window.setSelectPenTool();
    EXPECT_TRUE(vorn::GetEngineContext()->settings->selectPenMode);
    // A tile the pen filled completely: uniform, so it can go back to a fill.
    ASSERT_TRUE(selection->mask.FillRect(0, 0, 128, 128, 255));
    ASSERT_TRUE(selection->mask.HasTiles());
    // Going from tool 10 to 11 stays within the selection pens, so the costly work is put off: the
    // tile memory remains although it is uniform.
    window.setSelectEraseTool();
    EXPECT_TRUE(selection->mask.HasTiles()) << "pen to eraser keeps the mask as it is";
    // Cleared here so that an invalidateView found afterwards can only come from the switch to the
    // brush. That switch turns the tile back into the fill value 255, builds the outline and has
    // the view redrawn.
    document->calls.clear();
    window.setBrushTool();
    EXPECT_FALSE(selection->mask.HasTiles());
    EXPECT_EQ(selection->mask.TileFill(0, 0), 255);
    EXPECT_FALSE(selection->outline.edges.empty());
    EXPECT_TRUE(document->calls.contains(QStringLiteral("invalidateView")));
}

// --- Status line ------------------------------------------------------------------------------

TEST_F(MainWindowTest, StatusLine_SizeCentimetresResolutionAndZoom)
{
    // Centimetres are pixels / 600 * 2.54, rounded to one decimal with a trailing zero left out:
    // 1000 gives 4.23, shown as 4.2, and 1414 gives 5.99, shown as 6. A zoom of 0.333 is shown as
    // 33 %.
    const struct {
        int width, height;
        double zoom;
        const char* start;
    } kCases[] = {
        {1000, 1414, 0.5, "1000 * 1414 pixel   (4.2 * 6cm)   600 dpi   50 %"},
        {4961, 7016, 0.333, "4961 * 7016 pixel   (21 * 29.7cm)   600 dpi   33 %"},
    };
    for (const auto& c : kCases) {
        MainWindow window;
        FakeDocumentWindow* document = openDocument(window, 2, c.width, c.height);
        // Written straight into the transform, past the window's zoom commands, so updateStatusBar
        // has to be called by hand to pick it up.
        document->engine.View()->transform->zoom = c.zoom;
        window.updateStatusBar();
        EXPECT_TRUE(window.statusText.startsWith(QLatin1String(c.start))) << window.statusText.toStdString();
        EXPECT_TRUE(window.statusDirty);
    }
    MainWindow empty;
    // An old text is put there first, since a status line that had been empty all along would not
    // show that updateStatusBar clears it when no document is open.
    empty.setStatusMessage(QStringLiteral("old"));
    empty.updateStatusBar();
    EXPECT_TRUE(empty.statusText.isEmpty());
}

// --- Settings across runs ------------------------------------------------------------------------

TEST_F(MainWindowTest, Settings_OneRunsLayoutRecentFilesAndHiddenDocksComeBack)
{
    const QString folder = settingsFolder();
    QByteArray geometry;
    {
        // The inner block ends the first run completely: the window is closed and destroyed before
        // the second one reads the same files.
        MainWindow window;
        QDockWidget* layerDock = window.dockOf(DockPanel::Layer);
        ASSERT_NE(layerDock, nullptr);
        window.showNormal();
        // Larger than what the bars and docks need at least.
        window.setGeometry(40, 50, 1000, 720);
        geometry = window.saveGeometry();
        window.addRecentFile(QStringLiteral("/work/a.kvx"));
        // The newest file goes to the front, so b, added last, becomes mru/file0 and a moves to
        // second place. The second window must list them in the same order.
        window.addRecentFile(QStringLiteral("/work/b.kvx"));
        layerDock->hide();
        EXPECT_TRUE(window.docks[static_cast<int>(DockPanel::Layer)].hidden);
        // Written at once, as a crash would find them.
        QSettings onDisk(folder + QStringLiteral("Config.ini"), QSettings::IniFormat);
        EXPECT_EQ(onDisk.value(QStringLiteral("mru/file0")).toString(), QStringLiteral("/work/b.kvx"));
        EXPECT_FALSE(onDisk.value(QStringLiteral("layer/visible")).toBool());
        // Initialize.ini exists while the window is open and is gone after an accepted close.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Initialize.ini")));
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Initialize.ini")));
    }
    MainWindow again;
    EXPECT_EQ(again.recentFiles, QStringList({"/work/b.kvx", "/work/a.kvx"}));
    EXPECT_TRUE(again.docks[static_cast<int>(DockPanel::Layer)].hidden);
    EXPECT_TRUE(again.docks[static_cast<int>(DockPanel::Palette)].hidden) << "missing key: hidden";
    EXPECT_FALSE(again.docks[static_cast<int>(DockPanel::Color)].hidden);
    // Only the size is compared, not the position given to setGeometry.
    EXPECT_EQ(again.geometry().size(), QSize(1000, 720));
    // The recent entries are filled in when the File menu opens. Two files make action_File0 and
    // action_File1 visible and leave action_File2 hidden.
    openMenu(again.ui->menu_File);
    EXPECT_TRUE(again.ui->action_File0->isVisible());
    EXPECT_EQ(again.ui->action_File1->text(), QStringLiteral("/work/a.kvx"));
    EXPECT_FALSE(again.ui->action_File2->isVisible());
    EXPECT_TRUE(again.ui->menu_FileRecent->menuAction()->isEnabled());
}

TEST_F(MainWindowTest, Settings_ACloseBeforeTheFirstShowOrRefusedByADocumentSavesNothing)
{
    const QString config = settingsFolder() + QStringLiteral("Config.ini");
    {
        // Never shown, so the close is accepted but writes nothing. The path goes straight into
        // recentFiles because addRecentFile saves at once and would blur the result.
        MainWindow window;
        window.recentFiles << QStringLiteral("/x.kvx");
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(QSettings(config, QSettings::IniFormat).contains(QStringLiteral("mru/file0")));
    }
    {
        // A document that refuses to close, as one with unsaved work does after Cancel. Ignoring
        // the event is enough to make the main window's own close fail.
        struct Refusing : FakeDocumentWindow {
            Refusing() : FakeDocumentWindow(100, 100, 2) {}
            void closeEvent(QCloseEvent* event) override { event->ignore(); }
        };
        MainWindow window;
        // Shown this time, so that the document's refusal is the only reason left why nothing is
        // saved.
        window.show();
        auto* document = new Refusing;
        window.addDocumentWindow(document, L"Untitled");
        window.recentFiles << QStringLiteral("/y.kvx");
        EXPECT_FALSE(window.close());
        // The flag must be false again after a refused close, or the window would go on as if it
        // were shutting down.
        EXPECT_FALSE(window.closing);
        EXPECT_NE(window.cursorTimerId, 0) << "the timers keep running";
        EXPECT_FALSE(QSettings(config, QSettings::IniFormat).contains(QStringLiteral("mru/file0")));
        window.hide();
    }
}

// --- First show and start-up ------------------------------------------------------------------------

TEST_F(MainWindowTest, Startup_TimersStartAtTheFirstShowAndTheStepRunsOnce)
{
    MainWindow window;
    EXPECT_EQ(window.cursorTimerId, 0);
    // An advert dialog would show as a modal dialog of its own class.
    int advert = 0;
    ShownDialogCounter adverts("DialogAd", &advert);
    WidgetColor* colour = panelRegistry().colorPanel;
    ASSERT_NE(colour, nullptr);
    // The colour bar's square spans the picker's height once it is built
    // for the picker's size; nothing has built it for this one yet.
    const vorn::CColorPickerModel& picker = colour->picker->model;
    ASSERT_EQ(picker.PickerType(), vorn::CColorPickerModel::kTypeBar);
    colour->picker->resize(120, 91);
    EXPECT_NE(picker.SquareRect().height, 91);
    // The constructor writes the marker and the start-up step removes it. It is checked before
    // show and again once that step has run, so a run that ends in between leaves it behind.
    const QString marker = window.paths.abortMarkerPath;
    EXPECT_TRUE(QFileInfo::exists(marker));
    window.show();
    const int ids[] = {window.cursorTimerId, window.statusTimerId, window.scrollTimerId, window.startupTimerId};
    for (int id : ids)
        EXPECT_NE(id, 0);
    // A set drops duplicates, so four entries mean four different timers.
    EXPECT_EQ(std::set<int>(std::begin(ids), std::end(ids)).size(), 4u);
    EXPECT_EQ(window.activeSyncRetryId, 0) << "nothing polls for the active document";
    // The start-up step sets its timer id back to 0, and this wait uses that as the sign that it
    // has run. It lets events through for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.startupTimerId == 0; }, 5000));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(advert, 0) << "no service address: no advert";
    EXPECT_EQ(picker.SquareRect().height, colour->picker->height()) << "the start-up step builds the picker";
    EXPECT_EQ(opened, 0);
    window.hide();

    // A marker left by a run that never got this far shows the folder.
    QFile(marker).open(QIODevice::WriteOnly);
    MainWindow next;
    EXPECT_EQ(opened, 1);
}

TEST_F(MainWindowTest, Startup_TheFirstSyncTickRefreshesThePanelsWithoutADocument)
{
    MainWindow window;
    int thumbnails = 0;
    // Counts the announcements that contain Document, whatever else comes with them.
    QObject::connect(&window.changes, &DocumentChanges::changed, &window, [&thumbnails](DocumentChanges::Changes c) {
        thumbnails += (c & DocumentChanges::Document) ? 1 : 0;
    });
    // The ticks are called by hand on a window that is never shown. The first one announces the
    // missing document once, and the second finds nothing changed and stays silent.
    window.syncActiveDocument();
    window.syncActiveDocument();
    EXPECT_EQ(thumbnails, 1);
    openDocument(window, 2);
    window.syncActiveDocument();
    EXPECT_EQ(thumbnails, 3) << "once by the new window, once by the switch";
}

// --- Language ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, Language_JapaneseMenusComeFromTheTablesAndEmptyTextsStayEnglish)
{
    QDir().mkpath(settingsFolder());
    {
        // The block matters: QSettings writes the file at the latest when it is destroyed, which
        // has to happen before the window reads the language.
        QSettings language(settingsFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat);
        language.setValue(QStringLiteral("language/index"), 2);
    }
    MainWindow window;
    const AppContext* context = AppContext::instance();
    // The stored choice and the table index differ by one: the 2 written above gives index 1.
    // languageSetting below keeps the stored number.
    ASSERT_EQ(context->languageIndex(), 1);
    EXPECT_EQ(window.ui->menu_File->title(), UiText::menuFile(context, 0));
    EXPECT_EQ(window.ui->menu_File->title(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(window.ui->action_FileNew->text(), UiText::menuFile(context, 1));
    // This entry takes its text from the layer panel's table and not from a menu table, so menu
    // and panel use the same words.
    EXPECT_EQ(window.ui->action_LayerProtectAlpha->text(), UiText::layerPanel(context, 2));
    EXPECT_EQ(window.ui->menu_Help->title(), QStringLiteral("&Help"));
    EXPECT_EQ(window.ui->action_HelpAbout->text(), QStringLiteral("&About..."));
    EXPECT_EQ(window.ui->action_FilterScript->text(), QStringLiteral("Script..."));
    // The entry shown in the menu copies its text from a second action, action_HelpRestoreBrushTL,
    // so the two are compared with each other and not with a table.
    EXPECT_EQ(window.ui->action_HelpRestoreBrush->text(), window.ui->action_HelpRestoreBrushTL->text());
    EXPECT_EQ(window.languageSetting, 2);
    // The check marks of the language entries are set when the Help menu opens, from the stored
    // choice.
    openMenu(window.ui->menu_Help);
    EXPECT_TRUE(window.ui->action_HelpJapanese->isChecked());
    EXPECT_FALSE(window.ui->action_HelpAuto->isChecked());
}

TEST_F(MainWindowTest, Language_EnglishKeepsTheFormsTexts)
{
    // SetUp removed any Language.ini and set the language index back to 0, so nothing of the
    // Japanese test is left and the texts are those of the form.
    MainWindow window;
    EXPECT_EQ(window.ui->menu_File->title(), QStringLiteral("&File"));
    EXPECT_EQ(window.ui->action_FileNew->text(), QStringLiteral("&New..."));
}

}  // namespace main_window_test
