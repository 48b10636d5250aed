// Layer moves asked to go farther than the largest store a move may make:
// dragged with the move tool, or moved by a command with a typed or
// computed offset. The content goes as far as a store can take it and the
// step records that move, so undo puts it back exactly; a move that cannot
// go at all records nothing. A step recording the asked move left the
// pixels where they were and its undo did nothing.
#include "edit_fixture.h"

#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/layer_move_commands.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace vorn::test {
namespace far_layer_move_test {

constexpr int kFar = 1 << 24;

// Where the layer's content lies in the document, its pixels there, and
// where its store lies. (The whole document's fingerprint would read every
// pixel of stores some sixteen million pixels wide.)
struct TContent {
    TRect at;
    std::vector<std::uint32_t> pixels;
    TRect store;

    bool operator==(const TContent& o) const { return at == o.at && pixels == o.pixels && store == o.store; }
};

template <class TStore>
TContent ContentOf(const CMangaLayer& layer, const TStore& store)
{
    TContent c;
    const TRect b = store.ContentBounds();
    c.at = TRect(b.x + layer.ofsx, b.y + layer.ofsy, b.width, b.height);
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            c.pixels.push_back(static_cast<std::uint32_t>(store.GetPixel(x, y)));
    c.store = TRect(layer.ofsx, layer.ofsy, layer.GetWidth(), layer.GetHeight());
    return c;
}

TContent ContentOf(const CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer8bpp:
        return ContentOf(layer, layer.store8);
    case kLayer1bpp:
        return ContentOf(layer, layer.store1);
    default:
        return ContentOf(layer, layer.store32);
    }
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

std::vector<TContent> ContentsOf(const CMangaDocument& doc, const std::vector<int>& indices)
{
    std::vector<TContent> out;
    for (const int i : indices)
        out.push_back(ContentOf(*doc.GetLayer(i)));
    return out;
}

// A step along an axis of the asked move that stops at it or short of it.
bool Toward(int step, int asked)
{
    return step == asked || (Sign(step) == Sign(asked) && std::llabs(step) < std::llabs(asked));
}

struct TFarMove {
    const char* what;
    std::function<void(EditFixture&)> prepare;
    std::function<void(EditFixture&)> run;
    const char* undoName;
    std::int32_t kind;
    int askedX;
    int askedY;
    std::vector<int> moved;
};

std::vector<TFarMove> Cases()
{
    using F = EditFixture;
    const auto active = [](int index) { return [=](F& f) { f.doc->SetActiveLayer(index); }; };
    // The move tool's pending offset, committed at the release.
    const auto drag = [](double x, double y) {
        return [=](F& f) {
            f.doc->ActiveLayer()->SetMoveOffset(x, y);
            EXPECT_EQ(CommitLayerMoveAndReset(f.context, true), 0x121);
        };
    };
    return {
        {"drag a 32-bit layer right past the largest store", active(0), drag(kFar + 0.4, -7.0), "Move Layer", 23, kFar,
         -7, {0}},
        {"drag an 8-bit layer up past the largest store", active(1), drag(3.0, -2.0 * kFar), "Move Layer", 23, 3,
         -2 * kFar, {1}},
        {"drag a 1-bit layer left past what an int holds", active(2), drag(-5e9, 0.0), "Move Layer", 23,
         -2147483647 - 1, 0, {2}},
        {"move linked layers down by a command", [](F& f) { f.SelectLayers({0, 1}); },
         [](F& f) { MoveLayersBy(f.context, 11, kFar); }, "Move Layers", 26, 11, kFar, {0, 1}},
    };
}

class FarLayerMoveTest : public EditFixture, public ::testing::WithParamInterface<TFarMove> {};

TEST_P(FarLayerMoveTest, ContentGoesAsFarAsAStoreTakesAndUndoPutsItBack)
{
    const TFarMove& c = GetParam();
    c.prepare(*this);
    const std::vector<TContent> before = ContentsOf(*doc, c.moved);
    c.run(*this);
    const std::vector<TContent> after = ContentsOf(*doc, c.moved);
    ASSERT_EQ(history.count, 1);
    EXPECT_EQ(Newest().name, c.undoName);
    EXPECT_EQ(Newest().kind, c.kind);
    const int dx = Newest().args[1];
    const int dy = Newest().args[2];
    EXPECT_TRUE(Toward(dx, c.askedX)) << "the move goes toward what was asked, never past it: " << dx;
    EXPECT_TRUE(Toward(dy, c.askedY)) << dy;
    EXPECT_TRUE(dx != c.askedX || dy != c.askedY) << "the asked move was too far for a store";
    bool farthest = false;
    for (std::size_t k = 0; k < c.moved.size(); ++k) {
        const CMangaLayer& layer = *doc->GetLayer(c.moved[k]);
        const TRect& was = before[k].at;
        EXPECT_EQ(after[k].at, TRect(was.x + dx, was.y + dy, was.width, was.height))
            << "layer " << c.moved[k] << ": the pixels moved by the recorded step";
        EXPECT_EQ(after[k].pixels, before[k].pixels);
        // A step more toward what was asked would not fit this layer's store.
        farthest = farthest || (dx != c.askedX && !layer.ContentMovable(Sign(c.askedX), 0))
                || (dy != c.askedY && !layer.ContentMovable(0, Sign(c.askedY)));
    }
    EXPECT_TRUE(farthest) << "the move stops short of what a store could take";

    Undo();
    EXPECT_TRUE(ContentsOf(*doc, c.moved) == before) << "undo puts the content and its store back";
    Redo();
    EXPECT_TRUE(ContentsOf(*doc, c.moved) == after);
}

INSTANTIATE_TEST_SUITE_P(Paths, FarLayerMoveTest, ::testing::ValuesIn(Cases()), CaseName<TFarMove>);

using FarLayerMoveRefusal = EditFixture;

// Content at the farthest a store takes: a further move that way records
// nothing and leaves the document as it was, one with a part that can go
// moves only that part.
TEST_F(FarLayerMoveRefusal, AMoveThatCannotGoRecordsNothing)
{
    doc->SetActiveLayer(0);
    MoveLayersBy(context, kFar, 0);
    ASSERT_EQ(history.count, 1);
    const TContent atEdge = ContentOf(*doc->GetLayer(0));

    MoveLayersBy(context, 300, 0);
    doc->ActiveLayer()->SetMoveOffset(1.0, 0.0);
    (void)CommitLayerMoveAndReset(context, true);
    EXPECT_EQ(history.count, 1) << "no step for a move that did not happen";
    EXPECT_TRUE(ContentOf(*doc->GetLayer(0)) == atEdge);

    MoveLayersBy(context, 300, 4);
    ASSERT_EQ(history.count, 2);
    EXPECT_EQ(Newest().args[1], 0);
    EXPECT_EQ(Newest().args[2], 4);
    const TRect& was = atEdge.at;
    EXPECT_EQ(ContentOf(*doc->GetLayer(0)).at, TRect(was.x, was.y + 4, was.width, was.height));
    Undo();
    EXPECT_TRUE(ContentOf(*doc->GetLayer(0)) == atEdge);
}

// The canvas changing size with the stores kept shifts every layer's
// content by the anchor's offset. (A trim to the selection only brings
// content nearer the canvas: no case of it here.) With a layer's content at the farthest a
// store takes, a shift that would need more is refused before anything is
// recorded; one that keeps within it goes ahead.
struct TFarCanvas {
    const char* what;
    int moveX;
    std::function<bool(EditFixture&)> change;
    bool lands;
};

class FarCanvasChange : public EditFixture, public ::testing::WithParamInterface<TFarCanvas> {};

TEST_P(FarCanvasChange, AShiftNoStoreTakesIsRefusedBeforeAnythingChanges)
{
    const TFarCanvas& c = GetParam();
    doc->SetActiveLayer(0);
    MoveLayersBy(context, c.moveX, 0);
    ASSERT_EQ(history.count, 1);
    const TContent far = ContentOf(*doc->GetLayer(0));
    const TRect near = ContentOf(*doc->GetLayer(1)).at;

    const bool changed = c.change(*this);
    EXPECT_EQ(changed, c.lands);
    if (!c.lands) {
        EXPECT_EQ(history.count, 1) << "no step for a change refused";
        EXPECT_EQ(doc->width, kDocW);
        EXPECT_TRUE(ContentOf(*doc->GetLayer(0)) == far);
        return;
    }
    ASSERT_EQ(history.count, 2);
    // Both layers moved alike on the picture.
    const TRect nearNow = ContentOf(*doc->GetLayer(1)).at;
    const int shift = nearNow.x - near.x;
    EXPECT_EQ(ContentOf(*doc->GetLayer(0)).at.x, far.at.x + shift) << "the canvas moved by " << shift;
    EXPECT_EQ(ContentOf(*doc->GetLayer(0)).pixels, far.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FarCanvasChange,
    ::testing::Values(
        // Anchored right, the canvas grows to the left: everything moves right.
        TFarCanvas{"grow leftwards past a layer far right", kFar,
                   [](EditFixture& f) { return ResizeCanvasCommand(f.context, kDocW + 100, kDocH, 2, false, nullptr); },
                   false},
        // Shrunk from the left: everything moves left, back toward the canvas.
        TFarCanvas{"shrink from the left with a layer far right", kFar,
                   [](EditFixture& f) { return ResizeCanvasCommand(f.context, kDocW - 100, kDocH, 2, false, nullptr); },
                   true}),
    CaseName<TFarCanvas>);

} // namespace far_layer_move_test
} // namespace vorn::test
