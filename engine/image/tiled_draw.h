#pragma once
// Drawing tiled stores into plain images, and the crossings the blit family
// does not cover: 1-bit images into tiled 1- and 8-bit stores, a 64-bit store
// into a 32-bit one, and 1-, 8- and 32-bit stores drawn scaled to real
// coordinates into a 32-bit image.
//
// Rectangle blits clip (sx, sy, w, h) to (dx, dy) against both sizes and
// give false when nothing is left (or when source and destination are one
// object), else true. Rows of a tiled source that read as its default fill
// everywhere are skipped when SkipsEmptySource(op.mode) allows. Blits that
// take the record by non-const reference unite the ends of every row they
// combine, (dx, row) and (dx + w + 1, row), into op.changedRect, which they
// never empty; the others leave it alone.
//
// Threads: op.workerSlot -1 uses the stores' shared row buffers (no other
// blit may use them meanwhile); slot k in 0..11 uses worker buffer k, so
// tasks with distinct slots may read one store at once, and write one tiled
// destination at once when each keeps to its own whole tile rows. A slot
// without a buffer refuses the blit: false, nothing touched.
#include "engine/blend/paint_op.h"
#include "engine/image/tiled_image.h"

namespace vorn {

class CImage1;
class CImage8;
class CImage32;

// --- Tiled stores into plain images -------------------------------------------
bool BlitTiled1ToImage32(TPaintOp32& op, CImage32& dst, int dx, int dy, const TiledImage1& src, int sx, int sy,
                         int w, int h);
bool BlitTiled8ToImage32(TPaintOp32& op, CImage32& dst, int dx, int dy, const TiledImage8& src, int sx, int sy,
                         int w, int h);
bool BlitTiled32ToImage32(TPaintOp32& op, CImage32& dst, int dx, int dy, const TiledImage32& src, int sx, int sy,
                          int w, int h);
bool BlitTiled32ToImage8(TPaintOp8& op, CImage8& dst, int dx, int dy, const TiledImage32& src, int sx, int sy,
                         int w, int h);
bool BlitTiled32ToImage1(TPaintOp8& op, CImage1& dst, int dx, int dy, const TiledImage32& src, int sx, int sy,
                         int w, int h);
// The whole store with its origin at (x, y).
bool BlitTiledAll1ToImage32(TPaintOp32& op, CImage32& dst, int x, int y, const TiledImage1& src);
bool BlitTiledAll8ToImage32(TPaintOp32& op, CImage32& dst, int x, int y, const TiledImage8& src);
bool BlitTiledAll32ToImage32(TPaintOp32& op, CImage32& dst, int x, int y, const TiledImage32& src);

// --- Plain 1-bit images into tiled stores ---------------------------------------
// Tiles are made only for segments that end up differing from their fill.
bool BlitImage1ToTiled1(const TPaintOp8& op, TiledImage1& dst, int dx, int dy, const CImage1& src, int sx, int sy,
                        int w, int h);
bool BlitImage1ToTiled8(const TPaintOp8& op, TiledImage8& dst, int dx, int dy, const CImage1& src, int sx, int sy,
                        int w, int h);

// --- 64-bit store into a 32-bit store -------------------------------------------
bool BlitTiled64ToTiled32(TPaintOp32& op, TiledImage32& dst, int dx, int dy, const TiledImage64& src, int sx,
                          int sy, int w, int h);

// --- Scaled draws ----------------------------------------------------------------
// Source rectangle (sx, sy, sw, sh) drawn over destination rectangle (dx, dy,
// dw, dh), both in real pixels and clipped in proportion. Destination pixel
// i of a row samples the source in 16.16 fixed point from trunc(sx * 65536),
// 1/128 pixel further on when op.subPixelOffset is set, in steps of sw / dw;
// rows step by sh / dh the same way. False when nothing is left, or when the
// source has no row buffer for the slot (nothing drawn).
bool StretchTiled1ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                            const TiledImage1& src, double sx, double sy, double sw, double sh);
bool StretchTiled8ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                            const TiledImage8& src, double sx, double sy, double sw, double sh);
bool StretchTiled32ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                             const TiledImage32& src, double sx, double sy, double sw, double sh);

} // namespace vorn
