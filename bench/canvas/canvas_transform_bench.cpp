// Select > Transform and Select > Mesh Transform through the real main
// window (offscreen) on an A4 page at 600 dpi (4960 x 7015) of ten 32-bit
// layers in a 1920 x 1080 canvas window, zoomed to fit. The active layer is
// painted in every tile (colour from the position, alpha in bands of 0, 255
// and partial values); the other nine hold translucent rectangles.
//
// Each round, timed step by step, event to the end of its synchronous
// repaint: the menu command (the lift and the handles shown), the press that
// takes the handle (outside the rectangle: a turn; on the mesh's middle
// point), twenty drag steps, the release (the resting picture, bicubic), the
// menu command again (the apply), and the events it leaves queued (the
// layout pass). Between rounds the step is undone, untimed. Figures are the
// medians over the rounds (of all steps for `step`, and their worst).
//
// The goals: handles shown within 100 ms, a drag step within 33 ms, the
// apply within 300 ms on all cores.
#include "ui/canvas/widget_child.h"

#include "bench/canvas/painted_page.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/free_transform.h"
#include "engine/view/canvas_view.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPageWidth = 4960;
constexpr int kPageHeight = 7015;
constexpr int kLayers = 10;
constexpr int kSteps = 20;

// The settings folders of a scratch home, so the benchmark leaves the
// user's own alone.
class ScratchHome {
public:
    ScratchHome()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, folder.path().toUtf8());
    }

private:
    QTemporaryDir folder;
};

void mouse(QWidget& w, QEvent::Type type, QPointF p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w.mapToGlobal(p.toPoint()), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// Milliseconds of one call.
template <class TStep>
double timed(TStep&& step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0.0 : ms[ms.size() / 2];
}

struct TPage {
    ScratchHome home;
    std::unique_ptr<MainWindow> window;
    WidgetChild* child = nullptr;
};

bool preparePage(TPage& page)
{
    AppContext* context = AppContext::instance();
    context->setLanguageWithoutTranslator(0);
    DebugLog::instance().setLogging(false);
    page.window = std::make_unique<MainWindow>();
    page.window->show();
    auto* child = new WidgetChild(page.window.get());
    if (!child->newDocument(kPageWidth, kPageHeight, 600, 2))
        return false;
    page.window->addDocumentWindow(child, L"page");
    page.child = child;
    vorn::CMangaDocument& doc = *child->document();
    if (!bench_support::AddLayerStack(doc, bench_support::TLayerStack{kLayers, 300, 1200, 900, kLayers / 2}))
        return false;
    doc.SetActiveLayer(kLayers / 2);
    // The canvas window fills the document area: the main window grows by
    // what it lacks.
    QCoreApplication::processEvents();
    page.window->resize(page.window->size() + QSize(kWidth, kHeight) - child->size());
    QCoreApplication::processEvents();
    child->zoomToFit();
    return child->size() == QSize(kWidth, kHeight);
}

QPointF widgetPoint(WidgetChild& child, vorn::TPointD doc)
{
    double x = 0.0, y = 0.0;
    child.editor().View()->DocToWidget(doc.x, doc.y, x, y);
    return {x, y};
}

void report(benchmark::State& state, std::map<std::string, std::vector<double>>& ms)
{
    for (auto& [name, values] : ms) {
        state.counters[name + "_ms"] = median(values);
        if (name == "step")
            state.counters["step_worst_ms"] = *std::max_element(values.begin(), values.end());
    }
}

// Argument: 0 Select > Transform (a turn from outside the rectangle), 1
// Select > Mesh Transform (the middle point dragged).
void BM_CanvasTransformThroughMenu(benchmark::State& state)
{
    const bool mesh = state.range(0) == 1;
    TPage page;
    if (!preparePage(page)) {
        state.SkipWithError("the page could not be set up");
        return;
    }
    WidgetChild& child = *page.child;
    QAction* command = mesh ? page.window->ui->action_SelectMesh : page.window->ui->action_SelectTransform;
    std::map<std::string, std::vector<double>> ms;
    for (auto _ : state) {
        ms["start"].push_back(timed([&] { command->trigger(); }));
        if (!child.isTransformFloating()) {
            state.SkipWithError("nothing floats");
            return;
        }
        const vorn::CFreeTransform& t = *child.editor().View()->freeTransform;
        const QPointF from = mesh ? widgetPoint(child, t.GetMeshPoint(t.meshColumns / 2, t.meshRows / 2))
                                  : QPointF(60.0, kHeight / 2.0);
        ms["press"].push_back(timed([&] { mouse(child, QEvent::MouseButtonPress, from); }));
        QPointF at = from;
        for (int i = 1; i <= kSteps; ++i) {
            at = from + QPointF(mesh ? 3.0 * i : 0.0, 6.0 * i);
            ms["step"].push_back(timed([&] { mouse(child, QEvent::MouseMove, at); }));
        }
        ms["release"].push_back(timed([&] { mouse(child, QEvent::MouseButtonRelease, at); }));
        if (mesh ? t.GetMeshPoint(t.meshColumns / 2, t.meshRows / 2).x == 0.0 : t.GetAngle() == 0.0) {
            state.SkipWithError("the drag changed nothing");
            return;
        }
        ms["apply"].push_back(timed([&] { command->trigger(); }));
        ms["after"].push_back(timed([&] { QCoreApplication::processEvents(); }));
        if (child.isTransformFloating()) {
            state.SkipWithError("the transform was not applied");
            return;
        }
        state.PauseTiming();
        child.undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, ms);
    state.SetLabel(std::string(mesh ? "mesh" : "transform") + ", A4 600 dpi, 10 layers, 1920x1080 window, " +
                   std::to_string(kSteps) + " steps");
}
BENCHMARK(BM_CanvasTransformThroughMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
