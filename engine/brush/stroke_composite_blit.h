#pragma once
// Blits between tiled stores of different pixel depths that the stroke
// composite and the finger, mix and watercolour brushes need: 16-bit
// coverage or ink planes into 8- and 32-bit stores, 64-bit colour planes into
// 32-bit stores, and the loading of the 16- and 64-bit working planes from a
// layer. Same contract as the blits of engine/compose/tiled_blit.h: the
// rectangle is clipped against both stores, false when nothing is left (or
// source and destination are one store); rows whose source reads as its
// default fill are skipped when the mode allows; the record's row-buffer
// slot picks the stores' row buffers.
#include "engine/blend/paint_op.h"
#include "engine/image/tiled_image.h"

namespace vorn {

class CImage8;
class CImage32;

// kCopy keeps the high byte; kCoverageValue and kNormal paint the record's
// coverage value by the high byte; kSubtract subtracts.
bool BlitTiled16To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage16& src, int srcX,
                    int srcY, int width, int height);
// kCopy widens each value to value x 256 (the only mode).
bool BlitTiled8To16(const TPaintOp8& op, TiledImage16& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                    int srcY, int width, int height);
bool BlitTiled16To16(const TPaintOp8& op, TiledImage16& dst, int dstX, int dstY, const TiledImage16& src,
                     int srcX, int srcY, int width, int height);
// 16-bit coverage in the record's coverage colour.
bool BlitTiled16To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage16& src,
                     int srcX, int srcY, int width, int height);
bool BlitTiled64To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage64& src,
                     int srcX, int srcY, int width, int height);
bool BlitTiled8To64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                    int srcY, int width, int height);
bool BlitTiled32To64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const TiledImage32& src,
                     int srcX, int srcY, int width, int height);
bool BlitTiled64To64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const TiledImage64& src,
                     int srcX, int srcY, int width, int height);
bool BlitImage8ToTiled64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const CImage8& src, int srcX,
                         int srcY, int width, int height);
bool BlitImage32ToTiled64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const CImage32& src,
                          int srcX, int srcY, int width, int height);

} // namespace vorn

namespace vorn {

// Where the mask (at the pixel plus the mask offset) is not 0, the source
// pixel (at the pixel plus the source offset, 0 outside) is laid over the
// destination with the source-over blend at the mask's opacity.
void BlendTiled32Masked(TiledImage32& dst, const TiledImage32& src, int x, int y, int w, int h,
                        const TiledImage8& mask, int srcOffsetX, int srcOffsetY, int maskOffsetX, int maskOffsetY);

} // namespace vorn
