// Every command that records an undo step, or writes the document out,
// refuses while a tool operation runs (a mouse stroke between its press and
// its release), while the document is locked and while the engine is busy,
// whichever way it is reached: menu action, shortcut, dock control or the
// button of a bar. The table lists them. Under each of the three states the
// command must leave the document, the undo history, the file dialogs, the
// printer and the document windows alone and open no dialog; free again,
// the same command must get through (record a step, open its dialog, ask
// for a file or a printer), so it is the busy test that stopped it.
#include "canvas_window_fixture.h"

#include "ui/kit/document_edit_context.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/material_list.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/history/manga_history.h"
#include "support/document_state.h"
#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/printer_choice.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_layer_panel.h"
#include "ui/kit/widget_trackbar_simple.h"
#include "ui/panels/panel_registry.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace command_guard_test {

using canvas_window_fixture::CanvasWindowTest;

// Counts every file dialog and answers none (as if cancelled).
class CountingProvider : public FileDialogProvider {
public:
    // One counter for all four kinds of request, so footprint() notices any of them in the same
    // way.
    int calls = 0;
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return ++calls, QString(); }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override
    {
        return ++calls, QStringList();
    }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return ++calls, QString(); }
    QString directory(QWidget*, const QString&, const QString&) override { return ++calls, QString(); }
};

// A new state needs a case in stateName(), enter() and leave(), and a place in the loop of
// check().
enum class State { Stroke, Locked, EngineBusy };

const char* stateName(State state)
{
    switch (state) {
    case State::Stroke: return "during a mouse stroke";
    case State::Locked: return "with the document locked";
    case State::EngineBusy: return "with the engine busy";
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a state is added without its text.
    return "";
}

// Runs a command four times on one document: once in each busy state, where the footprint must not
// change and no dialog may open, and once free, where something must happen. SetUp replaces the
// file dialogs and the printer with counters, so that a request for either shows up as a number.
class CommandGuardTest : public CanvasWindowTest {
public:
    // The name is a bare pointer and must outlive the call of check(). `run` is called four times
    // on the same document and must bear repeating, while `prepare` is called once, before the
    // first state.
    struct Entry {
        const char* name;
        std::function<void(CommandGuardTest&)> run;
        // Brings the document to where the command is offered; may be empty.
        std::function<void(CommandGuardTest&)> prepare = {};
    };

    // Everything a refused command must leave as it was.
    struct Footprint {
        vorn::test::TDocState document;
        // These three numbers are copied from the history and compared beside the document, so a
        // command that touches the history while the document compares equal is still caught.
        std::int32_t serial = 0;
        std::int32_t count = 0;
        std::int32_t undoOffset = 0;
        int fileDialogs = 0;
        int printers = 0;
        std::size_t windows = 0;
        bool floating = false;
        // Compares field by field: a field added above is ignored until it is added here as well.
        bool operator==(const Footprint& o) const
        {
            return document == o.document && serial == o.serial && count == o.count && undoOffset == o.undoOffset &&
                   fileDialogs == o.fileDialogs && printers == o.printers && windows == o.windows &&
                   floating == o.floating;
        }
    };

    // For the lambdas of the tables, which receive a CommandGuardTest& inside a class derived from
    // it. Through such a reference C++ lets them use public members only, which is also why
    // child(), document() and layerDock() are public.
    MainWindow& main() const { return *window; }

protected:
    void SetUp() override
    {
        // First, because the window used below is made by the base fixture.
        CanvasWindowTest::SetUp();
        // Layer > Add 8-bit and Add 1-bit are offered in pro mode.
        window->setProMode(true);
        ASSERT_NO_FATAL_FAILURE(activateMaximised());
        setFileDialogProvider(&provider);
        // The count goes up before the empty pointer is returned, so a print command that got
        // through is noticed although it receives no printer.
        setPrinterSource([this] {
            ++printers;
            return std::unique_ptr<QPrinter>();
        });
        // Gives Edit > Paste something to insert. With an empty clipboard its free run could do
        // nothing, and check() would report the entry as not testing its guard.
        QImage clip(16, 16, QImage::Format_ARGB32);
        clip.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(clip);
    }
    void TearDown() override
    {
        // The snap settings belong to the engine context, not to the window, so what curveGuide()
        // sets would carry over into later tests.
        vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
        snap.SetSnapKind(vorn::kSnapOff);
        snap.curvePoints.Clear();
        // An assertion that ends check() between enter() and leave() can leave the engine marked
        // busy, and that flag is not tied to a document.
        vorn::SetEngineBusy(false);
        // The source captures this fixture and the provider is one of its members, so both are
        // taken out before the fixture goes away.
        setPrinterSource({});
        setFileDialogProvider(nullptr);
        CanvasWindowTest::TearDown();
    }

    // Two 32-bit layers with pixels (the upper one active), a rectangle
    // selected, a step to undo, and unsaved changes.
    WidgetChild* freshDocument()
    {
        WidgetChild* child = addCanvas(300, 200, 72, L"Untitled");
        // Done through the menu action, so this also records the step that Edit > Undo needs.
        window->ui->action_LayerAdd32->trigger();
        vorn::CMangaDocument& document = *child->document();
        // The offset and the colour depend on the index, so the layers differ: layer 0 starts at x
        // 30 in 0xff203040, layer 1 at x 70 in 0xff403040. Merging or reordering them therefore
        // changes what the document holds.
        for (int i = 0; i < document.LayerCount(); ++i) {
            vorn::CMangaLayer& layer = *document.GetLayer(i);
            (void)layer.store32.FillRect(30 + 40 * i, 30, 90, 70, 0xff203040u + 0x200000u * i);
            // The pixels were written straight into the store, past the edit commands. No undo
            // step is recorded, but the reduced levels, and below them the composite tiles, have
            // to be refreshed by hand.
            layer.RebuildLevels();
        }
        document.InvalidateAllCompositeTiles();
        // Overlaps the filled part of both layers, so commands that work on the selection, such as
        // Cut and Clear, find pixels in it.
        vorn::SelectRect(editContextOf(*child), 50, 40, 120, 80, 0, 0, vorn::kSelectReplace);
        document.MarkModified();
        child->invalidateView();
        return child;
    }

public:
    // Null when no document window is current. footprint() and check() test for that, but
    // document(), shortcut(), enter() and leave() use the result at once and need an open window.
    WidgetChild* child() const { return dynamic_cast<WidgetChild*>(window->currentChild()); }
    vorn::CMangaDocument& document() const { return *child()->document(); }
    WidgetLayer& layerDock() const { return *panelRegistry().layerPanel; }

    Footprint footprint() const
    {
        Footprint f;
        // Counted outside the test for a child, so closing the last window still shows as a
        // difference. The document and history fields then keep their defaults.
        f.windows = window->documentWindows().size();
        if (WidgetChild* c = child()) {
            f.document = vorn::test::DocumentStateOf(*c->document());
            const vorn::CMangaHistory& history = *c->editor().History();
            f.serial = history.serial;
            f.count = history.count;
            f.undoOffset = history.undoOffset;
            f.floating = c->isTransformFloating();
        }
        // Both counters run on through the whole test and are not reset between entries; only the
        // difference between two footprints means anything.
        f.fileDialogs = provider.calls;
        f.printers = printers;
        return f;
    }

    void shortcut(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // A shortcut fires only in the active window, and a dialog or dock used before may have
        // taken the activation or the focus.
        QApplication::setActiveWindow(window.get());
        child()->setFocus();
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key), modifiers);
        // Lets work that the command has posted run before the caller looks at the result.
        QCoreApplication::processEvents();
    }

    // The middle of the canvas in widget coordinates. enter() and leave() both reckon from it, so
    // the release falls where the last move ended.
    QPointF strokeStart() const { return QPointF(child()->width() * 0.5, child()->height() * 0.5); }

    void enter(State state)
    {
        switch (state) {
        case State::Stroke:
            // The brush, unless a transform floats: a press then takes its
            // handles, which is a tool operation as well.
            if (!child()->isTransformFloating())
                window->ui->action_ToolBrush->trigger();
            // No release follows here: the operation stays open until leave() sends it, and the
            // command runs in between.
            mouse(child(), QEvent::MouseButtonPress, strokeStart());
            mouse(child(), QEvent::MouseMove, strokeStart() + QPointF(12, 6));
            mouse(child(), QEvent::MouseMove, strokeStart() + QPointF(24, 12));
            break;
        case State::Locked:
            // Set directly to 1, and leave() expects the same 1, so a command that dropped or
            // overwrote a lock it does not hold is caught.
            document().documentLock = 1;
            break;
        case State::EngineBusy:
            vorn::SetEngineBusy(true);
            break;
        }
        // All three states must show through isBusy(). If one did not, a refusal seen afterwards
        // could have another cause.
        ASSERT_TRUE(child()->isBusy());
    }

    void leave(State state)
    {
        switch (state) {
        case State::Stroke: {
            // Read before the release, because the release may record a step. Undoing only when
            // the serial has moved keeps the steps made by freshDocument() and `prepare`, which a
            // needless undo would take back before the next state.
            const std::int32_t serial = child()->editor().History()->serial;
            mouse(child(), QEvent::MouseButtonRelease, strokeStart() + QPointF(24, 12));
            // The stroke was only the occasion: it goes again.
            if (child()->editor().History()->serial != serial)
                child()->undo();
            break;
        }
        case State::Locked:
            EXPECT_EQ(document().documentLock, 1) << "the lock held before is still held";
            document().documentLock = 0;
            break;
        case State::EngineBusy:
            // A refused command must not clear a busy flag that somebody else has set.
            EXPECT_TRUE(vorn::GetEngineBusy());
            vorn::SetEngineBusy(false);
            break;
        }
        // A state that lingered would make the next one, or the free run, refuse for the wrong
        // reason.
        ASSERT_FALSE(child()->isBusy());
    }

    // The document made modified but clean enough to close without a question.
    void closeDocuments()
    {
        closeDocumentsUnasked();
        // The footprint counts windows, and the next entry has to start from its own document
        // alone.
        ASSERT_TRUE(window->documentWindows().empty());
    }

    // Makes one document, prepares it once, then enters each state, runs the command, compares the
    // footprints and leaves the state again. The free run at the end uses the same document, so it
    // also depends on leave() having put everything back.
    void check(const Entry& entry)
    {
        // This trace and the one in the loop add the command and the state to each failure
        // message, which otherwise would give only a line shared by the whole table.
        SCOPED_TRACE(entry.name);
        ASSERT_NE(freshDocument(), nullptr);
        if (entry.prepare)
            entry.prepare(*this);
        for (State state : {State::Stroke, State::Locked, State::EngineBusy}) {
            SCOPED_TRACE(stateName(state));
            enter(state);
            // Taken after enter(), so that what the stroke or the lock itself changed is not
            // blamed on the command.
            const Footprint before = footprint();
            {
                // The inner block ends this watch before leave() runs, so it covers the command
                // alone and does not overlap the watch of the free run.
                test::ModalWatch watch;
                entry.run(*this);
                // Still under the watch, so a dialog that the command opens through a posted event
                // is seen too.
                QCoreApplication::processEvents();
                EXPECT_TRUE(watch.seen.isEmpty()) << "opened " << watch.seen.join(", ").toStdString();
            }
            // leave() uses the child without testing it, so the check has to stop here if the
            // command closed the window.
            ASSERT_NE(child(), nullptr) << "the window was closed";
            EXPECT_TRUE(footprint() == before) << "the command changed something";
            // Only after the comparison, since ending a stroke can record a step and undo it
            // again.
            leave(state);
        }
        // Free again it gets through: the refusals were the busy test's.
        const Footprint before = footprint();
        test::ModalWatch watch;
        entry.run(*this);
        QCoreApplication::processEvents();
        // Either sign is enough. A command that just opens a dialog leaves the footprint equal but
        // fills `seen`; one that asks for a file or a printer may show no dialog but raises its
        // counter by one.
        EXPECT_TRUE(!watch.seen.isEmpty() || !(footprint() == before))
            << "free, the command does nothing: the table does not test its guard";
        // File > Close may have left nothing to close by now.
        closeDocuments();
    }

    static std::function<void(CommandGuardTest&)> trigger(QAction* Ui_MainWindow::*action)
    {
        // Holds a pointer to member instead of a QAction, so the action is looked up in the window
        // of the test that runs it. A disabled action ignores trigger(), so a refusal may come
        // from the menu's state as well as from the handler.
        return [action](CommandGuardTest& t) { (t.window->ui->*action)->trigger(); };
    }
    static std::function<void(CommandGuardTest&)> keys(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // The values are copied into the lambda, because the returned function outlives this call.
        return [key, modifiers](CommandGuardTest& t) { t.shortcut(key, modifiers); };
    }

    // A check box of the layer property bar clicked: its state flipped,
    // then its handler.
    static std::function<void(CommandGuardTest&)> clickBox(QCheckBox* WidgetLayerPanel::*box,
                                                           void (WidgetLayerPanel::*handler)())
    {
        // setChecked() does not emit clicked(), so the handler is called by hand after the flip,
        // as it would be after a real click.
        return [box, handler](CommandGuardTest& t) {
            WidgetLayerPanel& bar = *t.layerDock().panel;
            (bar.*box)->setChecked(!(bar.*box)->isChecked());
            (bar.*handler)();
        };
    }

    // An 8-bit layer active, for the commands made for one.
    static void addGreyLayer(CommandGuardTest& t)
    {
        vorn::AddLayerByKind(editContextOf(*t.child()), vorn::kAdd8bpp);
        // If the add failed, the 32-bit layer would stay active and the conversions would run on
        // the wrong kind of layer.
        ASSERT_EQ(t.document().ActiveLayer()->kind, vorn::kLayer8bpp);
    }
    // A frame item whose scale and angle were changed, on the active layer.
    static void addFrame(CommandGuardTest& t)
    {
        ASSERT_TRUE(vorn::AddMaterialKoma(editContextOf(*t.child()), 20, 20, 200, 120, 3, true));
        // Written straight into the item, so no step is recorded. With the scale already at 1 and
        // the angle at 0, Material 100% and Material 0 Degree would have nothing to reset in the
        // free run.
        vorn::CMangaMaterial& item = *t.document().ActiveLayer()->materials.GetCurrent();
        item.state.mulx = 1.5;
        item.state.rot = 0.3;
    }
    // Select > Transform, and the lifted pixels dragged a little.
    static void liftAndMove(CommandGuardTest& t)
    {
        t.window->ui->action_SelectTransform->trigger();
        // From here on enter() leaves the brush alone for the stroke state, because choosing
        // another tool is not wanted while pixels float.
        ASSERT_TRUE(t.child()->isTransformFloating());
        const QPointF from(t.child()->width() * 0.5, t.child()->height() * 0.45);
        drag(t.child(), from, from + QPointF(15, 10));
        // Confirms that the drag took hold, so OK and Return have a real change to commit.
        ASSERT_TRUE(t.child()->transformHasChange());
    }
    // The curve guide chosen with a curve across the page, so that Snap >
    // Draw Curve is offered; it has no shortcut of its own, so the user's
    // own one is given to both entries.
    static void curveGuide(CommandGuardTest& t)
    {
        vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
        snap.SetSnapKind(vorn::kSnapCurve);
        // The page is 300 by 200, so the circle sits in its middle and with radius 60 reaches from
        // x 90 to 210 and from y 40 to 160, well inside the page.
        snap.MakeCircleCurve(150, 100, 60);
        // The same keys appear again in the shortcut table; change them in both places.
        t.window->ui->action_SnapDraw->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9));
        t.window->ui->action_SnapDrawFade->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F10));
        // Has to follow the choice of guide and the curve, because it works out from them whether
        // the two draw entries are enabled.
        t.window->onSnapMenu();
        ASSERT_TRUE(t.window->ui->action_SnapDraw->isEnabled());
    }
    static void deselect(CommandGuardTest& t)
    {
        // Replacing the selection with an empty rectangle clears it.
        vorn::SelectRect(editContextOf(*t.child()), 0, 0, 0, 0, 0, 0, vorn::kSelectReplace);
    }

    // Registered by address in SetUp, so it lives in the fixture and outlasts every command that
    // could ask for a file.
    CountingProvider provider;
    int printers = 0;
};

using U = Ui_MainWindow;

TEST_F(CommandGuardTest, MenuCommandsRefuseWhileBusy)
{
    // An entry needs `prepare` only where its free run would otherwise do nothing on the fresh
    // document: Redo first needs an undone step, and the material commands need a frame on the
    // active layer.
    const Entry entries[] = {
        {"Edit > Undo", trigger(&U::action_EditUndo)},
        {"Edit > Redo", trigger(&U::action_EditRedo), [](auto& t) { t.child()->undo(); }},
        {"Edit > Cut", trigger(&U::action_EditCut)},
        {"Edit > Paste", trigger(&U::action_EditPaste)},
        {"Edit > Trimming", trigger(&U::action_EditTrimming)},
        {"Edit > Resolution", trigger(&U::action_EditResolution)},
        {"Edit > Resize", trigger(&U::action_EditResize)},
        {"Edit > Rotate Left", trigger(&U::action_EditRotateLeft)},
        {"Edit > Rotate Right", trigger(&U::action_EditRotateRight)},
        {"Edit > Mirror", trigger(&U::action_EditMirror)},
        {"Select > All", trigger(&U::action_SelectAll)},
        {"Select > Deselect", trigger(&U::action_SelectDeselect)},
        {"Select > Inverse", trigger(&U::action_SelectInverse)},
        {"Select > Expand", trigger(&U::action_SelectExpand)},
        {"Select > Contract", trigger(&U::action_SelectContract)},
        {"Select > From Opacity", trigger(&U::action_SelectFromOpacity)},
        {"Select > From Brightness", trigger(&U::action_SelectFromBrightness)},
        {"Select > Transform", trigger(&U::action_SelectTransform)},
        {"Select > Mesh Transform", trigger(&U::action_SelectMesh)},
        {"Select > Draw Selection Border", trigger(&U::action_SelectBorder)},
        {"Layer > Add 32-bit", trigger(&U::action_LayerAdd32)},
        {"Layer > Add 8-bit", trigger(&U::action_LayerAdd8)},
        {"Layer > Add 1-bit", trigger(&U::action_LayerAdd1)},
        {"Layer > Add Folder", trigger(&U::action_LayerAddFolder)},
        {"Layer > Add Mask", trigger(&U::action_LayerAddMask)},
        {"Layer > Add Stencil", trigger(&U::action_LayerAddStencil)},
        {"Layer > Duplicate", trigger(&U::action_LayerDuplicate)},
        {"Layer > Merge Down", trigger(&U::action_LayerMerge)},
        {"Layer > Merge All", trigger(&U::action_LayerMergeAll)},
        {"Layer > Combine in Folder", trigger(&U::action_LayerCombineInFolder)},
        {"Layer > Remove", trigger(&U::action_LayerRemove)},
        {"Layer > Convert to Color", trigger(&U::action_LayerConvertColor), addGreyLayer},
        {"Layer > Convert to 8-bit", trigger(&U::action_LayerConvert8)},
        {"Layer > Convert to 1-bit", trigger(&U::action_LayerConvert1)},
        {"Layer > Convert to Mask", trigger(&U::action_LayerConvertMask), addGreyLayer},
        {"Layer > Convert to Stencil", trigger(&U::action_LayerConvertStencil), addGreyLayer},
        {"Layer > Fill", trigger(&U::action_LayerFill)},
        {"Layer > Clear", trigger(&U::action_LayerClear)},
        {"Layer > Vertically", trigger(&U::action_LayerVertically)},
        {"Layer > Horizontally", trigger(&U::action_LayerHorizontally)},
        {"Layer > Rotate by Degree", trigger(&U::action_LayerRotateDeg), deselect},
        {"Layer > Protect Alpha", trigger(&U::action_LayerProtectAlpha)},
        {"Layer > Clipping", trigger(&U::action_LayerClipping)},
        {"Layer > Lock", trigger(&U::action_LayerLock)},
        {"Layer > Align top left", trigger(&U::action_LayerAlign0)},
        {"Layer > Align top", trigger(&U::action_LayerAlign1)},
        {"Layer > Align top right", trigger(&U::action_LayerAlign2)},
        {"Layer > Align left", trigger(&U::action_LayerAlign3)},
        {"Layer > Align centre", trigger(&U::action_LayerAlign4)},
        {"Layer > Align right", trigger(&U::action_LayerAlign5)},
        {"Layer > Align bottom left", trigger(&U::action_LayerAlign6)},
        {"Layer > Align bottom", trigger(&U::action_LayerAlign7)},
        {"Layer > Align bottom right", trigger(&U::action_LayerAlign8)},
        {"Layer > Add Frame", trigger(&U::action_LayerAddKoma)},
        {"Layer > Material Property", trigger(&U::action_LayerMaterialProperty), addFrame},
        {"Layer > Material 100%", trigger(&U::action_LayerMaterial100), addFrame},
        {"Layer > Material 0 Degree", trigger(&U::action_LayerMaterial0), addFrame},
        {"Layer > Material Divide", trigger(&U::action_LayerMaterialDivide), addFrame},
        {"Layer > Rasterize Material", trigger(&U::action_LayerRasterizeMaterial), addFrame},
        {"View > Background Color", trigger(&U::action_ViewBG), [](auto& t) { t.document().checkerBG = 0; }},
        {"View > Transparent Background", trigger(&U::action_ViewTrans)},
        {"View > Comic Guide Settings", trigger(&U::action_ViewComicSettings)},
        {"Snap > Add 3D", trigger(&U::action_SnapAdd3D)},
        {"Snap > Draw Curve", trigger(&U::action_SnapDraw), curveGuide},
        {"Snap > Draw Curve (Fade In/Out)", trigger(&U::action_SnapDrawFade), curveGuide},
        {"File > Open as Layer", trigger(&U::action_FileOpenAsLayer)},
        {"File > Save", trigger(&U::action_FileSave)},
        {"File > Save As", trigger(&U::action_FileSaveAs)},
        {"File > Export", trigger(&U::action_FileExport)},
        {"File > Export CMYK", trigger(&U::action_FileExportCMYK)},
        {"File > Print", trigger(&U::action_FilePrint)},
        {"File > Rasterize", trigger(&U::action_FileRasterize)},
        {"File > Close", trigger(&U::action_FileClose)},
    };
    // check() makes and closes a document for each entry, so the order of the table does not
    // matter. An assertion that fails inside it ends that call only, and the loop goes on to the
    // next entry.
    for (const Entry& entry : entries)
        check(entry);
}

TEST_F(CommandGuardTest, ShortcutsRefuseWhileBusy)
{
    // The keys go to the main window, so this tests the way from a key press to the command, which
    // trigger() skips. Control is the default modifier; Insert and Delete have to pass none.
    const Entry entries[] = {
        {"Ctrl+B Draw Selection Border", keys(Qt::Key_B)},
        {"Ctrl+Z Undo", keys(Qt::Key_Z)},
        {"Ctrl+X Cut", keys(Qt::Key_X)},
        {"Ctrl+V Paste", keys(Qt::Key_V)},
        {"Ctrl+A Select All", keys(Qt::Key_A)},
        {"Ctrl+D Deselect", keys(Qt::Key_D)},
        {"Ctrl+T Transform", keys(Qt::Key_T)},
        {"Ctrl+J Duplicate", keys(Qt::Key_J)},
        {"Ctrl+E Merge Down", keys(Qt::Key_E)},
        {"Insert Fill", keys(Qt::Key_Insert, Qt::NoModifier)},
        {"Delete Clear", keys(Qt::Key_Delete, Qt::NoModifier)},
        {"Ctrl+L Levels", keys(Qt::Key_L)},
        {"Ctrl+U Hue", keys(Qt::Key_U)},
        {"Ctrl+S Save", keys(Qt::Key_S)},
        {"Ctrl+Shift+S Save As", keys(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier)},
        {"Ctrl+P Print", keys(Qt::Key_P)},
        {"Ctrl+Alt+I Resolution", keys(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier)},
        {"the user's shortcut for Snap > Draw Curve", keys(Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier),
         curveGuide},
        {"the user's shortcut for Snap > Draw Curve (Fade In/Out)",
         keys(Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier), curveGuide},
    };
    for (const Entry& entry : entries)
        check(entry);
}

TEST_F(CommandGuardTest, EveryFilterRefusesWhileBusy)
{
    // The list is read from the menu itself, so a filter added there is tested without an entry
    // here.
    std::vector<QAction*> filters;
    // A std::function captured by reference, because a lambda held in `auto` could not name itself
    // to go down into submenus.
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            // An entry that opens a submenu is followed, not listed, since triggering it runs no
            // filter.
            if (action->menu())
                collect(action->menu());
            else if (!action->isSeparator() && action->isVisible())
                filters.push_back(action);
        }
    };
    collect(window->ui->menu_Filter);
    freshDocument();
    deselect(*this);
    // Needs an open document and the cleared selection, since it sets the enabled states read just
    // below.
    window->onFilterMenu();
    std::vector<QAction*> offered;
    for (QAction* action : filters)
        if (action->isEnabled())
            offered.push_back(action);
    // This document served only to read the states. The actions belong to the window, so their
    // pointers stay good after it is closed.
    closeDocuments();
    // A disabled filter would ignore trigger() and seem to refuse, so each one must be offered
    // before the guard can be tested.
    ASSERT_EQ(offered.size(), filters.size()) << "a 32-bit layer is offered every filter of the menu";
    for (QAction* action : offered) {
        // Kept in a local string because the Entry stores only the pointer from c_str(), which
        // must hold until check() returns.
        const std::string name = action->objectName().toStdString();
        check({name.c_str(), [action](CommandGuardTest&) { action->trigger(); }, deselect});
    }
}

TEST_F(CommandGuardTest, DockControlsAndBarsRefuseWhileBusy)
{
    // Most of these call the dock's handlers directly, past any disabled button or menu entry, so
    // the handler itself has to refuse.
    const Entry entries[] = {
        {"layer bar: add", [](auto& t) { t.layerDock().bottom->onAdd(); }},
        {"layer bar: add halftone", [](auto& t) { t.layerDock().bottom->onAddHalftone(); }},
        {"layer bar: duplicate", [](auto& t) { t.layerDock().bottom->onDuplicate(); }},
        {"layer bar: merge", [](auto& t) { t.layerDock().bottom->onMerge(); }},
        {"layer bar: remove", [](auto& t) { t.layerDock().bottom->onRemove(); }},
        {"layer properties: opacity",
         [](auto& t) {
             WidgetLayerPanel& bar = *t.layerDock().panel;
             // Set again in every run, before it is applied. The value must differ from the
             // opacity of the fresh layer, or the free run would change nothing.
             bar.opacityBar->model.SetValue(0, 90);
             bar.applyOpacity();
         }},
        {"layer properties: blend mode", [](auto& t) { t.layerDock().panel->modeChange(3); }},
        {"layer properties: protect alpha", clickBox(&WidgetLayerPanel::protectBox, &WidgetLayerPanel::onProtect)},
        {"layer properties: lock", clickBox(&WidgetLayerPanel::lockBox, &WidgetLayerPanel::onLock)},
        {"layer properties: clipping", clickBox(&WidgetLayerPanel::clipBox, &WidgetLayerPanel::onClip)},
        {"layer list: layer colour from the fore colour",
         [](auto& t) {
             // No context menu is opened here, so the layer it would have been opened on is filled
             // in by hand before the handler is called.
             t.layerDock().list->contextLayer = t.document().ActiveIndex();
             t.layerDock().list->onMenuFore2Lc();
         },
         // A colour the layer has not, so that the free run changes it.
         [](auto&) { vorn::GetEngineContext()->tools->SetForeColor(0xffc03020u); }},
        {"layer list: entrench the effect",
         [](auto& t) {
             // Looked up at each run, because the layer that `prepare` adds changes the active
             // index.
             t.layerDock().list->contextLayer = t.document().ActiveIndex();
             t.layerDock().list->onMenuEntrenchEffect();
         },
         // A layer with a halftone, so that the free run has dots to bake in.
         [](auto& t) { vorn::AddHalftoneLayer(editContextOf(*t.child()), 1, 60, 0, 10); }},
        {"layer list: combine in folder", [](auto& t) { t.layerDock().list->onMenuCombineInFolder(); }},
        {"layer list: selection from the layer", [](auto& t) { t.layerDock().list->onMenuImportAsSelection(); }},
        {"layer list: properties dialog",
         [](auto& t) { t.layerDock().list->openLayerProperties(t.document().ActiveIndex()); }},
        {"transform bar: OK", [](auto& t) { t.main().central->transformBar->okButton->click(); },
         liftAndMove},
        {"canvas: Return commits the transform", [](auto& t) {
             // Handed straight to the canvas, without the focus and shortcut handling that
             // shortcut() goes through. The event lives on the stack, which is enough as the call
             // is direct.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             t.child()->onKeyPress(&press);
         },
         liftAndMove},
    };
    for (const Entry& entry : entries)
        check(entry);
}

} // namespace command_guard_test
