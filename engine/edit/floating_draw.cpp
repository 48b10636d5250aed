#include "engine/edit/floating_draw.h"

#include "engine/edit/free_transform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace vorn {
namespace {

template <class TImage>
struct TPyramidOf;
template <>
struct TPyramidOf<TiledImage32> {
    using Type = TTilePyramid32;
};
template <>
struct TPyramidOf<TiledImage8> {
    using Type = TTilePyramid8;
};

// One image to sample the floating pixels of a depth from: floating pixel
// (x, y) lies at image position (x scale + offsetX, y scale + offsetY).
template <class TImage>
struct TFloatSource {
    const TImage* image = nullptr;
    int offsetX = 0;    // whole pixels: moves the 16.16 positions exactly
    int offsetY = 0;
    double width = 0.0; // the floating image's size in this image's pixels
    double height = 0.0;
    int cellWidth = 0;  // the sampled image's size as the corner mapper counts cells
    int cellHeight = 0;
    double scale = 1.0; // of this image against the floating image

    TMapOptions Options(int interpolation) const
    {
        TMapOptions options;
        options.interpolation = interpolation;
        options.sourceX = offsetX;
        options.sourceY = offsetY;
        return options;
    }
};

// The images a depth of the floating pixels can be sampled from: a base
// image (the float store at full size, the image at (storeX, storeY) in
// it; or one fixed level of the image) at a scale of the floating image,
// and the image's reduced levels when the base is the store.
template <class TImage>
class CFloatImages {
public:
    using TPyramid = typename TPyramidOf<TImage>::Type;

    CFloatImages(const TImage& base, double scale, int storeX, int storeY, const TRect& rect,
                 const TPyramid* levels)
        : base_(base), scale_(scale), storeX_(storeX), storeY_(storeY), rect_(rect), levels_(levels)
    {
    }

    TFloatSource<TImage> Base() const
    {
        TFloatSource<TImage> s = Of(base_, scale_);
        s.offsetX = storeX_;
        s.offsetY = storeY_;
        // A store larger than the image counts the image's own size.
        const bool own = storeX_ == 0 && storeY_ == 0;
        s.cellWidth = own ? base_.width : static_cast<int>(rect_.width * scale_);
        s.cellHeight = own ? base_.height : static_cast<int>(rect_.height * scale_);
        return s;
    }

    // The image for an average scale: the level ChooseReducedLevel picks, or
    // the base when it picks none or the level is missing.
    TFloatSource<TImage> ForScale(double averageScale) const
    {
        if (levels_ == nullptr || levels_->base == nullptr)
            return Base();
        double f = 1.0, residual = 1.0;
        const int level = ChooseReducedLevel(averageScale, &f, &residual);
        const TImage* reduced = level >= 1 && level <= kReducedLevelCount ? levels_->levels[level - 1] : nullptr;
        if (level <= 0 || reduced == nullptr)
            return Base();
        TFloatSource<TImage> s = Of(*reduced, f);
        s.cellWidth = reduced->width;
        s.cellHeight = reduced->height;
        return s;
    }

private:
    TFloatSource<TImage> Of(const TImage& image, double f) const
    {
        TFloatSource<TImage> s;
        s.image = &image;
        s.scale = f;
        s.width = rect_.width * f;
        s.height = rect_.height * f;
        return s;
    }

    const TImage& base_;
    double scale_;
    int storeX_;
    int storeY_;
    TRect rect_;
    const TPyramid* levels_;
};

// 1-bit stores have no level set: the base only.
class COneBitImage {
public:
    COneBitImage(const TiledImage1& base, int storeX, int storeY, const TRect& rect)
        : base_(base), storeX_(storeX), storeY_(storeY), rect_(rect)
    {
    }
    TFloatSource<TiledImage1> Base() const
    {
        TFloatSource<TiledImage1> s;
        s.image = &base_;
        s.offsetX = storeX_;
        s.offsetY = storeY_;
        s.width = rect_.width;
        s.height = rect_.height;
        const bool aligned = storeX_ == 0 && storeY_ == 0;
        s.cellWidth = aligned ? base_.width : rect_.width;
        s.cellHeight = aligned ? base_.height : rect_.height;
        return s;
    }
    TFloatSource<TiledImage1> ForScale(double) const { return Base(); }

private:
    const TiledImage1& base_;
    int storeX_;
    int storeY_;
    TRect rect_;
};

TPointD PlaceFloatPoint(const TFloatPlacement& at, const TPointD& p)
{
    return TPointD{(p.x - at.originX) * at.scale, (p.y - at.originY) * at.scale + at.shiftY};
}

template <class TImage>
void MapQuadOf(TImage& store, const TImage& src, const TMapQuad& quad, const TMapOptions& options)
{
    if constexpr (std::is_same_v<TImage, TiledImage32>)
        (void)MapQuad32(store, src, nullptr, 0, 0, quad, options);
    else if constexpr (std::is_same_v<TImage, TiledImage8>)
        (void)MapQuad8(store, src, nullptr, 0, 0, quad, options);
    else
        (void)MapQuad1(store, src, nullptr, 0, 0, quad, options);
}

// The affine mode's quad: the source rectangle (at the level picked for
// the scale) turned and scaled about its centre, which lands on the placed
// centre; flipped left to right. Gives the source to read.
template <class TImages>
auto AffineQuadOf(TImages& images, const CFreeTransform& t, const TFloatPlacement& at, TMapQuad& quad)
{
    const TRect& r = t.sourceRect;
    const TPointD c = PlaceFloatPoint(at, TPointD{r.x + r.width * 0.5 + t.GetOffsetX(), r.y + r.height * 0.5 + t.GetOffsetY()});
    const double sx = t.GetScaleX() * at.scale;
    const double sy = t.GetScaleY() * at.scale;
    const auto src = images.ForScale((sx + sy) * 0.5);
    const double f = src.scale;
    const double w = src.width, h = src.height;
    const double cosA = std::cos(t.GetAngle()), sinA = std::sin(t.GetAngle());
    const double u0 = t.IsFlipped() ? w : 0.0, u1 = t.IsFlipped() ? 0.0 : w;
    const double corners[4][4] = {{-w / 2, -h / 2, u0, 0.0}, {w / 2, -h / 2, u1, 0.0}, {w / 2, h / 2, u1, h},
                                  {-w / 2, h / 2, u0, h}};
    quad = TMapQuad{};
    for (const auto& k : corners) {
        const double x = k[0] * sx / f, y = k[1] * sy / f;
        (void)quad.AddVertex(cosA * x - sinA * y + c.x, sinA * x + cosA * y + c.y, k[2], k[3]);
    }
    return src;
}

// The floating image drawn into the store by the transform's mode. The
// commit and the live display both come here.
//
// A reduced level is padded to an even size, so the source's extent is taken
// from the source rectangle at the level's scale, never from the level
// image's own size: its padding column must not shift the picture.
template <class TImage, class TImages>
void DrawByMode(TImage& store, TImages& images, const CFreeTransform& t, const TFloatPlacement& at, int interpolation)
{
    switch (t.mode) {
    case CFreeTransform::kAffine: {
        TMapQuad quad;
        const auto src = AffineQuadOf(images, t, at, quad);
        MapQuadOf(store, *src.image, quad, src.Options(interpolation));
        break;
    }
    case CFreeTransform::kDistort: {
        const auto src = images.ForScale(t.GetAverageScale() * at.scale);
        TMapQuad quad;
        MakeTransformQuad(quad, t, src.width, src.height);
        for (int i = 0; i < quad.count; ++i) {
            const TPointD p = PlaceFloatPoint(at, TPointD{quad.vertices[i].x, quad.vertices[i].y});
            quad.vertices[i].x = p.x;
            quad.vertices[i].y = p.y;
        }
        const int cells = std::max(10, std::max(src.cellWidth / 64, src.cellHeight / 64));
        TCornerMapper{cells, 6, t.perspective != 0}.Draw(store, *src.image, quad, src.Options(interpolation));
        break;
    }
    case CFreeTransform::kMesh: {
        // A mesh counts as unscaled: the commit (scale 1) reads the store at
        // full size, the display the level of its composition.
        const auto src = images.ForScale(t.GetMeshAverageScale() * at.scale);
        TMeshRows rows;
        MakeTransformMesh(rows, t, src.width, src.height);
        for (auto& row : rows)
            for (TMapVertex& v : row) {
                const TPointD p = PlaceFloatPoint(at, TPointD{v.x, v.y});
                v.x = p.x;
                v.y = p.y;
            }
        TMeshMapper{40}.Draw(store, *src.image, rows, src.Options(interpolation));
        break;
    }
    default:
        break;
    }
}

CFloatImages<TiledImage32> Images32(const CFreeTransform& t)
{
    return CFloatImages<TiledImage32>(t.float32, 1.0, t.storeX, t.storeY, t.sourceRect, &t.levels32);
}

CFloatImages<TiledImage8> Images8(const CFreeTransform& t)
{
    return CFloatImages<TiledImage8>(t.float8, 1.0, t.storeX, t.storeY, t.sourceRect, &t.levels8);
}

} // namespace

void DrawFloating(TiledImage32& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation)
{
    auto images = Images32(transform);
    DrawByMode(dst, images, transform, at, interpolation);
}

void DrawFloating(TiledImage8& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation)
{
    auto images = Images8(transform);
    DrawByMode(dst, images, transform, at, interpolation);
}

void DrawFloating(TiledImage1& dst, const CFreeTransform& transform, const TFloatPlacement& at)
{
    COneBitImage image(transform.float1, transform.storeX, transform.storeY, transform.sourceRect);
    DrawByMode(dst, image, transform, at, 0);
}

void DrawFloatingPiece(TiledImage32& dst, const TiledImage32& piece, const TTilePyramid32* levels,
                 const CFreeTransform& transform, const TFloatPlacement& at, int interpolation)
{
    CFloatImages<TiledImage32> images(piece, 1.0, 0, 0, transform.sourceRect, levels);
    DrawByMode(dst, images, transform, at, interpolation);
}

void DrawFloatingPiece(TiledImage8& dst, const TiledImage8& piece, const TTilePyramid8* levels,
                 const CFreeTransform& transform, const TFloatPlacement& at, int interpolation)
{
    CFloatImages<TiledImage8> images(piece, 1.0, 0, 0, transform.sourceRect, levels);
    DrawByMode(dst, images, transform, at, interpolation);
}

void DrawFloatingPiece(TiledImage1& dst, const TiledImage1& piece, const CFreeTransform& transform,
                 const TFloatPlacement& at, int interpolation)
{
    COneBitImage image(piece, 0, 0, transform.sourceRect);
    DrawByMode(dst, image, transform, at, interpolation);
}

bool DrawFloatingOnto(CImage32& dest, TPaintOp32& op, const CFreeTransform& transform, const TFloatPlacement& at,
                      int interpolation)
{
    if (transform.mode != CFreeTransform::kAffine)
        return false;
    auto images = Images32(transform);
    TMapQuad quad;
    const auto src = AffineQuadOf(images, transform, at, quad);
    return MapQuad32ToImage(dest, op, *src.image, quad, src.Options(interpolation));
}

bool DrawFloatingCoverage(TiledImage8& dst, const CFreeTransform& transform, const TFloatPlacement& at, int level)
{
    const TiledImage8* coverage =
        level >= 1 && level <= kReducedLevelCount ? transform.levels1.levels[level - 1] : nullptr;
    if (coverage == nullptr || coverage->width <= 0 || coverage->height <= 0)
        return false;
    // The coverage levels are the image's own: no offset.
    CFloatImages<TiledImage8> images(*coverage, std::ldexp(1.0, -level), 0, 0, transform.sourceRect, nullptr);
    DrawByMode(dst, images, transform, at, 0);
    return true;
}

int ChooseReducedLevel(double a, double* outLevelScale, double* outResidual)
{
    if (a > 0.5) {
        *outLevelScale = 1.0;
        *outResidual = a;
        return 0;
    }
    double f = 0.5;
    for (int level = 1; level <= 6; ++level, f *= 0.5) {
        if (a > f / 2.0) {
            *outLevelScale = f;
            *outResidual = a / f;
            return level;
        }
    }
    return -1;
}

TiledImage32* GetReducedLevel(const TTilePyramid32& levels, int level)
{
    return level >= 1 && level <= kReducedLevelCount ? levels.levels[level - 1] : nullptr;
}

TiledImage8* GetReducedLevel(const TTilePyramid8& levels, int level)
{
    return level >= 1 && level <= kReducedLevelCount ? levels.levels[level - 1] : nullptr;
}

void MakeTransformQuad(TMapQuad& out, const CFreeTransform& transform, double w, double h)
{
    out.Clear();
    const bool flipped = transform.IsFlipped();
    const double uv[4][2] = {{flipped ? w : 0.0, 0.0}, {flipped ? 0.0 : w, 0.0}, {flipped ? 0.0 : w, h}, {flipped ? w : 0.0, h}};
    for (int i = 0; i < 4; ++i) {
        const TPointD c = transform.GetCorner(i);
        (void)out.AddVertex(c.x, c.y, uv[i][0], uv[i][1]);
    }
}

void MakeTransformMesh(TMeshRows& out, const CFreeTransform& transform, double w, double h)
{
    const int columns = transform.meshColumns, rows = transform.meshRows;
    out.assign(static_cast<std::size_t>(std::max(rows, 0)), {});
    const double du = columns > 1 ? w / (columns - 1) : 0.0;
    const double dv = rows > 1 ? h / (rows - 1) : 0.0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const TPointD p = transform.GetMeshPoint(j, i);
            out[static_cast<std::size_t>(i)].push_back(TMapVertex{p.x, p.y, j * du, i * dv});
        }
}

} // namespace vorn
