// The renderer's state, its targets and the start and end of a stroke.
#include "engine/brush/brush_renderer.h"

#include "engine/blend/paint_op.h"
#include "engine/brush/brush_types.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/clock.h"
#include "platform/random15.h"

#include <cstdint>

namespace vorn {

int g_brushScriptMode = 0;
bool g_brushPreviewDrawing = false;
bool g_brushScriptPreview = false;

namespace {

constexpr int kRandomTableSize = 1024;
CBrushRenderer* g_scriptRenderer = nullptr;
// Shared by all renderers, so a preview of a program brush raises it as well as a stroke on the
// canvas.
int g_scriptStrokeCount = 0;

} // namespace

CBrushRenderer* CurrentScriptRenderer()
{
    return g_scriptRenderer;
}

void SetCurrentScriptRenderer(CBrushRenderer* renderer)
{
    g_scriptRenderer = renderer;
}

int ScriptStrokeCount()
{
    return g_scriptStrokeCount;
}

// Alpha is ignored. Red 255, green 128 and blue 0 add up to 383, the mean is 127 and the level
// 128, which InkBit just counts as ink; a mean of 128 gives 127 and no ink.
std::uint8_t InkLevel8(TBpp32 c)
{
    const int mean = (static_cast<int>(c & 0xff) + static_cast<int>((c >> 8) & 0xff)
                      + static_cast<int>((c >> 16) & 0xff))
        / 3;
    return static_cast<std::uint8_t>(255 - mean);
}

int InkBit(TBpp32 c)
{
    return InkLevel8(c) > 127 ? 1 : 0;
}

CBrushRenderer::CBrushRenderer()
{
    // Fills randomTable so it is not empty before the first stroke. seedFromClock is still true
    // here, so creating a renderer reseeds the engine generator from the clock.
    ResetStrokeRandom();
}

CBrushRenderer::~CBrushRenderer()
{
    CloseScript();
}

void CBrushRenderer::SetTarget32(TiledImage32* store, TiledImage32* saved, TTiledWorkBuffer* work,
                                 TiledImage8* selection)
{
    // Drops the pointers of every depth first, so a null work buffer leaves the plane pointers
    // null instead of pointing into the previous one. The planes are members of work, which must
    // outlive its use here.
    ClearTarget();
    store32 = store;
    saved32 = saved;
    work32 = work;
    selection32 = selection;
    if (work) {
        air32 = &work->plane16;
        plane32a = &work->plane32A;
        wet32 = &work->plane64;
        edgeOuter32 = &work->plane8B;
        edgeInner32 = &work->plane8C;
        plane32b = &work->plane32B;
    }
    // Set even when store is null, which is why the readers below test both the depth and the
    // store.
    depth = 32;
}

void CBrushRenderer::SetTarget8(TiledImage8* store, TiledImage8* saved, TTiledWorkBuffer* work,
                                TiledImage8* selection)
{
    ClearTarget();
    store8 = store;
    saved8 = saved;
    work8 = work;
    selection8 = selection;
    if (work) {
        air8 = &work->plane16;
        edgeOuter8 = &work->plane8B;
        edgeInner8 = &work->plane8C;
        plane8c = &work->plane8D;
    }
    depth = 8;
}

void CBrushRenderer::SetTarget1(TiledImage1* store, TiledImage1* saved, TTiledWorkBuffer* work,
                                TiledImage8* selection)
{
    ClearTarget();
    store1 = store;
    saved1 = saved;
    work1 = work;
    selection1 = selection;
    if (work) {
        air1 = &work->plane16;
        edgeOuter1 = &work->plane8B;
        edgeInner1 = &work->plane8C;
    }
    depth = 1;
}

void CBrushRenderer::ClearTarget()
{
    store32 = saved32 = nullptr;
    selection32 = nullptr;
    work32 = nullptr;
    air32 = nullptr;
    plane32a = plane32b = nullptr;
    wet32 = nullptr;
    edgeOuter32 = edgeInner32 = nullptr;
    store8 = saved8 = selection8 = nullptr;
    work8 = nullptr;
    air8 = nullptr;
    edgeOuter8 = edgeInner8 = plane8c = nullptr;
    store1 = saved1 = nullptr;
    selection1 = nullptr;
    work1 = nullptr;
    air1 = nullptr;
    edgeOuter1 = edgeInner1 = nullptr;
    // With depth 0, PixelGet and PixelGetAlpha return 0, TargetSize is empty, and CoveragePlane
    // and Selection return null.
    depth = 0;
}

void CBrushRenderer::MarkStrokeStart()
{
    strokeStartMs = static_cast<int>(ElapsedMs());
}

void CBrushRenderer::SetCanvasInfo(int width, int height, int dpi, double angle)
{
    canvasWidth = width;
    canvasHeight = height;
    canvasDpi = dpi;
    viewAngle = angle;
    // AddDirtyRect marks this grid, so the canvas size has to be known before a script draws.
    scriptCells.Create(width, height, 128);
}

TBpp32 CBrushRenderer::PixelGet(int x, int y) const
{
    if (depth == 32 && store32)
        return store32->GetPixel(x, y);
    if (depth == 8 && store8) {
        if (x < 0 || y < 0 || x >= store8->width || y >= store8->height)
            return 0xffffffffu;
        // An 8-bit store holds ink, not brightness: 0 is white, and 200 becomes grey 55, or
        // 0xff373737.
        const std::uint32_t g = 255u - store8->GetPixel(x, y);
        return 0xff000000u | (g << 16) | (g << 8) | g;
    }
    if (depth == 1 && store1)
        return (store1->GetPixel(x, y) & 1) ? 0xff000000u : 0xffffffffu;
    return 0;
}

int CBrushRenderer::PixelGetAlpha(int x, int y) const
{
    if (depth == 32 && store32)
        return static_cast<int>(store32->GetPixel(x, y) >> 24);
    if (depth == 8 && store8)
        return store8->GetPixel(x, y);
    if (depth == 1 && store1)
        return (store1->GetPixel(x, y) & 1) ? 255 : 0;
    return 0;
}

void CBrushRenderer::ResetStrokeRandom()
{
    rollerDistance = 0.0;
    strokePoints.clear();
    // Seeding has to come before the table is filled: with seedFromClock off, strokeSeed alone
    // then decides the values.
    EngineRandom().Seed(seedFromClock ? static_cast<std::uint32_t>(ElapsedMs()) : strokeSeed);
    randomTable.clear();
    randomTable.reserve(kRandomTableSize);
    for (int i = 0; i < kRandomTableSize; ++i)
        randomTable.push_back(Random15());
}

namespace {

// "色補充" (refill) of each mixing type; the paint keeps 1 - refill / 100 of
// the canvas colour at the start.
double KeepOfCanvas(const CBrushInfo& brush, int rendererType)
{
    // These slots mirror the presets, where 色補充 sits at 1, 5 and 7. Another renderer type keeps
    // the whole canvas colour, 1.0.
    int slot = -1;
    if (rendererType == kBrushWatercolor)
        slot = 1;
    else if (rendererType == kBrushBitmapWc)
        slot = 5;
    else if (rendererType == kBrushScatterWc)
        slot = 7;
    if (slot < 0)
        return 1.0;
    return 1.0 - brush.options.value[slot] / 100.0;
}

// The 17 x 17 points over the square of side a / 2 around (x0, y0).
template <class TVisit>
void VisitPickUpGrid(double x0, double y0, double a, TVisit&& visit)
{
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) {
            // With a = 64 and x0 = 100 the columns run from 84 to 116 in steps of 2. For a small
            // dab several points fall on the same pixel and it counts more than once, so there are
            // 289 visits at any size.
            const double px = x0 - a / 4.0 + j * a / 32.0;
            const double py = y0 - a / 4.0 + i * a / 32.0;
            visit(static_cast<int>(px), static_cast<int>(py));
        }
    }
}

} // namespace

void CBrushRenderer::BeginStrokePickUp32(const TStrokePath& path, const TStrokeDrawParams& params,
                                         CBrushInfo& brush, double keep)
{
    const TStrokeSample& s = path.samples.front();
    // Measured at pressure 1.0, so a light first touch does not shrink the area sampled.
    const double a = brush.PressureSizeOf(params.size, 1.0);
    std::uint64_t sumA = 0;
    std::uint64_t sumR = 0;
    std::uint64_t sumG = 0;
    std::uint64_t sumB = 0;
    int n = 0;
    VisitPickUpGrid(s.x, s.y, a, [&](int px, int py) {
        const TBpp32 c = store32->GetPixel(px, py);
        const std::uint32_t alpha = c >> 24;
        // Colours are weighted by alpha, so fully transparent pixels lower the average alpha
        // without tinting the colour.
        sumA += alpha;
        sumR += ((c >> 16) & 0xff) * alpha;
        sumG += ((c >> 8) & 0xff) * alpha;
        sumB += (c & 0xff) * alpha;
        ++n;
    });
    TBpp32 average = 0;
    // The test avoids dividing by zero over an empty area, where the average stays 0. If 100 of
    // the 289 points are opaque red and the rest empty, alpha is 25500 / 289 = 88 and red stays
    // 255.
    if (sumA != 0) {
        average = static_cast<TBpp32>((sumA / n) << 24 | (sumR / sumA) << 16 | (sumG / sumA) << 8 | (sumB / sumA));
    }
    brush.mix.InitFromCanvas32(average, params.colour, keep);
}

void CBrushRenderer::BeginStrokePickUp8(const TStrokePath& path, const TStrokeDrawParams& params,
                                        CBrushInfo& brush, double keep)
{
    const TStrokeSample& s = path.samples.front();
    const double a = brush.PressureSizeOf(params.size, 1.0);
    std::uint64_t sum = 0;
    int n = 0;
    VisitPickUpGrid(s.x, s.y, a, [&](int px, int py) {
        sum += store8->GetPixel(px, py);
        ++n;
    });
    // One channel needs no weighting, and n is 289 here, never 0.
    brush.mix.InitFromCanvas8(static_cast<std::uint8_t>(sum / n), params.colour, keep);
}

void CBrushRenderer::BeginStroke(const TStrokePath& path, const TStrokeDrawParams& params)
{
    // The pick-up methods and the lines below read samples.front(), which needs at least one
    // sample.
    if (path.samples.empty())
        return;
    if (CBrushInfo* brush = path.brush; brush && brush->IsMixingType()) {
        // The refill slot is chosen by the renderer's type, not by brush->type, so the two have to
        // agree for the right option to be read. A 1-bit target gets no pick-up.
        const double keep = KeepOfCanvas(*brush, type);
        if (depth == 32 && store32)
            BeginStrokePickUp32(path, params, *brush, keep);
        else if (depth == 8 && store8)
            BeginStrokePickUp8(path, params, *brush, keep);
    }
    if (type == kBrushProgram)
        ++g_scriptStrokeCount;
    // Gives the distance to the last dab a starting point before a dab has been drawn.
    lastDabX = path.samples.front().x;
    lastDabY = path.samples.front().y;
}

void CBrushRenderer::Release()
{
    TPaintOp32 op32;
    TPaintOp8 op8;
    if (depth == 32 && store32 && saved32)
        store32->BlitRect(op32, 0, 0, *saved32, 0, 0, saved32->width, saved32->height);
    else if (depth == 8 && store8 && saved8)
        store8->BlitRect(op8, 0, 0, *saved8, 0, 0, saved8->width, saved8->height);
    else if (depth == 1 && store1 && saved1)
        store1->BlitRect(op8, 0, 0, *saved1, 0, 0, saved1->width, saved1->height);
    // In this mode the script's paint is held in the coverage plane, so restoring the store alone
    // would leave it to be composited later.
    if (g_brushScriptMode == 1) {
        if (TiledImage8* coverage = CoveragePlane())
            coverage->Clear();
    }
    // The store is back to its saved pixels, so the areas marked by script drawing no longer
    // apply.
    scriptDirty.Clear();
    scriptCells.ClearAll();
}

void CBrushRenderer::CloseScript()
{
    scriptState.reset();
    scriptLoaded = false;
    scratch32.reset();
    scratch8.reset();
    scratch1.reset();
    // Withdraws the pointer only when it is this renderer's own, so closing a preview's renderer
    // does not unregister another one.
    if (g_scriptRenderer == this)
        g_scriptRenderer = nullptr;
}

TiledImage8* CBrushRenderer::CoveragePlane() const
{
    TTiledWorkBuffer* work = depth == 32 ? work32 : depth == 8 ? work8 : depth == 1 ? work1 : nullptr;
    return work ? &work->plane8A : nullptr;
}

TiledImage8* CBrushRenderer::Selection() const
{
    return depth == 32 ? selection32 : depth == 8 ? selection8 : depth == 1 ? selection1 : nullptr;
}

void CBrushRenderer::AddDirtyPoint(int x, int y)
{
    AddDirtyRect(TRect(x, y, 1, 1));
}

TSize CBrushRenderer::TargetSize() const
{
    if (depth == 32 && store32)
        return TSize{store32->width, store32->height};
    if (depth == 8 && store8)
        return TSize{store8->width, store8->height};
    if (depth == 1 && store1)
        return TSize{store1->width, store1->height};
    return TSize{};
}

void CBrushRenderer::AddDirtyRect(const TRect& r)
{
    TRect inside = r;
    const TSize size = TargetSize();
    // A store 100 pixels wide cuts a rectangle at x 90 with width 50 down to width 10. One that
    // lies wholly outside ends at the check below and widens nothing.
    inside.ClipToSize(size.width, size.height);
    if (inside.width <= 0 || inside.height <= 0)
        return;
    scriptDirty.Unite(inside);
    scriptCells.MarkRect(inside);
}

bool CBrushRenderer::ScriptAreaLarge() const
{
    TRect bounds;
    scriptCells.GetDirtyBounds(bounds);
    // A span of exactly 1000 does not count as large; one side above it is enough.
    return bounds.width > 1000 || bounds.height > 1000;
}

} // namespace vorn
