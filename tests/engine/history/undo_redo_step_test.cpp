/*
 * Checks that an undo or redo step puts a document back exactly into the state it had, first for a
 * table of step kinds and then for the limits of the history. BuildDocument makes a small
 * five-layer document, a TCase records one step and makes the change, and TFixture::Step runs the
 * undo or redo; the snapshots from StateOf are compared before and after. The recorders capture
 * the old state, so they run ahead of the change, except in the cases that add something, which
 * record afterwards. The remaining tests cover ring wrap-around, groups, damaged or refused
 * records, selection masks and what the records hold in memory.
 */
#include "engine/history/undo_redo_step.h"

#include "engine/document/manga_document.h"
#include "engine/history/layer_props.h"
#include "engine/history/manga_history.h"
#include "support/document_state.h"
#include "engine/support/bit_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace undo_redo_step_test {

// At 128 pixels a tile, 300 by 200 needs 3 columns and 2 rows, with the last column (44 wide) and
// the last row (72 high) only partly on the canvas. Shapes in the cases are placed to cross these
// tile borders, so a new size would change what they exercise.
constexpr int kW = 300;
constexpr int kH = 200;

using test::DocumentStateOf;
using TState = test::TDocState;

// The tests leave withActive at true, so the active layer counts as part of the state. That is why
// several prepare functions set the active layer first: the undo has to end on the same one.
TState StateOf(const CMangaDocument& doc, bool withActive = true)
{
    return DocumentStateOf(doc, withActive);
}

// Bottom to top: a 32-bit layer with content, an 8-bit one, a 1-bit one, a
// folder and a 32-bit layer inside it; the top layer is active.
void BuildDocument(CMangaDocument& doc)
{
    // The gtest ASSERT macros return from the function they stand in, so they need a void return
    // type. Helpers like this one therefore fill a document passed by the caller instead of
    // returning one.
    ASSERT_TRUE(doc.Reset(kW, kH));
    // A layer's id equals its index here, so parentId 4 below names the layer at index 4. The
    // folder stands above its child in the list, at 4 against 3.
    const std::uint32_t kinds[] = {kLayer32bpp, kLayer8bpp, kLayer1bpp, kLayer32bpp, kLayerFolder};
    for (int i = 0; i < 5; ++i) {
        CMangaLayer* l = doc.layers.AppendNew();
        ASSERT_NE(l, nullptr);
        l->document = &doc;
        l->kind = kinds[i];
        l->id = i;
        l->name = L"L" + std::to_wstring(i);
        ASSERT_TRUE(l->Resize(kW, kH));
    }
    doc.GetLayer(3)->parentId = 4;
    doc.GetLayer(4)->mode = kBlendThrough;
    // Gives layer 0 three sorts of tile. The rectangle covers x 10 to 209 and y 10 to 159, so it
    // partly fills the four tiles of columns 0 and 1; tile (2, 1) gets one translucent value
    // throughout; tile (2, 0) is left untouched.
    doc.GetLayer(0)->store32.FillRect(10, 10, 200, 150, 0xff336699u);
    doc.GetLayer(0)->store32.SetTileFill(2, 1, 0x80102030u);
    doc.GetLayer(1)->store8.FillRect(50, 20, 180, 100, 200);
    doc.GetLayer(2)->store1.FillRect(0, 0, 140, 140, 1);
    doc.GetLayer(3)->store32.FillRect(0, 0, 300, 200, 0xffffffffu);
    doc.GetLayer(0)->RebuildLevels();
    doc.SetActiveLayer(3);
}

// Replaces the selection instead of adding to it, hence the Clear first. The shape is a field of
// its own next to the mask pixels and has to be set with them, since the recorders take both and
// the undo must bring back both.
void SelectRect(CMangaSelection& m, int x, int y, int w, int h)
{
    m.mask.Clear();
    m.mask.FillRect(x, y, w, h, 255);
    m.shape = kSelectionRectangle;
}

TPointList Points(std::initializer_list<TPointD> list)
{
    TPointList out;
    for (const TPointD& p : list)
        out.Push(p);
    return out;
}

// A vector layer on top (index 5) with a rectangle, a line and a triangle;
// the rectangle alone selected.
void AddVectorLayer(CMangaDocument& doc)
{
    CMangaLayer* l = doc.layers.AppendNew();
    ASSERT_NE(l, nullptr);
    l->document = &doc;
    l->kind = kLayerVector;
    l->id = 5;
    l->name = L"V";
    ASSERT_TRUE(l->Resize(kW, kH));
    for (int i = 0; i < 3; ++i) {
        CMangaVectorObject* o = l->objects.AppendNew();
        ASSERT_NE(o, nullptr);
        o->SetDocument(&doc);
        // Shifts 0x40 by one byte per object, giving 0xff000040, 0xff004000 and 0xff400000, so
        // that no two objects share a colour and a swap of objects would show in the state.
        o->color = 0xff000000u | (0x40u << (8 * i));
    }
    l->objects.Get(0)->SetRect(20, 30, 60, 40);
    l->objects.Get(1)->SetLine(Points({{10, 10}, {150, 90}, {200, 20}}), false, 1.0, 3.0);
    l->objects.Get(2)->SetPolygon(Points({{120, 100}, {180, 100}, {150, 160}}), false, 1.0);
    l->objects.SelectOnly(0);
    // The active layer stays 3 although the vector layer is now on top. The vector steps are given
    // index 5 explicitly and do not depend on which layer is active.
    doc.SetActiveLayer(3);
}

struct TCase {
    const char* what;
    // Number the recorder stores in its history slot; the step must report the same number for
    // both undo and redo.
    int kind;
    // Value the step must return, the same for undo and redo. Zero is kept for a step that did
    // nothing.
    int flags;
    // Records the step and makes the change (recording after it for the
    // "added" kinds); what the undo must bring back is the state before.
    std::function<void(CMangaDocument&, CMangaHistory&)> change;
    // Sets the document up before that; may be empty.
    std::function<void(CMangaDocument&)> prepare = {};
};

std::vector<TCase> Cases()
{
    return {
        {"32-bit pixels, a transparent area included", 4, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(0);
             // Covers x 100 to 259 and y 50 to 169, which touches all six tiles. The undo must
             // restore partly filled tiles, the untouched tile (2, 0) and the single-valued tile
             // (2, 1), whose corner the clearing below breaks up.
             const TRect r(100, 50, 160, 120);
             h.RecordPixels32(l.store32, r, 0, "Brush");
             l.store32.FillRect(100, 50, 160, 120, 0);
             l.store32.FillRect(120, 60, 20, 20, 0xffff0000u);
         }},
        {"8-bit pixels", 5, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(1);
             // The rectangle runs to x 139, past the tile border at 128, and takes in both empty
             // area and part of the existing content, which starts at (50, 20).
             h.RecordPixels8(l.store8, TRect(0, 0, 140, 90), 1, "Brush");
             l.store8.FillRect(0, 0, 140, 90, 17);
         }},
        {"1-bit pixels", 6, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(2);
             h.RecordPixels1(l.store1, TRect(100, 100, 100, 60), 2, "Brush");
             l.store1.FillRect(100, 100, 100, 60, 0);
             l.store1.FillRect(150, 110, 30, 30, 1);
         }},
        {"selection: everything to a rectangle", 7, 0x100,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaSelection& m = *d.CurrentSelectionMask();
             // Mask and shape are handed over as separate arguments and must both be read before
             // SelectRect overwrites them. The rectangle is the whole canvas because the change
             // touches pixels everywhere, not just inside the new selection.
             h.RecordSelection(m.mask, TRect(0, 0, kW, kH), 0, m.shape, "Select (Rect)");
             SelectRect(m, 20, 30, 100, 50);
         },
         [](CMangaDocument& d) {
             d.CurrentSelectionMask()->mask.Fill(255);
             d.CurrentSelectionMask()->shape = kSelectionAll;
         }},
        {"selection: a rectangle to everything", 7, 0x100,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaSelection& m = *d.CurrentSelectionMask();
             h.RecordSelection(m.mask, TRect(0, 0, kW, kH), 0, m.shape, "Select (All)");
             m.mask.Fill(255);
             m.shape = kSelectionAll;
         },
         [](CMangaDocument& d) { SelectRect(*d.CurrentSelectionMask(), 20, 30, 100, 50); }},
        {"selection: a rectangle to nothing", 7, 0x100,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaSelection& m = *d.CurrentSelectionMask();
             h.RecordSelection(m.mask, TRect(0, 0, kW, kH), 0, m.shape, "Select (Clear)");
             m.mask.Clear();
             m.shape = kSelectionNone;
         },
         [](CMangaDocument& d) { SelectRect(*d.CurrentSelectionMask(), 20, 30, 100, 50); }},
        {"layer snapshot", 8, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(1);
             // The change moves the layer from 8-bit to 32-bit storage, so restoring pixels alone
             // would not do: the undo has to bring back the kind, the old 8-bit content and the
             // alpha, and drop the new 32-bit content.
             h.RecordLayer(l, 1, "Layer (to 32bpp)");
             l.store8.Clear();
             l.kind = kLayer32bpp;
             l.store32.FillRect(5, 5, 50, 50, 0xff00ff00u);
             l.alpha = 40;
         }},
        {"layer and selection", 10, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(0);
             CMangaSelection& m = *d.CurrentSelectionMask();
             h.RecordLayerAndSelection(l, 0, m, "Layer Mirror");
             l.store32.FillRect(0, 0, 300, 200, 0xff000000u);
             // This is the mirror image of the prepared selection: a 64 wide rectangle at x 0 on a
             // canvas 300 wide lands at 300 - 64 = 236.
             SelectRect(m, 236, 0, 64, 64);
         },
         [](CMangaDocument& d) { SelectRect(*d.CurrentSelectionMask(), 0, 0, 64, 64); }},
        {"layer range", 11, 0xa20,
         [](CMangaDocument& d, CMangaHistory& h) {
             // The two indices are first and last, both included, so this covers layers 0 and 1.
             // Pixels and the layer's own offset change below, and the snapshot has to cover both.
             h.RecordLayerRange(d, 0, 1, "Folder Mirror");
             d.GetLayer(0)->store32.Clear();
             d.GetLayer(1)->store8.FillRect(0, 0, 10, 10, 1);
             d.GetLayer(1)->ofsx = 7;
         }},
        {"layer list", 12, 0xa20,
         [](CMangaDocument& d, CMangaHistory& h) {
             // The indices are deliberately not in ascending order here: each saved layer has to
             // go back to its own index, not to its position in the list.
             h.RecordLayerList(d, {2, 0}, "Clear (Selected)");
             d.GetLayer(2)->store1.Clear();
             d.GetLayer(0)->store32.FillRect(0, 0, 30, 30, 0);
         }},
        {"layer added", 13, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             int index = -1;
             CMangaLayer* l = d.AddLayer32(&index, false);
             ASSERT_NE(l, nullptr);
             l->store32.FillRect(3, 3, 30, 30, 0xff0000ffu);
             // Recorded only now because the step is described by the index, which AddLayer32 has
             // just filled in. The contents of the new layer are captured when the undo removes
             // it, as the redo must bring back the blue rectangle too.
             h.RecordLayerAdded(index, "Layer (Duplicate)");
         },
         // The undo activates the layer below the removed one.
         [](CMangaDocument& d) { d.SetActiveLayer(4); }},
        {"layer deleted", 14, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             // Has to come before DeleteLayer, while the layer still exists to be copied. Layer 1
             // is active beforehand and layer 0 afterwards, so the undo must restore the active
             // layer as well as the deleted one.
             h.RecordLayerDeleted(*d.GetLayer(1), 1, "Layer (Delete)");
             d.DeleteLayer(1);
             d.SetActiveLayer(0);
         },
         [](CMangaDocument& d) { d.SetActiveLayer(1); }},
        {"layer order", 15, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayerOrder(d, 0, 2, "Layer (Insert)");
             ASSERT_TRUE(d.layers.Move(0, 2));
             d.SetActiveLayer(0);
         },
         [](CMangaDocument& d) { d.SetActiveLayer(2); }},
        {"layer tree", 16, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayerTree(d, "Layer (Inserts)");
             ASSERT_TRUE(d.layers.Move(0, 3));
             d.GetLayer(0)->parentId = -1;
             d.SetActiveLayer(0);
         }},
        {"merge down, 8-bit onto 32-bit", 19, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             // Both layers are passed with their indices, because the merge removes the upper one
             // and alters the lower one. The alpha and colour set in the preparation make the
             // upper layer's properties part of what must come back.
             h.RecordMergeDown(*d.GetLayer(1), 1, *d.GetLayer(0), 0, false, "Merge Down");
             d.MergeDown(1);
         },
         [](CMangaDocument& d) {
             d.GetLayer(1)->alpha = 200;
             d.GetLayer(1)->color = 0xff2040c0u;
             d.SetActiveLayer(1);
         }},
        {"layer properties", 21, 0x820,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(3);
             // The name is passed beside the properties, as PropsOfLayer's result does not stand
             // in for it. Both are taken before the assignments below, which touch integer,
             // floating-point and text values so that a property left out would be noticed.
             h.RecordLayerProperties(3, PropsOfLayer(l), l.name, "Opacity");
             l.alpha = 12;
             l.mode = 5;
             l.protectAlpha = 1;
             l.halftoneOriginY = 9;
             l.moveOffsetX = 2.5;
             l.name = L"renamed";
         }},
        {"layer flags", 22, 0xa20,
         [](CMangaDocument& d, CMangaHistory& h) {
             // One record holds several layers. Besides the lock, the change alters clipping and
             // alpha, so the undo must restore more than the property the label mentions.
             h.RecordLayerFlags(d, {0, 3}, "Locked2");
             d.GetLayer(0)->locked = 1;
             d.GetLayer(3)->clipping = 1;
             d.GetLayer(3)->alpha = 3;
         }},
        {"whole document", 1, 0xa20,
         [](CMangaDocument& d, CMangaHistory& h) {
             // The change combines a deleted layer, another background colour and a cleared
             // selection, none of which a single-layer record could bring back together.
             h.RecordDocument(d, "Delete Draft");
             d.DeleteLayer(0);
             d.bgColor = 0xff00ff00u;
             d.CurrentSelectionMask()->mask.Clear();
             d.CurrentSelectionMask()->shape = kSelectionNone;
         },
         [](CMangaDocument& d) { SelectRect(*d.CurrentSelectionMask(), 10, 10, 40, 40); }},
        {"resolution", 2, 0x200,
         [](CMangaDocument& d, CMangaHistory& h) {
             // Takes the old and the new value as arguments, so it must be called while d.dpi
             // still holds the old one.
             h.RecordResolution(d.dpi, 350, "");
             d.SetResolution(350);
         }},
        {"background", 3, 0x220,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordBackground(d, "Change Background Color");
             d.checkerBG = 0;
             d.bgColor = 0xff123456u;
         }},
        {"document turned clockwise", 34, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             // A quarter turn is not its own inverse and swaps width and height, so undo and redo
             // need opposite turns, and the selection mask has to turn along with the layers.
             h.RecordDocumentTransform(0, "Rotate (Right)");
             ASSERT_TRUE(d.RotateOrFlip(0, nullptr));
         },
         [](CMangaDocument& d) { SelectRect(*d.CurrentSelectionMask(), 20, 30, 100, 50); }},
        {"document mirrored", 34, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             // The recorder is given 3 where RotateOrFlip is given 2, while the case above uses 0
             // for both. The two calls number their operations differently, so a value must not be
             // copied from one to the other.
             h.RecordDocumentTransform(3, "Rotate (Mirror)");
             ASSERT_TRUE(d.RotateOrFlip(2, nullptr));
         }},
        {"selection copy, moved into a select-all mask", 24, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(0);
             CMangaSelection& m = *d.CurrentSelectionMask();
             // The recorded area has to hold both ends of the move: the source at 0 to 99, which
             // is cleared, and the destination at 100 to 199, which is painted over.
             const TRect r(0, 0, 200, 200);
             h.RecordSelectionCopy(l, 0, m, r, "Move Selected");
             l.store32.FillRect(0, 0, 100, 100, 0);
             l.store32.FillRect(100, 100, 100, 100, 0xff445566u);
             m.mask.Fill(255);
             m.shape = kSelectionAll;
         },
         [](CMangaDocument& d) { SelectRect(*d.CurrentSelectionMask(), 0, 0, 100, 100); }},
        {"vector object reshaped and recoloured", 27, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaVectorObject& o = *d.GetLayer(5)->objects.Get(1);
             h.RecordVectorObject(o, 5, 1, "Transform (Line)");
             // Changes a point and also adds one, so the undo has to shrink the list from four
             // points back to three and not merely overwrite coordinates.
             o.points[1] = TPointD{90.0, 130.0};
             o.points.Push(250.0, 150.0);
             o.color = 0xff00ff00u;
             o.r = 9;
         },
         AddVectorLayer},
        {"vector object added between two others", 28, 0x1,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(5);
             CMangaVectorObject* o = l.objects.InsertNew(1);
             ASSERT_NE(o, nullptr);
             o->SetDocument(&d);
             o->SetEllipse(200, 40, 50, 70);
             h.RecordVectorAdded(5, 1, "Add (Ellipse)");
         },
         // The undo selects the object below the removed one.
         AddVectorLayer},
        {"selected vector objects moved by whole pixels", 32, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(5);
             // The fractions are dropped towards zero: 2.7 becomes 2 and -2.7 becomes -2, where
             // rounding down would give -3. Objects 0 and 2 are the selected ones and so the only
             // ones offset below.
             h.RecordVectorMove(l, 5, 2.7, -2.7, "Move Vector");
             // Undo and redo move by the whole pixels: (2, -2).
             l.objects.Get(0)->Offset(2, -2);
             l.objects.Get(2)->Offset(2, -2);
         },
         [](CMangaDocument& d) {
             AddVectorLayer(d);
             d.GetLayer(5)->objects.SetSelected(2, true);
         }},
        {"selected vector objects turned", 33, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(5);
             // The record is given the angle and the centre, so the calls below must use the same
             // three numbers on exactly the selected objects, 1 and 2; otherwise a redo would not
             // match the changed state.
             h.RecordVectorRotate(l, 5, 0.5, 100.0, 80.0, "Rotate Layer");
             l.objects.Get(1)->RotatePoints(0.5, 100.0, 80.0);
             l.objects.Get(2)->RotatePoints(0.5, 100.0, 80.0);
         },
         [](CMangaDocument& d) {
             AddVectorLayer(d);
             d.GetLayer(5)->objects.SelectOnly(1);
             d.GetLayer(5)->objects.SetSelected(2, true);
         }},
        {"selection move on an 8-bit layer", 25, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(1);
             h.RecordSelectionMove(l, 1, TRect(40, 10, 100, 80), "Copy Selected");
             l.store8.FillRect(40, 10, 100, 80, 0);
         }},
    };
}

// The moves as the move tools make them: the record first, then the
// content baked into its new place.
std::vector<TCase> OffsetCases()
{
    return {
        {"layer offset, content moved partly off the canvas", 23, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(0);
             // The left edge of the content goes from x 10 to -40, and the filled tile at the
             // bottom right is pushed past the lower canvas edge. What leaves the canvas must
             // survive in the store, or the undo could not bring it back.
             h.RecordLayerOffset(l, 0, -50, 30, "Move Layer");
             l.ApplyOffset(-50, 30);
         }},
        {"layer offset of a store left larger than its content", 23, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(1);
             h.RecordLayerOffset(l, 1, 5, 5, "Move Layer");
             l.ApplyOffset(5, 5);
         },
         // Content moved off the left edge grows the store; erasing what
         // lies off the canvas then leaves a store the offset rule would
         // not make for what remains.
         [](CMangaDocument& d) {
             CMangaLayer& l = *d.GetLayer(1);
             l.ApplyOffset(-100, 0);
             ASSERT_LT(l.ofsx, 0);
             // Store coordinates start at the layer offset, so with a negative ofsx the first
             // -ofsx columns of the store are those left of the canvas. With ofsx -128, for
             // example, columns 0 to 127 would be erased.
             l.store8.FillRect(0, 0, -l.ofsx, l.GetHeight(), 0);
             l.RebuildLevels();
         }},
        {"text layer offset", 23, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaLayer& l = *d.GetLayer(3);
             h.RecordLayerOffset(l, 3, -7, 12, "Move Text");
             l.ApplyOffset(-7, 12);
         },
         [](CMangaDocument& d) { d.GetLayer(3)->kind = kLayerText; }},
        {"layers offset: 32-bit, 1-bit and a folder", 26, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             const std::vector<int> moved = {0, 2, 4};
             // The list mixes two pixel formats and a folder under one record. The shift of 130 is
             // more than one tile width, so content changes tile and does not merely slide inside
             // it.
             h.RecordLayersOffset(d, moved, 130, -20, "Move Layers");
             for (int i : moved)
                 d.GetLayer(i)->ApplyOffset(130, -20);
         }},
        {"layers offset: a 32-bit layer and a vector layer", 26, 0x11,
         [](CMangaDocument& d, CMangaHistory& h) {
             h.RecordLayersOffset(d, {0, 5}, 40, -15, "Move Layers");
             d.GetLayer(0)->ApplyOffset(40, -15);
             CMangaLayer& v = *d.GetLayer(5);
             // A vector layer's content lies in its objects, so they are shifted instead of a
             // store. All of them move here, although only object 0 is selected, unlike the vector
             // move step, which follows the selection.
             for (int i = 0; i < v.objects.Count(); ++i)
                 v.objects.Get(i)->Offset(40, -15);
         },
         AddVectorLayer},
    };
}

// Builds a rectangular frame's state from two opposite corners, x0, y0 and x1, y1, not from a
// corner and a size. Fields not set here keep their defaults.
TMaterialState FrameState(double x0, double y0, double x1, double y1, int fw)
{
    TMaterialState m;
    m.x0 = x0;
    m.y0 = y0;
    m.x1 = x1;
    m.y1 = y1;
    m.fw = fw;
    m.color = 0xff112233u;
    return m;
}

// A polygon frame is described by its point list, with the corner fields left at their defaults.
// The matching AddFrame call passes false where the rectangular frames pass true.
TMaterialState PolygonState()
{
    TMaterialState m;
    m.points.Push(20, 20);
    m.points.Push(120, 30);
    m.points.Push(60, 150);
    m.fw = 4;
    m.color = 0xffaa0000u;
    return m;
}

// Opaque on the left, transparent on the right, 150 wide so it spans tiles.
CImage32 HalfPicture()
{
    // The colour term reaches at most 69 * 3 + 39 = 246, so it stays in the lowest byte and never
    // disturbs the alpha. The varying values make a shifted or turned picture differ from the
    // original, which a flat colour might hide.
    CImage32 pixels(150, 40);
    pixels.Fill(0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 70; ++x)
            *pixels.PixelPtr(x, y) = 0xff000000u | static_cast<TBpp32>(x * 3 + y);
    return pixels;
}

// Layer 0 holds a rectangular frame and a bitmap; the bitmap is current, as
// after adding them.
void PrepareAdded(CMangaDocument& d);

// Layer 0 holds a rectangular frame and a bitmap; the frame is current.
void PrepareMaterials(CMangaDocument& d)
{
    // The frame ends up at index 0 and the bitmap at index 1; the cases refer to them by these
    // numbers. The selection is set last, because adding an item changes which one is current.
    CMangaMaterialList& list = d.GetLayer(0)->materials;
    list.AddFrame(FrameState(5, 5, 100, 80, 3), true, false);
    TMaterialState placed;
    placed.x = 150;
    placed.y = 100;
    placed.mulx = 0.75;
    placed.rot = 0.3;
    list.AddBitmap(HalfPicture(), placed, true);
    list.items.SelectOnly(0);
}

void PrepareAdded(CMangaDocument& d)
{
    PrepareMaterials(d);
    d.GetLayer(0)->materials.items.SelectOnly(1);
}

std::vector<TCase> MaterialCases()
{
    return {
        {"material added: a polygon frame", 35, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             list.AddFrame(PolygonState(), false, true);
             // Adding leaves the new item current, so GetCurrent() yields the material just added.
             // Recording before AddFrame would take the image of the previously current item.
             h.RecordMaterialAdded(*d.GetLayer(0), 0, list.GetCurrent()->image, "Add Material (Koma)");
         },
         PrepareAdded},
        {"material added: a bitmap", 35, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             TMaterialState placed;
             placed.x = 40;
             placed.y = 170;
             list.AddBitmap(HalfPicture(), placed, true);
             h.RecordMaterialAdded(*d.GetLayer(0), 0, list.GetCurrent()->image, "Add Material");
         },
         PrepareAdded},
        {"material deleted: a bitmap below the top", 36, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             // The recorder gets no item index, only the layer and its index, so the item to be
             // deleted must be the current one when it is called.
             list.items.SelectOnly(1);
             h.RecordMaterialDeleted(*d.GetLayer(0), 0, "Delete Material");
             list.items.RemoveAt(1);
             // Removing an item shifts those above it down, so the selection is brought back in
             // line before the layer is drawn again from the shortened list. Render comes last so
             // that it sees the final list.
             list.items.SyncSelection();
             list.Render();
         },
         [](CMangaDocument& d) {
             PrepareMaterials(d);
             d.GetLayer(0)->materials.AddFrame(FrameState(200, 10, 290, 190, 2), true, true);
             d.GetLayer(0)->materials.items.SelectOnly(1);
         }},
        {"material state: a frame moved and widened", 37, 0x20,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             h.RecordMaterialState(*d.GetLayer(0), 0, "Move Material");
             list.GetCurrent()->SetFrameRect(30, 40, 160, 190, 6);
             list.GetCurrent()->state.color = 0xff00ff00u;
             list.Render();
         },
         PrepareMaterials},
        {"material state: a bitmap turned", 37, 0x20,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             h.RecordMaterialState(*d.GetLayer(0), 0, "Rot Material");
             list.GetCurrent()->SetPlacement(100, 90, 1.5, 0.5, -1.0);
             list.Render();
         },
         [](CMangaDocument& d) {
             PrepareMaterials(d);
             d.GetLayer(0)->materials.items.SelectOnly(1);
         }},
        {"material order: the bottom item to the top", 38, 0x21,
         [](CMangaDocument& d, CMangaHistory& h) {
             CMangaMaterialList& list = d.GetLayer(0)->materials;
             // The record is given 0 then 2, but Move is given 2 then 0: the two calls take their
             // positions in opposite order. Afterwards index 2 is selected, which is where the
             // moved item now lies.
             h.RecordMaterialOrder(*d.GetLayer(0), 0, 0, 2, "Material Up");
             (void)list.items.Move(2, 0);
             list.items.SelectOnly(2);
             list.Render();
         },
         [](CMangaDocument& d) {
             PrepareMaterials(d);
             d.GetLayer(0)->materials.AddFrame(FrameState(0, 0, 300, 200, 8), true, true);
             d.GetLayer(0)->materials.items.SelectOnly(0);
         }},
    };
}

std::vector<TCase> AllCases()
{
    std::vector<TCase> all = Cases();
    // Range-for keeps the returned temporary vector alive for the whole loop, so its elements can
    // be bound by plain reference and moved out.
    for (TCase& c : OffsetCases())
        all.push_back(std::move(c));
    for (TCase& c : MaterialCases())
        all.push_back(std::move(c));
    return all;
}

// A fresh document and history for each case, so no step leaks into the next one. Members are
// destroyed in reverse order, which means the history and its records go before the document.
struct TFixture {
    std::unique_ptr<CMangaDocument> doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    std::unique_ptr<CMangaHistory> history = std::make_unique<CMangaHistory>();

    // Direction 0 is undo and 1 is redo; other values do nothing and return 0. Through kind and
    // complete it reports which record was handled and whether everything in it could be restored.
    int Step(int direction, int* kind, bool* complete)
    {
        return UndoRedoStep(direction, nullptr, doc.get(), nullptr, history.get(), kind, complete);
    }
};

TEST(UndoRedoStep, EveryKindRestoresEachStateExactly)
{
    for (const TCase& c : AllCases()) {
        SCOPED_TRACE(c.what);
        TFixture f;
        BuildDocument(*f.doc);
        if (c.prepare)
            c.prepare(*f.doc);
        // A step recorded before, which the case's undo must leave alone.
        f.history->RecordResolution(600, 600, "");
        const TState before = StateOf(*f.doc);
        c.change(*f.doc, *f.history);
        const TState changed = StateOf(*f.doc);
        // Guards against an empty test: if the change did nothing, a step that restores nothing
        // would pass all the comparisons below.
        ASSERT_NE(before, changed);
        // Slot 0 holds the resolution step recorded above, so the case's own record is in slot 1.
        ASSERT_EQ(f.history->undo[1].kind, c.kind);
        int kind = 0;
        bool complete = false;
        const int serial = f.history->serial;
        const int counter = f.history->changeCounter;
        // undo, redo, undo, redo: the same slot taken and captured twice.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(f.Step(0, &kind, &complete), c.flags);
            EXPECT_EQ(kind, c.kind);
            EXPECT_TRUE(complete);
            EXPECT_EQ(StateOf(*f.doc), before);
            // The change counter goes down by one on undo and up by one on redo, so it returns to
            // its old value with the document. The serial, in contrast, rises with every step, and
            // two rounds of four steps make the 8 checked at the end.
            EXPECT_EQ(f.history->changeCounter, counter - 1);
            EXPECT_EQ(f.Step(1, &kind, &complete), c.flags);
            EXPECT_EQ(kind, c.kind);
            EXPECT_TRUE(complete);
            EXPECT_EQ(StateOf(*f.doc), changed);
            EXPECT_EQ(f.history->changeCounter, counter);
            EXPECT_EQ(f.Step(0, &kind, &complete), c.flags);
            EXPECT_EQ(StateOf(*f.doc), before);
            EXPECT_EQ(f.Step(1, &kind, &complete), c.flags);
        }
        EXPECT_EQ(f.history->serial, serial + 8);
        EXPECT_EQ(f.history->undoOffset, 0);
    }
}

// Picking other objects is no step of its own, so undoing a move must
// select the moved objects again, and only the visible ones move.
TEST(UndoRedoStep, VectorMoveUndoSelectsTheMovedObjectsAgain)
{
    TFixture f;
    BuildDocument(*f.doc);
    AddVectorLayer(*f.doc);
    CMangaLayer& l = *f.doc->GetLayer(5);
    l.objects.SetSelected(2, true);
    l.objects.Get(2)->visible = false;
    f.history->RecordVectorMove(l, 5, -3.9, 1.2, "Move Vector");
    // Objects 0 and 2 are selected, but 2 is hidden, so just 0 is listed. The record keeps its own
    // list, which is how the undo can find the moved object after SelectOnly(1) has changed the
    // selection.
    ASSERT_EQ(f.history->undo[0].list, std::vector<std::int32_t>{0});
    l.objects.Get(0)->Offset(-3, 1);
    l.objects.SelectOnly(1);
    // A tool's mark left on an object does not outlive the step.
    l.objects.Get(1)->mark = true;
    int kind = 0;
    bool complete = false;
    EXPECT_EQ(f.Step(0, &kind, &complete), 0x21);
    EXPECT_TRUE(complete);
    EXPECT_FALSE(l.objects.Get(1)->mark);
    EXPECT_EQ(l.objects.Get(0)->box, TRect(20, 30, 60, 40));
    EXPECT_TRUE(l.objects.IsSelected(0));
    EXPECT_FALSE(l.objects.IsSelected(1));
    EXPECT_FALSE(l.objects.IsSelected(2));
    EXPECT_EQ(l.objects.CurrentIndex(), 0);
    EXPECT_EQ(f.Step(1, &kind, &complete), 0x21);
    // The redo applies the truncated move (-3, 1) to the restored box: 20 - 3 = 17 and 30 + 1 =
    // 31, with the size unchanged.
    EXPECT_EQ(l.objects.Get(0)->box, TRect(17, 31, 60, 40));
    // The hidden object stayed where it was.
    EXPECT_EQ(l.objects.Get(2)->points[0].x, 120.0);
}

TEST(UndoRedoStep, NothingToDoReturnsZeroAndOtherDirectionsTakeNoRecord)
{
    TFixture f;
    BuildDocument(*f.doc);
    // Starts with values the step must overwrite, so that -1 and true can only have come from it.
    // Doing nothing counts as complete, since nothing failed to be restored.
    int kind = 7;
    bool complete = false;
    EXPECT_EQ(f.Step(0, &kind, &complete), 0);
    EXPECT_EQ(kind, -1);
    EXPECT_TRUE(complete);
    f.history->RecordResolution(600, 300, "");
    EXPECT_EQ(f.Step(2, &kind, &complete), 0);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(f.history->undoOffset, 0);
    EXPECT_EQ(f.Step(1, &kind, &complete), 0);
    EXPECT_EQ(f.Step(0, &kind, &complete), 0x200);
    // Only redo possible: an undo request takes no record.
    EXPECT_EQ(f.Step(0, &kind, &complete), 0);
    EXPECT_EQ(f.history->undoOffset, -1);
}

TEST(UndoRedoStep, RingWrapsAt128AndUndoesOnlyTheHeldSteps)
{
    TFixture f;
    BuildDocument(*f.doc);
    CMangaLayer& l = *f.doc->GetLayer(1);
    std::vector<TState> states;
    for (int i = 0; i < 130; ++i) {
        states.push_back(StateOf(*f.doc));
        // Each dot is recorded before it is drawn, so states[i] is the state that undoing dot i
        // must reach. The values i + 1 run from 1 to 130, which fits a byte and is never the empty
        // value 0.
        f.history->RecordPixels8(l.store8, TRect(i, 0, 1, 1), 1, "Dot");
        l.store8.SetPixel(i, 0, static_cast<TBpp8>(i + 1));
    }
    EXPECT_EQ(f.history->count, 128);
    // 130 records in 128 slots leave the write position at 130 - 128 = 2, while the count stays at
    // 128. The steps for dots 2 to 129 remain, which is exactly the range of the loop below.
    EXPECT_EQ(f.history->writeIndex, 2);
    int kind = 0;
    bool complete = false;
    for (int i = 129; i >= 2; --i) {
        ASSERT_EQ(f.Step(0, &kind, &complete), 0x11);
        ASSERT_TRUE(complete);
        ASSERT_EQ(StateOf(*f.doc), states[i]) << i;
    }
    EXPECT_FALSE(f.history->CanUndo());
    EXPECT_EQ(f.Step(0, &kind, &complete), 0);
    // The two oldest dots were pushed out of the ring and stay.
    EXPECT_EQ(l.store8.GetPixel(0, 0), 1);
    EXPECT_EQ(l.store8.GetPixel(2, 0), 0);
}

TEST(UndoRedoStep, AGroupUndoesAndRedoesAsOneStep)
{
    TFixture f;
    BuildDocument(*f.doc);
    CMangaLayer& l = *f.doc->GetLayer(0);
    const TState before = StateOf(*f.doc);
    f.history->BeginGroup("File open as layer");
    for (int i = 0; i < 3; ++i) {
        // The rectangles start at x 0, 100 and 200. The second runs to 149 and so shares the tile
        // at 128 to 255 with the third, which makes the order of restoring within the group
        // matter.
        f.history->RecordPixels32(l.store32, TRect(i * 100, 0, 50, 50), 0, "part");
        l.store32.FillRect(i * 100, 0, 50, 50, 0xff0000ffu + static_cast<std::uint32_t>(i));
    }
    f.history->RecordLayerProperties(0, PropsOfLayer(l), l.name, "Opacity");
    l.alpha = 9;
    f.history->EndGroup("File open as layer");
    const TState after = StateOf(*f.doc);
    int kind = 0;
    bool complete = false;
    // The flags of all steps in the group are combined with OR, here to 0x831, so the caller
    // learns of every sort of change from one return value.
    EXPECT_EQ(f.Step(0, &kind, &complete), 0x11 | 0x820);
    EXPECT_EQ(kind, 40);
    EXPECT_TRUE(complete);
    // The group's two end markers are records too: 2 markers, 3 pixel steps and 1 property step
    // make 6. A single undo passes over all of them.
    EXPECT_EQ(f.history->undoOffset, -6);
    EXPECT_EQ(StateOf(*f.doc), before);
    EXPECT_EQ(f.Step(1, &kind, &complete), 0x11 | 0x820);
    EXPECT_EQ(kind, 41);
    EXPECT_EQ(f.history->undoOffset, 0);
    EXPECT_EQ(StateOf(*f.doc), after);
}

TEST(UndoRedoStep, ADamagedStreamIsReportedAsAnIncompleteRestore)
{
    for (const bool truncate : {true, false}) {
        SCOPED_TRACE(truncate ? "truncated" : "corrupt Snappy block");
        TFixture f;
        // Must be set before recording: the test damages the encoded bytes in tiles32->data, so
        // the record has to hold its tiles in that form.
        f.history->holdTiles = false;
        BuildDocument(*f.doc);
        CMangaLayer& l = *f.doc->GetLayer(3);
        // Draws a diagonal through the second tile, from (128, 0) to (255, 127), over the white
        // fill. The tile is then no longer uniform and gets a compressed block, while the first
        // tile stays uniform and short.
        for (int x = 128; x < 256; ++x)
            l.store32.SetPixel(x, x % 128, 0xff000000u | static_cast<std::uint32_t>(x));
        f.history->RecordPixels32(l.store32, TRect(0, 0, 256, 128), 3, "Brush");
        l.store32.FillRect(0, 0, 256, 128, 0);
        ASSERT_NE(f.history->undo[0].tiles32, nullptr);
        CBitBuffer& bytes = *f.history->undo[0].tiles32->data;
        // Entry 0 is the uniform first tile (16 bytes after the count); the
        // second entry's Snappy block starts after its 12-byte head and
        // its length, with the varint of the tile's byte count.
        const int block = 4 + 16 + 12 + 4;
        ASSERT_GT(bytes.bytePos, block + 4);
        if (truncate)
            bytes.bytePos -= 8;
        else
            bytes.data[block + 2] ^= 0x7f;
        int kind = 0;
        bool complete = true;
        EXPECT_EQ(f.Step(0, &kind, &complete), 0x11);
        EXPECT_FALSE(complete);
        // The redo record still holds the state before the undo.
        EXPECT_EQ(f.Step(1, &kind, &complete), 0x11);
        EXPECT_TRUE(complete);
        // The point (130, 2) lies on the diagonal, as 130 % 128 = 2, so it had a colour before the
        // clearing. Reading 0 shows that the redo returned to the cleared state.
        EXPECT_EQ(l.store32.GetPixel(130, 2), 0u);
    }
}

TEST(UndoRedoStep, MissingPayloadsAreReportedToo)
{
    TFixture f;
    BuildDocument(*f.doc);
    CMangaLayer& l = *f.doc->GetLayer(0);
    f.history->RecordLayer(l, 0, "Layer Transform");
    // Frees the payload but leaves the record in its slot. The step is still taken and returns its
    // usual flags; only complete tells the caller that the layer was not restored.
    f.history->undo[0].layer->Free();
    int kind = 0;
    bool complete = true;
    EXPECT_EQ(f.Step(0, &kind, &complete), 0x820);
    EXPECT_FALSE(complete);
}

TEST(UndoRedoStep, AnOffsetThatCannotBeAppliedIsReportedAsIncomplete)
{
    TFixture f;
    BuildDocument(*f.doc);
    CMangaLayer& l = *f.doc->GetLayer(0);
    // Far past any store the layer may grow to: the move is refused and the
    // content stays where it is.
    const int far = 1 << 26;
    f.history->RecordLayerOffset(l, 0, far, 0, "Move Layer");
    const TState before = StateOf(*f.doc);
    int kind = 0;
    bool complete = true;
    EXPECT_EQ(f.Step(0, &kind, &complete), 0x11);
    EXPECT_FALSE(complete);
    EXPECT_EQ(StateOf(*f.doc), before);
}

TEST(UndoRedoStep, AWholeDocumentUndoKeepsTheCurrentMaskAndSizesTheOthers)
{
    TFixture f;
    BuildDocument(*f.doc);
    SelectRect(*f.doc->CurrentSelectionMask(), 5, 5, 20, 20);
    int index = 0;
    CMangaSelection* second = f.doc->AddSelectionMask(&index);
    ASSERT_NE(second, nullptr);
    // A new mask must be given the canvas size before anything can be selected in it.
    ASSERT_TRUE(second->mask.Resize(kW, kH));
    SelectRect(*second, 40, 40, 10, 10);
    f.history->RecordDocument(*f.doc, "Change ComicGuide");
    f.doc->bgColor = 0xff000000u;
    int kind = 0;
    bool complete = false;
    EXPECT_EQ(f.Step(0, &kind, &complete), 0xa20);
    EXPECT_TRUE(complete);
    ASSERT_EQ(f.doc->masks.count, 2);
    EXPECT_EQ(f.doc->CurrentSelectionMask(), f.doc->GetSelectionMask(1));
    // The point (45, 45) lies inside the second mask's rectangle, which covers 40 to 49 both ways.
    // Only the current mask's content returns; the first one comes back at canvas size but without
    // its old selection at (5, 5).
    EXPECT_EQ(f.doc->GetSelectionMask(1)->mask.GetPixel(45, 45), 255);
    EXPECT_EQ(f.doc->GetSelectionMask(1)->shape, kSelectionRectangle);
    const CMangaSelection& first = *f.doc->GetSelectionMask(0);
    EXPECT_EQ(first.mask.width, kW);
    EXPECT_EQ(first.mask.height, kH);
    EXPECT_FALSE(SelectionInUse(&first));
}

TEST(HistoryWriters, SnapshotsAreSizedAndFreedWithTheirRecord)
{
    TFixture f;
    BuildDocument(*f.doc);
    CMangaHistory& h = *f.history;
    // An all-zero rectangle records nothing.
    h.RecordPixels32(f.doc->GetLayer(0)->store32, TRect(), 0, "Brush");
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.serial, 0);
    // Other all-zero rectangles still record a step, of no tiles.
    h.RecordSelection(f.doc->CurrentSelectionMask()->mask, TRect(), 0, kSelectionNone, "Select (Clear)");
    EXPECT_EQ(h.count, 1);
    ASSERT_NE(h.undo[0].tiles8, nullptr);
    EXPECT_TRUE(h.undo[0].tiles8->present);

    h.RecordLayer(*f.doc->GetLayer(0), 0, "Layer Transform");
    const THistoryRecord& layerRec = h.undo[1];
    ASSERT_NE(layerRec.layer, nullptr);
    EXPECT_EQ(layerRec.MemorySize(), layerRec.layer->MemorySize());
    EXPECT_GT(layerRec.layer->tiles32->Capacity(), 0);

    // Range and list snapshots count nothing toward the budget.
    h.RecordLayerRange(*f.doc, 0, 2, "Layer Transform");
    // First and last are both included, so 0 to 2 gives three layers. A reversed range such as 3
    // to 2 below still takes a slot, holding no layers.
    EXPECT_EQ(h.undo[2].document->LayerCount(), 3);
    EXPECT_EQ(h.undo[2].MemorySize(), 0);
    h.RecordLayerRange(*f.doc, 3, 2, "Layer Transform");
    EXPECT_EQ(h.undo[3].document->LayerCount(), 0);

    h.RecordDocument(*f.doc, "Change ComicGuide");
    const THistoryRecord& docRec = h.undo[4];
    ASSERT_NE(docRec.document, nullptr);
    EXPECT_TRUE(docRec.document->IsWholeDocument());
    EXPECT_EQ(docRec.document->LayerCount(), 5);
    EXPECT_GT(docRec.MemorySize(), docRec.document->layers[0]->MemorySize());

    // A vector or folder layer holds no stream.
    h.RecordLayer(*f.doc->GetLayer(4), 4, "Layer Transform");
    EXPECT_EQ(h.undo[5].layer->tiles32, nullptr);
    EXPECT_EQ(h.undo[5].layer->tiles8, nullptr);
    EXPECT_EQ(h.undo[5].layer->tiles1, nullptr);

    // An image object's copy counts its allocated tiles: two of the four.
    CMangaVectorObject image;
    image.SetDocument(f.doc.get());
    TiledImage32 pixels;
    ASSERT_TRUE(pixels.Resize(200, 150));
    // A 200 by 150 image has 2 by 2 tiles. These pixels fall into tiles (0, 0) and (1, 1), the
    // other two stay unallocated, and the copy counts 2 * 65536 bytes.
    pixels.SetPixel(5, 5, 0xff0000ffu);
    pixels.SetPixel(150, 140, 0xff00ff00u);
    ASSERT_TRUE(image.SetImage32(pixels, kVectorImage));
    h.RecordVectorObject(image, 4, 0, "Transform (Line)");
    ASSERT_NE(h.undo[6].object, nullptr);
    EXPECT_EQ(h.undo[6].object->image32.GetPixel(150, 140), 0xff00ff00u);
    EXPECT_EQ(h.undo[6].MemorySize(), 2 * 65536);

    h.Clear();
    for (int s = 0; s < CMangaHistory::kSlotCount; ++s) {
        EXPECT_EQ(h.undo[s].object, nullptr);
        EXPECT_EQ(h.undo[s].layer, nullptr);
        EXPECT_EQ(h.undo[s].document, nullptr);
    }
}

}  // namespace undo_redo_step_test
} // namespace vorn
