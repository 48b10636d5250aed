#include "engine/view/material_paste.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/material_commands.h"
#include "engine/filter/texture_fill.h"
#include "engine/image/picture_file.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"

#include <QString>

#include <cmath>
#include <new>

namespace vorn {
namespace {

constexpr double kNoLevelZoom = 1.0 / 128.0;
// Pictures larger than this on a side are refused rather than tiled.
constexpr int kMaxMaterialSide = 16384;

bool IsGreyImage(const QImage& image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x]))
                return false;
    }
    return true;
}

// True when the angle turns the pattern (a NaN counts as turning).
bool Turned(double angle)
{
    return !(angle == 0.0);
}

} // namespace

namespace {

// The seven reduced levels, empty; level 0 stays null until a material of
// that depth is held. A level that cannot be made stays null and is skipped.
template <class TBase, class TLevel>
void CreateLevelsOrNull(TTilePyramid<TBase, TLevel>& pyramid)
{
    pyramid.base = nullptr;
    for (TiledImage<TLevel>*& level : pyramid.levels)
        level = new (std::nothrow) TiledImage<TLevel>();
}

template <class TLevel>
void EmptyLevels(TiledImage<TLevel>* const (&levels)[kReducedLevelCount])
{
    for (TiledImage<TLevel>* level : levels)
        if (level)
            level->Clear();
}

} // namespace

CMangaMaterialPaste::CMangaMaterialPaste(CEngineSettings* engineSettings) : settings(engineSettings)
{
    CreateLevelsOrNull(levels32);
    CreateLevelsOrNull(levels8);
    CreateLevelsOrNull(levels1);
}

CMangaMaterialPaste::~CMangaMaterialPaste()
{
    DeleteLevels32(levels32);
    DeleteLevels8(levels8);
    DeleteLevels8(levels1);
}

bool CMangaMaterialPaste::HasPath(const std::wstring& p, bool) const
{
    return path == p;
}

void CMangaMaterialPaste::Reset()
{
    EmptyLevels(levels32.levels);
    EmptyLevels(levels8.levels);
    EmptyLevels(levels1.levels);
    levels32.base = nullptr;
    levels8.base = nullptr;
    levels1.base = nullptr;
    pixels32.Clear();
    pixels8.Clear();
    pixels1.Clear();
    bpp = 0;
    path.clear();
}

bool CMangaMaterialPaste::Load(const std::wstring& file, bool isTile)
{
    const TPicture picture = ReadPicture(QString::fromStdWString(file), kMaxMaterialSide);
    return picture.result == EPictureRead::Ok && LoadImage(picture.image, file, isTile);
}

bool CMangaMaterialPaste::LoadImage(const QImage& source, const std::wstring& name, bool isTile)
{
    if (source.isNull() || source.width() > kMaxMaterialSide || source.height() > kMaxMaterialSide)
        return false;
    const int w = source.width();
    const int h = source.height();
    const bool mono = source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB;
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return false;
    const int depth = mono ? 1 : (IsGreyImage(argb) ? 8 : 32);
    // Everything is sized before the material held so far is let go.
    TiledImage32 new32;
    TiledImage8 new8;
    TiledImage1 new1;
    if ((depth == 32 && !new32.Resize(w, h)) || (depth == 8 && !new8.Resize(w, h))
        || (depth == 1 && !new1.Resize(w, h)))
        return false;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x];
            if (depth == 32) {
                new32.SetPixel(x, y, static_cast<TBpp32>(c));
            } else if (depth == 8) {
                // Ink: darkness weighted by opacity.
                new8.SetPixel(x, y, static_cast<TBpp8>((255 - qGray(c)) * qAlpha(c) / 255));
            } else if (qAlpha(c) >= 128 && qGray(c) < 128) {
                new1.SetPixel(x, y, 1);
            }
        }
    }
    Reset();
    path = name;
    repeat = isTile;
    bpp = depth;
    if (depth == 32) {
        (void)pixels32.Assign(new32);
        pixels32.CompactAll();
        levels32.base = &pixels32;
        if (ResizeLevels32(levels32))
            (void)RecomputeLevels32(levels32);
    } else if (depth == 8) {
        (void)pixels8.Assign(new8);
        pixels8.CompactAll();
        levels8.base = &pixels8;
        if (ResizeLevels8(levels8))
            (void)RecomputeLevels8(levels8);
    } else {
        (void)pixels1.Assign(new1);
        pixels1.CompactAll();
        levels1.base = &pixels1;
        if (ResizeLevels1(levels1))
            (void)RecomputeLevels1(levels1);
    }
    return true;
}

int CMangaMaterialPaste::LevelForZoom(double z, double& outScale)
{
    outScale = 1.0;
    if (z > 0.5)
        return 0;
    for (int n = 1; n <= 6; ++n) {
        if (z > std::ldexp(1.0, -(n + 1))) {
            outScale = std::ldexp(1.0, -n);
            return n;
        }
    }
    return -1;
}

const TiledImage32* CMangaMaterialPaste::Level32(int n) const
{
    if (n == 0)
        return levels32.base;
    return n > 0 && n <= kReducedLevelCount ? levels32.levels[n - 1] : nullptr;
}

const TiledImage8* CMangaMaterialPaste::Level8(int n) const
{
    if (n == 0)
        return levels8.base;
    return n > 0 && n <= kReducedLevelCount ? levels8.levels[n - 1] : nullptr;
}

bool CMangaMaterialPaste::Begin(CMangaView& view, double x, double y)
{
    anchorX = x;
    anchorY = y;
    shiftX = 0.0;
    shiftY = 0.0;
    rotation = 0.0;
    zoom = 1.0;
    return UpdatePreview(view, false);
}

bool CMangaMaterialPaste::BeginAtScreen(CMangaView& view, double vx, double vy)
{
    double x = 0.0;
    double y = 0.0;
    view.ViewToDoc(vx, vy, x, y);
    return Begin(view, x, y);
}

bool CMangaMaterialPaste::MoveBy(CMangaView& view, double dx, double dy, bool live)
{
    const double z = view.transform->zoom;
    const double step = z > kNoLevelZoom ? 1.0 / z : 1.0;
    shiftX -= dx * step / zoom;
    shiftY -= dy * step / zoom;
    return UpdatePreview(view, live);
}

bool CMangaMaterialPaste::SetRotation(CMangaView& view, double radians, bool live)
{
    rotation = radians;
    return UpdatePreview(view, live);
}

bool CMangaMaterialPaste::SetZoom(CMangaView& view, double z, bool live)
{
    zoom = z;
    return UpdatePreview(view, live);
}

bool CMangaMaterialPaste::PreviewParams(const CMangaView& view, bool live, TTextureParams& out) const
{
    const CMangaDocument* document = view.document;
    const CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer)
        return false;
    double b = 1.0;
    const int level = LevelForZoom(view.transform->zoom, b);
    out = TTextureParams();
    out.opacity = 255;
    out.hueShift = 0.0;
    out.levelScale = b;
    out.maskOffsetX = SaturatingTruncToInt(layer->ofsx * b);
    out.maskOffsetY = SaturatingTruncToInt(layer->ofsy * b);
    out.offsetX = SaturatingTruncToInt(shiftX);
    out.offsetY = SaturatingTruncToInt(shiftY);
    out.zoom = zoom;
    out.angle = rotation;
    out.bilinear = Turned(rotation) && !live;
    out.repeat = repeat;
    out.centreX = SaturatingTruncToInt(anchorX);
    out.centreY = SaturatingTruncToInt(anchorY);
    out.opaqueBlend = layer->protectAlpha != 0;
    out.binarize = false;
    // A 1-bit material draws its full-size pattern even where no level
    // serves the zoom; the others draw nothing there.
    return bpp == 1 || ((bpp == 32 || bpp == 8) && level >= 0);
}

bool CMangaMaterialPaste::UpdatePreview(CMangaView& view, bool live)
{
    CFilterPreview& preview = *view.filterPreview;
    preview.Refresh(32);
    const TRect rect = preview.ComputeVisibleRect();
    CMangaDocument* document = view.document;
    if (!document || !document->ActiveLayer() || rect.IsNull())
        return true;
    const CMangaLayer& layer = *document->ActiveLayer();
    const TiledImage8* mask = preview.maskLevel;
    TTextureParams params;
    if (!PreviewParams(view, live, params))
        return true;
    double b = 1.0;
    const int level = LevelForZoom(view.transform->zoom, b);
    const TDabDither* dither = settings ? &settings->dither : nullptr;
    // The preview image of the layer's depth; a 1-bit layer previews into
    // its grey image where the pattern is grey or the view is zoomed out.
    const auto targets = [&](bool bitsAllowed, TiledImage32*& t32, TiledImage8*& t8, TiledImage1*& t1) {
        t32 = layer.kind == kLayer32bpp ? &preview.preview32 : nullptr;
        t8 = layer.kind == kLayer8bpp || (layer.kind == kLayer1bpp && !bitsAllowed) ? &preview.preview8 : nullptr;
        t1 = layer.kind == kLayer1bpp && bitsAllowed ? &preview.preview1 : nullptr;
        return t32 || t8 || t1;
    };
    TiledImage32* t32 = nullptr;
    TiledImage8* t8 = nullptr;
    TiledImage1* t1 = nullptr;
    if (bpp == 32 || bpp == 8) {
        if (!targets(view.transform->zoom > 0.5, t32, t8, t1))
            return true;
        if (bpp == 32) {
            if (const TiledImage32* pattern = Level32(level))
                FillTexture32(t32, t8, t1, rect, mask, pattern, params, dither);
        } else if (const TiledImage8* pattern = Level8(level)) {
            FillTexture8(t32, t8, t1, rect, mask, pattern, params, dither);
        }
    } else if (bpp == 1) {
        // Reduced 1-bit levels are coverage, drawn as ink.
        const TiledImage8* coverage = level >= 1 && level <= 6 ? levels1.levels[level - 1] : nullptr;
        if (!targets(!coverage, t32, t8, t1))
            return true;
        if (coverage)
            FillTexture8(t32, t8, t1, rect, mask, coverage, params, dither);
        else
            FillTexture1(t32, t8, t1, rect, mask, &pixels1, params, dither);
    }
    return true;
}

bool CMangaMaterialPaste::ApplyParams(const TEditContext& context, TTextureParams& out, int& outLevel) const
{
    const CMangaLayer* layer = context.document ? context.document->ActiveLayer() : nullptr;
    if (!layer || (bpp != 32 && bpp != 8))
        return false;
    double h = 1.0;
    outLevel = LevelForZoom(zoom, h);
    if (outLevel < 0)
        return false;
    out = TTextureParams();
    out.opacity = 255;
    out.levelScale = 1.0;
    out.zoom = zoom / h;
    out.offsetX = SaturatingTruncToInt(h * SaturatingTruncToInt(shiftX));
    out.offsetY = SaturatingTruncToInt(h * SaturatingTruncToInt(shiftY));
    out.angle = rotation;
    out.bilinear = Turned(rotation) || zoom / h != 1.0;
    out.repeat = repeat;
    out.centreX = SaturatingTruncToInt(anchorX);
    out.centreY = SaturatingTruncToInt(anchorY);
    out.opaqueBlend = layer->protectAlpha != 0;
    return true;
}

void CMangaMaterialPaste::Apply(const TEditContext& context)
{
    if (context.view)
        context.view->ClearFilterPreview();
    TTextureParams params;
    int level = 0;
    if (!ApplyParams(context, params, level))
        return;
    const TiledImage32* p32 = bpp == 32 ? Level32(level) : nullptr;
    const TiledImage8* p8 = bpp == 8 ? Level8(level) : nullptr;
    if (!p32 && !p8)
        return;
    FillTextureOp(context, p32, p8, nullptr, params);
}

void CMangaMaterialPaste::ClearPreview(CMangaView& view)
{
    view.filterPreview->Clear();
}

} // namespace vorn
