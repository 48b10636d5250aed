// The stroke tool's refusals, pressure rules and undo names, driven through
// the editor like the canvas window drives it.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/change_notify.h"
#include "engine/document/selection.h"
#include "engine/support/clock.h"

namespace vorn::test {
namespace stroke_tool_test {

// Feeds mouse, tablet and key events into the fixture's editor and then reads what they left
// behind: the stroke path, the layer's pixels, the selection mask and the undo list. A press
// starts a path in the tool settings, moves add samples to it, and the release turns it into one
// undo step and empties it, so checks on samples stand before the release. Brush, snap kind, layer
// lock and the like are set by hand between events, and several tests first open a new document of
// another depth.
class StrokeToolTest : public EditorTest {
protected:
    // The way is the same on each call, so a second drag with another tool or setting runs over
    // the pixels of the first. The release repeats the last move's point and so adds no distance.
    void Drag()
    {
        Mouse(QEvent::MouseButtonPress, 20, 30);
        Mouse(QEvent::MouseMove, 50, 40);
        Mouse(QEvent::MouseMove, 80, 50);
        Mouse(QEvent::MouseMove, 110, 60);
        Mouse(QEvent::MouseMove, 130, 70);
        Mouse(QEvent::MouseButtonRelease, 130, 70);
    }

    // Counts pixels of any strength, so a soft edge weighs as much as a full one. The document
    // must have a current selection mask when this is called, since the mask is read through
    // directly.
    int SelectedPixels()
    {
        const CMangaSelection* mask = Document().CurrentSelectionMask();
        int n = 0;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                n += mask->mask.GetPixel(x, y) != 0 ? 1 : 0;
        return n;
    }
};

TEST_F(StrokeToolTest, LayersThatCannotTakeAStrokeStayUntouched)
{
    int index = 0;
    // The new vector layer becomes the current one, so the press below lands on it; layer 0 has to
    // be made current again before the pixel layer gets its turn.
    ASSERT_NE(Document().AddVectorLayer(&index, false), nullptr);
    Mouse(QEvent::MouseButtonPress, 20, 30);
    EXPECT_FALSE(Tools().strokeTool->strokePending);
    Mouse(QEvent::MouseButtonRelease, 20, 30);
    EXPECT_EQ(History().count, 0);

    // A hidden or locked layer refuses the stroke too.
    Document().SetActiveLayer(0);
    // Each flag is set alone and put back before the next drag, so a refusal can be laid to that
    // one flag.
    Layer().locked = 1;
    Drag();
    EXPECT_EQ(History().count, 0);
    Layer().locked = 0;
    Layer().visible = 0;
    Drag();
    EXPECT_EQ(History().count, 0);
    Layer().visible = 1;
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(StrokeToolTest, OneBitLayersRefuseWatercolourButTakeThePen)
{
    // On success NewDocument answers with its last argument. Depth 0 makes the 1-bit layer whose
    // store1 is read below.
    ASSERT_EQ(Editor().NewDocument(kEditorDocW, kEditorDocH, 0, 600), 600);
    ToolSettings().brushDefault.SetType(kBrushWatercolor);
    // The drag is made even though CanPaint has already said no: the refusal has to hold on the
    // event path too, not just in the query.
    EXPECT_FALSE(Tools().strokeTool->CanPaint());
    Drag();
    EXPECT_EQ(History().count, 0);
    ToolSettings().brushDefault.SetType(kBrushPen);
    EXPECT_TRUE(Tools().strokeTool->CanPaint());
    Drag();
    ASSERT_EQ(History().count, 1);
    // A stroke on 1-bit pixels is recorded as kind 6; a stroke of the selection pen, further down,
    // is recorded as 7.
    EXPECT_EQ(LastRecord().kind, 6);
    int ink = 0;
    for (int y = 0; y < kEditorDocH; ++y)
        for (int x = 0; x < kEditorDocW; ++x)
            ink += Layer().store1.GetPixel(x, y) & 1;
    EXPECT_GT(ink, 0);
}

// The dots of a screened 8-bit layer are what the view and the compositor
// show: a stroke must bring them along while it is drawn, at its end and
// through undo and redo.
TEST_F(StrokeToolTest, StrokeOnAScreenedLayerShowsItsDotsAtOnce)
{
    ASSERT_EQ(Editor().NewDocument(kEditorDocW, kEditorDocH, 1, 600), 600);
    ASSERT_EQ(Layer().kind, kLayer8bpp);
    Layer().SetHalftone(1, 30, 0, 50, true);
    const auto dots = [&] {
        int n = 0;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                n += Layer().store1.GetPixel(x, y) & 1;
        return n;
    };
    // Dots as a full redraw of the screen from the grey store makes them.
    const auto expectDotsFollowTheGrey = [&](const char* when) {
        // The dots are copied before RenderHalftoneAll writes over store1; in the other order the
        // redraw would be compared with itself. The call leaves the layer with freshly drawn dots,
        // so a count of the stroke's own dots has to be taken before it. A failed ASSERT in here
        // leaves this lambda, not the whole test.
        TiledImage1 shown;
        ASSERT_TRUE(shown.Assign(Layer().store1)) << when;
        Layer().RenderHalftoneAll();
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                ASSERT_EQ(shown.GetPixel(x, y) & 1, Layer().store1.GetPixel(x, y) & 1) << when << " " << x << "," << y;
    };

    Mouse(QEvent::MouseButtonPress, 20, 30);
    Mouse(QEvent::MouseMove, 50, 40);
    Mouse(QEvent::MouseMove, 80, 50);
    EXPECT_GT(dots(), 0) << "while the stroke is drawn";
    expectDotsFollowTheGrey("while drawn");
    Mouse(QEvent::MouseMove, 110, 60);
    Mouse(QEvent::MouseButtonRelease, 110, 60);
    ASSERT_EQ(History().count, 1);
    // Counted before the check below redraws the screen, so this is the number the stroke itself
    // left and the one redo has to reach again.
    const int painted = dots();
    EXPECT_GT(painted, 0);
    expectDotsFollowTheGrey("after the end");

    Editor().Undo();
    EXPECT_EQ(dots(), 0) << "undo takes the dots away with the grey";
    Editor().Redo();
    EXPECT_EQ(dots(), painted);
    expectDotsFollowTheGrey("after redo");
}

// Select all keeps no tile, only fill values; a selection of the left tile
// column alone likewise. A stroke must honour it like any other selection.
TEST_F(StrokeToolTest, SelectionHeldInFillValuesClipsTheStroke)
{
    // Each kind gets a new document, so pixels, mask and undo list start empty both times.
    for (const int kind : {2, 1}) {
        ASSERT_EQ(Editor().NewDocument(kEditorDocW, kEditorDocH, kind, 600), 600);
        CMangaSelection* mask = Document().CurrentSelectionMask();
        ASSERT_NE(mask, nullptr);
        // Two tiles across put the border at x = 128, the column on which the counts below are
        // split.
        ASSERT_EQ(mask->mask.tilesAcross, 2);
        // Only tile (0, 0) is selected, and by its fill value. The assertion after it makes sure
        // no tile was allocated, or this would be just another pixel mask.
        mask->mask.SetTileFill(0, 0, 255);
        ASSERT_FALSE(mask->mask.HasTiles());
        Mouse(QEvent::MouseButtonPress, 20, 30);
        // The moves go from x = 40 to 150 in tens at y = 50, so the step from 120 to 130 carries
        // the stroke over the border at 128.
        for (int x = 40; x <= 150; x += 10)
            Mouse(QEvent::MouseMove, x, 50);
        Mouse(QEvent::MouseButtonRelease, 150, 50);
        ASSERT_EQ(History().count, 1) << kind;
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x) {
                // Kind 2 keeps its ink in the 32-bit store, where the top byte is the alpha; kind
                // 1 keeps it in the 8-bit store, where any value but 0 is ink.
                const bool ink = kind == 2 ? (Layer().store32.GetPixel(x, y) >> 24) != 0
                                           : Layer().store8.GetPixel(x, y) != 0;
                (x < 128 ? inside : outside) += ink ? 1 : 0;
            }
        // Both counts matter: zero outside would also come out if the selection had refused the
        // stroke altogether.
        EXPECT_GT(inside, 0) << kind;
        EXPECT_EQ(outside, 0) << kind;
    }
}

TEST_F(StrokeToolTest, SelectPenStrokesAreNamedByTheirDirection)
{
    CEngineSettings& settings = *GetEngineContext()->settings;
    GetCurrentTool()->SelectSelectPen();
    // With this mode on, the stroke goes into the selection mask and not into the layer, which is
    // why the painted count stays at 0 below.
    settings.selectPenMode = true;
    Drag();
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(LastRecord().kind, 7);
    EXPECT_EQ(LastRecord().name, "SelectPen");
    const int selected = SelectedPixels();
    EXPECT_GT(selected, 0);
    EXPECT_EQ(CountPaintedPixels(), 0);

    // The same drag now takes away from the mask. It runs over the way just selected, so the count
    // has to fall.
    settings.selectPenErase = 1;
    Drag();
    ASSERT_EQ(History().count, 2);
    EXPECT_EQ(LastRecord().name, "SelectErase");
    EXPECT_LT(SelectedPixels(), selected);

    // Undo runs newest first: the erasing goes and the first count returns, then the selecting
    // stroke goes and nothing is left selected.
    Editor().Undo();
    EXPECT_EQ(SelectedPixels(), selected);
    Editor().Undo();
    EXPECT_EQ(SelectedPixels(), 0);
}

TEST_F(StrokeToolTest, TaperSetsTheFirstTwoPressuresToZero)
{
    CBrushInfo& brush = ToolSettings().brushDefault;
    brush.iriNuki = true;
    // Whether a taper is kept depends on the brush, and without one the pressures checked below
    // would not be zeroed.
    if (!brush.SupportsIriNuki())
        GTEST_SKIP() << "the pen keeps no taper";
    Mouse(QEvent::MouseButtonPress, 20, 30);
    Mouse(QEvent::MouseMove, 50, 40);
    Mouse(QEvent::MouseMove, 80, 50);
    // This refers to the live path, which the release empties, so the samples are read while the
    // button is still down.
    const TStrokePath& path = ToolSettings().stroke;
    ASSERT_EQ(path.Count(), 3);
    EXPECT_EQ(ToolSettings().taperActive, 1);
    // The two zeros make the thin start of the stroke. The third sample already carries the 1.0
    // that a mouse gives.
    EXPECT_EQ(path.samples[0].pressure, 0.0);
    EXPECT_EQ(path.samples[1].pressure, 0.0);
    EXPECT_EQ(path.samples[2].pressure, 1.0);
    Mouse(QEvent::MouseMove, 110, 60);
    Mouse(QEvent::MouseMove, 130, 70);
    Mouse(QEvent::MouseButtonRelease, 130, 70);
    EXPECT_EQ(History().count, 1);
    EXPECT_GT(CountPaintedPixels(), 0);
    Editor().Undo();
    EXPECT_EQ(CountPaintedPixels(), 0);
}

// A tapered stroke is drawn again over the restored area at its end: on
// every depth that redraw is what the one undo step records and what the
// saved copy, which the next stroke starts from, holds afterwards.
TEST_F(StrokeToolTest, TaperedStrokesCommitTheirRedrawOnEveryDepth)
{
    // Generic because each depth has its own store type; in all three a pixel of 0 counts as no
    // ink.
    const auto inked = [&](const auto& store) {
        int n = 0;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                n += store.GetPixel(x, y) != 0 ? 1 : 0;
        return n;
    };
    const auto differences = [&](const auto& a, const auto& b) {
        int n = 0;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                n += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
        return n;
    };
    // The layer's store and the document's saved copy of its depth.
    const auto withStores = [&](int kind, const auto& check) {
        if (kind == kLayer1bpp)
            check(Layer().store1, Document().Backup1());
        else if (kind == kLayer8bpp)
            check(Layer().store8, Document().Backup8());
        else
            check(Layer().store32, Document().Backup32());
    };
    // Each row ties the way a document is made to the layer kind it must have and to the kind of
    // history record its stroke must leave.
    const struct {
        const char* name;
        int depth; // NewDocument's depth argument, -1 for the 32-bit document
        int kind;
        std::int32_t record;
    } cases[] = {
        {"1-bit", 0, kLayer1bpp, kHistoryPixels1},
        {"8-bit", 1, kLayer8bpp, kHistoryPixels8},
        {"32-bit", -1, kLayer32bpp, kHistoryPixels32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.depth < 0)
            ASSERT_EQ(Editor().NewDocument32(kEditorDocW, kEditorDocH, 600), 600);
        else
            ASSERT_EQ(Editor().NewDocument(kEditorDocW, kEditorDocH, c.depth, 600), 600);
        ASSERT_EQ(Layer().kind, c.kind);
        CBrushInfo& brush = ToolSettings().brushDefault;
        // Turned on again in each row and off at the row's end, so the taper does not stay set
        // after the loop.
        brush.iriNuki = true;
        ASSERT_TRUE(brush.SupportsIriNuki());
        Mouse(QEvent::MouseButtonPress, 20, 30);
        // The taper is switched on by the press itself, before a single move has come in.
        ASSERT_EQ(ToolSettings().taperActive, 1);
        Mouse(QEvent::MouseMove, 50, 40);
        Mouse(QEvent::MouseMove, 80, 50);
        Mouse(QEvent::MouseMove, 110, 60);
        Mouse(QEvent::MouseMove, 130, 70);
        Mouse(QEvent::MouseButtonRelease, 130, 70);
        ASSERT_EQ(History().count, 1);
        EXPECT_EQ(LastRecord().kind, c.record);
        // By now the release has drawn the stroke again with its taper. Had the saved copy kept
        // the first drawing, the stores would differ wherever the redraw changed a pixel, and the
        // next stroke would start from the wrong pixels.
        withStores(c.kind, [&](const auto& store, const auto& saved) {
            EXPECT_GT(inked(store), 0);
            EXPECT_EQ(differences(store, saved), 0) << "the saved copy follows the redraw";
        });
        // The document was blank, so a single undo has to empty the store: no pixel of the first
        // drawing or of the redraw may stay.
        Editor().Undo();
        withStores(c.kind, [&](const auto& store, const auto&) { EXPECT_EQ(inked(store), 0); });
        brush.iriNuki = false;
    }
}

TEST_F(StrokeToolTest, LayerOffsetMovesSamplesIntoLayerCoordinates)
{
    // The layer lies 16 to the right and 8 down, so document point (40, 30) becomes layer point
    // (40 - 16, 30 - 8) = (24, 22).
    Layer().ofsx = 16;
    Layer().ofsy = 8;
    Mouse(QEvent::MouseButtonPress, 40, 30);
    const TStrokePath& path = ToolSettings().stroke;
    ASSERT_EQ(path.Count(), 1);
    EXPECT_DOUBLE_EQ(path.samples[0].x, 24.0);
    EXPECT_DOUBLE_EQ(path.samples[0].y, 22.0);
    // The shape tools keep their last point in document coordinates, so the offset is not taken
    // off here.
    EXPECT_DOUBLE_EQ(Tools().shapeTools->lastStrokeX, 40.0);
    Mouse(QEvent::MouseButtonRelease, 40, 30);
    EXPECT_GT(Layer().store32.GetPixel(24, 22) >> 24, 0u);
}

TEST_F(StrokeToolTest, ClickWithoutMovementIsOneUndoStep)
{
    Mouse(QEvent::MouseButtonPress, 60, 60);
    // The press alone already draws, so the dirty area is set before any move or release.
    const TRect drawn = ToolSettings().stroke.dirty;
    ASSERT_FALSE(drawn.IsNull());
    Mouse(QEvent::MouseButtonRelease, 60, 60);
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(ToolSettings().stroke.Count(), 0);
    EXPECT_GT(CountPaintedPixels(), 0);
    Editor().Undo();
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(StrokeToolTest, ReleaseWithoutAPressDropsThePenStrokeWithItsPixels)
{
    // The pen's press lies outside the view, so the shape tools never take
    // it, while the tablet samples still start a stroke; Escape then ends
    // the drag through the shape tools' release.
    Pen(QEvent::TabletPress, -4, 40, 0.5);
    Pen(QEvent::TabletMove, 20, 40, 0.7);
    Pen(QEvent::TabletMove, 40, 44, 0.7);
    Pen(QEvent::TabletMove, 60, 48, 0.7);
    ASSERT_TRUE(Tools().strokeTool->strokePending);
    ASSERT_GT(CountPaintedPixels(), 0);
    // The shape tools hold no press to finish, so this release cannot commit the stroke: it ends
    // the pending state and takes the pixels already drawn off the layer.
    Tools().ReleaseShapeTool(1, 0, 0, 0.0);
    EXPECT_FALSE(Tools().strokeTool->strokePending);
    EXPECT_EQ(CountPaintedPixels(), 0);
    // The pen is lifted after its stroke is gone. This late event must neither paint nor leave an
    // undo step.
    Pen(QEvent::TabletRelease, 60, 48, 0.0);
    EXPECT_EQ(History().count, 0);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(StrokeToolTest, PendingLayerMovesCommitAsOneStepOrCancel)
{
    CShapeTools& shapes = *Tools().shapeTools;
    Layer().SetMoveOffset(12.4, -3.6);
    shapes.pendingLayerMove = 1;
    // The answer is 0x220 when a move was dropped and 0 when none was pending, as the second call
    // shows.
    EXPECT_EQ(shapes.CancelPending(), 0x220);
    EXPECT_EQ(Layer().GetMoveOffsetX(), 0.0);
    EXPECT_EQ(shapes.pendingLayerMove, 0);
    EXPECT_EQ(shapes.CancelPending(), 0);

    // One pixel gives the move something to carry. Unlike the cancel above, the commit leaves a
    // named undo step, though both put the offset back to 0.
    Layer().store32.SetPixel(10, 10, 0xff00ff00u);
    Layer().SetMoveOffset(12.4, -3.6);
    shapes.pendingLayerMove = 1;
    EXPECT_NE(shapes.CommitPending(), 0);
    EXPECT_EQ(shapes.pendingLayerMove, 0);
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(LastRecord().name, "Move Layer");
    EXPECT_EQ(Layer().GetMoveOffsetX(), 0.0);
}

TEST_F(StrokeToolTest, EraserToolRemovesPaintAsOneStep)
{
    Drag();
    const int painted = CountPaintedPixels();
    ASSERT_GT(painted, 0);
    SetEraserTool();
    // The eraser has a brush of its own, so this size does not touch the pen that drew the first
    // stroke.
    ToolSettings().brushEraser.SetSizeParams(20.0, false, false, 0.0);
    Drag();
    ASSERT_EQ(History().count, 2);
    // Less than a quarter may remain, and not strictly nothing; the undo below, though, has to
    // bring back the exact count.
    EXPECT_LT(CountPaintedPixels(), painted / 4);
    Editor().Undo();
    EXPECT_EQ(CountPaintedPixels(), painted);
}

TEST_F(StrokeToolTest, FinishPendingWithTheMoveToolDropsTheUncommittedMove)
{
    GetCurrentTool()->SelectMove();
    Layer().SetMoveOffset(5.0, 7.0);
    Tools().shapeTools->pendingLayerMove = 1;
    // Emptied first, so that patches found afterwards come from FinishPending, which must have the
    // view redraw the layer at its old place.
    View().patches.Clear();
    Tools().FinishPending();
    EXPECT_EQ(Layer().GetMoveOffsetX(), 0.0);
    EXPECT_EQ(Layer().GetMoveOffsetY(), 0.0);
    EXPECT_EQ(Tools().shapeTools->pendingLayerMove, 0);
    EXPECT_GT(View().patches.Count(), 0);
    // The move was dropped and not committed, so there is nothing to undo.
    EXPECT_EQ(History().count, 0);
}

TEST_F(StrokeToolTest, CurveGuideHoldsStrokesBackUntilItIsReady)
{
    TSnapSettings& snap = *GetEngineContext()->snap;
    snap.snapKind = 6;
    // While the curve is not usable, MayPaint says no and a whole drag leaves no step.
    snap.curveUsable = false;
    EXPECT_FALSE(Tools().strokeTool->MayPaint());
    Drag();
    EXPECT_EQ(History().count, 0);
    snap.curveUsable = true;
    // A time stamp well past the 300 ms wait.
    snap.curveChangeMs = static_cast<int>(ElapsedMs()) - 100000;
    // The stamp lies 100000 ms back, far beyond the wait, so painting is allowed until the Control
    // key is held.
    EXPECT_TRUE(Tools().strokeTool->MayPaint());
    Press(Qt::Key_Control);
    EXPECT_FALSE(Tools().strokeTool->MayPaint());
    Release(Qt::Key_Control);
    snap.snapKind = 0;
}

TEST_F(StrokeToolTest, NativePenPressStartsAtAThirdOfItsPressure)
{
    // While this is on, samples take nativePressure even though mouse events bring them; a plain
    // mouse sample would have 1.0.
    ToolSettings().nativePenActive = true;
    ToolSettings().nativePressure = 0.8;
    Mouse(QEvent::MouseButtonPress, 30, 30);
    ASSERT_EQ(ToolSettings().stroke.Count(), 1);
    // The first sample gets 0.8 * 0.35 = 0.28; from the second on the pressure counts in full.
    EXPECT_DOUBLE_EQ(ToolSettings().stroke.samples[0].pressure, 0.8 * 0.35);
    Mouse(QEvent::MouseMove, 50, 40);
    ASSERT_EQ(ToolSettings().stroke.Count(), 2);
    EXPECT_DOUBLE_EQ(ToolSettings().stroke.samples[1].pressure, 0.8);
    Mouse(QEvent::MouseButtonRelease, 50, 40);
    ToolSettings().nativePenActive = false;
}

TEST_F(StrokeToolTest, EditContextCarriesTheControllersLinks)
{
    const TEditContext context = Tools().EditContext();
    // Addresses are compared, so the context has to lead to the very objects the editor works on;
    // equal copies would fail.
    EXPECT_EQ(context.view, &View());
    EXPECT_EQ(context.history, &History());
    EXPECT_EQ(context.document, &Document());
    EXPECT_EQ(context.currentTool, GetCurrentTool());
    EXPECT_EQ(context.toolSettings, &ToolSettings());
}

// After an undo or redo of the whole layer (which leaves the stroke backup
// to be copied on first use) a stroke draws beside the restored pixels: a
// cancelled one brings them back exactly, and a finished one is undone to
// them, so its undo step was recorded from them too.
TEST_F(StrokeToolTest, StrokesAfterAWholeLayerUndoStartFromTheRestoredPixels)
{
    CMangaLayer& layer = Layer();
    const TRect all(0, 0, layer.GetWidth(), layer.GetHeight());
    // Opaque squares of varied colours on clear ones.
    for (int y = 0; y < kEditorDocH; ++y)
        for (int x = 0; x < kEditorDocW; ++x)
            if ((x / 8 + y / 8) % 2 != 0)
                layer.store32.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 1543 + y * 7919));
    NotifyLayerChanged(Document(), layer, true);
    const auto filterWholeLayer = [&](TBpp32 colour) {
        // The record is made before the fill because it keeps the pixels that undo brings back.
        History().RecordPixels32(layer.store32, all, Document().ActiveIndex(), "Filter");
        ASSERT_TRUE(layer.store32.FillRect(0, 0, kEditorDocW, kEditorDocH, colour));
        NotifyLayerRectChanged(Document(), layer, all);
    };
    // A stroke is first cancelled midway, then another is finished and undone. A backup older than
    // the undo or redo would put wrong pixels back in the first case and get into the undo step in
    // the second.
    const auto strokesReturnTo = [&](std::uint64_t restored) {
        Mouse(QEvent::MouseButtonPress, 20, 30);
        Mouse(QEvent::MouseMove, 50, 40);
        Mouse(QEvent::MouseMove, 80, 50);
        Mouse(QEvent::MouseMove, 110, 60);
        ASSERT_TRUE(Tools().strokeTool->strokePending);
        // The stroke must have changed something, or the return to the old checksum would prove
        // nothing.
        ASSERT_NE(LayerChecksum(), restored);
        (void)Tools().strokeTool->CancelStroke();
        // The button is still down after the cancel, so its release follows; it must not bring the
        // stroke back.
        Mouse(QEvent::MouseButtonRelease, 110, 60);
        EXPECT_EQ(LayerChecksum(), restored) << "cancelled stroke";

        Drag();
        ASSERT_NE(LayerChecksum(), restored);
        (void)Editor().Undo();
        EXPECT_EQ(LayerChecksum(), restored) << "undone stroke";
    };

    const std::uint64_t painted = LayerChecksum();
    filterWholeLayer(0x40204060u);
    (void)Editor().Undo();
    ASSERT_EQ(LayerChecksum(), painted);
    // A backup left from before the undo would hold the 0x40204060 fill here, not the squares.
    strokesReturnTo(painted);

    // This time the layer ends on the fill, after a redo, and a backup left from the undo would
    // hold the squares.
    filterWholeLayer(0x80a0c0e0u);
    const std::uint64_t filtered = LayerChecksum();
    (void)Editor().Undo();
    (void)Editor().Redo();
    ASSERT_EQ(LayerChecksum(), filtered);
    strokesReturnTo(filtered);
}

}  // namespace stroke_tool_test
} // namespace vorn::test
