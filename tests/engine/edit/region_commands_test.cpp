// The bucket fill, the magic wand and the gap closing between them, on
// small line-art documents.
#include "engine/edit/auto_select.h"
#include "engine/edit/bucket_fill.h"
#include "engine/edit/leak_check.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "support/document_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vorn::test {
namespace region_commands_test {

constexpr TBpp32 kInk = 0xff000000u;
constexpr TBpp32 kPaint = 0xffff0000u;

// A 256 x 200 canvas: layer 0 holds the line art (transparent around it),
// layer 1 (active, 32-bit, empty) receives the paint.
class RegionFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        history.Clear();
        doc = GetEngineContext()->NewDocument();
        ASSERT_TRUE(doc->Create(256, 200, kLayer32bpp));
        int index = 0;
        ASSERT_NE(doc->AddLayer32(&index, false), nullptr);
        settings.bucketPointCheck = false;
        context.document = doc.get();
        context.history = &history;
        context.toolSettings = &settings;
    }

    CMangaLayer& Art() { return *doc->GetLayer(0); }
    CMangaLayer& Target() { return *doc->GetLayer(1); }

    // An outline box of line width 3 from (x0, y0) to (x1, y1) (outer
    // edges), with an opening of `gap` pixels in the middle of its right
    // side.
    void DrawBox(int x0, int y0, int x1, int y1, int gap)
    {
        TiledImage32& s = Art().store32;
        s.FillRect(x0, y0, x1 - x0, 3, kInk);
        s.FillRect(x0, y1 - 3, x1 - x0, 3, kInk);
        s.FillRect(x0, y0, 3, y1 - y0, kInk);
        const int mid = (y0 + y1) / 2;
        s.FillRect(x1 - 3, y0, 3, mid - gap / 2 - y0, kInk);
        s.FillRect(x1 - 3, mid - gap / 2 + gap, 3, y1 - (mid - gap / 2 + gap), kInk);
        Art().RebuildLevels();
    }

    bool Painted(int x, int y) const { return doc->GetLayer(1)->store32.GetPixel(x, y) != 0; }

    std::unique_ptr<CMangaDocument> doc;
    CMangaHistory history;
    CToolSettings settings;
    TEditContext context;
};

TEST_F(RegionFixture, GapClosingHoldsGapsUpToTwiceTheSettingAndLeaksWider)
{
    struct Case {
        int opening;
        int setting;
        bool holds;
    };
    // A square dilation by the setting closes an opening of up to twice
    // the setting; the plain fill (0) leaks through any.
    const Case cases[] = {{3, 0, false}, {3, 2, true}, {3, 4, true}, {5, 2, false}, {5, 4, true},
                          {9, 4, false}, {9, 8, true}, {20, 8, false}, {20, 12, true}};
    for (const Case& c : cases) {
        for (const int target : {0, 1}) {
            SCOPED_TRACE("opening " + std::to_string(c.opening) + " setting " + std::to_string(c.setting) +
                         " target " + std::to_string(target));
            SetUp();
            DrawBox(40, 30, 200, 170, c.opening);
            settings.bucketLeakGap = c.setting;
            settings.bucketTarget = target;
            if (target == 1)
                doc->SetActiveLayer(0);
            BucketFill(context, 100, 100, kPaint);
            CMangaLayer& painted = target == 1 ? Art() : Target();
            EXPECT_EQ(painted.store32.GetPixel(100, 100), kPaint);
            EXPECT_EQ(painted.store32.GetPixel(5, 5) == kPaint, !c.holds);
            EXPECT_EQ(painted.store32.GetPixel(220, 100) == kPaint, !c.holds);
            EXPECT_EQ(history.count, 1);
            if (c.holds) {
                // The region reaches into the opening and no further than the
                // outer edge of the line.
                EXPECT_EQ(painted.store32.GetPixel(197, 100), kPaint);
                EXPECT_NE(painted.store32.GetPixel(201, 100), kPaint);
            }
        }
    }
}

TEST_F(RegionFixture, GapClosingFillsNotchesAndTheOtherVariantsHold)
{
    // A notch 2 pixels wide cut into the inner side of the left line is
    // filled as a crevice; every variant keeps a 3-pixel opening closed.
    DrawBox(40, 30, 200, 170, 3);
    Art().store32.FillRect(42, 80, 1, 2, 0);
    TiledImage8 b;
    for (int variant = 1; variant <= 5; ++variant) {
        SCOPED_TRACE(variant);
        BuildCompositeBoundary(*doc, b, 100, 100, 1, nullptr, nullptr);
        TiledImage8 region;
        ASSERT_TRUE(region.Resize(256, 200));
        TLeakFillArgs args{&context, 100, 100, &Target(), nullptr, &b, &region, 4};
        ASSERT_TRUE(LeakFillVariant(args, variant));
        EXPECT_FALSE(b.HasTiles()) << "the caller's boundary is emptied";
        EXPECT_EQ(region.GetPixel(100, 100), 255);
        EXPECT_EQ(region.GetPixel(42, 80), 255) << "notch";
        if (variant != 5) {
            EXPECT_EQ(region.GetPixel(5, 5), 0);
            EXPECT_EQ(region.GetPixel(230, 100), 0);
        }
    }
    TLeakFillArgs none{&context, 100, 100, &Target(), nullptr, &b, &b, 0};
    EXPECT_FALSE(LeakFill1(none)) << "gap 0";
}

TEST(LeakFillStub, GivesTwoAndSucceeds)
{
    int out = -1;
    EXPECT_TRUE(LeakFillStub(&out));
    EXPECT_EQ(out, 2);
    EXPECT_TRUE(LeakFillStub(nullptr)) << "no out-parameter";
}

TEST_F(RegionFixture, BucketRefusalsLeaveDocumentAndHistoryUntouched)
{
    DrawBox(40, 30, 200, 170, 0);
    struct Case {
        const char* what;
        std::function<void(RegionFixture&)> prepare;
        int x, y;
    };
    const Case cases[] = {
        {"black seed", [](RegionFixture& f) { f.settings.bucketPointCheck = true; }, 41, 100},
        {"hidden layer", [](RegionFixture& f) { f.Target().visible = 0; }, 100, 100},
        {"locked layer", [](RegionFixture& f) { f.Target().locked = 1; }, 100, 100},
        {"busy engine", [](RegionFixture&) { SetEngineBusy(true); }, 100, 100},
        {"outside the selection",
         [](RegionFixture& f) { f.doc->CurrentSelectionMask()->mask.FillRect(0, 0, 20, 20, 255); }, 100, 100},
        {"vector layer",
         [](RegionFixture& f) {
             int i = 0;
             ASSERT_NE(f.doc->AddVectorLayer(&i, false), nullptr);
         },
         100, 100},
        {"outside the canvas", [](RegionFixture&) {}, 300, 100},
        {"region shrunk away",
         [](RegionFixture& f) {
             f.Art().store32.FillRect(100, 50, 4, 100, kInk);
             f.Art().store32.FillRect(102, 51, 1, 98, 0);
             f.settings.bucketExtend = -3;
         },
         102, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        DrawBox(40, 30, 200, 170, 0);
        c.prepare(*this);
        const TDocState before = DocumentStateOf(*doc);
        BucketFill(context, c.x, c.y, kPaint);
        SetEngineBusy(false);
        EXPECT_EQ(history.count, 0);
        EXPECT_EQ(DocumentStateOf(*doc), before);
    }
}

TEST_F(RegionFixture, BucketKeepsToTheSelectionAndErasesWithColourZero)
{
    DrawBox(40, 30, 200, 170, 0);
    CMangaSelection& sel = *doc->CurrentSelectionMask();
    sel.mask.FillRect(60, 60, 40, 40, 255);
    sel.mask.FillRect(60, 60, 10, 10, 128);
    BucketFill(context, 80, 80, kPaint);
    EXPECT_EQ(Target().store32.GetPixel(80, 80), kPaint);
    EXPECT_EQ(Target().store32.GetPixel(59, 80), 0u);
    EXPECT_EQ(Target().store32.GetPixel(100, 80), 0u);
    EXPECT_EQ(Target().store32.GetPixel(61, 61) >> 24, 128u) << "through the mask";

    // Colour 0 erases the region from the layer.
    sel.mask.Clear();
    Target().store32.FillRect(43, 33, 154, 134, 0x80ff00ffu);
    Target().store32.SetPixel(5, 5, 0xff00ff00u);
    BucketFill(context, 100, 100, 0);
    EXPECT_EQ(Target().store32.GetPixel(100, 100), 0u);
    EXPECT_EQ(Target().store32.GetPixel(43, 33), 0u);
    EXPECT_EQ(Target().store32.GetPixel(5, 5), 0xff00ff00u);
    EXPECT_EQ(history.count, 2);
}

TEST_F(RegionFixture, LayerTargetReadsTheLayerAtItsExactOffset)
{
    // A bar at store x 20..21 of a layer moved by 130 stands at canvas x
    // 150..151; a fill left of it paints the store up to x 19 and not past
    // the bar (a whole-tile shift of 128 would stop two pixels short).
    CMangaLayer& t = Target();
    t.store32.FillRect(20, 0, 2, 200, kInk);
    t.ofsx = 130;
    settings.bucketTarget = 1;
    BucketFill(context, 140, 100, kPaint);
    ASSERT_EQ(history.count, 1);
    EXPECT_EQ(t.store32.GetPixel(0, 100), kPaint);
    EXPECT_EQ(t.store32.GetPixel(19, 100), kPaint);
    EXPECT_EQ(t.store32.GetPixel(20, 100), kInk);
    EXPECT_EQ(t.store32.GetPixel(22, 100), 0u);

    // The same through the gap closing.
    SetUp();
    Target().store32.FillRect(20, 0, 2, 200, kInk);
    Target().ofsx = 130;
    settings.bucketTarget = 1;
    settings.bucketLeakGap = 2;
    BucketFill(context, 140, 100, kPaint);
    EXPECT_EQ(Target().store32.GetPixel(19, 100), kPaint);
    EXPECT_EQ(Target().store32.GetPixel(22, 100), 0u);
}

TEST_F(RegionFixture, WandReplacesAddsAndSubtractsAndUndoRestoresTheShape)
{
    DrawBox(40, 30, 200, 170, 0);
    CMangaSelection& sel = *doc->CurrentSelectionMask();
    sel.mask.FillRect(0, 0, 30, 30, 255);
    sel.shape = kSelectionRectangle;
    const TDocState before = DocumentStateOf(*doc);

    settings.wandOption = false;
    ASSERT_TRUE(SelectAuto(context, 100, 100, 0, 0, nullptr));
    EXPECT_EQ(sel.shape, kSelectionOther);
    EXPECT_EQ(sel.mask.GetPixel(10, 10), 0) << "replaced";
    EXPECT_EQ(sel.mask.GetPixel(100, 100), 255);
    EXPECT_EQ(sel.mask.GetPixel(41, 100), 0);
    EXPECT_EQ(sel.mask.ContentBounds(), TRect(43, 33, 154, 134));
    EXPECT_EQ(history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name, "Select (Auto)");
    const TDocState replaced = DocumentStateOf(*doc);

    ASSERT_TRUE(SelectAuto(context, 41, 100, 1, 0, nullptr));
    EXPECT_EQ(sel.mask.GetPixel(41, 100), 255);
    EXPECT_EQ(history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name, "Select (+Auto)");
    ASSERT_TRUE(SelectAuto(context, 100, 100, 2, 0, nullptr));
    EXPECT_EQ(sel.mask.GetPixel(100, 100), 0);
    EXPECT_EQ(sel.mask.GetPixel(41, 100), 255);
    EXPECT_EQ(history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name, "Select (-Auto)");

    int kind = 0;
    bool complete = false;
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
    EXPECT_EQ(DocumentStateOf(*doc), replaced);
    EXPECT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
    EXPECT_EQ(DocumentStateOf(*doc), before) << "the rectangle selection comes back as a rectangle";
}

TEST_F(RegionFixture, WandStaysInsideASelectionAndReadsAnOffsetLayer)
{
    // Marking the selection into the composite keeps the region inside it.
    CMangaSelection& sel = *doc->CurrentSelectionMask();
    sel.mask.FillRect(50, 50, 60, 60, 255);
    ASSERT_TRUE(SelectAuto(context, 70, 70, 1, 0, nullptr));
    EXPECT_EQ(sel.mask.ContentBounds(), TRect(50, 50, 60, 60));

    // The layer target takes the seed at the layer's offset and puts the
    // region back there; a hidden layer is read all the same.
    sel.mask.Clear();
    CMangaLayer& t = Target();
    t.store32.FillRect(0, 0, 30, 30, kInk);
    t.ofsx = 10;
    t.ofsy = 20;
    t.visible = 0;
    settings.wandTarget = 1;
    ASSERT_TRUE(SelectAuto(context, 15, 25, 0, 0, nullptr));
    EXPECT_EQ(sel.mask.ContentBounds(), TRect(10, 20, 30, 30));

    // With the gap closing against the composite, the selected pixels are
    // boundary for a click outside them.
    settings.wandTarget = 0;
    settings.wandLeakGap = 2;
    sel.mask.Clear();
    sel.mask.FillRect(0, 100, 256, 4, 255);
    ASSERT_TRUE(SelectAuto(context, 100, 50, 1, 0, nullptr));
    EXPECT_EQ(sel.mask.GetPixel(100, 150), 0);
    EXPECT_EQ(sel.mask.GetPixel(100, 90), 255);
}

TEST_F(RegionFixture, WandFindsNothingWithoutAnyStep)
{
    settings.wandTarget = 7;
    EXPECT_FALSE(SelectAuto(context, 10, 10, 0, 0, nullptr));
    settings.wandTarget = 0;
    EXPECT_FALSE(SelectAuto(context, -1, 10, 0, 5, nullptr));
    int i = 0;
    ASSERT_NE(doc->AddFolder(&i, false), nullptr);
    settings.wandTarget = 1;
    EXPECT_FALSE(SelectAuto(context, 10, 10, 0, 0, nullptr));
    EXPECT_EQ(history.count, 0);
}

}  // namespace region_commands_test
} // namespace vorn::test
