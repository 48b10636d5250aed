// The dock panels' drawing, on the paths a user waits for.
//
// Layer list: a document of 1000 layers (groups of ten in 100 folders, some
// clipping, masks and 8-bit layers) shown in a 300 x 800 list scrolled to
// its middle: the full repaint of the list image (what every pointer event
// in the panel costs), and a hover move plus that repaint. The peer in the
// same run is Qt's own QListWidget of 1000 items with a 36 x 36 icon and a
// text each, rendered at the same size.
//
// Navigator: an A4 page at 600 dpi (4960 x 7015) of 10 layers; after a
// 40 x 40 dab (pixels and reduced levels, not timed), the navigator's update
// for a 200 x 280 panel: the composite at the preview scale, the resampling
// into the miniature and the drawing of the frame. bench/panels/
// vips_thumbnail.sh times libvips reducing one flattened page of that size
// to the same miniature.
#include "ui/panels/layer_list_view.h"
#include "engine/view/navigator_view.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vorn;

// --- Layer list ------------------------------------------------------------------------------

constexpr int kListLayers = 1000;
constexpr int kListWidth = 300;
constexpr int kListHeight = 800;

struct TListPage {
    CEngineSettings settings;
    std::unique_ptr<CMangaDocument> doc;
    std::unique_ptr<CMangaView> view;
};

TListPage& ListPage()
{
    static TListPage page = [] {
        TListPage p;
        p.doc = std::make_unique<CMangaDocument>(nullptr, &p.settings);
        (void)p.doc->Create(256, 256, 2);
        int index = 0;
        while (p.doc->LayerCount() < kListLayers) {
            const int k = p.doc->LayerCount();
            CMangaLayer* layer = k % 10 == 9 ? p.doc->AddFolder(&index, false)
                                 : k % 7 == 3 ? p.doc->AddLayer8(&index, false, 0)
                                              : p.doc->AddLayer32(&index, false);
            layer->name = L"Layer " + std::to_wstring(k);
            layer->clipping = k % 10 == 2 ? 1 : 0;
            layer->masking = k % 10 == 5 && layer->kind == kLayer8bpp ? 1 : 0;
            if (layer->kind == kLayer32bpp)
                (void)layer->store32.FillRect(k % 100, k % 80, 90, 70, 0xff000000u | (0x01030507u * k));
        }
        // Each folder holds the nine layers below it.
        for (int k = 0; k < p.doc->LayerCount(); ++k) {
            CMangaLayer* layer = p.doc->GetLayer(k);
            layer->parentId = k % 10 == 9 ? -1 : p.doc->GetLayer(k - k % 10 + 9)->id;
            layer->UpdateThumbnail();
        }
        p.doc->SetActiveLayer(kListLayers / 2);
        p.view = std::make_unique<CMangaView>();
        p.view->SetDocument(p.doc.get());
        return p;
    }();
    return page;
}

void BM_LayerListRepaint(benchmark::State& state)
{
    TListPage& page = ListPage();
    CLayerListView list;
    QScrollBar bar(Qt::Vertical);
    list.Attach(&bar, 0);
    list.compactThumbnailColumn = false;
    list.Resize(page.view.get(), kListWidth, kListHeight);
    // Rows from the middle of the table, the pointer over one of them.
    bar.setValue(bar.maximum() / 2);
    list.pointerX = 150;
    list.pointerY = 300;
    for (auto _ : state) {
        list.Paint(nullptr, page.view.get());
        benchmark::DoNotOptimize(list.Image().Image());
    }
    state.SetLabel("1000 layers, 300x800 list");
}
BENCHMARK(BM_LayerListRepaint)->Unit(benchmark::kMillisecond);

void BM_LayerListHoverMove(benchmark::State& state)
{
    TListPage& page = ListPage();
    CLayerListView list;
    QScrollBar bar(Qt::Vertical);
    list.Attach(&bar, 0);
    list.Resize(page.view.get(), kListWidth, kListHeight);
    bar.setValue(bar.maximum() / 2);
    int y = 0;
    for (auto _ : state) {
        y = (y + 7) % kListHeight;
        benchmark::DoNotOptimize(list.OnPointerMove(page.view.get(), 150, y));
        list.Paint(nullptr, page.view.get());
    }
    state.SetLabel("move + repaint, 1000 layers");
}
BENCHMARK(BM_LayerListHoverMove)->Unit(benchmark::kMillisecond);

void BM_QListWidgetRepaintPeer(benchmark::State& state)
{
    QListWidget widget;
    QPixmap icon(36, 36);
    icon.fill(Qt::darkCyan);
    widget.setIconSize(QSize(36, 36));
    for (int k = 0; k < kListLayers; ++k)
        widget.addItem(new QListWidgetItem(QIcon(icon), QStringLiteral("Layer %1").arg(k)));
    widget.resize(kListWidth, kListHeight);
    widget.scrollToItem(widget.item(kListLayers / 2));
    QImage target(kListWidth, kListHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        widget.render(&painter);
    }
    state.SetLabel("peer: QListWidget, 1000 items, 300x800");
}
BENCHMARK(BM_QListWidgetRepaintPeer)->Unit(benchmark::kMillisecond);

// --- Navigator ---------------------------------------------------------------------------------

constexpr int kPageWidth = 4960;
constexpr int kPageHeight = 7015;
constexpr int kPageLayers = 10;

struct TA4Page {
    CEngineSettings settings;
    std::unique_ptr<CMangaDocument> doc;
    std::unique_ptr<CMangaView> view;
};

TA4Page& A4Page()
{
    static TA4Page page = [] {
        TA4Page p;
        p.doc = std::make_unique<CMangaDocument>(nullptr, &p.settings);
        (void)p.doc->Create(kPageWidth, kPageHeight, 2);
        p.doc->GetLayer(0)->store32.Fill(0xffffffffu);
        int index = 0;
        for (int k = 1; k < kPageLayers; ++k) {
            CMangaLayer* layer = p.doc->AddLayer32(&index, false);
            const TBpp32 colour = (static_cast<TBpp32>(96 + 12 * k) << 24) | (0x00305090u * static_cast<TBpp32>(k + 1));
            (void)layer->store32.FillRect(37 * k, 101 * k, kPageWidth - 300 - 41 * k, kPageHeight - 500 - 97 * k,
                                          colour);
            for (int r = 0; r < 6; ++r)
                (void)layer->store32.FillRect(300 + 700 * r + 13 * k, 900 * r + 7 * k, 333, 517,
                                              0xff000000u | (0x1f3f5fu * static_cast<TBpp32>(r)));
        }
        p.doc->RebuildAllLevels();
        p.view = std::make_unique<CMangaView>();
        p.view->SetDocument(p.doc.get());
        p.view->Resize(1920, 1080);
        p.view->transform->SetZoom(0.25);
        return p;
    }();
    return page;
}

void BM_NavigatorAfterStroke(benchmark::State& state)
{
    TA4Page& page = A4Page();
    CNavigatorView navi;
    int stamp = 1;
    navi.Render(page.view.get(), 200, 280, true, stamp, true);
    CMangaLayer& layer = *page.doc->ActiveLayer();
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int x = 2000 + (k % 40) * 3;
        ++k;
        (void)layer.store32.FillRect(x, 3000, 40, 40, 0xff102030u + static_cast<TBpp32>(k));
        layer.UpdateLevelsInRect(x, 3000, 40, 40);
        page.doc->MarkDirty(x, 3000, 40, 40);
        state.ResumeTiming();
        // The stroke's undo record raised the serial: the navigator renders.
        navi.Render(page.view.get(), 200, 280, true, ++stamp, false);
        navi.Draw(nullptr, page.view.get());
        benchmark::DoNotOptimize(navi.image->Image());
    }
    state.SetLabel("A4 600 dpi, 10 layers, 200x280 navigator");
}
BENCHMARK(BM_NavigatorAfterStroke)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
