#include "engine/edit/layer_transform_command.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/free_transform.h"
#include "engine/history/manga_history.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace vorn {
namespace {

const char* const kUndoName = "Layer Transform";

template <class TImage, class TPyramid>
const TImage& SourceFor(const TPyramid& levels, const TImage& full, double averageScale, double* outLevelScale)
{
    *outLevelScale = 1.0;
    double residual = 1.0;
    const int level = ChooseReducedLevel(averageScale, outLevelScale, &residual);
    if (level <= 0 || !levels.base) {
        *outLevelScale = 1.0;
        return full;
    }
    const TImage* reduced = GetReducedLevel(levels, level);
    if (!reduced) {
        *outLevelScale = 1.0;
        return full;
    }
    return *reduced;
}

// 1-bit images have no level set.
struct TNoLevels {};

// One given image standing for the source at a fixed scale of it.
struct TFixedLevel {
    double scale = 1.0;
};

template <class TImage, class TPyramid>
const TImage& PickSource(const TPyramid* levels, const TImage& full, double averageScale, double* outLevelScale)
{
    *outLevelScale = 1.0;
    if constexpr (std::is_same_v<TPyramid, TNoLevels>)
        return full;
    else if constexpr (std::is_same_v<TPyramid, TFixedLevel>) {
        *outLevelScale = levels->scale;
        return full;
    } else
        return levels ? SourceFor(*levels, full, averageScale, outLevelScale) : full;
}

TPointD Place(const TFloatPlacement& at, const TPointD& p)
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
template <class TImage, class TPyramid>
const TImage& AffineQuadOf(const TImage& full, const TPyramid* levels, const CFreeTransform& t,
                           const TFloatPlacement& at, TMapQuad& quad)
{
    const TRect& r = t.sourceRect;
    const TPointD c = Place(at, TPointD{r.x + r.width * 0.5 + t.GetOffsetX(), r.y + r.height * 0.5 + t.GetOffsetY()});
    const double sx = t.GetScaleX() * at.scale;
    const double sy = t.GetScaleY() * at.scale;
    double f = 1.0;
    const TImage& src = PickSource(levels, full, (sx + sy) * 0.5, &f);
    const double w = r.width * f, h = r.height * f;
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

// The floating image drawn into the store by the transform's mode; levels
// may be null (1-bit: full size only). The commit and the live display both
// come here, so what floats on screen is what the layer receives.
//
// A reduced level is padded to an even size, so the source's extent is taken
// from the source rectangle at the level's scale, never from the level
// image's own size: its padding column must not shift the picture.
template <class TImage, class TPyramid>
void DrawByMode(TImage& store, const TImage& full, const TPyramid* levels, const CFreeTransform& t,
                const TFloatPlacement& at, int interpolation)
{
    TMapOptions options;
    options.interpolation = interpolation;
    const TRect& r = t.sourceRect;
    switch (t.mode) {
    case CFreeTransform::kAffine: {
        TMapQuad quad;
        MapQuadOf(store, AffineQuadOf(full, levels, t, at, quad), quad, options);
        break;
    }
    case CFreeTransform::kDistort: {
        double f = 1.0;
        const TImage& src = PickSource(levels, full, t.GetAverageScale() * at.scale, &f);
        TMapQuad quad;
        MakeTransformQuad(quad, t, r.width * f, r.height * f);
        for (int i = 0; i < quad.count; ++i) {
            const TPointD p = Place(at, TPointD{quad.vertices[i].x, quad.vertices[i].y});
            quad.vertices[i].x = p.x;
            quad.vertices[i].y = p.y;
        }
        const int cells = std::max(10, std::max(src.width / 64, src.height / 64));
        TCornerMapper{cells, 6, t.perspective != 0}.Draw(store, src, quad, options);
        break;
    }
    case CFreeTransform::kMesh: {
        // The mesh reads the full image (or the one fixed level it is given).
        double f = 1.0;
        if constexpr (std::is_same_v<TPyramid, TFixedLevel>)
            f = levels->scale;
        TMeshRows rows;
        MakeTransformMesh(rows, t, r.width * f, r.height * f);
        for (auto& row : rows)
            for (TMapVertex& v : row) {
                const TPointD p = Place(at, TPointD{v.x, v.y});
                v.x = p.x;
                v.y = p.y;
            }
        TMeshMapper{40}.Draw(store, full, rows, options);
        break;
    }
    default:
        break;
    }
}

// Geometry in document coordinates drawn into a store whose origin is the
// layer's offset.
TFloatPlacement AtLayer(int ofsx, int ofsy)
{
    TFloatPlacement at;
    at.originX = ofsx;
    at.originY = ofsy;
    return at;
}

template <class TBase, class TLevel>
struct TOwnedLevels {
    TTilePyramid<TBase, TLevel> pyramid;
    explicit TOwnedLevels(TiledImage<TBase>* base)
    {
        pyramid.base = base;
        for (auto*& level : pyramid.levels)
            level = new TiledImage<TLevel>();
    }
    ~TOwnedLevels()
    {
        for (auto* level : pyramid.levels)
            delete level;
    }
    TOwnedLevels(const TOwnedLevels&) = delete;
    TOwnedLevels& operator=(const TOwnedLevels&) = delete;
};

// One member of a transformed folder, in its own coordinates.
void TransformMember(CMangaLayer& member, const CMangaLayer& copy, const TiledImage8* mask, const CFreeTransform& t,
                     int interpolation)
{
    const TRect& r = t.sourceRect;
    const int at = member.ofsx - r.x, down = member.ofsy - r.y;
    const TFloatPlacement place = AtLayer(member.ofsx, member.ofsy);
    TPaintOp8 op8;
    op8.opacity = 255;
    switch (member.kind) {
    case kLayer1bpp: {
        TiledImage1 piece;
        if (!piece.Resize(r.width, r.height))
            return;
        op8.mode = EPaintMode::kOr;
        (void)BlitTiled1To1(op8, piece, at, down, copy.store1, 0, 0, copy.store1.width, copy.store1.height);
        if (mask) {
            op8.mode = EPaintMode::kSubtract;
            (void)BlitTiledAll8To1(op8, member.store1, -member.ofsx, -member.ofsy, *mask);
            op8.mode = EPaintMode::kSubtractInverse;
            (void)BlitTiledAll8To1(op8, piece, -r.x, -r.y, *mask);
        } else {
            member.store1.Clear();
        }
        DrawByMode<TiledImage1, TNoLevels>(member.store1, piece, nullptr, t, place, interpolation);
        break;
    }
    case kLayer8bpp: {
        TiledImage8 piece;
        if (!piece.Resize(r.width, r.height))
            return;
        op8.mode = EPaintMode::kOr;
        (void)BlitTiled8To8(op8, piece, at, down, copy.store8, 0, 0, copy.store8.width, copy.store8.height);
        if (mask) {
            op8.mode = EPaintMode::kSubtract;
            (void)BlitTiledAll8To8(op8, member.store8, -member.ofsx, -member.ofsy, *mask);
            op8.mode = EPaintMode::kSubtractInverse;
            (void)BlitTiledAll8To8(op8, piece, -r.x, -r.y, *mask);
        } else {
            member.store8.Clear();
        }
        TOwnedLevels<CImage8, CImage8> levels(&piece);
        if (ResizeLevels8(levels.pyramid))
            (void)RecomputeLevels8(levels.pyramid);
        DrawByMode(member.store8, piece, &levels.pyramid, t, place, interpolation);
        break;
    }
    case kLayer32bpp: {
        TiledImage32 piece;
        if (!piece.Resize(r.width, r.height))
            return;
        TPaintOp32 op32;
        op32.mode = EPaintMode::kCopy;
        (void)BlitTiled32To32(op32, piece, at, down, copy.store32, 0, 0, copy.store32.width, copy.store32.height);
        if (mask) {
            op32.mode = EPaintMode::kErase;
            (void)BlitTiledAll8To32(op32, member.store32, -member.ofsx, -member.ofsy, *mask);
            op32.mode = EPaintMode::kEraseInverse;
            (void)BlitTiledAll8To32(op32, piece, -r.x, -r.y, *mask);
        } else {
            member.store32.Clear();
        }
        TOwnedLevels<CImage32, CImage32> levels(&piece);
        if (ResizeLevels32(levels.pyramid))
            (void)RecomputeLevels32(levels.pyramid);
        DrawByMode(member.store32, piece, &levels.pyramid, t, place, interpolation);
        break;
    }
    default:
        return;
    }
    member.ApplyOffset(0, 0);
    member.RebuildLevels();
}

} // namespace

void DrawFloating(TiledImage32& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation)
{
    DrawByMode(dst, transform.float32, &transform.levels32, transform, at, interpolation);
}

void DrawFloating(TiledImage8& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation)
{
    DrawByMode(dst, transform.float8, &transform.levels8, transform, at, interpolation);
}

void DrawFloating(TiledImage1& dst, const CFreeTransform& transform, const TFloatPlacement& at)
{
    DrawByMode<TiledImage1, TNoLevels>(dst, transform.float1, nullptr, transform, at, 0);
}

bool DrawFloatingOnto(CImage32& dest, TPaintOp32& op, const CFreeTransform& transform, const TFloatPlacement& at,
                      int interpolation)
{
    if (transform.mode != CFreeTransform::kAffine)
        return false;
    TMapQuad quad;
    const TiledImage32& src = AffineQuadOf(transform.float32, &transform.levels32, transform, at, quad);
    TMapOptions options;
    options.interpolation = interpolation;
    return MapQuad32ToImage(dest, op, src, quad, options);
}

bool DrawFloatingCoverage(TiledImage8& dst, const CFreeTransform& transform, const TFloatPlacement& at, int level)
{
    const TiledImage8* coverage =
        level >= 1 && level <= kReducedLevelCount ? transform.levels1.levels[level - 1] : nullptr;
    if (coverage == nullptr || coverage->width <= 0 || coverage->height <= 0)
        return false;
    const TFixedLevel fixed{std::ldexp(1.0, -level)};
    DrawByMode(dst, *coverage, &fixed, transform, at, 0);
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

int TransformLayer(const TEditContext& context, CFreeTransform& transform, int interpolation)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    const CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!layer || !layer->visible || layer->locked)
        return kUpdateNone;
    transform.PasteBack(doc, *layer);
    if (!transform.HasChange()) {
        transform.ClearFloating();
        return kUpdateNone;
    }
    const TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    const int active = doc.ActiveIndex();
    if (layer->IsFolder()) {
        int first = 0, last = 0;
        if (doc.GetFolderSpan(active, &first, &last)) {
            context.history->RecordLayerRange(doc, first, last, kUndoName);
            for (int i = first; i <= last; ++i) {
                CMangaLayer& member = *doc.GetLayer(i);
                if (!doc.IsVisibleInTree(i) || doc.IsLockedInTree(i) || !member.IsRaster())
                    continue;
                // The copy taken when the transform began, found by id: the
                // table may not list the members in the order of the span.
                const auto found = std::find_if(transform.savedLayers.begin(), transform.savedLayers.end(),
                                                [&](const auto& saved) { return saved->id == member.id; });
                if (found == transform.savedLayers.end() || (*found)->kind != member.kind)
                    continue;
                TransformMember(member, **found, mask, transform, interpolation);
            }
        }
    } else if (layer->IsRaster()) {
        const int ofsx = layer->ofsx, ofsy = layer->ofsy;
        context.history->RecordLayer(*layer, active, kUndoName);
        const TRect& r = transform.sourceRect;
        const TRect local(r.x - ofsx, r.y - ofsy, r.width, r.height);
        TPaintOp8 cut8;
        cut8.mode = EPaintMode::kSubtract;
        TPaintOp32 cut32;
        cut32.mode = EPaintMode::kErase;
        const TFloatPlacement at = AtLayer(ofsx, ofsy);
        switch (layer->kind) {
        case kLayer1bpp: {
            if (mask)
                (void)BlitTiledAll8To1(cut8, layer->store1, -ofsx, -ofsy, *mask);
            else
                (void)layer->store1.FillRect(local.x, local.y, local.width, local.height, 0);
            DrawByMode<TiledImage1, TNoLevels>(layer->store1, transform.float1, nullptr, transform, at, 0);
            break;
        }
        case kLayer8bpp:
            if (mask)
                (void)BlitTiledAll8To8(cut8, layer->store8, -ofsx, -ofsy, *mask);
            else
                (void)layer->store8.FillRect(local.x, local.y, local.width, local.height, 0);
            DrawByMode(layer->store8, transform.float8, &transform.levels8, transform, at, interpolation);
            break;
        default:
            if (mask)
                (void)BlitTiledAll8To32(cut32, layer->store32, -ofsx, -ofsy, *mask);
            else
                (void)layer->store32.FillRect(local.x, local.y, local.width, local.height, 0);
            DrawByMode(layer->store32, transform.float32, &transform.levels32, transform, at, interpolation);
            break;
        }
        layer->ApplyOffset(0, 0);
    }
    NotifyLayerChanged(doc, *layer, true);
    transform.ClearFloating();
    return kUpdateMoved;
}

} // namespace vorn
