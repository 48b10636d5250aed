// Undo and redo refresh what they touched: the view shows the document as
// restored (only the changed part repainted for pixel records), the
// composite cache is stale where the picture changed, the active layer's
// backup and the saved selection that the next stroke records from follow
// the restored state, and a whole-document undo that changed the size
// recentres the view. Without a view only the document's side runs.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/history/history_record.h"
#include "engine/history/layer_props.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"
#include "tests/support/same_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vorn {
namespace undo_refresh_test {

// FreshRender and every scene's view use this one size, so their display images can be compared
// pixel by pixel.
constexpr int kViewW = 400;
constexpr int kViewH = 300;
// Radians in one degree: the 30-degree case below sets an angle of 30 * kDeg, about 0.524.
constexpr double kDeg = kTwoPi / 360.0;
// Set against the bounds of the reported patches: a partial repaint must not contain this
// rectangle, a full redraw must equal it.
const TRect kWholeView(0, 0, kViewW, kViewH);

// The view test document (layers A B C M F D E P, bottom to top; D and E
// have offsets) shown in a 400 x 300 view, with its history.
struct TScene {
    // Without a view the pointer stays null, and Step then hands a null view to UndoRedoStep.
    explicit TScene(bool withView)
    {
        test::BuildViewDocument(doc);
        if (withView) {
            view = std::make_unique<CMangaView>();
            view->SetDocument(&doc);
            view->Resize(kViewW, kViewH);
        }
    }

    // Direction 0 undoes and 1 redoes. The returned update flags are left to the caller to check.
    // The kind is received only because the call reports it, but a step that does not complete
    // fails the test here.
    int Step(int direction)
    {
        int kind = -1;
        bool complete = false;
        const int flags = UndoRedoStep(direction, nullptr, &doc, view.get(), &history, &kind, &complete);
        EXPECT_TRUE(complete);
        return flags;
    }

    // What the commands leave behind: backup and saved selection taken, the
    // view drawn, no paint patch pending, nothing dirty.
    void Settle()
    {
        // Both copies are taken from the document as it is now. A later step that changes the
        // active layer or the selection without refreshing them leaves them out of date, which
        // ExpectBackupsFollowTheDocument then detects.
        doc.SnapshotActiveLayer();
        doc.SaveSelectionCopyAll();
        if (view) {
            // Redraw comes before Clear, so patches reported by this drawing are dropped and
            // whatever the list holds after a step was put there by the step.
            view->Redraw();
            view->patches.Clear();
        }
        // A null rectangle here lets a later check on dirtyRect speak for the step alone.
        doc.dirtyRect = TRect();
    }

    // Every tile of the composite cache composited and valid.
    void FillCompositeCache()
    {
        doc.compositeCacheEnabled = 1;
        int percent = 0;
        // The call in the condition does the work, one tile at a time until it returns true, so
        // the body is empty. The percentage is not used.
        while (!doc.RefreshNextCompositeCacheTile(&percent)) {
        }
        // A failed ASSERT returns only from this helper; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(doc.IsCompositeComplete());
    }

    // Declaration order matters. The document is given the address of settings, so settings must
    // be built first, and the view is given the address of the document, so it must be destroyed
    // before it. Members are destroyed in reverse order, which gives both.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    std::unique_ptr<CMangaView> view;
    CMangaHistory history;
};

// Renders the document from nothing in a second view under the same transform, as a reference for
// a view that was only partly repainted. The other view must have the size kViewW x kViewH for the
// images to match.
CImage32 FreshRender(CMangaDocument& doc, const CMangaView& like)
{
    CMangaView fresh;
    fresh.SetDocument(&doc);
    fresh.Resize(kViewW, kViewH);
    // Copied after Resize, so the transform used for drawing is exactly the other view's, whatever
    // resizing did to it.
    fresh.transform->CopyFrom(*like.transform);
    fresh.Redraw();
    // Returned as a copy, because the image belongs to the local view and goes away with it.
    return CImage32(*fresh.displayImage);
}

// Walks the size of the first image, so the second must be at least as large.
int CountDifferences(const CImage32& a, const CImage32& b)
{
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            n += a.ConstGetPixel(x, y) != b.ConstGetPixel(x, y) ? 1 : 0;
    return n;
}

// Every pixel where the display changed lies inside the reported patches.
void ExpectChangesInsidePatches(const CImage32& old, const CMangaView& view)
{
    // The comparison is with one rectangle around all patches, not with each patch in turn.
    const TRect bounds = view.patches.Bounds();
    // Counts only failing pixels, since ++outside is evaluated last in the condition. The first
    // three are reported, so a badly wrong repaint does not flood the log.
    int outside = 0;
    for (int y = 0; y < old.height; ++y)
        for (int x = 0; x < old.width; ++x)
            if (old.ConstGetPixel(x, y) != view.displayImage->ConstGetPixel(x, y) && !bounds.Contains(x, y)
                && ++outside <= 3)
                ADD_FAILURE() << "changed outside the patches at (" << x << ", " << y << ")";
}

// The rectangle is in the layer's own pixels, without its offset. The kind picks the store that is
// written, and any kind other than 32-bit and 8-bit goes to the 1-bit store.
void FillStoreRect(CMangaLayer& layer, const TRect& r)
{
    switch (layer.kind) {
    case kLayer32bpp:
        ASSERT_TRUE(layer.store32.FillRect(r.x, r.y, r.width, r.height, 0xff10e030u));
        break;
    case kLayer8bpp:
        ASSERT_TRUE(layer.store8.FillRect(r.x, r.y, r.width, r.height, 90));
        break;
    default:
        ASSERT_TRUE(layer.store1.FillRect(r.x, r.y, r.width, r.height, 1));
        break;
    }
}

// A brush stroke as the stroke tool commits it: recorded, painted, levels
// updated over the rectangle.
void PaintRecorded(TScene& s, int index, const TRect& r)
{
    // The record is given the store and the rectangle and has to be made before the fill, while
    // the store still holds the pixels that undo must bring back.
    CMangaLayer& layer = *s.doc.GetLayer(index);
    switch (layer.kind) {
    case kLayer32bpp:
        s.history.RecordPixels32(layer.store32, r, index, "Brush");
        break;
    case kLayer8bpp:
        s.history.RecordPixels8(layer.store8, r, index, "Brush");
        break;
    default:
        s.history.RecordPixels1(layer.store1, r, index, "Brush");
        break;
    }
    FillStoreRect(layer, r);
    // Views drawn smaller than the document rely on the reduced levels, so these must agree with
    // the painted store before the "after" picture is taken.
    layer.UpdateLevelsInRect(r.x, r.y, r.width, r.height);
}

TEST(UndoRefresh, PixelUndoAndRedoRepaintTheChangedPartOfTheView)
{
    struct TCase {
        const char* what;
        int layer;
        TRect rect; // layer pixels
        double zoom;
        double angleDeg;
    };
    // The rectangles are in layer pixels and the angles in degrees. The second case covers x 110
    // to 149 and y 100 to 149, and at zoom 1/2 it also tests the reduced levels; the third needs
    // the changed area carried through a rotation.
    const TCase cases[] = {
        {"32-bit layer with an offset, zoom 1", 6, TRect(150, 60, 40, 30), 1.0, 0},
        {"8-bit layer across a tile corner, zoom 1/2", 1, TRect(110, 100, 40, 50), 0.5, 0},
        {"1-bit layer with an offset, turned view", 5, TRect(200, 120, 30, 30), 1.0, 30},
        {"32-bit layer, enlarged view", 6, TRect(100, 100, 12, 9), 2.0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TScene s(true);
        CMangaView& view = *s.view;
        // The transform is changed directly, so the picture is brought in line with it by the
        // Redraw inside Settle, before the first copy is taken.
        view.transform->SetZoom(c.zoom);
        view.transform->SetAngle(c.angleDeg * kDeg);
        view.transform->SetScroll(6, -4);
        s.Settle();
        // A copy is needed because the view goes on drawing into the same image.
        const CImage32 before(*view.displayImage);

        PaintRecorded(s, c.layer, c.rect);
        // Draws the stroke and empties the patch list again, so the patches counted after the undo
        // are the undo's own.
        s.Settle();
        const CImage32 after(*view.displayImage);
        // If the stroke were invisible, before and after would be equal and the comparisons below
        // would pass without proving anything.
        ASSERT_GT(CountDifferences(before, after), 0) << "the stroke shows nowhere";

        // Pixel records return this pair of flags in both directions; whole-document records
        // return the _R set checked further down.
        EXPECT_EQ(s.Step(0), UpdateFlags::NAVI | UpdateFlags::LAYER);
        // The undo shows exactly what the view showed before the stroke:
        // the restored pixels and their reduced levels.
        EXPECT_EQ(CountDifferences(before, *view.displayImage), 0) << "after undo";
        // The reference comes from a view that never saw the stroke, so pixels left over from
        // earlier drawing cannot be hidden in it.
        EXPECT_EQ(CountDifferences(FreshRender(s.doc, view), *view.displayImage), 0) << "undo vs a fresh render";
        ASSERT_GE(view.patches.Count(), 1);
        // The undo took the display from the "after" picture to the "before" one, so "after" is
        // the old image here. For the redo below the roles are swapped.
        ExpectChangesInsidePatches(after, view);
        // Only the record's part of the view was rendered again.
        EXPECT_FALSE(view.patches.Bounds().ContainsRect(kWholeView));

        // Without this the undo's patches would still be in the list and would count towards the
        // redo.
        view.patches.Clear();
        EXPECT_EQ(s.Step(1), UpdateFlags::NAVI | UpdateFlags::LAYER);
        EXPECT_EQ(CountDifferences(after, *view.displayImage), 0) << "after redo";
        ASSERT_GE(view.patches.Count(), 1);
        ExpectChangesInsidePatches(before, view);
    }
}

// The cache tiles meeting a rectangle in document pixels.
std::vector<bool> StaleUnder(const CMangaDocument& doc, const TRect& r)
{
    // Gives the validity bits expected after a step: false for tiles that meet the rectangle, true
    // for the rest. Tiles are numbered row by row, so with 3 tiles across, index 4 is column 1,
    // row 1.
    const int across = doc.compositeCache.tilesAcross;
    std::vector<bool> valid(doc.compositeValid.size(), true);
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const int col = static_cast<int>(i) % across;
        const int row = static_cast<int>(i) / across;
        const TRect tile(col * kTileSize, row * kTileSize, kTileSize, kTileSize);
        TRect meet;
        meet.SetIntersection(tile, r);
        // A tile that only touches the rectangle along an edge meets it with zero width or height
        // and stays valid.
        valid[i] = meet.width <= 0 || meet.height <= 0;
    }
    return valid;
}

TEST(UndoRefresh, CompositeCacheTilesUnderTheChangeAreStaleAfterUndoAndRedo)
{
    // Layer E lies at (-24, 8): its stroke at (40, 40) shows in the
    // document's left tile column, rows 0 and 1, while its own coordinates
    // name the tile at column 0 row 0 only. Layer D lies at (8, -16).
    struct TCase {
        int layer;
        TRect rect;
    };
    for (const TCase c : {TCase{6, TRect(40, 100, 30, 20)}, TCase{5, TRect(250, 150, 20, 20)},
                          TCase{1, TRect(200, 20, 30, 30)}}) {
        SCOPED_TRACE(c.layer);
        // The same tiles must go stale without a view, since the cache belongs to the document.
        for (bool withView : {true, false}) {
            TScene s(withView);
            PaintRecorded(s, c.layer, c.rect);
            const CMangaLayer& layer = *s.doc.GetLayer(c.layer);
            // The expected area is the stroke widened to whole tiles of the layer and only then
            // moved by the layer's offset. The order matters: a tile at (0, 0) of layer 6 begins
            // at (-24, 8) in the document and so can meet several cache tiles.
            TRect shown = c.rect;
            shown.AlignToGridSquare(kTileSize);
            shown.x += layer.ofsx;
            shown.y += layer.ofsy;
            const std::vector<bool> expected = StaleUnder(s.doc, shown);
            // If every tile were expected stale, a step that simply dropped the whole cache would
            // pass.
            ASSERT_NE(expected, std::vector<bool>(expected.size(), false)) << "the case must leave tiles valid";
            for (int direction : {0, 1}) {
                // Refilled before each step, so every false bit afterwards comes from that step
                // and not from the one before.
                s.FillCompositeCache();
                (void)s.Step(direction);
                EXPECT_EQ(s.doc.compositeValid, expected) << "direction " << direction;
                EXPECT_TRUE(s.doc.dirtyRect.ContainsRect(shown));
            }
        }
    }
}

TEST(UndoRefresh, WholeDocumentUndoRecentresTheViewWhenTheSizeChanged)
{
    struct TCase {
        const char* what;
        // An ASSERT inside one of these lambdas returns from the lambda only, so the test itself
        // goes on.
        std::function<void(CMangaDocument&)> change;
        bool resized;
    };
    const TCase cases[] = {
        {"image resized", [](CMangaDocument& d) { ASSERT_TRUE(d.ResizeImage(200, 150, nullptr)); }, true},
        {"canvas extended", [](CMangaDocument& d) { ASSERT_TRUE(d.ResizeCanvas(500, 224, 4, true, nullptr)); },
         true},
        {"layer deleted, size kept", [](CMangaDocument& d) { d.DeleteLayer(0); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TScene s(true);
        const int w = s.doc.width;
        const int h = s.doc.height;
        // Recorded before the change, while the document still has its old size and layers.
        s.history.RecordDocument(s.doc, "Image Size");
        c.change(s.doc);
        const int changedW = s.doc.width;
        const int changedH = s.doc.height;
        // Checks that the table's flag agrees with what the change really did to the size.
        ASSERT_EQ(c.resized, changedW != w || changedH != h);
        for (int direction : {0, 1}) {
            // Set off centre before each step, so a centred view afterwards is the work of the
            // step. In the case that keeps the size, these same values must survive.
            s.view->transform->SetScroll(37, -21);
            // The flags are the same whether or not the size changed.
            EXPECT_EQ(s.Step(direction), UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
            EXPECT_EQ(s.doc.width, direction == 0 ? w : changedW);
            EXPECT_EQ(s.doc.height, direction == 0 ? h : changedH);
            if (c.resized) {
                double cx = 0.0;
                double cy = 0.0;
                s.view->GetViewCenterInDoc(cx, cy);
                // Redoing the resize to 200 x 150, for example, must put the view's centre at
                // (100, 75), within one document pixel.
                EXPECT_NEAR(cx, s.doc.width / 2.0, 1.0);
                EXPECT_NEAR(cy, s.doc.height / 2.0, 1.0);
            } else {
                EXPECT_DOUBLE_EQ(s.view->transform->scrollX, 37);
                EXPECT_DOUBLE_EQ(s.view->transform->scrollY, -21);
            }
        }
    }
}

TEST(UndoRefresh, LayerPropertiesUndoDrawsTheDotsOfTheRestoredScreen)
{
    for (bool withView : {true, false}) {
        TScene s(withView);
        CMangaLayer& layer = *s.doc.GetLayer(1);
        ASSERT_EQ(layer.kind, kLayer8bpp);
        layer.SetHalftone(1, 60, 0, 50, true);
        layer.RenderHalftoneAll();
        // The dots are copied because the next RenderHalftoneAll overwrites the layer's 1-bit
        // store.
        TiledImage1 coarse;
        ASSERT_TRUE(coarse.Assign(layer.store1));
        // The record receives only the properties and the name, no pixels. The old dots can
        // therefore come back only if the step renders them again from the restored screen.
        s.history.RecordLayerProperties(1, PropsOfLayer(layer), layer.name, "Halftone");
        layer.SetHalftone(2, 20, 0, 50, true);
        layer.RenderHalftoneAll();
        TiledImage1 fine;
        ASSERT_TRUE(fine.Assign(layer.store1));
        // The two screens must give different dots, or the checks below could not tell undo from
        // redo.
        ASSERT_FALSE(test::SamePixels(coarse, fine));
        (void)s.Step(0);
        EXPECT_TRUE(test::SamePixels(layer.store1, coarse)) << "dots of the screen undone";
        (void)s.Step(1);
        EXPECT_TRUE(test::SamePixels(layer.store1, fine)) << "dots of the screen redone";
    }
}

// The next stroke records the active layer from its backup (brought up to
// date as the stroke reads it) and a selection stroke the mask from the
// saved selection: both must equal what the document now holds.
void ExpectBackupsFollowTheDocument(CMangaDocument& doc)
{
    // With no active layer, or no current selection mask further down, there is nothing to compare
    // and that half passes.
    if (const CMangaLayer* active = doc.ActiveLayer()) {
        switch (active->kind) {
        case kLayer32bpp:
            EXPECT_TRUE(test::SamePixels(doc.Backup32(), active->store32)) << "stale 32-bit backup";
            break;
        case kLayer8bpp:
            EXPECT_TRUE(test::SamePixels(doc.Backup8(), active->store8)) << "stale 8-bit backup";
            break;
        case kLayer1bpp:
            EXPECT_TRUE(test::SamePixels(doc.Backup1(), active->store1)) << "stale 1-bit backup";
            break;
        // Layers of other kinds are not compared.
        default:
            break;
        }
    }
    if (const CMangaSelection* mask = doc.CurrentSelectionMask()) {
        EXPECT_TRUE(test::SamePixels(doc.savedSelection, mask->mask)) << "stale saved selection";
    }
}

// What a step does to the view: None reports no patch, Part reports patches that do not cover the
// whole view, and Whole reports patches whose bounds are exactly the view.
enum class ERedraw { None, Part, Whole };
// What a step does to the composite cache: Kept leaves the validity bits as they were, Part makes
// some but not all tiles stale, and All makes every tile stale and the dirty rectangle cover the
// document.
enum class ECache { Kept, Part, All };

struct TKindCase {
    const char* what;
    // Must equal the kind of the record that the change leaves in the history; the test checks
    // this before stepping.
    int kind;
    ERedraw redraw;
    ECache cache;
    // Records and makes the change, with E (index 6) active before.
    std::function<void(CMangaDocument&, CMangaHistory&)> change;
};

// Replaces the selection instead of adding to it, since the mask is cleared first.
void SelectRect(CMangaSelection& m, int x, int y, int w, int h)
{
    m.mask.Clear();
    ASSERT_TRUE(m.mask.FillRect(x, y, w, h, 255));
    m.shape = kSelectionRectangle;
}

// Each change records first and edits afterwards, so the record sees the old state. The added
// layer is the exception, because its index is known only once it exists.
std::vector<TKindCase> KindCases()
{
    return {
        {"whole document, size kept", 1, ERedraw::None, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordDocument(d, "Delete Draft");
             d.DeleteLayer(0);
         }},
        {"background", 3, ERedraw::None, ECache::Kept,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordBackground(d, "Change Background Color");
             d.checkerBG = 0;
             d.bgColor = 0xff123456u;
         }},
        {"32-bit pixels of the active layer", 4, ERedraw::Part, ECache::Part,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(6);
             h.RecordPixels32(l.store32, TRect(40, 40, 30, 30), 6, "Brush");
             ASSERT_TRUE(l.store32.FillRect(40, 40, 30, 30, 0xff0000ffu));
         }},
        {"8-bit pixels", 5, ERedraw::Part, ECache::Part,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(1);
             h.RecordPixels8(l.store8, TRect(200, 20, 30, 30), 1, "Brush");
             ASSERT_TRUE(l.store8.FillRect(200, 20, 30, 30, 7));
         }},
        {"1-bit pixels", 6, ERedraw::Part, ECache::Part,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(5);
             h.RecordPixels1(l.store1, TRect(250, 150, 20, 20), 5, "Brush");
             ASSERT_TRUE(l.store1.FillRect(250, 150, 20, 20, 0));
         }},
        {"selection of a part", 7, ERedraw::None, ECache::Kept,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaSelection& m = *d.CurrentSelectionMask();
             h.RecordSelection(m.mask, TRect(10, 20, 150, 100), 0, m.shape, "Select (Rect)");
             SelectRect(m, 10, 20, 150, 100);
         }},
        {"layer snapshot", 8, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(6);
             h.RecordLayer(l, 6, "Layer Mirror");
             // Both pixels and opacity change, as a layer snapshot has to bring back more than the
             // pixels.
             ASSERT_TRUE(l.store32.FillRect(0, 0, 200, 100, 0xff00ff00u));
             l.alpha = 40;
         }},
        {"layer and selection", 10, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(6);
             CMangaSelection& m = *d.CurrentSelectionMask();
             h.RecordLayerAndSelection(l, 6, m, "Layer Mirror");
             ASSERT_TRUE(l.store32.FillRect(0, 0, 300, 200, 0xff000000u));
             SelectRect(m, 236, 0, 64, 64);
         }},
        {"layer range holding the active layer", 11, ERedraw::None, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayerRange(d, 5, 6, "Folder Mirror");
             // Layer 6 is the active one, so its backup must follow the step even though the view
             // is not drawn.
             d.GetLayer(6)->store32.Clear();
             ASSERT_TRUE(d.GetLayer(5)->store1.FillRect(0, 0, 10, 10, 1));
         }},
        {"layer list", 12, ERedraw::None, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayerList(d, {6, 0}, "Clear (Selected)");
             d.GetLayer(6)->store32.Clear();
             d.GetLayer(0)->store32.Clear();
         }},
        {"layer added", 13, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             int index = -1;
             CMangaLayer* l = d.AddLayer32(&index, false);
             ASSERT_NE(l, nullptr);
             ASSERT_TRUE(l->store32.FillRect(3, 3, 30, 30, 0xff0000ffu));
             // Recorded after the layer is made and filled, with the index that AddLayer32
             // returned.
             h.RecordLayerAdded(index, "New Layer");
         }},
        {"layer deleted", 14, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             // The record reads the layer by reference, so it has to be made while the layer is
             // still in the document.
             h.RecordLayerDeleted(*d.GetLayer(6), 6, "Layer (Delete)");
             d.DeleteLayer(6);
         }},
        {"layer order", 15, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayerOrder(d, 0, 2, "Layer (Insert)");
             ASSERT_TRUE(d.layers.Move(0, 2));
         }},
        {"layer tree", 16, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayerTree(d, "Layer (Inserts)");
             ASSERT_TRUE(d.layers.Move(0, 6));
             d.GetLayer(0)->parentId = -1;
             // Makes another layer active, so undo and redo must also switch the backup to the
             // layer that is active after the step.
             d.SetActiveLayer(0);
         }},
        {"merge down", 19, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             // Layer 3 is merged into layer 2, so both are recorded before the merge alters them.
             h.RecordMergeDown(*d.GetLayer(3), 3, *d.GetLayer(2), 2, false, "Merge Down");
             d.MergeDown(3);
         }},
        {"layer properties", 21, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(6);
             h.RecordLayerProperties(6, PropsOfLayer(l), l.name, "Opacity");
             l.alpha = 12;
         }},
        {"layer flags", 22, ERedraw::None, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayerFlags(d, {0, 6}, "Clipping");
             d.GetLayer(6)->clipping = 1;
             d.GetLayer(0)->alpha = 3;
         }},
        {"layer offset", 23, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(6);
             // The record gets the same deltas that ApplyOffset uses below; if they differed, undo
             // would not put the layer back where it was.
             h.RecordLayerOffset(l, 6, -10, 20, "Move Layer");
             l.ApplyOffset(-10, 20);
         }},
        {"selection copy", 24, ERedraw::Whole, ECache::Part,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(6);
             CMangaSelection& m = *d.CurrentSelectionMask();
             // The view is redrawn whole, yet only part of the cache may go stale, as the change
             // is confined to a part of the layer.
             h.RecordSelectionCopy(l, 6, m, TRect(0, 0, 100, 100), "Move Selected");
             ASSERT_TRUE(l.store32.FillRect(0, 0, 100, 100, 0));
             SelectRect(m, 50, 50, 40, 40);
         }},
        {"selection move", 25, ERedraw::Whole, ECache::Part,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(1);
             h.RecordSelectionMove(l, 1, TRect(140, 10, 100, 80), "Copy Selected");
             ASSERT_TRUE(l.store8.FillRect(140, 10, 100, 80, 0));
         }},
        {"layers offset with the active one", 26, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayersOffset(d, {0, 6}, 30, -10, "Move Layers");
             d.GetLayer(0)->ApplyOffset(30, -10);
             d.GetLayer(6)->ApplyOffset(30, -10);
         }},
        {"document turned", 34, ERedraw::Whole, ECache::All,
         [](CMangaDocument& d, CMangaHistory& h) {
             // The record holds just the operation's number and a label, so undo has to turn the
             // document back. The number must match the one given to RotateOrFlip.
             h.RecordDocumentTransform(0, "Rotate (Right)");
             ASSERT_TRUE(d.RotateOrFlip(0, nullptr));
         }},
    };
}

void ExpectRefresh(const TKindCase& c, TScene& s, const std::vector<bool>& validBefore)
{
    const std::vector<bool>& bits = s.doc.compositeValid;
    // Sized from the bits after the step, since a step can change the document's size and with it
    // the number of tiles.
    const std::vector<bool> allStale(bits.size(), false);
    switch (c.cache) {
    case ECache::Kept:
        EXPECT_EQ(bits, validBefore) << "the cache was dropped";
        break;
    case ECache::Part:
        // Both comparisons are needed: the first fails if nothing was made stale, the second if
        // everything was.
        EXPECT_NE(bits, validBefore) << "no cache tile made stale";
        EXPECT_NE(bits, allStale) << "every cache tile made stale";
        EXPECT_FALSE(s.doc.dirtyRect.IsNull());
        break;
    case ECache::All:
        EXPECT_EQ(bits, allStale) << "cache tiles left valid";
        // Uses the document's size after the step, which for a turned document may differ from the
        // size before it.
        EXPECT_TRUE(s.doc.dirtyRect.ContainsRect(TRect(0, 0, s.doc.width, s.doc.height)));
        break;
    }
    // Checked ahead of the view, so it also holds for scenes without one.
    ExpectBackupsFollowTheDocument(s.doc);
    if (!s.view)
        return;
    const TPaintPatchList& patches = s.view->patches;
    switch (c.redraw) {
    case ERedraw::None:
        EXPECT_EQ(patches.Count(), 0) << "the view was drawn";
        break;
    case ERedraw::Part:
        // Patches may reach past the view's edge; the painter clips them.
        ASSERT_GE(patches.Count(), 1);
        EXPECT_FALSE(patches.Bounds().ContainsRect(kWholeView));
        break;
    case ERedraw::Whole:
        ASSERT_GE(patches.Count(), 1);
        EXPECT_EQ(patches.Bounds(), kWholeView);
        break;
    }
}

TEST(UndoRefresh, EachKindRefreshesWhatItTouched)
{
    for (const TKindCase& c : KindCases()) {
        SCOPED_TRACE(c.what);
        for (bool withView : {true, false}) {
            SCOPED_TRACE(withView ? "with a view" : "without a view");
            TScene s(withView);
            // Set before the change is recorded, so the records are made with layer 6 active as
            // the table expects.
            s.doc.SetActiveLayer(6);
            c.change(s.doc, s.history);
            // Guards the table: a change that produced another kind of record would otherwise be
            // judged by the wrong expectations.
            ASSERT_EQ(s.history.undo[0].kind, c.kind);
            for (int direction : {0, 1}) {
                SCOPED_TRACE(direction);
                // Runs again before the redo, so each direction starts from fresh backups, an
                // empty patch list and a null dirty rectangle.
                s.Settle();
                s.FillCompositeCache();
                // Copied because the step alters the bits in place; the Kept and Part cases
                // compare against this state.
                const std::vector<bool> validBefore = s.doc.compositeValid;
                (void)s.Step(direction);
                ExpectRefresh(c, s, validBefore);
            }
        }
    }
}

}  // namespace undo_refresh_test
} // namespace vorn
