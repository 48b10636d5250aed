// The canvas window's answer to the pen: a 1000-sample stroke across a
// 1920 x 1080 canvas window over an A4 page at 600 dpi (4960 x 7015) of ten
// layers, zoomed to fit. Each sample is one mouse move handed to the window;
// the time from the event to the end of the synchronous repaint of its patch
// is taken per sample, and the median and 99th percentile are reported.
//
// The peer in the same run is the plain Qt way of painting: a widget of the
// same size whose move draws the stroke segment with a round QPainter pen
// into a page image of the same size and repaints the segment's screen
// rectangle, scaled from the page (Qt's scribble example, grown to a page).
//
// BM_CanvasAirbrushSampleToRepaint: the same page and window under a 1000 px
// airbrush (a soft dab of radius 700, the size not following the pressure),
// a 200-sample pen stroke; most samples redraw the area of the dabs near
// them and every few lays a dab, so the median is the common sample and the
// 99th percentile one that lays a dab. A pen at 200 Hz leaves 5 ms a sample.
// Beside the wall times it reports the GUI thread's and the process's CPU
// time per sample, the CPU time of a stroke and its minor page faults.
#include "ui/canvas/widget_child.h"

#include "bench/canvas/fitted_window.h"
#include "bench/canvas/painted_page.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPageWidth = 4960;
constexpr int kPageHeight = 7015;
constexpr int kLayers = 10;
constexpr int kSamples = 1000;

QPointF samplePoint(int i)
{
    // A wave across the middle of the view.
    const double t = double(i) / kSamples;
    return {200.0 + t * 1400.0, 540.0 + 200.0 * std::sin(t * 12.0)};
}

void send(QWidget& w, QEvent::Type type, QPointF p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, p, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void report(benchmark::State& state, std::vector<double>& ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["samples"] = static_cast<double>(ms.size());
    state.counters["mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
}

void sendPen(QWidget& w, QEvent::Type type, QPointF p)
{
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent e(type, p, p, QTabletEvent::Stylus, QTabletEvent::Pen, 0.6, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1,
                   button, held);
    QCoreApplication::sendEvent(&w, &e);
}

// A pen stroke through the widget; per-sample times in ms.
std::vector<double> penStroke(QWidget& widget)
{
    std::vector<double> ms;
    ms.reserve(kSamples);
    sendPen(widget, QEvent::TabletPress, samplePoint(0));
    QElapsedTimer clock;
    for (int i = 1; i < kSamples; ++i) {
        clock.start();
        sendPen(widget, QEvent::TabletMove, samplePoint(i));
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    sendPen(widget, QEvent::TabletRelease, samplePoint(kSamples - 1));
    return ms;
}

// A stroke through the widget; per-sample times in ms.
std::vector<double> stroke(QWidget& widget)
{
    std::vector<double> ms;
    ms.reserve(kSamples);
    send(widget, QEvent::MouseButtonPress, samplePoint(0));
    QElapsedTimer clock;
    for (int i = 1; i < kSamples; ++i) {
        clock.start();
        send(widget, QEvent::MouseMove, samplePoint(i));
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    send(widget, QEvent::MouseButtonRelease, samplePoint(kSamples - 1));
    return ms;
}

// The page of ten layers in a window of the benchmark's size, zoomed to fit.
bool preparePage(WidgetChild& window)
{
    if (!window.newDocument(kPageWidth, kPageHeight, 600, 2))
        return false;
    if (!bench_support::AddLayerStack(*window.document(), bench_support::TLayerStack{kLayers, 300, 1200, 900, -1}))
        return false;
    vorn::GetEngineContext()->tools->CurrentBrush()->SetSizeParams(40.0, true, false, 0.0);
    bench_support::ShowFitted(window, kWidth, kHeight);
    return true;
}

// Strokes over the page, each undone untimed; `draw` times its samples.
void timeStrokes(benchmark::State& state, std::vector<double> (*draw)(QWidget&), const char* label)
{
    WidgetChild window(nullptr);
    if (!preparePage(window)) {
        state.SkipWithError("no memory for the page");
        return;
    }
    std::vector<double> all;
    for (auto _ : state) {
        std::vector<double> ms = draw(window);
        all.insert(all.end(), ms.begin(), ms.end());
        state.PauseTiming();
        window.undo();
        state.ResumeTiming();
    }
    report(state, all);
    state.SetLabel(label);
}

void BM_CanvasPenSampleToRepaint(benchmark::State& state)
{
    timeStrokes(state, penStroke, "pen, A4 600 dpi, 10 layers, 1920x1080 window");
}
BENCHMARK(BM_CanvasPenSampleToRepaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CanvasSampleToRepaint(benchmark::State& state)
{
    timeStrokes(state, stroke, "A4 600 dpi, 10 layers, 1920x1080 window");
}
BENCHMARK(BM_CanvasSampleToRepaint)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kAirbrushSamples = 200;
constexpr double kAirbrushSize = 1000.0;

double cpuClockMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Per sample: wall time, the GUI thread's CPU time and the whole process's
// CPU time (the GUI thread plus the pool's work on its behalf). CPU time
// leaves out the waits for a core that other jobs cause, so it shows the work
// a sample does when the wall clock is spoilt; it still grows somewhat with
// load, since the stroke takes a sample that comes late even when it moved
// little, so a slow machine makes more samples draw.
struct SampleTimes {
    std::vector<double> wall;
    std::vector<double> threadCpu;
    std::vector<double> processCpu;
    long pageFaults = 0; // minor faults of the whole process during the strokes
};

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The airbrush stroke: the wave of samplePoint in 200 pen samples.
void airbrushStroke(QWidget& widget, SampleTimes& times)
{
    const auto at = [](int i) { return samplePoint(i * (kSamples - 1) / (kAirbrushSamples - 1)); };
    const long faults0 = minorFaults();
    sendPen(widget, QEvent::TabletPress, at(0));
    QElapsedTimer clock;
    for (int i = 1; i < kAirbrushSamples; ++i) {
        const double thread0 = cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
        const double process0 = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
        clock.start();
        sendPen(widget, QEvent::TabletMove, at(i));
        times.wall.push_back(clock.nsecsElapsed() / 1e6);
        times.threadCpu.push_back(cpuClockMs(CLOCK_THREAD_CPUTIME_ID) - thread0);
        times.processCpu.push_back(cpuClockMs(CLOCK_PROCESS_CPUTIME_ID) - process0);
    }
    sendPen(widget, QEvent::TabletRelease, at(kAirbrushSamples - 1));
    times.pageFaults += minorFaults() - faults0;
}

double percentile(std::vector<double> v, int per100)
{
    std::sort(v.begin(), v.end());
    return v[v.size() * per100 / 100];
}

void BM_CanvasAirbrushSampleToRepaint(benchmark::State& state)
{
    WidgetChild window(nullptr);
    if (!preparePage(window)) {
        state.SkipWithError("no memory for the page");
        return;
    }
    vorn::CBrushInfo* brush = vorn::GetEngineContext()->tools->CurrentBrush();
    const vorn::CBrushInfo before = *brush;
    brush->SetTypeAir();
    brush->SetSizeParams(kAirbrushSize, false, false, 0.0);
    SampleTimes times;
    for (auto _ : state) {
        airbrushStroke(window, times);
        state.PauseTiming();
        window.undo();
        state.ResumeTiming();
    }
    *brush = before;
    std::vector<double> all = times.wall;
    report(state, all);
    // Half the samples or so draw; these show how the drawing ones spread.
    state.counters["p75_ms"] = all[all.size() * 3 / 4];
    state.counters["p90_ms"] = all[all.size() * 9 / 10];
    state.counters["cpu_median_ms"] = percentile(times.threadCpu, 50);
    state.counters["cpu_p99_ms"] = percentile(times.threadCpu, 99);
    state.counters["proc_cpu_median_ms"] = percentile(times.processCpu, 50);
    state.counters["proc_cpu_p99_ms"] = percentile(times.processCpu, 99);
    state.counters["faults_per_stroke"] = static_cast<double>(times.pageFaults) / state.iterations();
    state.counters["cpu_per_stroke_ms"] =
        std::accumulate(times.processCpu.begin(), times.processCpu.end(), 0.0) / state.iterations();
    state.SetLabel("airbrush 1000 px, pen, A4 600 dpi, 10 layers, 1920x1080 window");
}
BENCHMARK(BM_CanvasAirbrushSampleToRepaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// Qt's scribble way, grown to the same page and window.
class ScribblePeer : public QWidget {
public:
    ScribblePeer() : page(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied)
    {
        page.fill(Qt::white);
        setAttribute(Qt::WA_OpaquePaintEvent);
        scale = std::min(double(kWidth) / kPageWidth, double(kHeight) / kPageHeight);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { last = e->localPos() / scale; }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPointF now = e->localPos() / scale;
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::black, 40.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(last, now);
        }
        const QRectF docRect = QRectF(last, now).normalized().adjusted(-22, -22, 22, 22);
        last = now;
        repaint(QRectF(docRect.topLeft() * scale, docRect.bottomRight() * scale).toAlignedRect());
    }
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        const QRect r = e->rect();
        painter.drawImage(r, page, QRectF(r.x() / scale, r.y() / scale, r.width() / scale, r.height() / scale));
    }

private:
    QImage page;
    QPointF last;
    double scale = 1.0;
};

void BM_ScribbleSampleToRepaintPeer(benchmark::State& state)
{
    ScribblePeer peer;
    peer.resize(kWidth, kHeight);
    peer.show();
    QCoreApplication::processEvents();
    std::vector<double> all;
    for (auto _ : state) {
        std::vector<double> ms = stroke(peer);
        all.insert(all.end(), ms.begin(), ms.end());
    }
    report(state, all);
    state.SetLabel("peer: QPainter scribble, same page and window");
}
BENCHMARK(BM_ScribbleSampleToRepaintPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
