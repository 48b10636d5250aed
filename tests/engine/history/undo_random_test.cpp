// Random sequences of recorded edits, undone and redone: every undo step
// must give back exactly the document before the edit, every redo step the
// document after it, over rounds that wrap the ring.
#include "engine/history/undo_redo_step.h"

#include "engine/document/manga_document.h"
#include "engine/history/layer_props.h"
#include "engine/history/manga_history.h"
#include "support/document_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace undo_random_test {

// With 128-pixel tiles neither side is a whole number of tiles (260 = 2 * 128 + 4, 200 = 128 +
// 72), so edits also reach tiles that are only partly covered by the document.
constexpr int kW = 260;
constexpr int kH = 200;

using test::DocumentStateOf;
using TState = test::TDocState;

// Passing false leaves the active layer out of the state. With it in, element 5 of the state is
// the index of the active layer, which the ring test reads back after a redo.
TState StateOf(const CMangaDocument& doc, bool withActive = true)
{
    return DocumentStateOf(doc, withActive);
}

// Makes random edits the way the commands do: the record first (the
// "added" kinds after the change), then the change, on the active layer
// unless the command names others.
class CEditor {
public:
    // The document and the history are held by reference and must outlive the editor. The seed
    // fixes the whole sequence for a given standard library; uniform_int_distribution may map the
    // same generator output differently in another one.
    CEditor(CMangaDocument& doc, CMangaHistory& history, std::uint32_t seed) : d_(doc), h_(history), rng_(seed) {}

    // Set by an edit whose redo leaves another layer active than the
    // command did: the deletion's command activates the layer that moves
    // into the deleted one's place, its redo the layer below.
    bool redoMovesActive = false;

    // One edit; its undo name tells what it was.
    std::string Edit(bool allowGroup)
    {
        // An edit that does not apply returns null before it records anything, so a fresh pick
        // leaves no stray step behind. The loop ends because some picks, such as the resolution
        // and the background, never refuse.
        for (;;) {
            // Both bounds are inclusive: only 21 reaches the default case in Try, the group.
            // Stopping at 20 is what keeps a group from being opened inside a group.
            const int pick = Uniform(0, allowGroup ? 21 : 20);
            if (const char* what = Try(pick))
                return what;
        }
    }

private:
    // Pixel edits and selections come up more often, as they do in use.
    const char* Try(int pick)
    {
        switch (pick) {
        case 0:
        case 1:
        case 2:
            return Pixels();
        case 3:
        case 4:
            return Selection();
        case 5:
            return AddLayer();
        case 6:
            return Duplicate();
        case 7:
            return Delete();
        case 8:
            return Reorder();
        case 9:
            return IntoFolder();
        case 10:
            return Properties();
        case 11:
            return Flags();
        case 12:
            return Offset();
        case 13:
            return Offsets();
        case 14:
            return Resolution();
        case 15:
            return Background();
        case 16:
            return ConvertKind();
        case 17:
            return ClearRange();
        case 18:
            return ClearList();
        case 19:
            return SelectionCopy();
        case 20:
            return Activate();
        default:
            return Group();
        }
    }

    // Both ends can be drawn, and lo must not exceed hi, so callers that draw an index first make
    // sure there is something to choose from.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Chance(20) is true for the draws 0 to 19 out of 0 to 99.
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    // Each layer by chance, bottom to top.
    std::vector<int> SomeLayers(int percent)
    {
        // The indices come out in ascending order. The list may be empty, which the callers treat
        // as an edit that does not apply.
        std::vector<int> list;
        for (int i = 0; i < d_.LayerCount(); ++i)
            if (Chance(percent))
                list.push_back(i);
        return list;
    }

    CMangaLayer* Active() const { return d_.ActiveLayer(); }
    int ActiveIndex() const { return d_.ActiveIndex(); }
    // Dereferenced without a check, so the document must have a current mask at every edit that
    // touches the selection.
    CMangaSelection& Mask() const { return *d_.CurrentSelectionMask(); }

    TRect RandomRect(int w, int h)
    {
        // The rectangle may stick out on any side or miss the area altogether: x = -20 with width
        // 10 ends before column 0. It is handed on unclipped, so recording and filling both have
        // to cope with that.
        const int x = Uniform(-20, w - 1);
        const int y = Uniform(-20, h - 1);
        return TRect(x, y, Uniform(1, 180), Uniform(1, 150));
    }

    TBpp32 RandomColour()
    {
        // Transparent pixels, uniform tiles and partial alpha all occur.
        switch (Uniform(0, 3)) {
        case 0:
            return 0;
        case 1:
            return 0xff000000u | static_cast<TBpp32>(Uniform(0, 0xffffff));
        // Draws 2 and 3 both end here, so about half of the colours are 32 raw random bits, alpha
        // included.
        default:
            return static_cast<TBpp32>(rng_());
        }
    }

    const char* Pixels()
    {
        CMangaLayer* l = Active();
        if (!l || !l->IsRaster())
            return nullptr;
        // The same rectangle goes to the record and to the fill. A fill reaching beyond the
        // recorded area would leave pixels that the undo knows nothing about.
        const TRect r = RandomRect(l->GetWidth(), l->GetHeight());
        switch (l->kind) {
        case kLayer32bpp:
            h_.RecordPixels32(l->store32, r, ActiveIndex(), "Brush");
            l->store32.FillRect(r.x, r.y, r.width, r.height, RandomColour());
            break;
        case kLayer8bpp:
            h_.RecordPixels8(l->store8, r, ActiveIndex(), "Brush");
            l->store8.FillRect(r.x, r.y, r.width, r.height, static_cast<TBpp8>(Uniform(0, 255)));
            break;
        // Only the 1-bit kind is left here, since IsRaster has turned the folder and text layers
        // away.
        default:
            h_.RecordPixels1(l->store1, r, ActiveIndex(), "Brush");
            l->store1.FillRect(r.x, r.y, r.width, r.height, static_cast<TBpp1>(Uniform(0, 1)));
            break;
        }
        l->RebuildLevels();
        return "pixels";
    }

    const char* Selection()
    {
        CMangaSelection& m = Mask();
        // The record names the mask by its index in the document's list, and Mask() is the current
        // one, so the index and the content belong together.
        const int index = d_.masks.CurrentIndex();
        const TRect whole(0, 0, m.mask.width, m.mask.height);
        switch (Uniform(0, 3)) {
        case 0:
            // In each case the old shape is passed along before it is overwritten, because undo
            // must give back the shape as well as the mask's pixels.
            h_.RecordSelection(m.mask, whole, index, m.shape, "Select (All)");
            m.mask.Fill(255);
            m.shape = kSelectionAll;
            break;
        case 1:
            h_.RecordSelection(m.mask, whole, index, m.shape, "Select (Clear)");
            m.mask.Clear();
            m.shape = kSelectionNone;
            break;
        case 2: {
            // The whole mask is recorded although only a rectangle gets filled: the Clear below
            // also wipes whatever was selected outside that rectangle.
            h_.RecordSelection(m.mask, whole, index, m.shape, "Select (Rect)");
            const TRect r = RandomRect(kW, kH);
            m.mask.Clear();
            m.mask.FillRect(r.x, r.y, r.width, r.height, 255);
            m.shape = kSelectionRectangle;
            break;
        }
        default: {
            // A soft addition inside a rectangle, recorded over that
            // rectangle only.
            const TRect r = RandomRect(kW, kH);
            // No Clear happens in this case, so nothing outside r changes and recording r is
            // enough. The value starts at 1, so the fill never amounts to deselecting.
            h_.RecordSelection(m.mask, r, index, m.shape, "Select (Range)");
            m.mask.FillRect(r.x, r.y, r.width, r.height, static_cast<TBpp8>(Uniform(1, 255)));
            m.shape = kSelectionOther;
            break;
        }
        }
        // Built once the mask has its final content, for all four cases; built earlier it would
        // follow the old selection.
        m.outline.Build(m.mask);
        return "selection";
    }

    const char* AddLayer()
    {
        // Added above the active layer, so that undo, which activates the
        // layer below the removed one, finds the layer that was active.
        const CMangaLayer* a = Active();
        // A parentId of -1 marks a top-level layer. A document without an active layer still gets
        // its new one.
        if (!d_.CanAddLayer() || (a && (a->parentId != -1 || a->IsFolder())))
            return nullptr;
        int index = -1;
        CMangaLayer* l = nullptr;
        switch (Uniform(0, 4)) {
        case 0:
            l = d_.AddLayer8(&index, false, 0);
            break;
        case 1:
            l = d_.AddLayer1(&index, false);
            break;
        case 2:
            l = d_.AddFolder(&index, false);
            break;
        case 3:
            l = d_.AddTextLayer(&index, false);
            break;
        default:
            l = d_.AddLayer32(&index, false);
            break;
        }
        if (!l)
            return nullptr;
        // The index is only known once the layer exists, which is why this record follows the
        // change. A failed add has already returned, so no step is recorded for a layer that was
        // never made.
        h_.RecordLayerAdded(index, "Layer Add");
        return "add layer";
    }

    const char* Duplicate()
    {
        const CMangaLayer* a = Active();
        if (!a || a->IsFolder() || !d_.CanDuplicate())
            return nullptr;
        int index = -1;
        if (!d_.DuplicateActive(&index))
            return nullptr;
        h_.RecordLayerAdded(index, "Layer (Duplicate)");
        return "duplicate";
    }

    const char* Delete()
    {
        CMangaLayer* a = Active();
        // A layer that is the only one left is not deleted, so the edits that follow still have
        // one to work on.
        if (!a || d_.LayerCount() < 2)
            return nullptr;
        const int i = ActiveIndex();
        if (a->IsFolder()) {
            // A folder goes with its contents: the whole document is kept.
            h_.RecordDocument(d_, "Layer (Deletes)");
            d_.DeleteLayer(i);
            return "delete folder";
        }
        // Recorded while the pointer still refers to a layer of the document; after the deletion
        // it must not be used.
        h_.RecordLayerDeleted(*a, i, "Layer (Delete)");
        d_.DeleteLayer(i);
        // The redo activates index i - 1. If deleting layer 2 leaves index 2 active, 2 differs
        // from 3 and the flag is set; if deleting the top layer 4 leaves 3 active, both agree. The
        // "or" keeps the flag from an earlier part of the same group.
        redoMovesActive = redoMovesActive || i != ActiveIndex() + 1;
        return "delete layer";
    }

    const char* Reorder()
    {
        const int n = d_.LayerCount();
        const CMangaLayer* a = Active();
        // Folders are refused because a single index is moved, which would leave the folder's
        // contents behind.
        if (n < 2 || !a || a->IsFolder())
            return nullptr;
        const int from = ActiveIndex();
        const int to = Uniform(0, n - 1);
        if (to == from)
            return nullptr;
        h_.RecordLayerOrder(d_, to, from, "Layer (Insert)");
        (void)d_.layers.Move(to, from);
        // After the move the layer is found at its new index. It becomes top-level wherever it
        // lands, also when it came out of a folder.
        d_.GetLayer(to)->parentId = -1;
        d_.SetActiveLayer(to);
        return "reorder";
    }

    const char* IntoFolder()
    {
        // A top-level leaf moved right under a folder, into it.
        const int n = d_.LayerCount();
        const CMangaLayer* a = Active();
        if (!a || a->IsFolder() || a->parentId != -1)
            return nullptr;
        std::vector<int> folders;
        for (int i = 0; i < n; ++i)
            if (d_.GetLayer(i)->IsFolder())
                folders.push_back(i);
        // Drawing from an empty list would ask Uniform for the range 0 to -1.
        if (folders.empty())
            return nullptr;
        const int folder = folders[Uniform(0, static_cast<int>(folders.size()) - 1)];
        const int from = ActiveIndex();
        // Taking the layer out from below the folder shifts the folder down by one. From 1 with
        // the folder at 3, the layer goes to 2 and the folder ends at 3 again; from 4 with the
        // folder at 1, the layer goes to 1 and pushes the folder up to 2.
        const int to = from < folder ? folder - 1 : folder;
        h_.RecordLayerTree(d_, "Layer (Inserts)");
        (void)d_.layers.Move(to, from);
        // The folder is looked up at its place after the move: unchanged if the layer came from
        // below it, one higher if it came from above.
        d_.GetLayer(to)->parentId = d_.GetLayer(from < folder ? folder : folder + 1)->id;
        d_.SetActiveLayer(to);
        return "into folder";
    }

    const char* Properties()
    {
        CMangaLayer* a = Active();
        if (!a)
            return nullptr;
        // The name is passed beside the properties, as it changes below too and has to come back
        // with them.
        h_.RecordLayerProperties(ActiveIndex(), PropsOfLayer(*a), a->name, "Opacity");
        a->alpha = static_cast<std::uint8_t>(Uniform(0, 255));
        // Mode 0 is drawn for folders only; other layers get 1 to 18.
        a->mode = Uniform(a->IsFolder() ? 0 : 1, 18);
        a->visible = static_cast<std::uint8_t>(Uniform(0, 1));
        a->draft = static_cast<std::uint8_t>(Uniform(0, 1));
        a->masking = static_cast<std::uint8_t>(Uniform(0, 1));
        a->halftoneLine = Uniform(5, 120);
        a->halftoneOriginX = Uniform(-50, 50);
        // Quarter steps from -25 to 25 are exact in binary, so the value can be compared exactly
        // after an undo.
        a->moveOffsetX = Uniform(-100, 100) / 4.0;
        a->wcEdgePx = Uniform(1, 20);
        a->color = 0xff000000u | static_cast<TBpp32>(Uniform(0, 0xffffff));
        a->name = L"Layer " + std::to_wstring(Uniform(0, 999));
        return "properties";
    }

    const char* Flags()
    {
        const std::vector<int> list = SomeLayers(40);
        if (list.empty())
            return nullptr;
        h_.RecordLayerFlags(d_, list, "Locked2");
        for (int i : list) {
            CMangaLayer& l = *d_.GetLayer(i);
            l.locked = static_cast<std::uint8_t>(Uniform(0, 1));
            l.clipping = static_cast<std::uint8_t>(Uniform(0, 1));
            l.protectAlpha = static_cast<std::uint8_t>(Uniform(0, 1));
            // The opacity changes here as well as in Properties, so the flags record has to bring
            // it back for each listed layer.
            l.alpha = static_cast<std::uint8_t>(Uniform(0, 255));
        }
        return "flags";
    }

    // About one shift in five is a whole number of tiles (-256, -128, 0, 128 or 256). The others
    // are arbitrary and, at up to 300 pixels, can carry content right out of the 260 x 200
    // document.
    int RandomShift() { return Chance(20) ? Uniform(-2, 2) * 128 : Uniform(-300, 300); }

    const char* Offset()
    {
        CMangaLayer* a = Active();
        if (!a || !(a->IsRaster() || a->kind == kLayerText))
            return nullptr;
        const int dx = RandomShift();
        const int dy = RandomShift();
        // The record is given the shift itself, so ApplyOffset must get the same dx and dy. The
        // never-whole cases record a shift that is not made, and its undo comes back incomplete.
        h_.RecordLayerOffset(*a, ActiveIndex(), dx, dy, a->kind == kLayerText ? "Move Text" : "Move Layer");
        a->ApplyOffset(dx, dy);
        d_.MarkModified();
        return "offset";
    }

    const char* Offsets()
    {
        const std::vector<int> list = SomeLayers(50);
        if (list.empty())
            return nullptr;
        const int dx = RandomShift();
        const int dy = RandomShift();
        h_.RecordLayersOffset(d_, list, dx, dy, "Move Layers");
        for (int i : list) {
            CMangaLayer& l = *d_.GetLayer(i);
            // The list goes to the record unfiltered, folders included, but only raster and text
            // layers are shifted. The undo must therefore leave the others where they are.
            if (l.IsRaster() || l.kind == kLayerText)
                l.ApplyOffset(dx, dy);
        }
        return "offsets";
    }

    const char* Resolution()
    {
        // Gives 50 to 600 in steps of 50. The draw may repeat the current value, and the step is
        // recorded all the same.
        const int dpi = Uniform(1, 12) * 50;
        h_.RecordResolution(d_.dpi, dpi, "");
        d_.SetResolution(dpi);
        return "resolution";
    }

    const char* Background()
    {
        h_.RecordBackground(d_, "Change Background Color");
        d_.checkerBG = static_cast<std::uint8_t>(Uniform(0, 1));
        d_.bgColor = 0xff000000u | static_cast<TBpp32>(Uniform(0, 0xffffff));
        return "background";
    }

    const char* ConvertKind()
    {
        CMangaLayer* a = Active();
        if (!a || !a->IsRaster())
            return nullptr;
        const int target = Uniform(0, 2);
        // The draw is compared with the numeric value of the kind, so this relies on the three
        // raster kinds being numbered 0 to 2. Converting a layer to the kind it already has is no
        // edit.
        if (target == static_cast<int>(a->kind))
            return nullptr;
        // The whole layer is recorded, not a rectangle, because the conversion changes its kind
        // and with it the store that holds the pixels.
        h_.RecordLayer(*a, ActiveIndex(), "Layer (to other depth)");
        bool ok = false;
        if (target == kLayer1bpp)
            ok = d_.ConvertLayerTo1bpp(a, nullptr);
        else if (target == kLayer8bpp)
            ok = d_.ConvertLayerTo8bpp(a, Chance(50), nullptr);
        else
            ok = d_.ConvertLayerTo32bpp(a, nullptr);
        // The step is already in the history by now, so a failed conversion is reported as a test
        // failure instead of being returned as an edit that did not apply.
        EXPECT_TRUE(ok);
        return "convert";
    }

    void ClearLayerRect(CMangaLayer& l, const TRect& r)
    {
        switch (l.kind) {
        case kLayer32bpp:
            l.store32.FillRect(r.x, r.y, r.width, r.height, 0);
            break;
        case kLayer8bpp:
            l.store8.FillRect(r.x, r.y, r.width, r.height, 0);
            break;
        case kLayer1bpp:
            l.store1.FillRect(r.x, r.y, r.width, r.height, 0);
            break;
        // Folders and text layers have no pixels to clear here. A range or list may still contain
        // them, and they are then recorded but not changed.
        default:
            return;
        }
        l.RebuildLevels();
    }

    const char* ClearRange()
    {
        const int n = d_.LayerCount();
        if (n == 0)
            return nullptr;
        const int first = Uniform(0, n - 1);
        // Starting from first keeps the range non-empty; both ends belong to it. With five layers
        // and first = 3, last is 3 or 4.
        const int last = Uniform(first, n - 1);
        h_.RecordLayerRange(d_, first, last, "Folder Mirror");
        const TRect r = RandomRect(kW, kH);
        for (int i = first; i <= last; ++i)
            ClearLayerRect(*d_.GetLayer(i), r);
        return "range";
    }

    const char* ClearList()
    {
        std::vector<int> list;
        // Goes from top to bottom, unlike SomeLayers, so the list record is tried with descending
        // indices.
        for (int i = d_.LayerCount() - 1; i >= 0; --i)
            if (Chance(40))
                list.push_back(i);
        if (list.empty())
            return nullptr;
        h_.RecordLayerList(d_, list, "Clear (Selected)");
        const TRect r = RandomRect(kW, kH);
        for (int i : list)
            ClearLayerRect(*d_.GetLayer(i), r);
        return "list";
    }

    const char* SelectionCopy()
    {
        CMangaLayer* a = Active();
        if (!a || !a->IsRaster())
            return nullptr;
        const TRect r = RandomRect(a->GetWidth(), a->GetHeight());
        const bool copy = Chance(50);
        if (copy)
            h_.RecordSelectionCopy(*a, ActiveIndex(), Mask(), r, "Copy Selected");
        else
            h_.RecordSelectionMove(*a, ActiveIndex(), r, "Move Selected");
        // Stays inside r, the area the record was given: a width of 101 starts 25 in and covers
        // 51. The + 1 keeps it from being empty when r is one pixel wide.
        const TRect inner(r.x + r.width / 4, r.y + r.height / 4, r.width / 2 + 1, r.height / 2 + 1);
        ClearLayerRect(*a, inner);
        // Only the copy record was given the mask, so only then may the selection change; after a
        // move record the undo could not bring it back.
        if (copy) {
            CMangaSelection& m = Mask();
            m.mask.Clear();
            m.mask.FillRect(inner.x, inner.y, inner.width, inner.height, 255);
            m.shape = kSelectionRectangle;
            m.outline.Build(m.mask);
        }
        return copy ? "selection copy" : "selection move";
    }

    // Choosing another layer is no edit and no record keeps it; here it goes
    // through a layer-tree record, which restores the active index, so that
    // the comparison may include the active layer.
    const char* Activate()
    {
        const int n = d_.LayerCount();
        if (n < 2)
            return nullptr;
        // May pick the layer that is already active. The step is recorded anyway and its undo then
        // changes nothing.
        const int i = Uniform(0, n - 1);
        h_.RecordLayerTree(d_, "Layer (Inserts)");
        d_.SetActiveLayer(i);
        return "activate";
    }

    const char* Group()
    {
        h_.BeginGroup("File open as layer");
        const int parts = Uniform(1, 3);
        // Each part retries until an edit applies, so a group never ends up empty. The parts'
        // names are dropped: the step counts as one "group".
        for (int k = 0; k < parts; ++k)
            (void)Edit(false);
        h_.EndGroup("File open as layer");
        return "group";
    }

    CMangaDocument& d_;
    CMangaHistory& h_;
    // All choices draw from this one generator, so one draw more or less anywhere changes every
    // later edit, and with it which kinds of edit a seed covers.
    std::mt19937 rng_;
};

// The starting document: a 32-bit layer with content, an 8-bit and a 1-bit
// layer, a folder holding a 32-bit layer, one mask with a rectangle.
void BuildDocument(CMangaDocument& doc)
{
    // An ASSERT that fails returns from this function only. None of the setup is recorded, so
    // undoing everything ends at this document and not at an empty one.
    ASSERT_TRUE(doc.Create(kW, kH, kLayer32bpp));
    doc.GetLayer(0)->store32.FillRect(10, 10, 200, 150, 0xff336699u);
    int index = -1;
    ASSERT_NE(doc.AddLayer8(&index, false, 0), nullptr);
    doc.GetLayer(index)->store8.FillRect(50, 20, 180, 100, 200);
    ASSERT_NE(doc.AddLayer1(&index, false), nullptr);
    doc.GetLayer(index)->store1.FillRect(0, 0, 140, 140, 1);
    ASSERT_NE(doc.AddFolder(&index, false), nullptr);
    ASSERT_NE(doc.AddLayer32(&index, true), nullptr);
    doc.GetLayer(index)->store32.FillRect(100, 0, 160, 200, 0x80ffffffu);
    CMangaSelection& m = *doc.CurrentSelectionMask();
    m.mask.FillRect(30, 30, 60, 40, 255);
    m.shape = kSelectionRectangle;
    // The editor works on the active layer, so the start is fixed here, whatever the calls above
    // left active.
    doc.SetActiveLayer(0);
}

// Undoes (direction 0) or redoes (1) while the history can, each step
// whole; returns how many steps it took.
int StepAll(int direction, CMangaDocument& doc, CMangaHistory& history)
{
    int kind = 0;
    int taken = 0;
    while (direction == 0 ? history.CanUndo() : history.CanRedo()) {
        // Starts as false, so a step counts as whole only if UndoRedoStep says so.
        bool complete = false;
        (void)UndoRedoStep(direction, nullptr, &doc, nullptr, &history, &kind, &complete);
        if (!complete) {
            ADD_FAILURE() << (direction == 0 ? "undo" : "redo") << " stopped inside a step";
            // A step that stops part way may stay in the history, and CanUndo or CanRedo would
            // then keep this loop running forever.
            break;
        }
        ++taken;
    }
    return taken;
}

// One edit as the test saw it. The state after it is not stored: it is the before state of the
// next step, or the end state for the last one.
struct TStep {
    std::string what;
    int slotCount = 0;
    bool redoMovesActive = false;
    TState before;
    // Without the active layer, for the comparison after a redo.
    TState beforeLoose;
};

// Each round records steps, undoes them all and redoes them all, checking the state at every stop.
// It ends fully redone, so the next round records on top of it and the ring wraps.
TEST(UndoRandom, UndoAllGivesTheStartAndRedoAllTheEndOverRoundsThatWrapTheRing)
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    auto history = std::make_unique<CMangaHistory>();
    BuildDocument(*doc);
    CEditor editor(*doc, *history, 20261212u);
    // Every step ever recorded, oldest first.
    std::vector<TStep> all;
    int kind = 0;
    int total = 0;
    int rounds = 0;
    while (total < 500) {
        ++rounds;
        // A round fills at most the ring: the largest step (a group of
        // three) takes five slots.
        std::vector<TStep> steps;
        int slotsUsed = 0;
        // With 123 slots used a five-slot group still fits exactly; beyond that it could overwrite
        // the round's first step, which must still be undone.
        while (slotsUsed + 5 <= CMangaHistory::kSlotCount && total < 500) {
            TStep step;
            step.before = StateOf(*doc);
            step.beforeLoose = StateOf(*doc, false);
            const int serial = history->serial;
            // The editor only ever sets the flag, so it has to be cleared before each step.
            editor.redoMovesActive = false;
            step.what = editor.Edit(true);
            // The growth of serial over the edit is the number of slots it took, more than one for
            // a group.
            step.slotCount = history->serial - serial;
            step.redoMovesActive = editor.redoMovesActive;
            // A step without a slot would put the undos out of line with the list, each one
            // compared with the wrong state.
            ASSERT_GE(step.slotCount, 1) << step.what;
            slotsUsed += step.slotCount;
            steps.push_back(std::move(step));
            ++total;
        }
        const TState end = StateOf(*doc);
        const TState endLoose = StateOf(*doc, false);
        // The index is unsigned, so it is tested before it is lowered: three steps are visited as
        // 2, 1, 0.
        for (std::size_t k = steps.size(); k-- > 0;) {
            bool complete = false;
            (void)UndoRedoStep(0, nullptr, doc.get(), nullptr, history.get(), &kind, &complete);
            ASSERT_TRUE(complete) << "round " << rounds << ", undo of step " << k << ": " << steps[k].what;
            ASSERT_EQ(StateOf(*doc), steps[k].before)
                << "round " << rounds << ", undo of step " << k << ": " << steps[k].what;
        }
        for (std::size_t k = 0; k < steps.size(); ++k) {
            bool complete = false;
            (void)UndoRedoStep(1, nullptr, doc.get(), nullptr, history.get(), &kind, &complete);
            ASSERT_TRUE(complete) << "round " << rounds << ", redo of step " << k << ": " << steps[k].what;
            const bool last = k + 1 == steps.size();
            // Such a step is first compared without the active layer. Then the command's active
            // layer is put back, so that the strict comparison below holds and the next redo
            // starts where its edit was made.
            if (steps[k].redoMovesActive) {
                ASSERT_EQ(StateOf(*doc, false), last ? endLoose : steps[k + 1].beforeLoose)
                    << "round " << rounds << ", redo of step " << k << ": " << steps[k].what;
                // The next step was made from the command's active layer.
                doc->SetActiveLayer(last ? end[5] : steps[k + 1].before[5]);
            }
            ASSERT_EQ(StateOf(*doc), last ? end : steps[k + 1].before)
                << "round " << rounds << ", redo of step " << k << ": " << steps[k].what;
        }
        EXPECT_FALSE(history->CanRedo());
        all.insert(all.end(), steps.begin(), steps.end());
    }
    // Each step takes at least one slot, and three rounds of at most 128 slots hold no more than
    // 384 steps, fewer than the 500 made.
    EXPECT_GE(rounds, 4);
    // Every kind of edit took part, groups included.
    std::map<std::string, int> seen;
    for (const TStep& step : all)
        ++seen[step.what];
    for (const char* what : {"pixels", "selection", "add layer", "duplicate", "delete layer", "delete folder",
                             "reorder", "into folder", "properties", "flags", "offset", "offsets", "resolution",
                             "background", "convert", "range", "list", "selection copy", "selection move",
                             "activate", "group"})
        EXPECT_GT(seen[what], 0) << what;

    // The ring holds the newest whole steps that fit in its 128 slots;
    // undoing everything it holds reaches the state before the oldest of
    // them, never the middle of a group.
    std::size_t oldest = all.size();
    // Counts back from the newest step. With 126 slots used, a group of three slots would make
    // 129, so it is left out as a whole and oldest stays at the step after it.
    for (int used = 0; oldest > 0 && used + all[oldest - 1].slotCount <= CMangaHistory::kSlotCount;)
        used += all[--oldest].slotCount;
    const int undone = StepAll(0, *doc, *history);
    EXPECT_EQ(undone, static_cast<int>(all.size() - oldest));
    EXPECT_EQ(StateOf(*doc), all[oldest].before);
}

// With a budget far below what the steps hold, the trim drops old steps as
// new ones come; whatever it keeps, undoing all of it must land exactly on
// the state before some step, never inside a group, and redoing all of it
// must give the last state back.
TEST(UndoRandom, UnderATightBudgetUndoAllStopsOnAWholeStep)
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    auto history = std::make_unique<CMangaHistory>();
    // Set before the first record. The pixels of one full 32-bit layer take 260 * 200 * 4 =
    // 208,000 bytes uncompressed, so two of them already exceed these 409,600.
    history->memoryLimit = 400 * 1024;
    BuildDocument(*doc);
    CEditor editor(*doc, *history, 77u);
    std::vector<TState> before;
    int groups = 0;
    for (int i = 0; i < 120; ++i) {
        before.push_back(StateOf(*doc));
        groups += editor.Edit(true) == "group";
    }
    // Without a group among the edits the test could not tell whether the trim ever cuts into one.
    ASSERT_GT(groups, 0);
    const TState endLoose = StateOf(*doc, false);
    const int undone = StepAll(0, *doc, *history);
    ASSERT_GT(undone, 0);
    // Fewer undos than edits proves that the trim dropped something; otherwise the budget was
    // never put to the test.
    ASSERT_LT(undone, static_cast<int>(before.size()));
    const TState reached = StateOf(*doc);
    // With 120 edits and 30 undone, the state must be the one before edit 90, counted from 0.
    // Stopping inside a group would match no such state.
    EXPECT_EQ(reached, before[before.size() - undone]) << undone << " steps undone";
    (void)StepAll(1, *doc, *history);
    // A redone deletion may leave another layer active than the command.
    EXPECT_EQ(StateOf(*doc, false), endLoose);
}

}  // namespace undo_random_test
} // namespace vorn
