/*
 * Composes a document's layers into a plain image, away from the canvas. RenderDocumentScaled and
 * RenderDocumentRegion each set the vector previews aside, give the document a temporary view,
 * size new previews for the picture and then call RenderDocumentThroughView, which picks a reduced
 * level and has the compositor walk the layers. The previews and their scale belong to the
 * document and are shared with its other users, so the guard must be in place before
 * SetVectorPreviewSize is called. ShowLayerPreview takes another path: it draws one layer's card
 * into the view's clean copy and queues that as a patch.
 */
#include "engine/view/document_render.h"

#include "engine/document/manga_document.h"
#include "engine/image/image32.h"
#include "engine/image/line_draw.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_scale.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vorn {
namespace {

constexpr TBpp32 kRegionCheckerGround = 0xfff0f0f0u;
constexpr TBpp32 kCardColour = 0xffffffffu;
constexpr std::uint8_t kCardOpacity = 240;
constexpr TBpp32 kInk = 0xff000000u;
constexpr TBpp32 kActiveOutline = 0xffff0000u;
constexpr std::uint8_t kOutlineOpacity = 192;
constexpr int kCardLevels = 7;

// Takes the document's vector preview images and their scale aside for the
// render and puts them back however it ends.
class TVectorPreviewGuard {
public:
    explicit TVectorPreviewGuard(CMangaDocument& doc) : doc_(doc)
    {
        // Both callers create the guard before their temporary view, so it is destroyed after that
        // view, on early returns as well.
        doc.SaveVectorPreview(&scratch_, &image_, &scale_);
    }
    ~TVectorPreviewGuard() { doc_.RestoreVectorPreview(&scratch_, &image_, &scale_); }
    // A copy would run the restore a second time from its own images.
    TVectorPreviewGuard(const TVectorPreviewGuard&) = delete;
    TVectorPreviewGuard& operator=(const TVectorPreviewGuard&) = delete;

private:
    CMangaDocument& doc_;
    CImage32 scratch_;
    CImage32 image_;
    double scale_ = 0.0;
};

// Resizes by 16.16 fixed-point steps through the source. Enlarging at least twofold along either
// axis picks single pixels; otherwise areas are averaged. For 100 columns stretched to 400, rx is
// 0.25 and stepX 16384, so column 7 reads 114688 >> 16 = source column 1. If either image is
// empty, dst is left as it was.
void Resample(const CImage32& src, CImage32& dst)
{
    if (src.width < 1 || src.height < 1 || dst.width < 1 || dst.height < 1)
        return;
    const double rx = static_cast<double>(src.width) / dst.width;
    const double ry = static_cast<double>(src.height) / dst.height;
    const auto stepX = static_cast<std::uint32_t>(rx * 65536.0);
    const auto stepY = static_cast<std::uint32_t>(ry * 65536.0);
    const bool nearest = rx <= 0.5 || ry <= 0.5;
    for (int i = 0; i < dst.height; ++i) {
        TBpp32* row = dst.PixelPtr(0, i);
        for (int j = 0; j < dst.width; ++j) {
            if (nearest) {
                // The product needs 64 bits: it passes 32 bits once the source position reaches
                // 65536.
                const auto sx = static_cast<int>((static_cast<std::uint64_t>(j) * stepX) >> 16);
                const auto sy = static_cast<int>((static_cast<std::uint64_t>(i) * stepY) >> 16);
                row[j] = src.ConstGetPixel(std::min(sx, src.width - 1), std::min(sy, src.height - 1));
            } else {
                row[j] = AreaAverageSample32(src, stepX, stepY, static_cast<std::uint32_t>(j),
                                             static_cast<std::uint32_t>(i));
            }
        }
    }
}

// Level n of a layer's pixels as the card draws it: the store at 0, the
// reduced levels after; 1-bit layers reduce to 8-bit coverage.
struct TCardLevel {
    const TiledImage32* pixels32 = nullptr;
    const TiledImage8* pixels8 = nullptr;
    const TiledImage1* pixels1 = nullptr;
    int width = 0;
    int height = 0;
};

// The member pointer chooses which of the three image fields is set. A null store leaves width and
// height at 0, which DrawLayerCard skips.
template <class T>
TCardLevel CardLevelOf(const TiledImage<T>* store, const TiledImage<T>* TCardLevel::*field)
{
    TCardLevel level;
    if (store) {
        level.*field = store;
        level.width = store->width;
        level.height = store->height;
    }
    return level;
}

TCardLevel CardLevel(const CMangaLayer& layer, int n)
{
    switch (layer.kind) {
    case kLayer32bpp:
        // levels[] starts at the first reduction, so level n sits at index n - 1 and level 0 must
        // come from the store itself.
        return CardLevelOf(n == 0 ? &layer.store32 : layer.levels32.levels[n - 1], &TCardLevel::pixels32);
    case kLayer8bpp:
        return CardLevelOf(n == 0 ? &layer.store8 : layer.levels8.levels[n - 1], &TCardLevel::pixels8);
    case kLayer1bpp:
        if (n == 0)
            return CardLevelOf(&layer.store1, &TCardLevel::pixels1);
        return CardLevelOf(layer.levels1.levels[n - 1], &TCardLevel::pixels8);
    default:
        // Other layer kinds give a level of size 0, so no card is drawn for them.
        return TCardLevel();
    }
}

// Tries the levels from the largest down and stops at the first that fits. For a 3000x2000 layer
// over an 800x600 picture, levels 0 and 1 (1500x1000) are too large; level 2 (750x500) is drawn at
// x 25, y 50.
void DrawLayerCard(CImage32& picture, const CMangaLayer& layer, bool active)
{
    for (int n = 0; n < kCardLevels; ++n) {
        const TCardLevel level = CardLevel(layer, n);
        // This test also ensures that one of the level's image pointers is set, which the last
        // branch below relies on when it dereferences pixels1.
        if (level.width <= 0 || level.height <= 0 || level.width >= picture.width || level.height >= picture.height)
            continue;
        const int x = (picture.width - level.width) / 2;
        const int y = (picture.height - level.height) / 2;
        (void)picture.FillRectBlend(x, y, level.width, level.height, kCardColour, kCardOpacity);
        TPaintOp32 op;
        op.mode = EPaintMode::kColourNormal;
        op.coverageColour = kInk;
        if (level.pixels32)
            (void)BlitTiled32ToImage32(op, picture, x, y, *level.pixels32, 0, 0, level.width, level.height);
        else if (level.pixels8)
            (void)BlitTiled8ToImage32(op, picture, x, y, *level.pixels8, 0, 0, level.width, level.height);
        else
            (void)BlitTiled1ToImage32(op, picture, x, y, *level.pixels1, 0, 0, level.width, level.height);
        (void)DrawRectOutline32(picture, x, y, level.width, level.height, kInk, kOutlineOpacity);
        // Blended over the black outline just drawn, so the order of the two calls decides the
        // colour seen.
        if (active)
            (void)DrawRectOutline32(picture, x, y, level.width, level.height, kActiveOutline, kOutlineOpacity);
        return;
    }
}

} // namespace

void RenderDocumentThroughView(CMangaView& view, CImage32& target, double scale, TBpp32 background)
{
    CMangaDocument* doc = view.document;
    if (!doc)
        return;
    // A picture that may be kept (a thumbnail, a snapshot) always tries.
    (void)MendShownLevels(*doc, false);
    CViewTransform transform(&view);
    transform.SetZoom(scale);
    // Read back from the transform, so that the level choice and the layer walk both use the zoom
    // that SetZoom stored.
    const double zoom = transform.zoom;
    target.Fill(doc->checkerBG ? 0u : background);

    int level = 0;
    double factor = 1.0;
    // Takes the first level whose factor is less than twice the zoom. Zoom 0.25 fails at n = 1
    // (0.25 > 0.25) and stops at n = 2 with factor 0.25; zoom 0.3 stops at n = 1 with factor 0.5.
    // Smaller zooms end at level 6.
    if (zoom <= 0.5) {
        for (int n = 1; n <= 6; ++n) {
            factor = 1.0 / (1 << n);
            level = n;
            if (zoom > factor / 2.0)
                break;
        }
    }
    TLayerWalk walk;
    walk.displayExtras = false;
    // The exact comparison works because powers of two and their quotients are exact in a double.
    // Zoom 0.25 gives 1.0 and draws raster layers; zoom 0.3 gives 0.6 and leaves them out.
    walk.drawRaster = zoom / factor == 1.0;
    walk.skipVectorLayers = true;
    walk.vectorPreviews = true;
    // Layer positions scale by the zoom; the stores by their level.
    view.compositor->WalkLayers(target, TRect(0, 0, 0, 0), static_cast<unsigned>(level), zoom, walk, -1, 0);
    // The ground was cleared to transparent above, so the background can only be put under the
    // layers once they are all composed.
    if (doc->checkerBG)
        (void)target.FlattenOnColor(background);
}

void RenderDocumentScaled(CMangaDocument& document, CImage32& target)
{
    TVectorPreviewGuard guard(document);
    auto view = std::make_unique<CMangaView>();
    view->SetDocument(&document);
    const TBpp32 background = document.checkerBG ? 0xffffffffu : document.bgColor;
    document.SetVectorPreviewSize(target.width, target.height);
    // Read after the previews are sized for the target, so that the picture is rendered at the
    // scale that goes with them.
    const double scale = document.previewScale;
    CImage32 picture;
    // Truncation could bring a thin page to nothing: 10 pixels at 1/16 is 0.625, which becomes 0
    // and is raised to 1. If memory fails here, the target keeps its old pixels.
    if (!picture.Resize(std::max(1, static_cast<int>(document.width * scale)),
                        std::max(1, static_cast<int>(document.height * scale))))
        return;
    RenderDocumentThroughView(*view, picture, scale, background);
    Resample(picture, target);
}

void RenderDocumentRegion(CMangaView& view, CImage32& target, int maxWidth, int maxHeight, double& outScale)
{
    CMangaDocument* doc = view.document;
    outScale = 1.0;
    if (!doc)
        return;
    double scale = 1.0;
    // A 3000x2000 page in 800x800 halves twice, to 0.25 and 750x500. The lower bound ends the loop
    // when a maximum is 0 or negative, which no scale could satisfy; the size test below then
    // returns.
    while ((doc->width * scale > maxWidth || doc->height * scale > maxHeight) && scale > 1e-9)
        scale /= 2.0;
    outScale = scale;
    const int w = static_cast<int>(doc->width * scale);
    const int h = static_cast<int>(doc->height * scale);
    if (w < 2 || h < 2)
        return;
    TVectorPreviewGuard guard(*doc);
    auto temporary = std::make_unique<CMangaView>();
    temporary->SetDocument(doc);
    doc->SetVectorPreviewSize(w, h);
    if (!target.Resize(w, h))
        return;
    RenderDocumentThroughView(*temporary, target, scale, doc->checkerBG ? kRegionCheckerGround : doc->bgColor);
    // The picture was composed through the temporary view, so the mirroring is taken from the
    // caller's view and done here by reversing each row.
    if (view.transform->IsMirrored()) {
        for (int y = 0; y < h; ++y) {
            TBpp32* row = target.PixelPtr(0, y);
            std::reverse(row, row + w);
        }
    }
}

void ShowLayerPreview(CMangaView& view, int index)
{
    if (!view.cleanCopy || !view.displayImage)
        return;
    CImage32& picture = *view.cleanCopy;
    // Starting again from the display image removes a card left by an earlier call.
    if (!picture.Assign(*view.displayImage))
        return;
    CMangaDocument* doc = view.document;
    const CMangaLayer* layer = doc && index >= 0 && index < doc->LayerCount() ? doc->GetLayer(index) : nullptr;
    if (!layer)
        return;
    // The card shows one of the layer's levels, which memory may have left
    // stale since the canvas last mended them.
    (void)MendShownLevels(*doc);
    DrawLayerCard(picture, *layer, index == doc->ActiveIndex());
    // Queued even when no level fitted; the patch then shows the plain display image.
    view.QueueImagePatch(&picture);
}

} // namespace vorn
