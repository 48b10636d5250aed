// The free transform's lift, display sources, apply, undo, redo and cancel
// against the eager lift run on one thread: a lift without a selection
// takes the layer's tiles whole and reduces the floating image's levels
// straight from them, yet the floating image, its levels, the cut layer,
// the applied pixels, the undo and redo pixels and a cancelled transform
// must all be byte for byte what the eager lift gives. A table of turns,
// shrinks (reduced levels), free corners and meshes on 32-, 8- and 1-bit
// layers, with and without a hard or soft selection, over layers that hold
// uniform tiles kept as fill values.
#include "edit_fixture.h"

#include "engine/edit/free_transform.h"
#include "engine/edit/layer_transform_command.h"
#include "support/eager_lift.h"
#include "support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>

namespace vorn::test {
namespace floating_lift_test {

enum EGeometry { kTurn, kShrink, kCorners, kCornersShrunk, kMesh };
enum ESelection { kNoSelection, kHardSelection, kSoftSelection };

struct TCase {
    const char* name;
    std::uint32_t kind;
    EGeometry geometry;
    ESelection selection;
    int interpolation;
    int width = 520;
    int height = 420;
    int layerX = 0; // the layer's offset
    int layerY = 0;
};

// One document and its history: a layer of the case's kind painted with
// varied pixels and a block of whole tiles of one value kept as fills, a
// 32-bit layer above it, and the case's selection.
struct TScene {
    std::unique_ptr<CMangaDocument> doc;
    CMangaHistory history;
    TEditContext context;
    CFreeTransform transform;

    explicit TScene(const TCase& c)
    {
        doc = GetEngineContext()->NewDocument();
        EXPECT_TRUE(doc->Reset(c.width, c.height));
        for (const std::uint32_t kind : {c.kind, std::uint32_t{kLayer32bpp}}) {
            CMangaLayer* l = doc->layers.AppendNew();
            l->document = doc.get();
            l->kind = kind;
            l->id = doc->LayerCount();
            EXPECT_TRUE(l->Resize(c.width, c.height));
        }
        CMangaLayer& layer = *doc->GetLayer(0);
        std::mt19937 rng(c.width * 7 + static_cast<int>(c.kind));
        const int x0 = c.width / 7, y0 = c.height / 6, x1 = c.width * 6 / 7, y1 = c.height * 5 / 6;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t r = rng();
                if (c.kind == kLayer32bpp)
                    layer.store32.SetPixel(x, y, (r & 3) == 0 ? 0u : r | 0x20000000u);
                else if (c.kind == kLayer8bpp)
                    layer.store8.SetPixel(x, y, static_cast<std::uint8_t>(r));
                else
                    layer.store1.SetPixel(x, y, static_cast<std::uint8_t>(r & 1));
            }
        // A block of one value over tiles (1..2, 1..2), which are compacted
        // into fills, and wide enough to hold a whole tile of the lifted
        // rectangle's own grid.
        if (c.kind == kLayer32bpp)
            (void)layer.store32.FillRect(128, 128, 300, 260, 0xc0405060u);
        else if (c.kind == kLayer8bpp)
            (void)layer.store8.FillRect(128, 128, 300, 260, 170);
        else
            (void)layer.store1.FillRect(128, 128, 300, 260, 1);
        layer.store32.CompactAll();
        layer.store8.CompactAll();
        layer.store1.CompactAll();
        // Tiles of nothing but 0 at the corners, outside the content: the
        // bounds must look past them.
        for (const auto& [col, row] : {std::pair{0, 0}, std::pair{(c.width - 1) / 128, (c.height - 1) / 128}}) {
            (void)layer.store32.GetTile(col, row);
            (void)layer.store8.GetTile(col, row);
            (void)layer.store1.GetTile(col, row);
        }
        layer.ofsx = c.layerX;
        layer.ofsy = c.layerY;
        doc->GetLayer(1)->store32.FillRect(30, 40, 90, 60, 0x80ff8000u);
        for (int i = 0; i < 2; ++i)
            doc->GetLayer(i)->RebuildLevels();
        doc->SetActiveLayer(0);
        TiledImage8& mask = doc->CurrentSelectionMask()->mask;
        if (c.selection == kHardSelection) {
            (void)mask.FillRect(c.width / 5, c.height / 4, c.width / 2, c.height / 3, 255);
        } else if (c.selection == kSoftSelection) {
            for (int y = c.height / 5; y < c.height * 4 / 5; ++y)
                for (int x = c.width / 6; x < c.width * 3 / 4; ++x)
                    mask.SetPixel(x, y, static_cast<std::uint8_t>(std::min(255, (x - c.width / 6) * 3)));
        }
        context.document = doc.get();
        context.history = &history;
    }

    // The lift, by the engine or the eager reference, in the case's mode.
    void Lift(const TCase& c, bool eager)
    {
        if (c.geometry == kMesh)
            transform.SetMeshGrid(4, 3);
        if (!eager) {
            if (c.geometry == kMesh)
                transform.BeginMeshTransform(*doc);
            else if (c.geometry == kCorners || c.geometry == kCornersShrunk)
                transform.BeginTransformMode1(*doc);
            else
                transform.BeginTransform(*doc);
            return;
        }
        EagerLift(*doc, transform, true);
        if (c.geometry == kMesh) {
            transform.mode = CFreeTransform::kMesh;
            transform.Recompute();
        } else if (c.geometry == kCorners || c.geometry == kCornersShrunk) {
            transform.mode = CFreeTransform::kDistort;
            transform.ResetCorners();
        }
    }

    void Shape(const TCase& c)
    {
        CFreeTransform& t = transform;
        switch (c.geometry) {
        case kTurn:
            t.SetAngle(0.41);
            t.scaleX = 1.15;
            t.scaleY = 0.9;
            t.offsetX = 13.4;
            t.offsetY = -9.7;
            t.SetWholePixels(false);
            break;
        case kShrink:
            t.SetAngle(0.2);
            t.scaleX = t.scaleY = 0.3;
            t.ToggleFlip();
            break;
        case kCorners:
            t.corners[1].x += 40;
            t.corners[1].y += 25;
            t.corners[3].x -= 30;
            t.corners[3].y += 10;
            break;
        case kCornersShrunk: {
            double cx = 0.0, cy = 0.0;
            t.GetCornerCentroid(cx, cy);
            for (TPointD& p : t.corners) {
                p.x = cx + (p.x - cx) * 0.3 + 5;
                p.y = cy + (p.y - cy) * 0.35;
            }
            break;
        }
        case kMesh:
            t.mesh[5].x += 23;
            t.mesh[5].y -= 11;
            t.mesh[6].x -= 9;
            t.mesh[0].y += 14;
            break;
        }
    }

    int Step(int direction) { return UndoRedoWhole(*doc, history, direction); }

    const CMangaLayer& Layer() const { return *doc->GetLayer(0); }
};

template <class T>
void ExpectSameStore(const TiledImage<T>& a, int ax, int ay, const TiledImage<T>& b, int bx, int by, int w, int h,
                     const std::string& what)
{
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += a.GetPixel(x + ax, y + ay) != b.GetPixel(x + bx, y + by);
    EXPECT_EQ(differing, 0) << what;
}

template <class T>
void ExpectSameLevels(T* const (&a)[kReducedLevelCount], T* const (&b)[kReducedLevelCount], const std::string& what)
{
    for (int n = 0; n < kReducedLevelCount; ++n) {
        ASSERT_EQ(a[n]->width, b[n]->width) << what << " level " << n + 1;
        ASSERT_EQ(a[n]->height, b[n]->height) << what << " level " << n + 1;
        ExpectSameStore(*a[n], 0, 0, *b[n], 0, 0, a[n]->width, a[n]->height, what + " level " + std::to_string(n + 1));
    }
}

// The floating image (at each store's offset) and its levels.
void ExpectSameFloating(const CFreeTransform& a, const CFreeTransform& b)
{
    ASSERT_EQ(a.sourceRect, b.sourceRect);
    ASSERT_EQ(a.floatOriginX, b.floatOriginX);
    ASSERT_EQ(a.floatOriginY, b.floatOriginY);
    const int w = a.sourceRect.width, h = a.sourceRect.height;
    ExpectSameStore(a.float32, a.storeX, a.storeY, b.float32, b.storeX, b.storeY, w, h, "floating 32");
    ExpectSameStore(a.float8, a.storeX, a.storeY, b.float8, b.storeX, b.storeY, w, h, "floating 8");
    ExpectSameStore(a.float1, a.storeX, a.storeY, b.float1, b.storeX, b.storeY, w, h, "floating 1");
    if (a.float32.width > 0)
        ExpectSameLevels(a.levels32.levels, b.levels32.levels, "floating 32");
    if (a.float8.width > 0)
        ExpectSameLevels(a.levels8.levels, b.levels8.levels, "floating 8");
    if (a.float1.width > 0)
        ExpectSameLevels(a.levels1.levels, b.levels1.levels, "floating 1");
}

// The layer's levels are those a rebuild gives its pixels.
void ExpectLevelsRebuilt(const CMangaLayer& layer, const std::string& what)
{
    CMangaLayer rebuilt;
    ASSERT_TRUE(rebuilt.Assign(layer, nullptr));
    rebuilt.RebuildLevels();
    if (layer.kind == kLayer32bpp)
        ExpectSameLevels(layer.levels32.levels, rebuilt.levels32.levels, what);
    else if (layer.kind == kLayer8bpp)
        ExpectSameLevels(layer.levels8.levels, rebuilt.levels8.levels, what);
    else
        ExpectSameLevels(layer.levels1.levels, rebuilt.levels1.levels, what);
}

void PrintTo(const TCase& c, std::ostream* out)
{
    *out << c.name;
}

class FloatingLiftTest : public ::testing::TestWithParam<TCase> {};

TEST_P(FloatingLiftTest, EqualsTheEagerLiftThroughApplyUndoRedoAndCancel)
{
    const TCase& c = GetParam();
    TScene engine(c), eager(c);
    const TDocState original = StateOf(*engine.doc);

    // Cancelled: the layer as it was, levels included.
    engine.Lift(c, false);
    ASSERT_TRUE(engine.transform.IsFloating());
    engine.Shape(c);
    engine.transform.CancelFloat(*engine.doc);
    EXPECT_EQ(StateOf(*engine.doc), original) << "cancelled";
    ExpectLevelsRebuilt(engine.Layer(), "cancelled");

    engine.Lift(c, false);
    {
        const TMultithreading serial(false);
        eager.Lift(c, true);
    }
    ExpectSameFloating(engine.transform, eager.transform);
    EXPECT_EQ(StateOf(*engine.doc), StateOf(*eager.doc)) << "the cut layer";
    ExpectLevelsRebuilt(engine.Layer(), "lifted");

    engine.Shape(c);
    eager.Shape(c);
    ASSERT_EQ(TransformLayer(engine.context, engine.transform, c.interpolation), 0x121);
    {
        const TMultithreading serial(false);
        ASSERT_EQ(TransformLayer(eager.context, eager.transform, c.interpolation), 0x121);
    }
    const TDocState applied = StateOf(*engine.doc);
    EXPECT_EQ(applied, StateOf(*eager.doc)) << "applied";
    EXPECT_NE(applied, original) << "the transform changed nothing";
    ExpectLevelsRebuilt(engine.Layer(), "applied");

    ASSERT_NE(engine.Step(0), 0);
    EXPECT_EQ(StateOf(*engine.doc), original) << "undone";
    ExpectLevelsRebuilt(engine.Layer(), "undone");
    ASSERT_NE(engine.Step(1), 0);
    EXPECT_EQ(StateOf(*engine.doc), applied) << "redone";
    ExpectLevelsRebuilt(engine.Layer(), "redone");
}

std::vector<TCase> Cases()
{
    std::vector<TCase> cases = {
        {"turn32", kLayer32bpp, kTurn, kNoSelection, 2},
        {"shrink32", kLayer32bpp, kShrink, kNoSelection, 2},
        {"corners32", kLayer32bpp, kCorners, kNoSelection, 1},
        {"cornersShrunk32", kLayer32bpp, kCornersShrunk, kNoSelection, 2},
        {"mesh32", kLayer32bpp, kMesh, kNoSelection, 2},
        {"turn32Hard", kLayer32bpp, kTurn, kHardSelection, 0},
        {"shrink32Soft", kLayer32bpp, kShrink, kSoftSelection, 1},
        {"mesh32Soft", kLayer32bpp, kMesh, kSoftSelection, 2},
        {"turn8", kLayer8bpp, kTurn, kNoSelection, 1},
        {"shrink8", kLayer8bpp, kShrink, kNoSelection, 2},
        {"cornersShrunk8", kLayer8bpp, kCornersShrunk, kNoSelection, 1},
        {"mesh8", kLayer8bpp, kMesh, kNoSelection, 0},
        {"corners8Soft", kLayer8bpp, kCorners, kSoftSelection, 2},
        {"turn1", kLayer1bpp, kTurn, kNoSelection, 0},
        {"shrink1", kLayer1bpp, kShrink, kNoSelection, 0},
        {"corners1", kLayer1bpp, kCorners, kNoSelection, 0},
        {"mesh1", kLayer1bpp, kMesh, kNoSelection, 0},
        {"turn1Hard", kLayer1bpp, kTurn, kHardSelection, 0},
        {"mesh1Soft", kLayer1bpp, kMesh, kSoftSelection, 0},
    };
    // A layer at an offset: the store's coordinates are the layer's.
    TCase offset{"turn32AtOffset", kLayer32bpp, kTurn, kNoSelection, 2};
    offset.layerX = 37;
    offset.layerY = -21;
    cases.push_back(offset);
    // A page large enough that every step is shared out over the cores.
    TCase page{"shrink32Page", kLayer32bpp, kShrink, kNoSelection, 2};
    page.width = 1700;
    page.height = 1300;
    cases.push_back(page);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, FloatingLiftTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

} // namespace floating_lift_test
} // namespace vorn::test
