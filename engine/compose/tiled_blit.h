#pragma once
// The blit family: a rectangle of a source (a plain image or a tiled store of
// 1, 8 or 32 bits) combined into a destination at (dstX, dstY), row by row,
// with the row blend of the pair of pixel kinds and a paint record that picks
// mode, opacity and colours.
//
// Every member clips the rectangle against both sizes first and gives false
// when nothing is left (then nothing is touched), when source and
// destination are the same object, or when a tiled store has no row buffer
// for the slot (nothing touched either); otherwise true. Rows of a tiled source
// that read as its default fill everywhere are skipped when
// SkipsEmptySource(op.mode) allows; plain sources are never skipped. The
// record's changedRect is left alone. An "All" member blits the whole source
// to (x, y).
//
// Threads: op.workerSlot -1 uses each tiled store's shared row buffer, so no
// other blit may use those stores meanwhile. Slot k in 0..11 uses worker row
// buffer k of each tiled store; tasks with distinct slots may then write one
// tiled destination at once when each keeps to its own whole tile rows
// (128-row bands aligned to 128). A slot without a buffer refuses the blit.
#include "engine/blend/paint_op.h"
#include "engine/image/tiled_image.h"

namespace vorn {

class CImage1;
class CImage8;
class CImage32;

// --- Tiled source into tiled destination ------------------------------------
bool BlitTiled32To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage32& src,
                     int srcX, int srcY, int width, int height);
bool BlitTiledAll32To32(const TPaintOp32& op, TiledImage32& dst, int x, int y, const TiledImage32& src);
bool BlitTiled8To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                    int srcY, int width, int height);
bool BlitTiledAll8To32(const TPaintOp32& op, TiledImage32& dst, int x, int y, const TiledImage8& src);
bool BlitTiled1To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage1& src, int srcX,
                    int srcY, int width, int height);
bool BlitTiled8To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                   int srcY, int width, int height);
bool BlitTiledAll8To8(const TPaintOp8& op, TiledImage8& dst, int x, int y, const TiledImage8& src);
bool BlitTiled32To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage32& src, int srcX,
                    int srcY, int width, int height);
bool BlitTiled1To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage1& src, int srcX,
                   int srcY, int width, int height);
bool BlitTiled8To1(const TPaintOp8& op, TiledImage1& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                   int srcY, int width, int height);
bool BlitTiledAll8To1(const TPaintOp8& op, TiledImage1& dst, int x, int y, const TiledImage8& src);
bool BlitTiled32To1(const TPaintOp8& op, TiledImage1& dst, int dstX, int dstY, const TiledImage32& src, int srcX,
                    int srcY, int width, int height);
bool BlitTiled1To1(const TPaintOp8& op, TiledImage1& dst, int dstX, int dstY, const TiledImage1& src, int srcX,
                   int srcY, int width, int height);

// --- Plain image into tiled destination ---------------------------------------
bool BlitImage32ToTiled32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const CImage32& src,
                          int srcX, int srcY, int width, int height);
bool BlitImage32ToTiled32All(const TPaintOp32& op, TiledImage32& dst, int x, int y, const CImage32& src);
bool BlitImage8ToTiled32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const CImage8& src, int srcX,
                         int srcY, int width, int height);
bool BlitImage8ToTiled32All(const TPaintOp32& op, TiledImage32& dst, int x, int y, const CImage8& src);
bool BlitImage8ToTiled8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const CImage8& src, int srcX,
                        int srcY, int width, int height);
bool BlitImage8ToTiled8All(const TPaintOp8& op, TiledImage8& dst, int x, int y, const CImage8& src);
bool BlitImage32ToTiled8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const CImage32& src, int srcX,
                         int srcY, int width, int height);

// --- Plain image into plain image (no row buffers, no slot) -----------------
bool BlitImage32To32(const TPaintOp32& op, CImage32& dst, int dstX, int dstY, const CImage32& src, int srcX,
                     int srcY, int width, int height);
bool BlitMask8(const TPaintOp32& op, CImage32& dst, int x, int y, const CImage8& src);
bool BlitImage32To8(const TPaintOp8& op, CImage8& dst, int dstX, int dstY, const CImage32& src, int srcX, int srcY,
                    int width, int height);
bool BlitImage1To8All(const TPaintOp8& op, CImage8& dst, int x, int y, const CImage1& src);
bool BlitImage32To1(const TPaintOp8& op, CImage1& dst, int dstX, int dstY, const CImage32& src, int srcX, int srcY,
                    int width, int height);

} // namespace vorn
