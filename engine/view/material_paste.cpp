#include "engine/view/material_paste.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/material_commands.h"
#include "engine/filter/texture_fill.h"
#include "engine/image/picture_file.h"
#include "engine/support/bit_table.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace vorn {
namespace {

constexpr double kNoLevelZoom = 1.0 / 128.0;
// Pictures larger than this on a side are refused rather than tiled.
constexpr int kMaxMaterialSide = 16384;

// A word as the 8-bit store holds it: darkness weighted by opacity.
TBpp8 InkOf(QRgb c)
{
    return static_cast<TBpp8>((255 - qGray(c)) * qAlpha(c) / 255);
}

// A word as the 1-bit store holds it: set where opaque enough and dark.
bool BitOf(QRgb c)
{
    return qAlpha(c) >= 128 && qGray(c) < 128;
}

bool IsGrey(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

bool IsMono(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

// The word Qt's conversion to ARGB32 gives each code of a picture whose
// pixels are codes (2 for 1-bit pictures, 256 for indexed and grey ones):
// a picture holding every code once, converted, so whatever the colour table
// lacks or holds reads as in the whole picture's conversion. Empty for other
// formats, or when the small picture cannot be had.
std::vector<QRgb> CodeColours(const QImage& picture)
{
    const QImage::Format format = picture.format();
    const bool bytes = format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8;
    if (!bytes && !IsMono(format))
        return {};
    QImage codes(bytes ? 256 : 2, 1, format);
    if (codes.isNull())
        return {};
    codes.setColorTable(picture.colorTable());
    uchar* row = codes.scanLine(0);
    if (bytes) {
        for (int i = 0; i < 256; ++i)
            row[i] = static_cast<uchar>(i);
    } else {
        // Pixel 0 holds code 0, pixel 1 code 1, in the format's bit order.
        row[0] = format == QImage::Format_Mono ? 0x40 : 0x02;
    }
    const QImage words = codes.convertToFormat(QImage::Format_ARGB32);
    if (words.isNull())
        return {};
    const auto* first = reinterpret_cast<const QRgb*>(words.constScanLine(0));
    return std::vector<QRgb>(first, first + codes.width());
}

// A picture's rows as straight-alpha ARGB words, one at a time: a picture of
// 8-bit codes through the words of its codes, any other converted a band at
// a time. No copy of the whole picture in 32 bits is ever made, which for a
// large 1-bit screentone would take 32 times its own size.
class CMaterialRows {
public:
    explicit CMaterialRows(const QImage& picture)
        : picture_(picture), bands_(picture), row_(static_cast<std::size_t>(picture.width()))
    {
        if (picture.depth() == 8)
            codeColours_ = CodeColours(picture);
    }

    // Row y; null when its band cannot be converted.
    const QRgb* Read(int y)
    {
        if (codeColours_.empty())
            return bands_.Read(y, row_.data()) ? row_.data() : nullptr;
        const uchar* codes = picture_.constScanLine(y);
        for (std::size_t x = 0; x < row_.size(); ++x)
            row_[x] = codeColours_[codes[x]];
        return row_.data();
    }

    // Every pixel is grey (a picture of codes: every code it uses); empty
    // when a band cannot be converted, so that nothing is told of the
    // picture's colours.
    std::optional<bool> AllGrey()
    {
        if (!codeColours_.empty()) {
            bool used[256] = {};
            for (int y = 0; y < picture_.height(); ++y) {
                const uchar* codes = picture_.constScanLine(y);
                for (int x = 0; x < picture_.width(); ++x)
                    used[codes[x]] = true;
            }
            for (int code = 0; code < 256; ++code)
                if (used[code] && !IsGrey(codeColours_[code]))
                    return false;
            return true;
        }
        for (int y = 0; y < picture_.height(); ++y) {
            const QRgb* row = Read(y);
            if (!row)
                return std::nullopt;
            if (!std::all_of(row, row + picture_.width(), IsGrey))
                return false;
        }
        return true;
    }

private:
    const QImage& picture_;
    CPictureRows bands_;
    std::vector<QRgb> codeColours_;
    std::vector<QRgb> row_;
};

// Row y of a 1-bit picture as a 1-bit store's row, straight from its bits:
// each code becomes what BitOf makes of its word. Spare bits past the width
// stay clear.
void ReadBitRow(const QImage& picture, const bool (&codeSet)[2], int y, TBpp1* out)
{
    const int w = picture.width();
    const int bytes = (w + 7) / 8;
    const std::uint8_t flip = codeSet[0] ? 0xff : 0x00;
    if (codeSet[0] == codeSet[1]) {
        std::memset(out, flip, static_cast<std::size_t>(bytes));
    } else {
        const uchar* in = picture.constScanLine(y);
        const bool msbFirst = picture.format() == QImage::Format_Mono;
        for (int i = 0; i < bytes; ++i) {
            std::uint8_t b = in[i];
            if (msbFirst)
                ReverseBits8(&b);
            out[i] = static_cast<TBpp1>(b ^ flip);
        }
    }
    if ((w & 7) != 0)
        out[bytes - 1] = static_cast<TBpp1>(out[bytes - 1] & ((1u << (w & 7)) - 1u));
}

// Fills an empty store of w x h row by row through the row interface;
// fillRow(y, row) writes row y into a cleared row buffer and says whether it
// could. The tiles of each finished tile row are compacted at once, so the
// blank and solid parts of a picture never take tiles. False as well when
// the store could not make a tile: the row write leaves that part of the
// row as the fill and says so only through the store's missed tiles, and a
// material short of those pixels would be placed and saved with holes.
template <class TStore, class TFillRow>
bool BuildStore(TStore& store, int w, int h, TFillRow&& fillRow)
{
    using Pixel = typename TStore::Pixel;
    if (!store.Resize(w, h))
        return false;
    const std::uint32_t missed = store.MissedTiles();
    Pixel* row = store.RowBuffer();
    const std::size_t elements = static_cast<std::size_t>(store.tilesAcross) * TStore::Traits::kSegmentElements;
    for (int y = 0; y < h; ++y) {
        std::fill(row, row + elements, Pixel{});
        if (!fillRow(y, row))
            return false;
        (void)store.WriteRow(row, 0, y, w);
        if (store.MissedTiles() != missed)
            return false;
        if ((y + 1) % kTileSize == 0 || y + 1 == h)
            store.Compact(TRect(0, y - y % kTileSize, w, 1));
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
    CMaterialRows rows(source);
    int depth = 1;
    if (!IsMono(source.format())) {
        // A picture whose colours could not all be read fails as one whose
        // pixels could not: any depth taken for it would be a guess.
        const std::optional<bool> grey = rows.AllGrey();
        if (!grey)
            return false;
        depth = *grey ? 8 : 32;
    }
    // Everything is read before the material held so far is let go.
    TiledImage32 new32;
    TiledImage8 new8;
    TiledImage1 new1;
    bool built = false;
    if (depth == 1) {
        const std::vector<QRgb> words = CodeColours(source);
        if (words.size() != 2)
            return false;
        const bool codeSet[2] = {BitOf(words[0]), BitOf(words[1])};
        built = BuildStore(new1, w, h, [&](int y, TBpp1* row) {
            ReadBitRow(source, codeSet, y, row);
            return true;
        });
    } else if (depth == 8) {
        built = BuildStore(new8, w, h, [&](int y, TBpp8* row) {
            const QRgb* words = rows.Read(y);
            if (words)
                std::transform(words, words + w, row, InkOf);
            return words != nullptr;
        });
    } else {
        built = BuildStore(new32, w, h, [&](int y, TBpp32* row) {
            const QRgb* words = rows.Read(y);
            if (words)
                std::copy(words, words + w, row);
            return words != nullptr;
        });
    }
    // The store of the new depth takes its grid first, the one step that can
    // fail; after it the tiles only move.
    if (!built || (depth == 32 && !pixels32.Resize(w, h)) || (depth == 8 && !pixels8.Resize(w, h)) ||
        (depth == 1 && !pixels1.Resize(w, h)))
        return false;
    Reset();
    path = name;
    repeat = isTile;
    bpp = depth;
    if (depth == 32) {
        (void)TakeTiles(pixels32, new32);
        levels32.base = &pixels32;
        if (ResizeLevels32(levels32))
            (void)RecomputeLevels32(levels32);
    } else if (depth == 8) {
        (void)TakeTiles(pixels8, new8);
        levels8.base = &pixels8;
        if (ResizeLevels8(levels8))
            (void)RecomputeLevels8(levels8);
    } else {
        (void)TakeTiles(pixels1, new1);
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

bool CMangaMaterialPaste::MendLevels()
{
    return MendLevels32(levels32) && MendLevels8(levels8) && MendLevels1(levels1);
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
    // What memory still cannot mend is drawn as the levels hold it, and
    // tried again at the next preview.
    (void)MendLevels();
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
    // A stale level would fill the layer with part of the pattern, or none.
    if (level > 0 && !MendLevels())
        throw std::bad_alloc();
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
