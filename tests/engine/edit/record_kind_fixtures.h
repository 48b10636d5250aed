#pragma once
// What the records of vector objects and material items need in the edit
// fixture's document: a vector layer with two selected objects, material
// items on the 32-bit layer, and the changes those records are written for.
#include "edit_fixture.h"

#include "engine/document/material_list.h"
#include "engine/image/image32.h"

#include <gtest/gtest.h>

namespace vorn::test {

inline const CMangaSelection& MaskOf(const CMangaDocument& d)
{
    return *d.CurrentSelectionMask();
}

// A vector layer above the others with a frame and a polygon, both
// selected.
inline void AddVectorLayer(CMangaDocument& d)
{
    int index = 0;
    CMangaLayer* layer = d.AddVectorLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    CMangaVectorObject* frame = d.AddVectorObject(layer, -1);
    ASSERT_NE(frame, nullptr);
    frame->SetRectFrame(20, 20, 210, 150, 3);
    CMangaVectorObject* polygon = d.AddVectorObject(layer, -1);
    ASSERT_NE(polygon, nullptr);
    TPointList p;
    p.Push(100, 100);
    p.Push(160, 110);
    p.Push(120, 170);
    polygon->SetFrame(p, 2);
    layer->SelectObjects({0, 1});
}

inline int VectorLayerIndex(const CMangaDocument& d)
{
    for (int i = 0; i < d.LayerCount(); ++i)
        if (d.GetLayer(i)->IsVector())
            return i;
    return -1;
}

// Object i of the vector layer moved by (dx, dy) or turned by angle about
// (cx, cy), its picture drawn again, as the commands and the undo do.
inline void MoveObject(CMangaDocument& d, int i, int dx, int dy)
{
    CMangaVectorObject* object = d.GetLayer(VectorLayerIndex(d))->objects.Get(i);
    object->Offset(dx, dy);
    (void)object->RenderImage();
}

inline void TurnObject(CMangaDocument& d, int i, double angle, double cx, double cy)
{
    CMangaVectorObject* object = d.GetLayer(VectorLayerIndex(d))->objects.Get(i);
    object->RotatePoints(angle, cx, cy);
    (void)object->RenderImage();
}

// A frame and a picture among the 32-bit layer's material items, the
// picture current.
inline void AddMaterials(CMangaDocument& d)
{
    CImage32 picture;
    ASSERT_TRUE(picture.Resize(90, 60));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.SetPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(x * 5 + y * 11) * 2654435761u >> 8);
    // Each item with only the fields of its kind, as the commands make them.
    TMaterialState frame;
    frame.x0 = 20;
    frame.y0 = 30;
    frame.x1 = 160;
    frame.y1 = 90;
    frame.fw = 3;
    TMaterialState placed;
    placed.x = 150;
    placed.y = 100;
    placed.rot = 0.3;
    CMangaMaterialList& materials = d.GetLayer(0)->materials;
    materials.AddFrame(frame, true, false);
    ASSERT_TRUE(materials.AddBitmap(picture, placed, false));
    materials.ResizeOverlay(d.width, d.height);
    materials.Render();
}

// The materials above and a polygon frame added after them, current.
inline void AddPolygonFrame(CMangaDocument& d)
{
    AddMaterials(d);
    CMangaMaterialList& list = d.GetLayer(0)->materials;
    TMaterialState polygon;
    polygon.points.Push(30, 30);
    polygon.points.Push(120, 40);
    polygon.points.Push(70, 110);
    polygon.fw = 2;
    list.AddFrame(polygon, false, false);
    list.Render();
}

// The changes both record sweeps make for the record kinds they share.
inline void SetLayerFlags(CMangaDocument& d)
{
    d.GetLayer(0)->clipping = 1;
    d.GetLayer(2)->locked = 1;
    d.GetLayer(2)->alpha = 90;
}

inline void OffsetTwoLayers(CMangaDocument& d)
{
    d.GetLayer(0)->ApplyOffset(7, 5);
    d.GetLayer(1)->ApplyOffset(7, 5);
}

inline void MoveBothObjects(CMangaDocument& d)
{
    for (int i = 0; i < 2; ++i)
        MoveObject(d, i, 6, 4);
}

inline void TurnBothObjects(CMangaDocument& d)
{
    for (int i = 0; i < 2; ++i)
        TurnObject(d, i, 0.5, 100, 90);
}

inline void DeleteCurrentMaterial(CMangaDocument& d)
{
    CMangaMaterialList& list = d.GetLayer(0)->materials;
    list.items.RemoveAt(list.items.CurrentIndex());
    list.items.SyncSelection();
    list.Render();
}

inline void ReshapeCurrentFrame(CMangaDocument& d)
{
    CMangaMaterialList& list = d.GetLayer(0)->materials;
    TPointList corners;
    corners.Push(10, 10);
    corners.Push(90, 20);
    corners.Push(40, 70);
    list.GetCurrent()->SetFramePolygon(corners, 4);
    list.Render();
}

} // namespace vorn::test
