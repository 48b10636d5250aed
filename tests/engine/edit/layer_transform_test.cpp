// The free-transform state, its floating pixels and the "Layer Transform"
// command that commits them.
#include "edit_fixture.h"

#include "engine/edit/free_transform.h"
#include "engine/edit/floating_draw.h"
#include "engine/edit/layer_transform_command.h"
#include "engine/edit/selection_commands.h"
#include "engine/history/undo_redo_step.h"
#include "support/document_state.h"

#include <cmath>

namespace vorn::test {
namespace layer_transform_test {

constexpr double kPi = 3.14159265358979323846;

TEST(FreeTransform_Geometry, AnglesOffsetsMeshAndScales)
{
    CFreeTransform t;
    // Angles are kept from 0 up to but not including a full turn: -pi/2 comes back as 3pi/2, and
    // 2pi as 0.
    t.SetAngle(-kPi / 2);
    EXPECT_DOUBLE_EQ(t.GetAngle(), 3 * kPi / 2);
    t.SetAngle(2 * kPi);
    EXPECT_DOUBLE_EQ(t.GetAngle(), 0.0);

    t.offsetX = 2.5;
    // At a scale of 1 the offset is rounded even with whole pixels switched off, so 2.5 reads as
    // 3. Only a scaled layer, here 1.5, keeps the fraction, and switching whole pixels on rounds
    // that too.
    t.SetWholePixels(false);
    EXPECT_DOUBLE_EQ(t.GetOffsetX(), 3.0) << "unit scales round";
    t.scaleX = 1.5;
    EXPECT_DOUBLE_EQ(t.GetOffsetX(), 2.5);
    t.SetWholePixels(true);
    EXPECT_DOUBLE_EQ(t.GetOffsetX(), 3.0);
    t.scaleX = 1.0;

    t.sourceRect = TRect(10, 20, 100, 60);
    t.ResetCorners();
    EXPECT_DOUBLE_EQ(t.GetAverageScale(), 1.0);
    t.scaleX = t.scaleY = 2.0;
    t.ResetCorners();
    EXPECT_DOUBLE_EQ(t.GetAverageScale(), 2.0);
    // Scale and offset go back to neutral so that the mesh below lies exactly on the source
    // rectangle.
    t.scaleX = t.scaleY = 1.0;
    t.offsetX = 0.0;

    // The rectangle is 100 wide and 60 high from (10, 20), so its right edge is 110 and its bottom
    // 80. Indices outside the grid are brought to the nearest point: (-1, 99) reads (0, 4), the
    // bottom left.
    t.SetMeshGrid(5, 5);
    EXPECT_EQ(t.GetMeshPoint(-1, 99).x, t.GetMeshPoint(0, 4).x);
    EXPECT_EQ(t.GetMeshPoint(-1, 99).y, 80.0);
    // Two columns by three rows make six points, with the column given first. The middle row lies
    // at 20 + 60 / 2 = 50.
    t.SetMeshGrid(2, 3);
    EXPECT_EQ(t.mesh.size(), 6u);
    EXPECT_DOUBLE_EQ(t.GetMeshPoint(0, 1).y, 50.0) << "left midpoint";
    EXPECT_DOUBLE_EQ(t.GetMeshPoint(1, 1).x, 110.0) << "right midpoint";
    EXPECT_DOUBLE_EQ(t.GetMeshPoint(1, 2).y, 80.0);
    t.ToggleFlip();
    EXPECT_FALSE(t.IsFlipped()) << "the mesh has no mirror";

    t.dragX = 3;
    t.dragY = -5;
    // With true, only the longer direction of the drag is kept: 5 beats 3, so x reads 0 and y
    // keeps its sign. With false, both come back as dragged.
    EXPECT_EQ(t.GetDragX(true), 0.0);
    EXPECT_EQ(t.GetDragY(true), -5.0);
    EXPECT_EQ(t.GetDragX(false), 3.0);
}

TEST(FreeTransform_Levels, ReducedLevelByAverageScale)
{
    // Level n holds the image at 1 / 2^n. The level chosen is the smallest one not below the
    // wanted scale, and the residual is what is still to be scaled: 0.3 takes 0.5 and leaves 0.3 /
    // 0.5 = 0.6. Level 6 is the last, so 0.01 stays at 1/64 with 0.64, while 1/128 and 0 get -1.
    struct Case {
        double a;
        int level;
        double f, residual;
    };
    const Case cases[] = {{1.0, 0, 1.0, 1.0},         {0.51, 0, 1.0, 0.51},      {0.5, 1, 0.5, 1.0},
                          {0.3, 1, 0.5, 0.6},         {0.2, 2, 0.25, 0.8},       {1.0 / 64, 6, 1.0 / 64, 1.0},
                          {0.01, 6, 1.0 / 64, 0.64}, {1.0 / 128, -1, 0.0, 0.0}, {0.0, -1, 0.0, 0.0}};
    for (const Case& c : cases) {
        double f = 0.0, residual = 0.0;
        EXPECT_EQ(ChooseReducedLevel(c.a, &f, &residual), c.level) << c.a;
        // For -1 the factor and residual in the table are fillers and are not compared.
        if (c.level >= 0) {
            EXPECT_DOUBLE_EQ(f, c.f) << c.a;
            EXPECT_NEAR(residual, c.residual, 1e-12) << c.a;
        }
    }
}

class LayerTransformTest : public EditFixture {
public:
    // Layer 0 gets a small pattern of distinct pixels; it is made active.
    void PreparePattern()
    {
        // The pattern covers x 40 to 51 and y 50 to 57. Red follows x and green follows y, at most
        // 220 and 210, so each fits its byte and a pixel that lands in the wrong place shows by
        // its colour.
        CMangaLayer& l = *doc->GetLayer(0);
        l.store32.Clear();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                l.store32.SetPixel(40 + x, 50 + y, 0xff000000u | static_cast<TBpp32>(x * 20 << 16 | y * 30 << 8 | 7));
        // Scaled transforms read the reduced levels, so these must match the new pixels before a
        // case begins.
        l.RebuildLevels();
        doc->SetActiveLayer(0);
    }

    // These hide the fixture's Undo and hand back the result of the step, which the cases require
    // to be nonzero. Direction 0 undoes and 1 redoes.
    int Undo() { return Step(0); }
    int Redo() { return Step(1); }
    int Step(int direction) { return UndoRedoWhole(*doc, history, direction); }

    // A second SetUp inside a case does not replace this object, so each further use has to start
    // with one of its Begin calls.
    CFreeTransform transform;
};

TEST_F(LayerTransformTest, AMoveIsExactAndOneUndoStep)
{
    PreparePattern();
    const TDocState before = StateOf(*doc);
    // The last pixel of the pattern; moved by (20, 10) it has to be found at (71, 67).
    const TBpp32 corner = doc->GetLayer(0)->store32.GetPixel(51, 57);
    transform.BeginTransform(*doc);
    EXPECT_EQ(transform.sourceRect, TRect(39, 49, 14, 10)) << "content grown by one";
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(45, 52), 0u) << "lifted out";
    transform.offsetX = 20;
    transform.offsetY = 10;
    // A move by whole pixels must come out the same at each interpolation. The first pass commits
    // the float begun above; the later ones undo, clear the history and lift again, so each starts
    // from the same pixels and ends with one step.
    for (int interpolation = 0; interpolation <= 2; ++interpolation) {
        SCOPED_TRACE(interpolation);
        if (interpolation > 0) {
            ASSERT_NE(Undo(), 0);
            history.Clear();
            transform.BeginTransform(*doc);
            transform.offsetX = 20;
            transform.offsetY = 10;
        }
        EXPECT_EQ(TransformLayer(context, transform, interpolation), 0x121);
        EXPECT_FALSE(transform.IsFloating());
        EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(71, 67), corner);
        EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(51, 57), 0u);
        // The bounds are those of the 12 x 8 pattern at 40 + 20 and 50 + 10. The margin of one
        // pixel lifted around it must leave nothing behind.
        EXPECT_EQ(doc->GetLayer(0)->store32.ContentBounds(), TRect(60, 60, 12, 8));
        ASSERT_EQ(history.count, 1);
        EXPECT_EQ(Newest().name, "Layer Transform");
        EXPECT_EQ(Newest().kind, 8);
    }
    const TDocState after = StateOf(*doc);
    ASSERT_NE(Undo(), 0);
    EXPECT_EQ(StateOf(*doc), before);
    ASSERT_NE(Redo(), 0);
    EXPECT_EQ(StateOf(*doc), after);
}

TEST_F(LayerTransformTest, RefusalsAndNoChange)
{
    PreparePattern();
    const TDocState before = StateOf(*doc);
    transform.BeginTransform(*doc);
    // Lifting has already emptied the layer, so a commit without a change must still put the
    // pixels back. It returns 0 just as a refusal does; IsFloating tells the two apart.
    EXPECT_EQ(TransformLayer(context, transform, 1), 0) << "no change";
    EXPECT_EQ(history.count, 0);
    EXPECT_FALSE(transform.IsFloating());
    EXPECT_EQ(StateOf(*doc), before);

    transform.BeginTransform(*doc);
    // A real change, so that the 0 below comes from the lock and not from having nothing to do.
    transform.angle = 0.3;
    doc->GetLayer(0)->locked = 1;
    EXPECT_EQ(TransformLayer(context, transform, 1), 0);
    EXPECT_TRUE(transform.IsFloating()) << "a refusal keeps the floating pixels";
    EXPECT_EQ(history.count, 0);
    doc->GetLayer(0)->locked = 0;
    transform.CancelFloat(*doc);
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(LayerTransformTest, SelectionKeepsTheRestAndOffsetsAreBaked)
{
    // Only the selected half of the pattern moves; the other half stays.
    PreparePattern();
    // Covers columns 40 to 45 of the pattern. Column 41 is therefore checked as moved, and columns
    // 47 and 50 as left in place.
    SelectRect(40, 50, 6, 8);
    Mask().shape = kSelectionRectangle;
    transform.BeginTransform(*doc);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(47, 52) >> 24, 0xffu) << "outside the selection, not lifted";
    transform.offsetY = 100;
    ASSERT_EQ(TransformLayer(context, transform, 0), 0x121);
    const TiledImage32& s = doc->GetLayer(0)->store32;
    EXPECT_EQ(s.GetPixel(41, 51), 0u);
    EXPECT_NE(s.GetPixel(41, 151), 0u);
    EXPECT_NE(s.GetPixel(50, 52), 0u);
    EXPECT_EQ(s.GetPixel(50, 152), 0u);

    // A layer at an offset: the cut and the drawing follow it, and the
    // offset ends up in the store.
    SetUp();
    PreparePattern();
    CMangaLayer& l = *doc->GetLayer(0);
    // The layer's offset shifts the grown rectangle from (39, 49) to (46, 46). After the move by
    // 10 the pattern starts at 40 + 7 + 10 = 57 and 50 - 3 = 47 in the store, with the layer's
    // offset back at 0; keeping both would shift it twice.
    l.ofsx = 7;
    l.ofsy = -3;
    transform.BeginTransform(*doc);
    EXPECT_EQ(transform.sourceRect, TRect(46, 46, 14, 10));
    transform.offsetX = 10;
    ASSERT_EQ(TransformLayer(context, transform, 0), 0x121);
    EXPECT_EQ(l.ofsx, 0);
    EXPECT_EQ(l.ofsy, 0);
    EXPECT_EQ(l.store32.ContentBounds(), TRect(57, 47, 12, 8));
}

TEST_F(LayerTransformTest, ScaledRotatedDistortedAndMeshed)
{
    PreparePattern();
    // Half size reads level 1 at residual 1: the 12 x 8 pattern becomes 6 x 4.
    transform.BeginTransform(*doc);
    transform.scaleX = transform.scaleY = 0.5;
    ASSERT_EQ(TransformLayer(context, transform, 0), 0x121);
    // The bounds asked for are one pixel larger each way than 6 x 4, so this is not a check for an
    // exact half.
    EXPECT_EQ(doc->GetLayer(0)->store32.ContentBounds(), TRect(42, 51, 7, 5));

    // Corners moved as a whole by (30, 40): the distort mode gives the move.
    SetUp();
    PreparePattern();
    const TDocState source = StateOf(*doc);
    // Both ways of distorting must agree when the corners only move together. Each pass undoes its
    // commit, so the second one, and the mesh after it, start from the same pixels.
    for (const bool perspective : {true, false}) {
        transform.BeginTransformMode1(*doc);
        transform.perspective = perspective ? 1 : 0;
        transform.Translate(30, 40);
        ASSERT_EQ(TransformLayer(context, transform, 1), 0x121);
        EXPECT_EQ(doc->GetLayer(0)->store32.ContentBounds(), TRect(70, 90, 12, 8)) << perspective;
        // The pattern's first pixel, unchanged in colour: a plain move must not blend it with the
        // empty pixels beside it.
        EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(70, 90), 0xff000007u);
        ASSERT_NE(Undo(), 0);
        EXPECT_EQ(StateOf(*doc), source);
        history.Clear();
    }
    // A mesh laid flat and moved likewise.
    transform.BeginMeshTransform(*doc);
    transform.TranslateMesh(30, 40);
    ASSERT_EQ(TransformLayer(context, transform, 1), 0x121);
    EXPECT_EQ(doc->GetLayer(0)->store32.ContentBounds(), TRect(70, 90, 12, 8));
}

TEST_F(LayerTransformTest, OneBitIsSampledNearestAndFoldersKeepHiddenMembers)
{
    // A 1-bit layer: bicubic asked, nearest used.
    doc->SetActiveLayer(2);
    CMangaLayer& bits = *doc->GetLayer(2);
    bits.store1.Clear();
    bits.store1.FillRect(20, 20, 5, 3, 1);
    transform.BeginTransform(*doc);
    transform.scaleX = 2.0;
    ASSERT_EQ(TransformLayer(context, transform, 2), 0x121);
    // A copy, because the undo below puts the old pixels back into the same store before the
    // second run.
    TiledImage1 viaBicubic;
    ASSERT_TRUE(viaBicubic.Assign(bits.store1));
    ASSERT_NE(Undo(), 0);
    history.Clear();
    transform.BeginTransform(*doc);
    transform.scaleX = 2.0;
    ASSERT_EQ(TransformLayer(context, transform, 0), 0x121);
    EXPECT_EQ(viaBicubic.ContentBounds(), bits.store1.ContentBounds());
    // Equal bounds alone would also hold for two empty results; 5 pixels at twice the width must
    // give exactly 10.
    EXPECT_EQ(bits.store1.ContentBounds().width, 10);

    // The folder (index 5) holds layer 4; hide it: it keeps its pixels, the
    // record still covers the whole span.
    SetUp();
    doc->GetLayer(4)->visible = 0;
    doc->SetActiveLayer(5);
    const TDocState before = StateOf(*doc);
    // The hidden member's pixels are kept on their own, since the state of the whole document
    // cannot show which layer changed.
    const TDocState hiddenBefore = [&] {
        TDocState s;
        AddStorePixels(s, doc->GetLayer(4)->store32);
        return s;
    }();
    transform.BeginTransform(*doc);
    transform.offsetX = 15;
    EXPECT_EQ(TransformLayer(context, transform, 1), 0x121);
    TDocState hiddenAfter;
    AddStorePixels(hiddenAfter, doc->GetLayer(4)->store32);
    EXPECT_EQ(hiddenAfter, hiddenBefore);
    // A folder is recorded under another kind than a single layer, which gave 8 in the move case,
    // and that holds even though the hidden member did not move.
    EXPECT_EQ(Newest().kind, 11);
    ASSERT_NE(Undo(), 0);
    EXPECT_EQ(StateOf(*doc), before);

    // Visible again: the member moves.
    doc->GetLayer(4)->visible = 1;
    history.Clear();
    transform.BeginTransform(*doc);
    transform.offsetX = 15;
    EXPECT_EQ(TransformLayer(context, transform, 0), 0x121);
    EXPECT_EQ(doc->GetLayer(4)->store32.ContentBounds(), TRect(45, 40, 100, 60));
}

TEST_F(LayerTransformTest, AppliedMovesCombineEightBitPixelsByTheirMaximum)
{
    // A copy of 0x40 dragged onto 0x81: the maximum, 0x81, not 0xC1.
    doc->SetActiveLayer(1);
    CMangaLayer& grey = *doc->GetLayer(1);
    // The three blocks tell the ways of combining apart. The copy puts 0x40 on 0x81 and the larger
    // value below must stay; the later move puts 0x40 on 0x20 and the larger value on top must
    // win. Overwriting would fail the first, adding would fail both.
    grey.store8.Clear();
    grey.store8.FillRect(10, 10, 4, 4, 0x40);
    grey.store8.FillRect(30, 10, 4, 4, 0x81);
    grey.store8.FillRect(50, 10, 4, 4, 0x20);
    SelectRect(10, 10, 4, 4);
    transform.BeginMove(*doc, false);
    transform.AddDrag(20, 0);
    transform.ApplyToLayer(*doc);
    EXPECT_EQ(grey.store8.GetPixel(31, 11), 0x81);
    EXPECT_EQ(grey.store8.GetPixel(11, 11), 0x40) << "a copy leaves the source";
    // The selection still lies over the first block, so the same pixels are taken again, this time
    // cut out of the layer.
    transform.BeginMove(*doc, true);
    transform.AddDrag(40, 0);
    transform.ApplyToLayer(*doc);
    EXPECT_EQ(grey.store8.GetPixel(51, 11), 0x40);
    EXPECT_EQ(grey.store8.GetPixel(11, 11), 0) << "a move removes the source";
    EXPECT_FALSE(transform.moving);
}

// A dragged selection committed as a move carries its selection along; a
// Ctrl copy leaves both the originals and the selection; either is one undo
// step that brings back pixels and mask exactly, and a drag back to the start
// records nothing.
TEST_F(LayerTransformTest, DraggedSelectionCommitsAsMoveOrCopy)
{
    struct TCase {
        bool cut;
        const char* name;
    };
    for (const TCase& c : {TCase{true, "Move Selected"}, TCase{false, "Copy Selected"}}) {
        PreparePattern();
        SelectRect(40, 50, 6, 8);
        // Cleared after the selection is made, so the single step counted below belongs to the
        // drag.
        history.Clear();
        const auto before = DocumentStateOf(*doc);
        const TBpp32 moved = doc->GetLayer(0)->store32.GetPixel(42, 53);

        transform.BeginMove(*doc, c.cut);
        // Rounds to (30, 10), so the pixel at (42, 53) is looked for at (72, 63), in the layer as
        // well as in the mask.
        transform.AddDrag(30.4, 9.6);
        EXPECT_EQ(CopyMoveSelected(context, transform), 0x121) << c.name;
        EXPECT_EQ(history.count, 1);
        EXPECT_EQ(Newest().name, c.name);
        const CMangaLayer& l = *doc->GetLayer(0);
        EXPECT_EQ(l.store32.GetPixel(72, 63), moved) << c.name << ": whole pixels, rounded";
        EXPECT_EQ(l.store32.GetPixel(42, 53), c.cut ? 0u : moved) << c.name;
        EXPECT_EQ(Mask().mask.GetPixel(72, 63), c.cut ? 255 : 0) << c.name << ": the selection follows a move";
        EXPECT_EQ(Mask().mask.GetPixel(42, 53), c.cut ? 0 : 255) << c.name;
        EXPECT_FALSE(transform.IsFloating());

        Undo();
        EXPECT_TRUE(DocumentStateOf(*doc) == before) << c.name;
    }

    PreparePattern();
    SelectRect(40, 50, 6, 8);
    history.Clear();
    const auto before = DocumentStateOf(*doc);
    transform.BeginMove(*doc, true);
    // Both parts round to 0, so this counts as no move. The command still returns the same value
    // as a real commit, unlike TransformLayer, which gives 0 without a change; only the history
    // shows that nothing was recorded.
    transform.AddDrag(0.3, -0.4);
    EXPECT_EQ(CopyMoveSelected(context, transform), 0x121);
    EXPECT_EQ(history.count, 0) << "no move, no step";
    EXPECT_TRUE(DocumentStateOf(*doc) == before);

    doc->GetLayer(0)->locked = true;
    transform.BeginMove(*doc, true);
    // Far enough to be a real move, so the 0 below is the lock's refusal.
    transform.AddDrag(10, 0);
    EXPECT_EQ(CopyMoveSelected(context, transform), 0);
    EXPECT_EQ(history.count, 0);
}

}  // namespace layer_transform_test
} // namespace vorn::test
