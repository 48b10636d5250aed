// The pixel stores of image and text objects, their reduced levels and the
// small preview every object carries for the panels.
#include "engine/compose/tiled_blit.h"
#include "engine/document/vector_object.h"
#include "engine/image/image1.h"
#include "engine/image/line_draw.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_scale.h"

namespace vorn {

namespace {

constexpr TBpp32 kSketchColour = 0xff000000u;
constexpr std::uint8_t kSketchOpacity = 64;

// The store sized to the plain image and its pixels copied in; false when
// the store cannot be sized or the copy fails.
template <class TOp, class TStore, class TImage, class TBlit>
bool CopyImageIntoStore(TStore& store, const TImage& source, TBlit blit)
{
    if (!store.Resize(source.width, source.height))
        return false;
    TOp op;
    op.mode = EPaintMode::kCopy;
    return blit(op, store, 0, 0, source, 0, 0, source.width, source.height);
}

} // namespace

bool CMangaVectorObject::RebuildPixelLevels()
{
    switch (bpp) {
    case 32:
        levels32.base = &image32;
        return ResizeLevels32(levels32) && RecomputeLevels32(levels32);
    case 8:
        levels8.base = &image8;
        return ResizeLevels8(levels8) && RecomputeLevels8(levels8);
    case 1:
        levels1.base = &image1;
        return ResizeLevels1(levels1) && RecomputeLevels1(levels1);
    default:
        return true;
    }
}

bool CMangaVectorObject::MendLevels()
{
    switch (bpp) {
    case 32:
        return MendLevels32(levels32);
    case 8:
        return MendLevels8(levels8);
    case 1:
        return MendLevels1(levels1);
    default:
        return true;
    }
}

bool CMangaVectorObject::SetImage32(const TiledImage32& source, int newKind)
{
    bpp = 32;
    kind = newKind;
    const bool ok = image32.Assign(source);
    box = TRect(0, 0, image32.width, image32.height);
    return Update() && ok;
}

bool CMangaVectorObject::SetImage8(const TiledImage8& source, int newKind)
{
    bpp = 8;
    kind = newKind;
    const bool ok = image8.Assign(source);
    box = TRect(0, 0, image8.width, image8.height);
    return Update() && ok;
}

bool CMangaVectorObject::SetImage1(const TiledImage1& source, int newKind)
{
    bpp = 1;
    kind = newKind;
    const bool ok = image1.Assign(source);
    box = TRect(0, 0, image1.width, image1.height);
    return Update() && ok;
}

bool CMangaVectorObject::SetImageFrom32(const CImage32& source, int newKind)
{
    bpp = 32;
    kind = newKind;
    const bool ok = CopyImageIntoStore<TPaintOp32>(image32, source, BlitImage32ToTiled32);
    box = TRect(0, 0, source.width, source.height);
    return Update() && ok;
}

bool CMangaVectorObject::SetImageFrom8(const CImage8& source, int newKind)
{
    bpp = 8;
    kind = newKind;
    const bool ok = CopyImageIntoStore<TPaintOp8>(image8, source, BlitImage8ToTiled8);
    box = TRect(0, 0, source.width, source.height);
    return Update() && ok;
}

bool CMangaVectorObject::SetImageFrom1(const CImage1& source, int newKind)
{
    bpp = 1;
    kind = newKind;
    const bool ok = CopyImageIntoStore<TPaintOp8>(image1, source, BlitImage1ToTiled1);
    box = TRect(0, 0, source.width, source.height);
    return Update() && ok;
}

bool CMangaVectorObject::Update()
{
    const bool ok = RebuildPixelLevels();
    UpdateIcon();
    return RenderPreview(preview, preview8) && ok;
}

void CMangaVectorObject::UpdateIcon()
{
    int w = kPreviewSide;
    int h = kPreviewSide;
    TRect fitted(0, 0, w, h);
    if (kind == kVectorImage || kind == kVectorText) {
        int sw = 0;
        int sh = 0;
        if (bpp == 32) {
            sw = image32.width;
            sh = image32.height;
        } else if (bpp == 8) {
            sw = image8.width;
            sh = image8.height;
        } else if (bpp == 1) {
            sw = image1.width;
            sh = image1.height;
        }
        FitAspect(kPreviewSide, kPreviewSide, sw, sh, fitted);
    } else if (kind == kVectorComicGuide) {
        fitted = open ? TRect(0, 0, 40, 28) : TRect(0, 0, 28, 40);
    } else {
        const TRect b = GetBounds();
        FitAspect(kPreviewSide, kPreviewSide, b.width, b.height, fitted);
    }
    w = std::max(1, fitted.width);
    h = std::max(1, fitted.height);
    (void)preview.Resize(w, h);
    (void)preview8.Resize(w, h);
    preview.Fill(0xffffffffu);
    (void)preview8.Fill(0);
}

bool CMangaVectorObject::RenderPreview(CImage32& image, CImage8& image8Out)
{
    if (kind == kVectorImage || kind == kVectorText) {
        switch (bpp) {
        case 32:
            return ScaleTiled32ToImage32(image, image32, 0, 0, image.width, image.height, kScaleBoxAverage, nullptr);
        case 8:
            return ScaleTiled8ToImage8(image8Out, image8, 0, 0, image8Out.width, image8Out.height, kScaleBoxAverage,
                                       nullptr);
        case 1:
            return ScaleTiled1ToImage8(image8Out, image1, 0, 0, image8Out.width, image8Out.height, kScaleBoxAverage,
                                       nullptr);
        default:
            return true;
        }
    }
    if (kind == kVectorComicGuide) {
        image.Fill(0xffffffffu);
        const int w = image.width;
        const int h = image.height;
        if (!open) {
            (void)DrawRectOutline32(image, 4, 4, w - 8, h - 8, kSketchColour, kSketchOpacity);
            (void)DrawRectOutline32(image, 8, 8, w - 16, h - 16, kSketchColour, kSketchOpacity);
        } else {
            const int half = w / 2;
            (void)DrawRectOutline32(image, 3, 3, half - 6, h - 6, kSketchColour, kSketchOpacity);
            (void)DrawRectOutline32(image, 6, 6, half - 12, h - 12, kSketchColour, kSketchOpacity);
            (void)DrawRectOutline32(image, half + 3, 3, half - 6, h - 6, kSketchColour, kSketchOpacity);
            (void)DrawRectOutline32(image, half + 6, 6, half - 12, h - 12, kSketchColour, kSketchOpacity);
            (void)DrawLine32(image, half, 0, half, h, kSketchColour, kSketchOpacity);
        }
        return true;
    }
    TRect r = GetBounds();
    if (kind != kVectorScene3D)
        r.Inflate(r.width / 8, r.height / 8);
    const double sx = static_cast<double>(image.width) / r.width;
    const double sy = static_cast<double>(image.height) / r.height;
    image.Fill(0);
    TVectorRenderParams params;
    params.offsetX = -sx * r.x;
    params.offsetY = -sy * r.y;
    params.scaleX = sx;
    params.scaleY = sy;
    params.aaMode = 1;
    // A preview draws a scene at its own scale; the guides that snapping
    // reads stay those of the last display raster.
    const std::vector<T3DGuideSegment> segments = view3d.guideSegments;
    const TPointList vanishing = view3d.vanishingPoints;
    const std::vector<double> parallels = view3d.parallelAngles;
    (void)Draw(image, params);
    view3d.guideSegments = segments;
    view3d.vanishingPoints = vanishing;
    view3d.parallelAngles = parallels;
    return true;
}

} // namespace vorn
