#pragma once
// The scratch stores a stroke is drawn into before it is composited onto its
// layer, also used by a few tools as temporary masks. Eight tiled planes:
// planes 1 to 6 (the scratch planes) have one size, normally the canvas's;
// planes 7 and 8 (the colour planes) another, normally the active layer's.
// Which plane a stroke writes is the brush renderer's business; the buffer
// only groups, sizes, empties and counts them.
//
// The planes cost nothing until drawn on: clearing frees tiles instead of
// filling them, and a resize to the same size only empties. Application
// thread only.
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {

struct TTiledWorkBuffer {
    // Every plane has fill value 0; declared in plane order 1..8, so they
    // are destroyed from 8 down to 1.
    TiledImage8 plane8A;    // 1: targets of every depth
    TiledImage16 plane16;   // 2: targets of every depth
    TiledImage32 plane32A;  // 3: 32-bit targets
    TiledImage64 plane64;   // 4: 32-bit targets
    TiledImage8 plane8B;    // 5: targets of every depth; a mask plane
    TiledImage8 plane8C;    // 6: as plane 5
    TiledImage32 plane32B;  // 7: colour plane of 32-bit targets
    TiledImage8 plane8D;    // 8: colour plane of 8-bit targets

    // Planes 1..6 emptied and sized w x h; the colour planes stay. False
    // when a plane cannot be sized (that plane and the ones after it keep
    // their old size, emptied or not as they were).
    [[nodiscard]] bool Resize(int w, int h);
    // Planes 7 and 8 emptied and sized w x h.
    [[nodiscard]] bool ResizeColorPlanes(int w, int h);

    // Every tile freed and every fill reset to 0; sizes stay.
    void ClearScratchPlanes();  // planes 1..6
    void ClearColorPlanes();    // planes 7 and 8
    void ClearMaskPlanes();     // planes 5 and 6

    // Bytes of the allocated tiles of all eight planes.
    std::int64_t MemoryUse() const;
    // Tiles the eight planes could not make so far: a plane that missed one
    // leaves a gap in what a stroke puts on its target.
    std::uint64_t MissedTiles() const;
};

} // namespace vorn
