/*
 * Holds a table of test cases, one for each kind of history step, together with the helpers a
 * sweep needs to run them and compare results. For a case, the sweep prepares the document, notes
 * its state, then runs the record and the change in the order the case asks for. It then undoes
 * the step or takes it back and compares the document with the noted state. The lambdas capture
 * nothing and work only on the history and document passed in, so a case can be run again on a
 * fresh document at every refusal point. Layer numbers in the table count in the fixture's
 * document once the case's preparation has run.
 */
#pragma once
// One step of every record kind in the edit fixture's document: what the
// writer records, the change it is recorded for and what the document needs
// first. Shared by the sweeps that refuse memory to the step's undo, redo
// and take-back.
#include "edit_fixture.h"
#include "record_kind_fixtures.h"

#include "engine/document/material_list.h"
#include "engine/history/layer_props.h"
#include "engine/support/dialog_wait.h"

#include <QThread>

#include <functional>
#include <thread>
#include <vector>

namespace vorn::test::record_kind_cases {

using TDocChange = std::function<void(CMangaDocument&)>;

// The entries of the table fill these fields by position, so a new field belongs at the end with a
// default, and reordering them would silently shift the two flags. An entry that sets a flag must
// also spell out prepare.
struct TKindCase {
    const char* what;
    std::function<void(CMangaHistory&, const CMangaDocument&)> record;
    // Must alter something StateOf compares: the take-back sweep first asserts that the state
    // after it differs from the state before, else the case would prove nothing.
    TDocChange change;
    // Runs before the sweep notes the state to return to, so whatever it adds belongs to the
    // document an undo must give back. The default is an empty lambda because calling an empty
    // std::function throws.
    TDocChange prepare = [](CMangaDocument&) {};
    // Recorded after its change, as the "added" kinds are.
    bool recordedAfter = false;
    // Its undo copies a layer, the selection or the document back in place:
    // a refused undo leaves them part way, to be put back whole by the undo
    // run again (as a take-back that kept its step is), so only the
    // take-back sweep runs it.
    bool copiedBackInPlace = false;
};

// Longer than a string keeps without allocating, so that putting a name
// back asks for memory.
inline const wchar_t* const kLongName = L"The inked figures of the second panel, in the folder";

// Fills the prepare position in entries that need no preparation but go on to set the flags.
inline void Nothing(CMangaDocument&)
{
}

// Wraps the record calls that report success. The assertion leaves only this function, so a failed
// record is marked in the test while the case runs on.
inline void Record(bool ok)
{
    ASSERT_TRUE(ok);
}

// The commands that add, move or merge layers make the layer they work on
// active, and their undo makes it active again.
inline void ActivateFirst(CMangaDocument& d)
{
    d.SetActiveLayer(0);
}

// The 1 passed to InsertNew goes with the 1 in the VectorAdded case's record, which is written
// after this has run; change them together.
inline void AppendVectorObject(CMangaDocument& d)
{
    CMangaLayer& layer = *d.GetLayer(VectorLayerIndex(d));
    CMangaVectorObject* o = layer.objects.InsertNew(1);
    ASSERT_NE(o, nullptr);
    o->SetDocument(&d);
    o->SetEllipse(200, 40, 50, 70);
}

// Built once, on the first call. The tests make that call in their loop heads, before any
// allocation is refused, so building the table never meets a refusal. The references the loops
// hold stay good because the vector is static and const.
inline const std::vector<TKindCase>& Kinds()
{
    static const std::vector<TKindCase> kinds = {
        {"Document", [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordDocument(d, "D")); },
         [](CMangaDocument& d) {
             d.GetLayer(0)->store32.FillRect(0, 0, 90, 90, 0xff112233u);
             // Renamed before the deletion below: once layer 1 is gone, the layers after it move
             // down and index 4 would no longer mean this one.
             d.GetLayer(4)->name = L"Renamed";
             d.DeleteLayer(1);
         },
         Nothing, false, true},
        {"Resolution", [](CMangaHistory& h, const CMangaDocument& d) { h.RecordResolution(d.dpi, 150, "Res"); },
         [](CMangaDocument& d) {
             (void)d.SetResolution(150);
             d.UpdateForResolution();
         }},
        {"Background", [](CMangaHistory& h, const CMangaDocument& d) { h.RecordBackground(d, "Bg"); },
         [](CMangaDocument& d) {
             d.checkerBG = 0;
             d.bgColor = 0xff204060u;
         }},
        {"Pixels8",
         [](CMangaHistory& h, const CMangaDocument& d) {
             // The recorded rectangle has to cover the change. Both are given as x, y, width and
             // height: the fill reaches columns 5 to 154 and rows 5 to 124, inside the 200 by 140
             // recorded.
             Record(h.RecordPixels8(d.GetLayer(1)->store8, TRect(0, 0, 200, 140), 1, "P8"));
         },
         [](CMangaDocument& d) { d.GetLayer(1)->store8.FillRect(5, 5, 150, 120, 17); }},
        {"Pixels1",
         [](CMangaHistory& h, const CMangaDocument& d) {
             // Here the recorded area spans columns 100 to 249 and rows 100 to 189, and the fill
             // stays in columns 110 to 229 and rows 100 to 179.
             Record(h.RecordPixels1(d.GetLayer(2)->store1, TRect(100, 100, 150, 90), 2, "P1"));
         },
         [](CMangaDocument& d) { d.GetLayer(2)->store1.FillRect(110, 100, 120, 80, 0); }},
        {"Selection",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const TiledImage8& mask = MaskOf(d).mask;
             Record(h.RecordSelection(mask, TRect(0, 0, mask.width, mask.height), d.masks.CurrentIndex(),
                                      MaskOf(d).shape, "S"));
         },
         [](CMangaDocument& d) {
             CMangaSelection& mask = *d.CurrentSelectionMask();
             mask.mask.FillRect(40, 40, 60, 60, 0);
             // The outline is derived from the mask, so it is built after the fill; built earlier
             // it would still trace the old selection.
             mask.outline.Build(mask.mask);
         }},
        {"Layer", [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayer(*d.GetLayer(4), 4, "L")); },
         [](CMangaDocument& d) {
             CMangaLayer& layer = *d.GetLayer(4);
             layer.store32.FillRect(0, 0, 250, 150, 0xff0000ffu);
             layer.alpha = 40;
             layer.name = L"Renamed";
         },
         Nothing, false, true},
        {"LayerWithMaterials",
         [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayer(*d.GetLayer(0), 0, "LM")); },
         [](CMangaDocument& d) { d.GetLayer(0)->materials.Clear(); }, AddMaterials, false, true},
        {"LayerAndSelection",
         [](CMangaHistory& h, const CMangaDocument& d) {
             Record(h.RecordLayerAndSelection(*d.GetLayer(2), 2, MaskOf(d), "LS"));
         },
         [](CMangaDocument& d) {
             // Both the layer and the mask change, so an undo that brought back only one of them
             // would be caught.
             d.GetLayer(2)->store1.FillRect(20, 20, 60, 60, 0);
             d.CurrentSelectionMask()->mask.FillRect(0, 0, 90, 90, 0);
         },
         Nothing, false, true},
        {"LayerRange", [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayerRange(d, 0, 2, "R")); },
         [](CMangaDocument& d) {
             d.GetLayer(0)->store32.FillRect(0, 0, 120, 120, 0xff00ff00u);
             d.GetLayer(1)->store8.FillRect(0, 0, 120, 120, 3);
             d.GetLayer(2)->name = kLongName;
         },
         Nothing, false, true},
        {"LayerList",
         [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayerList(d, {0, 2, 4}, "List")); },
         [](CMangaDocument& d) {
             // Layers 0, 2 and 4 are recorded but only 0 and 4 change, so the undo also has to
             // leave a listed, untouched layer as it was.
             d.GetLayer(0)->store32.FillRect(0, 0, 120, 120, 0xff00ff00u);
             d.GetLayer(4)->store32.FillRect(60, 60, 120, 120, 0xff0000ffu);
         },
         Nothing, false, true},
        {"LayerAdded", [](CMangaHistory& h, const CMangaDocument& d) { h.RecordLayerAdded(d.ActiveIndex(), "Add"); },
         [](CMangaDocument& d) {
             int index = -1;
             // The record written afterwards takes d.ActiveIndex() as the new layer's place, so it
             // relies on this call leaving the new layer active. Recorded first, it would name
             // layer 0, which ActivateFirst chose.
             CMangaLayer* l = d.AddLayer32(&index, false);
             ASSERT_NE(l, nullptr);
             l->store32.FillRect(3, 3, 30, 30, 0xff0000ffu);
         },
         ActivateFirst, true},
        {"LayerDeleted",
         [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayerDeleted(*d.GetLayer(0), 0, "Del")); },
         [](CMangaDocument& d) { d.DeleteLayer(0); }, ActivateFirst},
        {"LayerOrder", [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayerOrder(d, 2, 0, "O")); },
         [](CMangaDocument& d) { (void)d.layers.Move(2, 0); }, ActivateFirst},
        {"LayerTree", [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayerTree(d, "T")); },
         [](CMangaDocument& d) {
             // Parent and order both change. The parent is set first, since the move to position 1
             // puts another layer at that index.
             d.GetLayer(1)->parentId = 5;
             (void)d.layers.Move(3, 1);
         }},
        {"MergeDown",
         [](CMangaHistory& h, const CMangaDocument& d) {
             Record(h.RecordMergeDown(*d.GetLayer(1), 1, *d.GetLayer(0), 0, false, "M"));
         },
         [](CMangaDocument& d) { ASSERT_TRUE(d.MergeDown(1)); }, [](CMangaDocument& d) { d.SetActiveLayer(1); }, false, true},
        {"LayerProperties",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const CMangaLayer& layer = *d.GetLayer(4);
             Record(h.RecordLayerProperties(4, PropsOfLayer(layer), layer.name, "P"));
         },
         [](CMangaDocument& d) {
             d.GetLayer(4)->alpha = 100;
             d.GetLayer(4)->mode = 7;
             // The record holds the long name set by the preparation, so it is undoing this short
             // one that asks for memory.
             d.GetLayer(4)->name = L"X";
         },
         [](CMangaDocument& d) { d.GetLayer(4)->name = kLongName; }},
        {"LayerFlags",
         [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayerFlags(d, {0, 2}, "F")); },
         SetLayerFlags},
        {"SelectionCopy",
         [](CMangaHistory& h, const CMangaDocument& d) {
             Record(h.RecordSelectionCopy(*d.GetLayer(0), 0, MaskOf(d), TRect(5, 5, 250, 150), "SC"));
         },
         [](CMangaDocument& d) {
             d.GetLayer(0)->store32.FillRect(30, 30, 100, 90, 0xff445566u);
             d.CurrentSelectionMask()->mask.FillRect(0, 0, 100, 100, 0);
         },
         Nothing, false, true},
        {"SelectionMove",
         [](CMangaHistory& h, const CMangaDocument& d) {
             Record(h.RecordSelectionMove(*d.GetLayer(1), 1, TRect(5, 5, 250, 150), "SM"));
         },
         [](CMangaDocument& d) { d.GetLayer(1)->store8.FillRect(30, 30, 100, 90, 9); }},
        {"LayerOffset",
         [](CMangaHistory& h, const CMangaDocument& d) {
             // The record is written before the shift and is told its size, so 7 and 5 here must
             // equal what ApplyOffset gets below.
             Record(h.RecordLayerOffset(*d.GetLayer(0), 0, 7, 5, "Off"));
         },
         [](CMangaDocument& d) { d.GetLayer(0)->ApplyOffset(7, 5); }},
        {"LayersOffset",
         [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordLayersOffset(d, {0, 1}, 7, 5, "Offs")); },
         OffsetTwoLayers},
        {"DocumentTransform", [](CMangaHistory& h, const CMangaDocument&) { h.RecordDocumentTransform(0, "Turn"); },
         [](CMangaDocument& d) { ASSERT_TRUE(d.RotateOrFlip(0, NoProgressCallback())); }},
        {"VectorObject",
         [](CMangaHistory& h, const CMangaDocument& d) {
             // The index is looked up because the vector layer exists only after AddVectorLayer
             // has run; without that preparation the lookup gives -1. Object 1 is the polygon, the
             // one MoveObject shifts.
             const int index = VectorLayerIndex(d);
             Record(h.RecordVectorObject(*d.GetLayer(index)->objects.Get(1), index, 1, "V"));
         },
         [](CMangaDocument& d) { MoveObject(d, 1, 9, 4); }, AddVectorLayer},
        {"VectorAdded",
         [](CMangaHistory& h, const CMangaDocument& d) { h.RecordVectorAdded(VectorLayerIndex(d), 1, "VA"); },
         AppendVectorObject, AddVectorLayer, true},
        {"VectorMove",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const int index = VectorLayerIndex(d);
             // The distances must match the 6 and 4 in MoveBothObjects, which moves both of the
             // layer's selected objects.
             Record(h.RecordVectorMove(*d.GetLayer(index), index, 6, 4, "VM"));
         },
         MoveBothObjects,
         AddVectorLayer},
        {"VectorRotate",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const int index = VectorLayerIndex(d);
             // Angle and centre must match those in TurnBothObjects: 0.5 about (100, 90).
             Record(h.RecordVectorRotate(*d.GetLayer(index), index, 0.5, 100, 90, "VR"));
         },
         TurnBothObjects,
         AddVectorLayer},
        {"MaterialAdded",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const CMangaLayer& layer = *d.GetLayer(0);
             // Takes the image of the current item, which is the new frame only because this runs
             // after the change; before it, the current item is the picture from AddMaterials.
             Record(h.RecordMaterialAdded(layer, 0, layer.materials.GetCurrent()->image, "MA"));
         },
         [](CMangaDocument& d) {
             TMaterialState frame;
             frame.x0 = 60;
             frame.y0 = 50;
             frame.x1 = 190;
             frame.y1 = 170;
             frame.fw = 5;
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             list.AddFrame(frame, true, false);
             list.Render();
         },
         AddMaterials, true},
        {"MaterialOrder",
         [](CMangaHistory& h, const CMangaDocument& d) { h.RecordMaterialOrder(*d.GetLayer(0), 0, 0, 2, "MO"); },
         [](CMangaDocument& d) {
             // Index 2 needs the third item that AddPolygonFrame adds; AddMaterials on its own
             // puts in just two.
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             (void)list.items.Move(2, 0);
             list.items.SelectOnly(2);
             list.Render();
         },
         AddPolygonFrame},
        {"MaterialDeleted",
         [](CMangaHistory& h, const CMangaDocument& d) {
             // No item index is passed, and the change removes the current item, so the record has
             // to be written while that item is still there and current.
             Record(h.RecordMaterialDeleted(*d.GetLayer(0), 0, "MD"));
         },
         DeleteCurrentMaterial,
         AddMaterials},
        {"MaterialState",
         [](CMangaHistory& h, const CMangaDocument& d) { Record(h.RecordMaterialState(*d.GetLayer(0), 0, "MS")); },
         ReshapeCurrentFrame,
         AddPolygonFrame},
    };
    return kinds;
}

// The document as it shows: material overlays drawn short are drawn again
// first, as whatever shows them does.
inline TDocState SettledStateOf(CMangaDocument& d)
{
    // Redrawing needs memory, so this is called after the refusing run has ended. The result is
    // ignored because an overlay still short shows up as a difference in the state returned.
    for (int i = 0; i < d.LayerCount(); ++i)
        (void)d.GetLayer(i)->materials.MendOverlay();
    return StateOf(d);
}

// The run on a thread of its own: allocations are refused on the calling
// thread only, and off the application's thread the wait cursors stay
// away, whose toolkit calls do not survive a refused allocation (none of
// what this sweeps).
template <class TCall>
void OffGuiThread(TCall&& call)
{
    // Capturing by reference is sound because the join below comes before the return. An exception
    // leaving the call would end the whole process, as nothing on this thread catches it.
    std::thread worker([&] {
        // The toolkit's record of a thread it did not start is made at its
        // first question, which must not be the refused one.
        (void)QThread::currentThread();
        // Counting or refusing starts inside the call, hence on this thread; starting the thread
        // itself allocates on the caller's side and is not touched by it.
        call();
    });
    // After the join the caller can read what the run wrote, such as the allocation count or the
    // document, without further locking.
    worker.join();
}

} // namespace vorn::test::record_kind_cases
