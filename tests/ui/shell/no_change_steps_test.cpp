// The gestures and commands a painter repeats or makes by the way, through
// the real window: a lasso drawn along a straight line, Ctrl+D and Ctrl+A
// pressed twice, the opacity bar released where it was, the layer colour
// taken from a fore colour it already has, the layer menu's fill with the
// colour the selection has, its clear, mirror and upside down where the
// layer holds nothing, the layer list's rasterize of a layer without a
// halftone. What changes the document is one undo step that undo
// takes back byte for byte; what changes nothing makes no step at all, so
// the undo ring keeps the painter's real work.
#include "canvas_window_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/selection.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "support/document_state.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/widget_trackbar_simple.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_layer_panel.h"

#include <QAction>
#include <QTest>

#include <cmath>
#include <functional>

namespace no_change_steps_test {

using canvas_window_fixture::CanvasWindowTest;

// Drives one canvas through a table of cases. The helpers are public because the cases' lambdas
// reach them through a NoChangeStepsTest&, which a test class derived from it could not do with
// protected members.
class NoChangeStepsTest : public CanvasWindowTest {
public:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        // A fatal failure inside the helper would otherwise end just the helper; the macro ends
        // SetUp too, and gtest then skips the test body, so no case runs without a canvas.
        ASSERT_NO_FATAL_FAILURE(activateMaximised());
        child = addCanvas(400, 300, 72, L"steps");
        ASSERT_NE(child, nullptr);
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        (void)layer.store32.FillRect(100, 80, 120, 90, 0xff2060a0u);
        // The block is written straight into the pixel store, past any command, so the levels and
        // the cached composite tiles have to be brought up to date by hand. It also leaves no undo
        // step to count.
        layer.RebuildLevels();
        child->document()->InvalidateAllCompositeTiles();
    }

    // Cases give points in document pixels. The view's own mapping turns them into widget
    // positions, rounded to whole pixels as a real pointer would report them, so a gesture's edge
    // may lie a fraction of a document pixel off.
    QPointF widget(QPointF doc) const
    {
        double x = 0.0;
        double y = 0.0;
        child->editor().View()->DocToWidget(doc.x(), doc.y(), x, y);
        return QPointF(std::round(x), std::round(y));
    }
    void dragOn(QPointF from, QPointF to) { drag(child, widget(from), widget(to)); }
    void click(QPointF at)
    {
        mouse(child, QEvent::MouseButtonPress, widget(at));
        mouse(child, QEvent::MouseButtonRelease, widget(at));
    }
    // The canvas takes the focus first and the key goes to the main window with Ctrl held; the
    // events are then processed so that the command has run before the caller counts steps.
    void keys(Qt::Key key)
    {
        child->setFocus();
        QTest::keyClick(window.get(), key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    void selectBox()
    {
        window->setSelectTool();
        dragOn({60, 50}, {180, 140});
    }
    WidgetLayer& layerDock() const { return *panelRegistry().layerPanel; }
    // Sets the bar's value and calls the apply handler directly, so no mouse travels over the bar.
    // A value equal to the layer's present opacity, 255 for the untouched layer, must leave no
    // step.
    void releaseOpacityAt(int value)
    {
        WidgetLayerPanel& bar = *layerDock().panel;
        bar.opacityBar->model.SetValue(0, value);
        bar.applyOpacity();
    }

    // A command of the layer menu, as the menu shows it.
    void layerMenu(const char* action)
    {
        // The menu's handler runs before the action is looked up and checked, so its enabled state
        // is the one the current layer and selection give. A failed assertion returns from this
        // helper alone; the case's step count then shows the miss as well.
        main().onLayerMenu();
        QAction* found = main().findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(found, nullptr) << action;
        ASSERT_TRUE(found->isEnabled()) << action;
        found->trigger();
        QCoreApplication::processEvents();
    }
    void selectDrag(QPointF from, QPointF to)
    {
        window->setSelectTool();
        dragOn(from, to);
    }

    // Only differences of this sum are used: it is read before the run, after it, and again once
    // the run is undone, when it must be back at the first value.
    int undoable() const
    {
        const vorn::CMangaHistory& h = *child->editor().History();
        return h.count + h.undoOffset;
    }

    MainWindow& main() const { return *window; }

    WidgetChild* child = nullptr;
};

TEST_F(NoChangeStepsTest, OnlyWhatChangesTheDocumentIsAStep)
{
    using T = NoChangeStepsTest;
    // prepare runs before the state and the step count are taken, so whatever it does is not
    // charged to the case; only run is measured.
    struct Case {
        const char* name;
        std::function<void(T&)> prepare;
        std::function<void(T&)> run;
        int steps; // the run's undo steps, each one a change
    };
    const auto nothing = [](T&) {};
    const auto lassoLine = [](T& t) {
        t.main().setLassoTool();
        t.dragOn({40, 200}, {300, 200});
    };
    // The order matters, since all cases share one window and only run is undone. The fore colour
    // a prepare sets stays set: the case that needs the colour the layer already has must come
    // before the first SetForeColor.
    const Case cases[] = {
        {"lasso along a straight line", nothing, lassoLine, 0},
        {"lasso along a straight line over a selection", [](T& t) { t.selectBox(); }, lassoLine, 1},
        {"lasso around an area", nothing,
         [](T& t) {
             // The three moves go out to two corners and back to the press point, so the path
             // encloses a triangle, unlike the straight line above, which encloses nothing.
             t.main().setLassoTool();
             mouse(t.child, QEvent::MouseButtonPress, t.widget({60, 60}));
             for (QPointF p : {QPointF(200, 70), QPointF(150, 180), QPointF(60, 60)})
                 mouse(t.child, QEvent::MouseMove, t.widget(p));
             mouse(t.child, QEvent::MouseButtonRelease, t.widget({60, 60}));
         },
         1},
        {"Ctrl+D twice", [](T& t) { t.selectBox(); },
         [](T& t) {
             // The second press finds the selection already gone and must add nothing, so the
             // total is 1 and not 2.
             t.main().onSelectMenu();
             t.keys(Qt::Key_D);
             t.keys(Qt::Key_D);
         },
         1},
        {"Ctrl+A twice", nothing,
         [](T& t) {
             t.main().onSelectMenu();
             t.keys(Qt::Key_A);
             t.keys(Qt::Key_A);
         },
         1},
        {"opacity released where it was", nothing, [](T& t) { t.releaseOpacityAt(255); }, 0},
        {"opacity released lower", nothing, [](T& t) { t.releaseOpacityAt(120); }, 1},
        {"layer colour from the fore colour it has", nothing,
         [](T& t) {
             // The slot is called without its popup menu, so the layer it works on has to be named
             // here first.
             t.layerDock().list->contextLayer = t.child->document()->ActiveIndex();
             t.layerDock().list->onMenuFore2Lc();
         },
         0},
        {"layer colour from another fore colour",
         [](T&) { vorn::GetEngineContext()->tools->SetForeColor(0xff40c020u); },
         [](T& t) {
             t.layerDock().list->contextLayer = t.child->document()->ActiveIndex();
             t.layerDock().list->onMenuFore2Lc();
         },
         1},
        // The block is 100..220 x 80..170 in 0xff2060a0.
        {"layer fill with the colour the selection has",
         [](T& t) {
             // This box lies wholly inside the block, so each selected pixel already has the fill
             // colour. The box 260..380 x 200..290 used further down misses the block altogether,
             // while 150..240 reaches 20 pixels past its right edge at 220, so that mirroring it
             // moves the edge.
             t.selectDrag({120, 100}, {200, 150});
             vorn::GetEngineContext()->tools->SetForeColor(0xff2060a0u);
         },
         [](T& t) { t.layerMenu("action_LayerFill"); }, 0},
        {"layer fill with another colour",
         [](T& t) {
             t.selectDrag({120, 100}, {200, 150});
             vorn::GetEngineContext()->tools->SetForeColor(0xff40c020u);
         },
         [](T& t) { t.layerMenu("action_LayerFill"); }, 1},
        {"layer clear where the layer holds nothing", [](T& t) { t.selectDrag({260, 200}, {380, 290}); },
         [](T& t) { t.layerMenu("action_LayerClear"); }, 0},
        {"layer clear over the block", [](T& t) { t.selectDrag({120, 100}, {200, 150}); },
         [](T& t) { t.layerMenu("action_LayerClear"); }, 1},
        {"layer mirror of a selection over nothing", [](T& t) { t.selectDrag({260, 200}, {380, 290}); },
         [](T& t) { t.layerMenu("action_LayerHorizontally"); }, 0},
        {"layer mirror of a selection over the block", [](T& t) { t.selectDrag({150, 100}, {240, 150}); },
         [](T& t) { t.layerMenu("action_LayerHorizontally"); }, 1},
        {"layer upside down", nothing, [](T& t) { t.layerMenu("action_LayerVertically"); }, 1},
        {"layer list rasterize of a layer without halftone", nothing,
         [](T& t) {
             t.layerDock().list->contextLayer = t.child->document()->ActiveIndex();
             t.layerDock().list->onMenuEntrenchEffect();
         },
         0},
        // Last, as they change the layers for good.
        {"layer upside down of an empty layer",
         [](T& t) {
             // Emptying the pixel store directly makes no undo step, so undo could not bring the
             // block back for a later case.
             vorn::CMangaLayer& layer = *t.child->document()->ActiveLayer();
             layer.store32.Clear();
             layer.RebuildLevels();
             t.child->document()->InvalidateAllCompositeTiles();
         },
         [](T& t) { t.layerMenu("action_LayerVertically"); }, 0},
        {"layer list rasterize of a halftone layer",
         [](T& t) { vorn::AddHalftoneLayer(editContextOf(*t.child), 1, 60, 0, 10); },
         [](T& t) {
             // The index is read when the case runs, after prepare has added the halftone layer.
             t.layerDock().list->contextLayer = t.child->document()->ActiveIndex();
             t.layerDock().list->onMenuEntrenchEffect();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts away the lasso or selection tool the previous case may have left active.
        window->setBrushTool();
        // Each case starts without a selection. The mask is cleared directly and may be null, in
        // which case there is nothing to clear.
        if (vorn::CMangaSelection* mask = child->document()->CurrentSelectionMask())
            mask->Clear();
        c.prepare(*this);
        const vorn::test::TDocState before = vorn::test::DocumentStateOf(*child->document());
        const int steps = undoable();

        c.run(*this);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, though they then
        // start from whatever document this one left.
        EXPECT_EQ(undoable() - steps, c.steps);
        const bool changed = vorn::test::DocumentStateOf(*child->document()) != before;
        // Checks both directions: a step without a change fails, and so does a change that was
        // never recorded.
        EXPECT_EQ(changed, c.steps > 0) << "a step without a change or a change without a step";
        // Undoes the expected number of steps, not the counted one. If the run made fewer, this
        // would reach into earlier history, and the comparisons below would show it.
        for (int i = 0; i < c.steps; ++i)
            child->undo();
        EXPECT_TRUE(vorn::test::DocumentStateOf(*child->document()) == before) << "undo does not take the run back";
        EXPECT_EQ(undoable(), steps);
    }
}

} // namespace no_change_steps_test
