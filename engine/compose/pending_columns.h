#pragma once
// The columns of a composite's target (128 pixels wide from x 0, every row
// of the target) that still hold one colour each without that colour being
// written. A composite starts with every column holding the background; a
// layer blended over a column whose pixels there come from one tile that is
// only a fill value changes that colour by one pixel's blend, and the column
// is written (settled) only when a layer brings pixels of their own, or any
// other drawing reaches the target. Uniform layers over uniform ground so
// cost nothing per pixel, and the first write of every column is the one it
// needs anyway. The bytes are those of blending pixel by pixel: the blend of
// a pixel depends on the two pixels and the record alone.
//
// Not thread-safe; one composite call owns one.
#include "engine/blend/paint_op.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

#include <cstdint>
#include <vector>

namespace vorn {

class CImage32;

class CPendingColumns {
public:
    // Every column of the target holds `colour`, none written.
    CPendingColumns(CImage32& target, TBpp32 colour);
    CPendingColumns(const CPendingColumns&) = delete;
    CPendingColumns& operator=(const CPendingColumns&) = delete;

    // The whole source blended at (x, y) as BlitTiledAll32ToImage32 does;
    // the record's changed rectangle is left alone (no composite reads it).
    void Blit(TPaintOp32& op, int x, int y, const TiledImage32& src);
    // Writes every column still pending; call before anything else draws
    // into the target, and once the composite is done. What it knew of the
    // target being opaque is dropped, as the other drawing may clear it.
    void SettleAll();
    // SettleAll before a drawing of the whole target with `mode`, which
    // keeps an opaque target opaque where the mode has an opaque row.
    void SettleAllBefore(EPaintMode mode);

private:
    // Writes the pending columns marked in `which`.
    void Settle(const std::vector<std::uint8_t>& which);

    CImage32& target_;
    std::vector<TBpp32> colour_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> settling_;
    int pendingCount_ = 0;
    // Every pixel of the target, written or pending, is opaque: the
    // background was, and every blend since keeps it so. The blends then
    // take the rows that sort no lane by the destination's alpha.
    bool opaque_ = false;
};

} // namespace vorn
