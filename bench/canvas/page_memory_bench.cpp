// The memory a working session holds: an A4 page at 600 dpi (4960 x 7015)
// of ten 32-bit layers, four of them painted in every tile, in a 1920 x 1080
// canvas window; 50 strokes of the default pen through the window, each on
// the next layer in turn, then 20 undo steps. Reports the process's peak
// resident memory (VmHWM) against the layers' raw pixel bytes (ten full
// layers) and against the goal of 1.3 x those bytes plus 150 MB, and the
// resident memory before the strokes and at the end.
//
// Run it alone (--benchmark_filter=BM_PageMemory): the peak is the
// process's, so anything that ran before it counts.
#include "ui/canvas/widget_child.h"

#include "bench/canvas/painted_page.h"
#include "bench/canvas/fitted_window.h"

#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

constexpr int kMemWindowW = 1920;
constexpr int kMemWindowH = 1080;
constexpr int kMemPageW = 4960;
constexpr int kMemPageH = 7015;
constexpr int kMemLayers = 10;
constexpr int kMemStrokes = 50;
constexpr int kMemUndos = 20;

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1;
}

std::string MemLoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void PaintDense(vorn::TiledImage32& store, int k)
{
    bench_support::PaintTiles(store, [k](std::uint32_t gx, std::uint32_t gy) {
        return 0xff000000u | (((gx * 7 + k) & 0xff) << 16) | (((gy * 5) & 0xff) << 8) | ((gx + gy) & 0xff);
    });
}

bool BuildMemoryPage(WidgetChild& window)
{
    if (!window.newDocument(kMemPageW, kMemPageH, 600, 2))
        return false;
    vorn::CMangaDocument& doc = *window.document();
    for (int k = 1; k < kMemLayers; ++k) {
        int index = 0;
        vorn::CMangaLayer* layer = doc.AddLayer32(&index, false);
        if (!layer)
            return false;
        if (k % 2 == 0)
            PaintDense(layer->store32, k);
        else
            (void)layer->store32.FillRect(400 * k, 500 * k, 2400, 1800, 0x80000000u | (0x00131719u * k));
        vorn::NotifyLayerChanged(doc, *layer, true);
    }
    bench_support::ShowFitted(window, kMemWindowW, kMemWindowH);
    return true;
}

void SendMemMouse(QWidget& w, QEvent::Type type, QPointF p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, p, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// Stroke s: a wave across the view, shifted down a little each time.
void MemStroke(QWidget& window, int s)
{
    const auto at = [s](int i) {
        const double t = i / 200.0;
        return QPointF(150.0 + t * 1600.0, 150.0 + 15.0 * s + 120.0 * std::sin(t * 9.0 + s));
    };
    SendMemMouse(window, QEvent::MouseButtonPress, at(0));
    for (int i = 1; i <= 200; ++i)
        SendMemMouse(window, QEvent::MouseMove, at(i));
    SendMemMouse(window, QEvent::MouseButtonRelease, at(200));
    QCoreApplication::processEvents();
}

void BM_PageMemoryStrokesAndUndo(benchmark::State& state)
{
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        WidgetChild window(nullptr);
        if (!BuildMemoryPage(window)) {
            state.SkipWithError("no memory for the page");
            return;
        }
        vorn::CMangaDocument& doc = *window.document();
        before = StatusMegabytes("VmRSS");
        for (int s = 0; s < kMemStrokes; ++s) {
            doc.SetActiveLayer(s % kMemLayers);
            MemStroke(window, s);
        }
        for (int u = 0; u < kMemUndos; ++u) {
            window.undo();
            QCoreApplication::processEvents();
        }
        after = StatusMegabytes("VmRSS");
    }
    const double raw = double(kMemPageW) * kMemPageH * 4 * kMemLayers / (1024.0 * 1024.0);
    const double peak = StatusMegabytes("VmHWM");
    state.counters["peak_MB"] = peak;
    state.counters["raw_MB"] = raw;
    state.counters["goal_MB"] = 1.3 * raw + 150;
    state.counters["peak_over_raw"] = peak / raw;
    state.counters["rss_before_strokes_MB"] = before;
    state.counters["rss_end_MB"] = after;
    state.SetLabel("A4 600 dpi, 10 layers (4 dense), 50 strokes, 20 undos, load " + MemLoadAverage());
}
BENCHMARK(BM_PageMemoryStrokesAndUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
