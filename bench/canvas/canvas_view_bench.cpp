// The canvas window's answer to a wheel zoom step and to an undo, through
// the real widget (offscreen): an 8000 x 6000 page of ten layers in a
// 1920 x 1080 window, zoomed to fit. One layer is painted in every tile, the
// other nine hold translucent rectangles.
//
// BM_CanvasWheelZoomToRepaint: one wheel notch handed to the window, eight
// in then eight out around the window's middle, over and over; the time
// from the event to the end of the synchronous repaint it asks for, per
// notch. BM_CanvasUndoFilterToRepaint: a filter over the whole painted
// layer (recorded as filters record it, then every pixel inverted), undone
// and redone through the window's commands, each timed to the end of its
// repaint. Both report median and 99th percentile; the goal is one frame at
// 30 Hz (33 ms).
#include "ui/canvas/widget_child.h"

#include "bench/canvas/fitted_window.h"
#include "bench/canvas/painted_page.h"

#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPageWidth = 8000;
constexpr int kPageHeight = 6000;
constexpr int kLayers = 10;

void report(benchmark::State& state, const char* name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(name) + "_median_ms"] = ms[ms.size() / 2];
    state.counters[std::string(name) + "_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

bool preparePage(WidgetChild& window)
{
    if (!window.newDocument(kPageWidth, kPageHeight, 600, 2))
        return false;
    vorn::CMangaDocument& doc = *window.document();
    if (!bench_support::AddLayerStack(doc, bench_support::TLayerStack{kLayers, 500, 2400, 1800, kLayers / 2}))
        return false;
    doc.SetActiveLayer(kLayers / 2);
    bench_support::ShowFitted(window, kWidth, kHeight);
    return true;
}

void sendWheel(QWidget& w, bool in)
{
    const QPointF at(kWidth / 2.0 + 37, kHeight / 2.0 - 21);
    QWheelEvent e(at, w.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, in ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

void BM_CanvasWheelZoomToRepaint(benchmark::State& state)
{
    WidgetChild window(nullptr);
    if (!preparePage(window)) {
        state.SkipWithError("no memory for the page");
        return;
    }
    std::vector<double> ms;
    QElapsedTimer clock;
    for (auto _ : state) {
        for (int step = 0; step < 16; ++step) {
            clock.start();
            sendWheel(window, step < 8);
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    report(state, "zoom", ms);
    state.SetLabel("8000x6000, 10 layers, 1920x1080 window, wheel notch to repaint");
}
BENCHMARK(BM_CanvasWheelZoomToRepaint)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_CanvasUndoFilterToRepaint(benchmark::State& state)
{
    WidgetChild window(nullptr);
    if (!preparePage(window)) {
        state.SkipWithError("no memory for the page");
        return;
    }
    vorn::CMangaDocument& doc = *window.document();
    vorn::CMangaLayer& layer = *doc.ActiveLayer();
    const vorn::TRect all(0, 0, layer.GetWidth(), layer.GetHeight());
    window.editor().History()->RecordPixels32(layer.store32, all, doc.ActiveIndex(), "Filter");
    for (int row = 0; row < layer.store32.tilesDown; ++row)
        for (int col = 0; col < layer.store32.tilesAcross; ++col)
            if (vorn::CImage32* tile = layer.store32.GetTile(col, row))
                (void)tile->BitOp(4, 0x00ffffffu);
    layer.store32.CompactAll();
    vorn::NotifyLayerRectChanged(doc, layer, all);
    window.requestFullRepaint();
    std::vector<double> undo, redo;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        window.undo();
        undo.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        window.redo();
        redo.push_back(clock.nsecsElapsed() / 1e6);
    }
    report(state, "undo", undo);
    report(state, "redo", redo);
    state.SetLabel("8000x6000, 10 layers, whole-layer filter undone and redone, to repaint");
}
BENCHMARK(BM_CanvasUndoFilterToRepaint)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
