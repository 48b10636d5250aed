#include "engine/compose/pending_columns.h"

#include "engine/blend/row_fill.h"
#include "engine/blend/separable_rows.h"
#include "engine/image/tiled_blit_rows.h"

#include <algorithm>

namespace vorn {

CPendingColumns::CPendingColumns(CImage32& target, TBpp32 colour) : target_(target)
{
    const int columns = (target.width + kTileSize - 1) / kTileSize;
    colour_.assign(static_cast<std::size_t>(columns), colour);
    pending_.assign(static_cast<std::size_t>(columns), 1);
    pendingCount_ = columns;
    opaque_ = (colour >> 24) == 255;
}

void CPendingColumns::Settle(const std::vector<std::uint8_t>& which)
{
    // Row by row across the columns, so the target is written in order.
    const int columns = static_cast<int>(pending_.size());
    for (int y = 0; y < target_.height; ++y) {
        TBpp32* row = target_.PixelPtrFast(0, y);
        for (int c = 0; c < columns; ++c) {
            const auto at = static_cast<std::size_t>(c);
            if (which[at] && pending_[at])
                FillMemory32(row + c * kTileSize, sizeof(TBpp32) * (std::min(target_.width, (c + 1) * kTileSize) - c * kTileSize),
                             colour_[at]);
        }
    }
    for (std::size_t at = 0; at < pending_.size(); ++at) {
        if (which[at] && pending_[at]) {
            pending_[at] = 0;
            --pendingCount_;
        }
    }
}

void CPendingColumns::SettleAll()
{
    if (pendingCount_ > 0)
        Settle(pending_);
    opaque_ = false;
}

void CPendingColumns::SettleAllBefore(EPaintMode mode)
{
    const bool opaque = opaque_ && OpaqueDestRow(mode);
    SettleAll();
    opaque_ = opaque;
}

void CPendingColumns::Blit(TPaintOp32& op, int x, int y, const TiledImage32& src)
{
    TBlitRect r{0, 0, src.width, src.height, x, y};
    if (!ClipBlit(TSize{src.width, src.height}, TSize{target_.width, target_.height}, r))
        return;
    // A slot without a row buffer leaves every row alone, as the blit does.
    const TBlitRowAccess<TiledImage32> in(src, op.workerSlot);
    if (!in.Usable())
        return;
    const bool skipEmpty = SkipsEmptySource(op.mode);
    const bool skipClear = src.defaultFill == 0 && ClearSource32IsNoOp(op.mode);
    // A column can stay pending only when one source tile covers all of it:
    // tile columns on column boundaries, every target row in one tile row.
    const int sourceTop = r.srcY - r.dstY;
    const bool rowsInOneTile = r.dstY == 0 && r.height == target_.height &&
                               (sourceTop >> kTileShift) == ((sourceTop + target_.height - 1) >> kTileShift);
    const bool aligned = (x & (kTileSize - 1)) == 0 && rowsInOneTile;
    const int firstColumn = r.dstX >> kTileShift;
    const int lastColumn = (r.dstX + r.width - 1) >> kTileShift;
    settling_.assign(pending_.size(), 0);
    bool settle = false;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const auto at = static_cast<std::size_t>(c);
        if (!pending_[at])
            continue;
        const int x0 = c * kTileSize;
        const int x1 = std::min(target_.width, x0 + kTileSize);
        const int tileCol = (x0 - x) >> kTileShift;
        const int tileRow = sourceTop >> kTileShift;
        if (!aligned || x0 < r.dstX || x1 > r.dstX + r.width || src.FindTile(tileCol, tileRow)) {
            settling_[at] = 1;
            settle = true;
            continue;
        }
        // The walk's own choices for an absent tile: an empty row left out,
        // a clear default fill left out where the mode ignores it.
        if (skipEmpty && !src.RowHasContent(r.srcX, sourceTop, r.width))
            continue;
        const TBpp32 fill = src.TileFill(tileCol, tileRow);
        if (fill == src.defaultFill && skipClear)
            continue;
        BlendRow32To32(op, &fill, 0, &colour_[at], 0, 1);
    }
    if (settle)
        Settle(settling_);
    // The mode's vector row chosen once for the blit, not on every segment;
    // onto an opaque target the one that sorts no lane by its alpha. A mode
    // without that row may leave the target translucent.
    const TNormalRowFn opaqueRow = opaque_ ? OpaqueDestRow(op.mode) : nullptr;
    opaque_ = opaqueRow != nullptr;
    const TNormalRowFn vectorRow = opaqueRow ? opaqueRow : VectorRow(op.mode);
    auto rowFn = [&op, vectorRow](const TBpp32* from, int fromX, TBpp32* to, int toX, int count) {
        if (vectorRow)
            vectorRow(from + fromX, to + toX, count, op.opacity);
        else
            BlendRow32To32(op, from, fromX, to, toX, count);
    };
    BlitTiledRowsBySegment<EChangedRect::kKeep>(op, target_, src, r, skipEmpty, in.buffer, rowFn,
                                                pendingCount_ > 0 ? pending_.data() : nullptr);
}

} // namespace vorn
