#pragma once
// The free transform's lift done the plain, eager way, as the reference the
// engine's own lift must match: the rectangle copied out of the layer into
// floating stores of its own size, an unmasked copy beside them, the
// selection multiplied in, the levels of the floating image computed from
// it, the selection (or the rectangle) cut out of the layer and the layer's
// levels updated there. Raster layers only.
#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/edit/free_transform.h"

#include <gtest/gtest.h>

namespace vorn::test {

namespace eager_lift {

template <class T>
void CopyOut(TiledImage<T>& dst, TiledImage<T>& unmasked, const TiledImage<T>& src, const TRect& local)
{
    ASSERT_TRUE(dst.Resize(local.width, local.height));
    typename TiledImage<T>::PaintOp op;
    op.mode = EPaintMode::kCopy;
    (void)dst.BlitRect(op, 0, 0, src, local.x, local.y, local.width, local.height);
    ASSERT_TRUE(unmasked.Assign(dst));
}

} // namespace eager_lift

// Lifts the active raster layer into t (cutting, the rectangle grown by one
// when asked) and leaves it floating in the affine mode.
inline void EagerLift(CMangaDocument& doc, CFreeTransform& t, bool grow)
{
    using eager_lift::CopyOut;
    CMangaLayer& layer = *doc.ActiveLayer();
    const CMangaSelection* selection = doc.CurrentSelectionMask();
    t.ClearFloating();
    t.cut = true;
    t.offsetX = t.offsetY = t.angle = t.dragX = t.dragY = 0.0;
    t.scaleX = t.scaleY = 1.0;
    t.flip = 0;
    t.mode = CFreeTransform::kAffine;
    const TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    TRect r;
    if (mask) {
        r = mask->ContentBounds();
    } else {
        r = layer.GetContentBounds();
        r.x += layer.ofsx;
        r.y += layer.ofsy;
    }
    ASSERT_FALSE(r.IsNull());
    if (grow)
        r = TRect(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
    t.sourceRect = r;
    t.floatOriginX = r.x - layer.ofsx;
    t.floatOriginY = r.y - layer.ofsy;
    const TRect local(t.floatOriginX, t.floatOriginY, r.width, r.height);
    TPaintOp32 keep32, cut32;
    keep32.mode = EPaintMode::kEraseInverse;
    cut32.mode = EPaintMode::kErase;
    TPaintOp8 keep8, cut8;
    keep8.mode = EPaintMode::kSubtractInverse;
    cut8.mode = EPaintMode::kSubtract;
    switch (layer.kind) {
    case kLayer32bpp:
        CopyOut(t.float32, t.unmasked32, layer.store32, local);
        if (mask) {
            (void)BlitTiledAll8To32(keep32, t.float32, -r.x, -r.y, *mask);
            (void)BlitTiledAll8To32(cut32, layer.store32, -layer.ofsx, -layer.ofsy, *mask);
        } else {
            (void)layer.store32.FillRect(local.x, local.y, local.width, local.height, 0);
        }
        ASSERT_TRUE(ResizeLevels32(t.levels32) && RecomputeLevels32(t.levels32));
        break;
    case kLayer8bpp:
        CopyOut(t.float8, t.unmasked8, layer.store8, local);
        if (mask) {
            (void)BlitTiledAll8To8(keep8, t.float8, -r.x, -r.y, *mask);
            (void)BlitTiledAll8To8(cut8, layer.store8, -layer.ofsx, -layer.ofsy, *mask);
        } else {
            (void)layer.store8.FillRect(local.x, local.y, local.width, local.height, 0);
        }
        ASSERT_TRUE(ResizeLevels8(t.levels8) && RecomputeLevels8(t.levels8));
        break;
    case kLayer1bpp:
        CopyOut(t.float1, t.unmasked1, layer.store1, local);
        if (mask) {
            (void)BlitTiledAll8To1(keep8, t.float1, -r.x, -r.y, *mask);
            (void)BlitTiledAll8To1(cut8, layer.store1, -layer.ofsx, -layer.ofsy, *mask);
        } else {
            (void)layer.store1.FillRect(local.x, local.y, local.width, local.height, 0);
        }
        ASSERT_TRUE(ResizeLevels1(t.levels1) && RecomputeLevels1(t.levels1));
        break;
    default:
        FAIL() << "not a raster layer";
    }
    layer.UpdateLevelsInRect(local.x, local.y, local.width, local.height);
    t.floating = true;
}

} // namespace vorn::test
