// A pending free transform redrawn while a corner is dragged: a 4000 x 4000
// 32-bit layer lifted whole, shown in a 1920 x 1080 view at zoom 1/2 over a
// white ground, each frame one corner-drag step (a new scale) and the
// view's full render with nearest resampling, as the handles redraw. The
// peer in the same run: Qt's raster painter drawing the same image scaled
// and turned into a 1920 x 1080 picture over white (nearest, then smooth).
// Figures are ms per frame.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/edit/free_transform.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/view_transform.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace vorn;

constexpr int kSide = 4000;

TBpp32 PixelAt(int x, int y)
{
    const auto ch = [](double v) { return static_cast<TBpp32>(127.5 + 127 * std::sin(v)); };
    return 0xff000000u | ch(x / 70.0) << 16 | ch(y / 90.0 + 1) << 8 | ch((x - y) / 110.0);
}

struct TScene {
    CEngineSettings settings;
    std::unique_ptr<CMangaDocument> doc;
    std::unique_ptr<CMangaView> view;
};

TScene& Scene()
{
    static TScene scene = [] {
        TScene s;
        s.doc = std::make_unique<CMangaDocument>(nullptr, &s.settings);
        (void)s.doc->Reset(kSide, kSide);
        CMangaLayer* layer = s.doc->layers.AppendNew();
        layer->document = s.doc.get();
        (void)layer->Resize(kSide, kSide);
        layer->kind = kLayer32bpp;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                layer->store32.SetPixel(x, y, PixelAt(x, y));
        s.doc->SetActiveLayer(0);
        s.doc->RebuildAllLevels();
        s.view = std::make_unique<CMangaView>();
        s.view->SetDocument(s.doc.get());
        s.view->Resize(1920, 1080);
        s.view->transform->SetZoom(0.5);
        s.view->freeTransform->BeginTransform(*s.doc);
        s.view->freeTransform->SetAngle(0.3);
        return s;
    }();
    return scene;
}

void BM_FreeTransformCornerDragRedraw(benchmark::State& state)
{
    TScene& s = Scene();
    CFreeTransform& t = *s.view->freeTransform;
    s.view->compositor->interpolation = 2;
    int frame = 0;
    for (auto _ : state) {
        t.scaleX = t.scaleY = 0.8 + 0.002 * (frame++ % 100);
        s.view->InvalidateTiles();
        s.view->RedrawNearest();
        benchmark::DoNotOptimize(s.view->displayImage.get());
    }
}
BENCHMARK(BM_FreeTransformCornerDragRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: QPainter's scaled, turned draw of the same image.
void BM_QtPainterTransformedDraw(benchmark::State& state)
{
    static QImage source = [] {
        QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<TBpp32*>(image.scanLine(y));
            for (int x = 0; x < kSide; ++x)
                row[x] = PixelAt(x, y);
        }
        return image;
    }();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, state.range(0) != 0);
        const double scale = (0.8 + 0.002 * (frame++ % 100)) * 0.5;
        painter.translate(960, 540);
        painter.rotate(0.3 * 180.0 / 3.14159265358979323846);
        painter.scale(scale, scale);
        painter.drawImage(QPointF(-kSide / 2.0, -kSide / 2.0), source);
        painter.end();
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_QtPainterTransformedDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
