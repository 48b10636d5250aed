#pragma once
// The row walk of the per-pixel composites: each row of a rectangle of a
// tiled store is read into the store's shared row buffer, handed to the
// caller to change, and written back (tiles are created only where the row
// differs from their fill). The caller may read other stores with GetPixel
// meanwhile, but must not use this store's shared row buffer.
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

namespace vorn {

// fn(pixels of the clipped span, first x, y, count).
template <class T, class TFn>
void ForEachStoreRow(TiledImage<T>& store, const TRect& area, TFn&& fn)
{
    TRect r = area;
    r.ClipToSize(store.width, store.height);
    if (r.width <= 0 || r.height <= 0 || !store.rowBuffer)
        return;
    for (int y = r.y; y < r.y + r.height; ++y) {
        auto* row = store.ReadRow(store.rowBuffer, r.x, y, r.width);
        if (!row)
            continue;
        fn(row + r.x, r.x, y, r.width);
        (void)store.WriteRow(row, r.x, y, r.width);
    }
}

} // namespace vorn
