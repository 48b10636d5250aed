// Material item commands and the texture fill command: what they add, move
// and merge, the refusals at the list's edges (before anything is recorded),
// and where the texture lands.
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/material_commands.h"
#include "engine/filter/texture_fill.h"
#include "engine/history/undo_redo_step.h"
#include "tests/support/memory_cap.h"

#include <initializer_list>
#include <utility>

namespace vorn::test {
namespace material_commands_test {

// Gives the material tests a tool settings object that the commands read through the context, and
// starts them on layer 0. The commands act on the active layer, so a test picks its target with
// SetActiveLayer and then reads the result back through Items().
class MaterialFixture : public EditFixture {
public:
    // The base setup comes first because the document and the context used below belong to it. A
    // test may call this again midway to go on with a fresh document and an empty history.
    void SetUp() override
    {
        EditFixture::SetUp();
        context.toolSettings = &settings;
        doc->SetActiveLayer(0);
    }
    // Looks up the active layer at the call, so after SetActiveLayer the same expression means
    // another layer's list.
    CMangaMaterialList& Items() { return doc->ActiveLayer()->materials; }
    // The left edge tells the frames apart after a reorder or a delete: three frames get x0 of 10,
    // 11 and 12. A failed assertion here leaves this helper but not the test that called it.
    void AddFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(AddMaterialKoma(context, 10 + i, 10, 50, 40, 2, false));
    }
    CImage32 Image(TBpp32 c)
    {
        CImage32 image(8, 6);
        image.Fill(c);
        return image;
    }
    CToolSettings settings;
};

// Layer 1 is 8-bit, layer 2 is 1-bit and layer 0 is 32-bit, so the one fore colour is stored as a
// grey, as black or white, or unchanged.
TEST_F(MaterialFixture, AddTurnsImagesGreyOnInkLayersAndColoursFrames)
{
    doc->SetActiveLayer(1);
    CImage32 red = Image(0xffff0000u);
    ASSERT_TRUE(AddMaterial(context, red, 40, 30));
    // The command converts the caller's own image, not just the item's copy. Pure red weighs about
    // 0.299 * 255 = 76, which is 0x4c in each channel.
    EXPECT_EQ(red.GetPixel(0, 0), 0xff4c4c4cu);
    EXPECT_EQ(Items().GetCurrent()->image.GetPixel(2, 2), 0xff4c4c4cu);
    EXPECT_EQ(Items().GetCurrent()->state.x, 40.0);
    EXPECT_EQ(Newest().name, "Add Material");

    settings.SetForeColor(0xffff0000u);
    ASSERT_TRUE(AddMaterialKoma(context, 5, 6, 70, 80, 3, false));
    EXPECT_EQ(Items().GetCurrent()->state.color, 0xff4c4c4cu);
    // The right edge is the left one plus the width: 5 + 70 = 75.
    EXPECT_EQ(Items().GetCurrent()->state.x1, 75.0);
    EXPECT_EQ(Items().GetCurrent()->state.fw, 3);

    doc->SetActiveLayer(2);
    ASSERT_TRUE(AddMaterialKoma(context, 5, 6, 70, 80, 3, true));
    // On the 1-bit layer the grey is forced to an extreme: red, a grey of 76, falls to black,
    // while 0xe0 below rises to white.
    EXPECT_EQ(Items().GetCurrent()->state.color, 0xff000000u);
    settings.SetForeColor(0xffe0e0e0u);
    ASSERT_TRUE(AddMaterialKoma(context, 5, 6, 70, 80, 3, true));
    EXPECT_EQ(Items().GetCurrent()->state.color, 0xffffffffu);

    doc->SetActiveLayer(0);
    ASSERT_TRUE(AddMaterialKoma(context, 5, 6, 70, 80, 3, true));
    EXPECT_EQ(Items().GetCurrent()->state.color, 0xffe0e0e0u);
    EXPECT_EQ(Newest().name, "Add Material (Koma)");
}

TEST_F(MaterialFixture, EdgesOfTheListRefuseBeforeRecording)
{
    // Nothing to lower, raise, reset or delete on an empty list.
    LowerMaterial(context, "Lower");
    RaiseMaterial(context, "Upper");
    ResetMaterial(context, true, true, "");
    DeleteMaterial(context);
    RasterizeMaterials(context, "Merge Material");
    EXPECT_EQ(history.count, 0);

    AddFrames(3);
    // Counted after the three adds, which record steps of their own. The frame added last is the
    // current one and already on top, so raising it must do nothing; item 0 is then the one that
    // cannot be lowered.
    const int steps = history.count;
    RaiseMaterial(context, "Upper");
    Items().items.SelectOnly(0);
    LowerMaterial(context, "Lower");
    EXPECT_EQ(history.count, steps);

    // A full list: the adds refuse and record nothing.
    while (Items().Count() < kMaterialCapacity)
        Items().AddFrame(TMaterialState{}, true, false);
    // The loop filled the list directly and not through the commands, so the count is read here,
    // just before the adds that must refuse.
    const int full = history.count;
    CImage32 image = Image(0xff00ff00u);
    EXPECT_FALSE(AddMaterial(context, image, 1, 1));
    EXPECT_FALSE(AddMaterialKoma(context, 1, 1, 5, 5, 1, false));
    EXPECT_EQ(history.count, full);
    EXPECT_EQ(Items().Count(), kMaterialCapacity);

    // A locked layer takes no items.
    SetUp();
    // The second SetUp has emptied the history and made layer 0 active again, which is why the
    // count below is compared with 0.
    doc->GetLayer(0)->locked = 1;
    EXPECT_FALSE(AddMaterialKoma(context, 1, 1, 5, 5, 1, false));
    EXPECT_EQ(history.count, 0);
}

TEST_F(MaterialFixture, RaiseLowerAndDeleteKeepTheSelectionConsistent)
{
    AddFrames(3);
    Items().items.SelectOnly(0);
    RaiseMaterial(context, "Upper");
    // The selection follows the item and does not stay with the index: the frame with x0 10 is now
    // at index 1 and still current.
    EXPECT_EQ(Items().items.CurrentIndex(), 1);
    EXPECT_EQ(Items().GetCurrent()->state.x0, 10.0);
    EXPECT_EQ(Newest().name, "Upper");
    LowerMaterial(context, "Lower");
    EXPECT_EQ(Items().items.CurrentIndex(), 0);

    // Deleting the only selected item selects the one taking its index...
    Items().items.SelectOnly(1);
    // Of x0 10, 11, 12 the middle one goes, so index 1 now holds 12. Deleting that as well leaves
    // just index 0 to select.
    DeleteMaterial(context);
    EXPECT_EQ(Items().Count(), 2);
    EXPECT_EQ(Items().items.CurrentIndex(), 1);
    EXPECT_TRUE(Items().items.IsSelected(1));
    EXPECT_EQ(Items().GetCurrent()->state.x0, 12.0);
    // ... or the new last one.
    DeleteMaterial(context);
    EXPECT_EQ(Items().items.CurrentIndex(), 0);
    EXPECT_TRUE(Items().items.IsSelected(0));
    EXPECT_EQ(Newest().name, "Delete Material");
}

TEST_F(MaterialFixture, ResetAndMergeChangeWhatTheySay)
{
    CImage32 image = Image(0xff0000ffu);
    ASSERT_TRUE(AddMaterial(context, image, 250, 180));
    Items().GetCurrent()->state.mulx = 2.0;
    Items().GetCurrent()->state.rot = 0.5;
    // The first flag resets the scale and the second the rotation; each call sets one of them and
    // checks that the other value is not touched by it.
    ResetMaterial(context, true, false, "");
    EXPECT_EQ(Items().GetCurrent()->state.mulx, 1.0);
    EXPECT_EQ(Items().GetCurrent()->state.rot, 0.5);
    ResetMaterial(context, false, true, "");
    EXPECT_EQ(Items().GetCurrent()->state.rot, 0.0);

    const TBpp32 before = doc->ActiveLayer()->store32.GetPixel(250, 180);
    // Taken after the resets and right before the merge, so a single undo has to lead back to
    // exactly this state.
    const TDocState state = StateOf(*doc);
    RasterizeMaterials(context, "Merge Material");
    EXPECT_EQ(Newest().kind, 8);
    EXPECT_FALSE(Items().HasItems());
    EXPECT_FALSE(Items().overlay.HasTiles());
    EXPECT_NE(doc->ActiveLayer()->store32.GetPixel(250, 180), before);
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(250, 180), 0xff0000ffu);
    int kind = 0;
    bool complete = false;
    // A first argument of 0 undoes, and a result other than 0 means that a step was applied.
    ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
    EXPECT_EQ(StateOf(*doc), state);
}

TEST_F(MaterialFixture, FrameBorderIsOneStepOnAFrameOnly)
{
    CImage32 image = Image(0xff0000ffu);
    ASSERT_TRUE(AddMaterial(context, image, 100, 80));
    const int steps = history.count;
    EXPECT_FALSE(SetFrameBorder(context, 9, 0xff00ff00u)) << "a bitmap item";
    EXPECT_EQ(history.count, steps);

    AddFrames(1);
    // Locked after the frame is added, since a locked layer refuses new items. The border change
    // is expected to work on a locked layer all the same.
    doc->ActiveLayer()->locked = 1;
    // Cleared so that the check for 1 below proves that the border command itself marks the
    // document.
    doc->modified = 0;
    const TDocState state = StateOf(*doc);
    ASSERT_TRUE(SetFrameBorder(context, 9, 0xff00ff00u));
    EXPECT_EQ(Items().GetCurrent()->state.fw, 9);
    EXPECT_EQ(Items().GetCurrent()->state.color, 0xff00ff00u);
    EXPECT_EQ(doc->modified, 1);
    // One step for the added frame and one for its border.
    EXPECT_EQ(history.count, steps + 2);
    EXPECT_EQ(Newest().name, "");
    int kind = 0;
    bool complete = false;
    ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
    EXPECT_EQ(StateOf(*doc), state);
}

TEST_F(MaterialFixture, TextureFillCoversTheSelectionOrTheCanvas)
{
    // A single full pixel, repeated, inks whatever area the fill covers, so the checks below see
    // the area and its weight and no pattern.
    TiledImage8 ink;
    ASSERT_TRUE(ink.Resize(1, 1));
    ink.SetPixel(0, 0, 255);
    doc->SetActiveLayer(1);
    CMangaLayer& layer = *doc->ActiveLayer();
    layer.ofsx = -20;
    layer.ofsy = 10;
    layer.store8.Clear();
    // Hidden: no step, but the offset pair is set.
    layer.visible = 0;
    TTextureParams params;
    params.repeat = true;
    FillTextureOp(context, nullptr, &ink, nullptr, params);
    EXPECT_EQ(history.count, 0);
    // The command writes the layer's offset into the caller's parameters even when it then fills
    // nothing.
    EXPECT_EQ(params.maskOffsetX, -20);
    EXPECT_EQ(params.maskOffsetY, 10);
    layer.visible = 1;

    // Nothing selected: the whole canvas, in layer coordinates.
    FillTextureOp(context, nullptr, &ink, nullptr, params);
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(Newest().name, "Fill (Texture)");
    // A layer position is the canvas position minus the offset (-20, 10). Canvas columns 0 to 299
    // become 20 to 319 and rows 0 to 199 become -10 to 189, so column 19 and row 190 stay empty.
    EXPECT_EQ(layer.store8.GetPixel(299, 0), 255);
    EXPECT_EQ(layer.store8.GetPixel(19, 50), 0);
    EXPECT_EQ(layer.store8.GetPixel(40, 189), 255);
    EXPECT_EQ(layer.store8.GetPixel(40, 190), 0);

    // A selection limits and weighs it.
    layer.store8.Clear();
    SelectRect(100, 50, 30, 20, 128);
    FillTextureOp(context, nullptr, &ink, nullptr, params);
    // Canvas (110, 60) is inside the selection and lies at (130, 50) on the layer; full ink under
    // a mask of 128 gives 128. Canvas (90, 60) is left of the selection.
    EXPECT_EQ(layer.store8.GetPixel(110 + 20, 60 - 10), 128);
    EXPECT_EQ(layer.store8.GetPixel(90 + 20, 60 - 10), 0);
}

TEST_F(MaterialFixture, AnAddedPictureComesBackWithItsPixelsOnRedo)
{
    CImage32 image(300, 140);
    // The empty block covers the whole first 128-pixel tile and one column of the next, so both an
    // empty tile and a partly empty one must survive. The largest colour sum is 296432, which
    // stays below the alpha bits.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, x < 129 && y < 128 ? 0u : 0xff000000u | static_cast<TBpp32>(x * 977 + y * 31));
    ASSERT_TRUE(AddMaterial(context, image, 150, 100));
    const TDocState added = StateOf(*doc);
    Undo();
    // The item is gone at this point, so redo has to bring its pixels back from the history.
    EXPECT_EQ(Items().Count(), 0);
    Redo();
    EXPECT_EQ(StateOf(*doc), added);
    for (int y = 0; y < image.height; y += 3)
        for (int x = 0; x < image.width; x += 5)
            ASSERT_EQ(Items().GetCurrent()->image.GetPixel(x, y), image.GetPixel(x, y)) << x << ", " << y;
}

// An item dropped or moved wholly off the page draws nothing, and that is
// a whole drawing: the commands land with their step, not as memory running
// out.
TEST_F(MaterialFixture, ItemsWhollyOffThePageAreAddedAndChangedAsAnyOther)
{
    const struct {
        const char* name;
        int x;
        int y;
        bool turned;
    } placements[] = {
        {"above", 120, -163, false},
        {"left", -500, 40, false},
        {"beyond", kDocW + 300, kDocH + 300, false},
        {"turned above", 120, -400, true},
    };
    for (const auto& at : placements) {
        SCOPED_TRACE(at.name);
        // Made anew in each round, because AddMaterial takes the image by reference and may change
        // it.
        CImage32 image = Image(0xff2080c0u);
        ASSERT_TRUE(AddMaterial(context, image, at.x, at.y));
        EXPECT_EQ(Newest().name, "Add Material");
        if (at.turned) {
            // Set directly on the item, so turning and scaling add no step to the counts below.
            Items().GetCurrent()->state.rot = 0.7;
            Items().GetCurrent()->state.mulx = 3.0;
        }
        EXPECT_TRUE(Items().RenderWhole());
        const int steps = history.count;
        ResetMaterial(context, true, true, "Reset");
        // A step is recorded even in the rounds where nothing was turned or scaled.
        EXPECT_EQ(history.count, steps + 1);
        DeleteMaterial(context);
        // The delete also leaves the list empty for the next placement.
        EXPECT_EQ(history.count, steps + 2);
    }
    // The frame spans x -400 to -350 and y -300 to -260, wholly outside the page.
    ASSERT_TRUE(AddMaterialKoma(context, -400, -300, 50, 40, 3, false));
    EXPECT_TRUE(Items().RenderWhole());
    EXPECT_TRUE(SetFrameBorder(context, 5, 0xff000000u));
}

TEST_F(MaterialFixture, UndoingTheDeleteOfALargePictureCopiesItTileForTile)
{
    // 12000 x 12000: 550 MB as one plain picture, but a few tiles and fill
    // values as the item and its undo record hold it.
    TiledImage32 pixels;
    ASSERT_TRUE(pixels.Resize(12000, 12000));
    pixels.SetTileFill(40, 50, 0xff00ff00u);
    // The diagonal runs from (6000, 300) to (6127, 427) and touches three tiles, so little more
    // than those needs real pixel memory.
    for (int i = 0; i < 128; ++i)
        pixels.SetPixel(6000 + i, 300 + i, 0xff000000u | static_cast<TBpp32>(i));
    TMaterialState placed;
    placed.x = 150;
    placed.y = 100;
    // At this scale the picture is drawn about 120 pixels wide, small enough for the page.
    placed.mulx = 0.01;
    placed.muly = 0.01;
    // Added through the list and not by a command, so no plain 12000 x 12000 image is needed and
    // the delete is the one step to undo.
    Items().AddBitmapFromTiled(pixels, placed, true);
    ASSERT_EQ(Items().Count(), 1);
    DeleteMaterial(context);
    ASSERT_EQ(Items().Count(), 0);
    {
        const ::test::TOneThreadScope oneThread;
        // 128 MiB is less than a quarter of the plain picture, so an undo that unpacked it would
        // fail here. The block confines the cap to the undo and leaves the checks outside it.
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{128} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        Undo();
    }
    ASSERT_EQ(Items().Count(), 1);
    const TiledImage32& image = Items().GetCurrent()->image;
    ASSERT_EQ(image.width, 12000);
    ASSERT_EQ(image.height, 12000);
    // The points are an empty corner, the filled tile, two pixels on the diagonal, an unset pixel
    // in a tile the diagonal touches, and the last pixel.
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{
             {0, 0}, {40 * 128 + 5, 50 * 128 + 7}, {6000, 300}, {6100, 400}, {6100, 300}, {11999, 11999}})
        EXPECT_EQ(image.GetPixel(x, y), pixels.GetPixel(x, y)) << x << ", " << y;
}

}  // namespace material_commands_test
} // namespace vorn::test
