// The layer walk of the compositor. Clipping groups are gathered in the clip
// buffer of their base (the base drawn with plain "over", the members with
// their colour-only modes, which keep the buffer's alpha) and reach their
// destination at the group's last member with the base's blend mode.
// Composited folders gather their members in their own slot buffer the same
// way and are drawn when the walk reaches the folder itself.
#include "engine/document/compositor.h"

#include "engine/compose/colour_manager.h"
#include "engine/compose/pending_columns.h"
#include "engine/document/clip_groups.h"
#include "engine/document/compose_buffer.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/document/top_image_list.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/row_fill.h"
#include "engine/blend/separable_rows.h"
#include "engine/image/tiled_blit_rows.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_image_traits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace vorn {
namespace {


enum ERole { kRoleNormal = 0, kRoleClipped = 1, kRoleMask = 2, kRoleGroupBase = 3 };

// The folder whose contents alone are composited keeps its place in its own
// tree but composites as a plain group: its clipping and mask flags are off
// for the call.
class TFolderFlagsOff {
public:
    TFolderFlagsOff(CMangaDocument& doc, int folderId) : doc_(doc), id_(folderId)
    {
        if (folderId == -1)
            return;
        if (CMangaLayer* folder = doc.FindLayerById(folderId)) {
            clipping_ = folder->clipping;
            masking_ = folder->masking;
            folder->clipping = 0;
            folder->masking = 0;
        }
    }
    ~TFolderFlagsOff()
    {
        if (!clipping_ && !masking_)
            return;
        if (CMangaLayer* folder = doc_.FindLayerById(id_)) {
            if (clipping_)
                folder->clipping = clipping_;
            if (masking_)
                folder->masking = masking_;
        }
    }
    TFolderFlagsOff(const TFolderFlagsOff&) = delete;
    TFolderFlagsOff& operator=(const TFolderFlagsOff&) = delete;

private:
    CMangaDocument& doc_;
    int id_;
    std::uint8_t clipping_ = 0;
    std::uint8_t masking_ = 0;
};

// The folder and clip buffers a call has sized but not yet cleared. The
// first draw into one that is a 32-bit store painted normally at full
// opacity writes every pixel of it at once (CopyOverClear), which spares the
// clear and the blend's read; anything else clears it first.
class TPendingClears {
public:
    // False when the buffer cannot grow: it stays at its 1 x 1 fallback,
    // which clips every later draw into it to nothing.
    bool Add(CImage32& buffer, const CImage32& like)
    {
        const bool sized = buffer.Resize(like.width, like.height);
        if (!Holds(&buffer))
            buffers_.push_back(&buffer);
        return sized;
    }
    bool Holds(const CImage32* buffer) const
    {
        return std::find(buffers_.begin(), buffers_.end(), buffer) != buffers_.end();
    }
    // The buffer is written whole by its caller.
    void Drop(const CImage32* buffer)
    {
        buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    }
    void Settle(CImage32* buffer)
    {
        if (!Holds(buffer))
            return;
        buffer->Fill(0);
        Drop(buffer);
    }
    void SettleAll()
    {
        for (CImage32* buffer : buffers_)
            buffer->Fill(0);
        buffers_.clear();
    }

private:
    std::vector<CImage32*> buffers_;
};

// A pixel painted over transparency with normal over at full opacity: the
// source itself where it shows, else transparent (the blend leaves the
// destination's 0 under a clear source).
inline TBpp32 OverClear(TBpp32 s)
{
    return (s >> 24) != 0 ? s : 0u;
}

// The blits walk a store only with the row buffer of the caller's slot.
bool SlotReads(const TiledImage32& src, int slot)
{
    if (slot == -1)
        return src.rowBuffer != nullptr;
    return static_cast<unsigned>(slot) < static_cast<unsigned>(src.workerRowBufferCount) && src.workerRowBuffers
        && src.workerRowBuffers[slot];
}

// The whole destination written as a clear image with the source painted
// over it at (x, y), normal over at full opacity: the bytes of a fill with
// 0 followed by that blit (where the blit can run: the slot has its row
// buffer), in one pass.
void CopyOverClear(CImage32& dest, int x, int y, const TiledImage32& src)
{
    const TOverClearRowFn overClearRow = OverClearRow();
    const int x0 = std::clamp(x, 0, dest.width);
    const int x1 = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{x} + src.width, x0, dest.width));
    for (int row = 0; row < dest.height;) {
        const int sy = row - y;
        if (sy < 0 || sy >= src.height || x0 == x1) {
            std::memset(dest.PixelPtrFast(0, row), 0, sizeof(TBpp32) * dest.width);
            ++row;
            continue;
        }
        // The rows inside one tile row of the source, taken tile by tile so
        // each tile is read as one run through its memory.
        const int tileRow = sy >> kTileShift;
        const int rowInTile = sy & (kTileSize - 1);
        const int rows = std::min({dest.height - row, kTileSize - rowInTile, src.height - sy});
        for (int k = 0; k < rows; ++k) {
            TBpp32* to = dest.PixelPtrFast(0, row + k);
            std::memset(to, 0, sizeof(TBpp32) * x0);
            std::memset(to + x1, 0, sizeof(TBpp32) * (dest.width - x1));
        }
        for (int dx = x0; dx < x1;) {
            const int sx = dx - x;
            const int col = sx >> kTileShift;
            const int count = std::min(x1 - dx, ((col + 1) << kTileShift) - sx);
            const CImage32* tile = src.FindTile(col, tileRow);
            const TBpp32 fill = tile ? 0u : OverClear(src.TileFill(col, tileRow));
            // The next tile's rows are asked for while this one's are copied.
            const CImage32* next = dx + count < x1 ? src.FindTile(col + 1, tileRow) : nullptr;
            const int nextCount = std::min(x1 - dx - count, kTileSize);
            for (int k = 0; k < rows; ++k) {
                TBpp32* to = dest.PixelPtrFast(dx, row + k);
                if (next)
                    PrefetchTileRow(*next, rowInTile + k, 0, nextCount);
                if (tile) {
                    const TBpp32* from =
                        TTiledTraits<CImage32>::TileRow(*tile, rowInTile + k) + (sx & (kTileSize - 1));
                    PrefetchTileRowAhead(from, rowInTile + k, count);
                    overClearRow(from, to, count);
                } else {
                    FillMemory32(to, sizeof(TBpp32) * count, fill);
                }
            }
            dx += count;
        }
        row += rows;
    }
}

// The rows a 32-bit layer's first source tile gives a composite at (x, y)
// first, asked into the second-level cache. Asked for as the layer before
// it starts, they arrive while that one blends; the walk's own requests
// carry on from them, so a layer's first tile is not waited on either.
constexpr int kLayerStartRows = 32;

void PrefetchLayerStart(const TiledImage32& src, int x, int y)
{
    const int sx = std::max(0, -x);
    const int sy = std::max(0, -y);
    if (sx >= src.width || sy >= src.height)
        return;
    const CImage32* tile = src.FindTile(sx >> kTileShift, sy >> kTileShift);
    if (!tile)
        return;
    const int inTile = sx & (kTileSize - 1);
    const int rowInTile = sy & (kTileSize - 1);
    const int rows = std::min(kLayerStartRows, kTileSize - rowInTile);
    for (int k = 0; k < rows; ++k)
        PrefetchTileRow<2>(*tile, rowInTile + k, inTile, kTileSize - inTile);
}

// The source blended into a folder or clip buffer at (x, y): the bytes of
// BlitTiledAll32ToImage32, with the mode's vector row chosen once rather
// than on every tile row segment, and no changed rectangle, which no
// composite reads.
void BlitIntoBuffer(TPaintOp32& op, CImage32& dest, int x, int y, const TiledImage32& src)
{
    const TNormalRowFn vectorRow = VectorRow(op.mode);
    (void)BlitRows<EChangedRect::kKeep, true>(
        op, dest, x, y, src, 0, 0, src.width, src.height,
        [&op, vectorRow](const TBpp32* from, int fromX, TBpp32* to, int toX, int count) {
            if (vectorRow)
                vectorRow(from + fromX, to + toX, count, op.opacity);
            else
                BlendRow32To32(op, from, fromX, to, toX, count);
        });
}

TBpp32 SourceColour(const CMangaLayer& layer, const TCompositeOptions& options)
{
    TBpp32 colour = layer.color;
    if (options.forceBlackOrWhite)
        colour = BlackOrWhiteFor(colour);
    if (options.forceBlack)
        colour = 0xff000000u;
    return colour;
}

TPaintOp32 RoleOp(const CMangaLayer& layer, int role, int alpha, TBpp32 colour, int slot)
{
    TPaintOp32 op;
    op.opacity = static_cast<std::uint8_t>(alpha);
    op.workerSlot = slot;
    switch (role) {
    case kRoleNormal:
        op.mode = layer.CompositeMode();
        break;
    case kRoleClipped:
        op.mode = layer.ClippedCompositeMode();
        break;
    case kRoleMask:
        op.mode = layer.maskingType == 1 ? EPaintMode::kEraseInverse : EPaintMode::kErase;
        return op;
    default:
        op.mode = EPaintMode::kNormal;
        break;
    }
    op.coverageColour = colour;
    return op;
}

// The visible objects drawn into a transparent scratch of the target's
// size at document positions (the layer's offset does not apply), then laid
// onto the destination with the layer's operation. Each call has its own
// outline, so band tasks may draw one object at once. False when the
// scratch could not be had, or when a picture was drawn from reduced
// levels that memory left incomplete: band tasks cannot mend them, and a
// render that must be whole mends them first (MendEdgeResults).
bool DrawVectorObjects(CMangaLayer& layer, CImage32& dest, TPaintOp32& op, const TCompositeOptions& options,
                       int xOffset, int yOrigin, int slot, const CImage32& target)
{
    CComposeBuffer scratch;
    if (!scratch.Resize(target.width, target.height))
        return false;
    scratch.Fill(0);
    TVectorRenderParams params;
    params.offsetX = xOffset;
    params.offsetY = yOrigin;
    params.aaMode = layer.aa;
    params.plain = !options.screenVectors;
    params.skipText = options.excludeText;
    TVectorOutline outline;
    bool whole = true;
    for (int k = 0; k < layer.objects.Count(); ++k) {
        CMangaVectorObject& object = *layer.objects.Get(k);
        if (!object.visible)
            continue;
        whole = !object.RendersFromIncompleteLevels(params) && whole;
        (void)object.BuildOutline(outline, scratch.width, scratch.height, params);
        (void)object.Render(scratch, params, outline, slot);
    }
    (void)dest.Blit(op, 0, 0, scratch);
    return whole;
}

} // namespace

void CMangaCompositor::Composite(CImage32& target, const TCompositeOptions& options, int band, int xOffset,
                                 int slot)
{
    const int yOrigin = -band * target.height;
    // The background is written only where nothing covers it first.
    CPendingColumns columns(target, options.background);
    if (!document || slot < -1 || slot >= CMangaLayer::kSlotCount) {
        columns.SettleAll();
        return;
    }
    CMangaDocument& doc = *document;
    doc.MarkSlotBuffersDirty(slot);

    const bool folderMode = options.folderId != -1;
    TPendingClears clears;
    {
        TFolderFlagsOff flagsOff(doc, options.folderId);
        TClipGroups groups;
        groups.Build(doc);
        // The 32-bit layer whose first rows were asked for last.
        int ahead = -1;
        for (int i = 0; i < doc.LayerCount(); ++i) {
            CMangaLayer& layer = *doc.GetLayer(i);
            // The next 32-bit layer's first rows are asked for as this one starts.
            if (ahead <= i) {
                for (ahead = i + 1; ahead < doc.LayerCount(); ++ahead) {
                    CMangaLayer& next = *doc.GetLayer(ahead);
                    if (next.kind != kLayer32bpp || !next.visible)
                        continue;
                    if (const TiledImage32* pixels = next.GetLevel32(0))
                        PrefetchLayerStart(*pixels, xOffset + next.ofsx, yOrigin + next.ofsy);
                    break;
                }
            }
            bool visible = layer.visible != 0;
            int alpha = layer.alpha;
            if (folderMode && !layer.IsFolder() && !doc.IsInsideFolder(i, options.folderId))
                visible = false;

            const auto at = static_cast<std::size_t>(i);
            const int clipBase = groups.clipBase[at];
            CImage32* clipBuffer = clipBase >= 0 ? doc.GetLayer(clipBase)->GetClipBuffer(slot) : nullptr;
            if (!clipBuffer && !layer.IsClippingBase())
                continue;

            CImage32* dest = &target;
            const int folderIndex = doc.FindCompositeFolder(i, &visible, &alpha);
            if (folderIndex >= 0) {
                CMangaLayer& folder = *doc.GetLayer(folderIndex);
                dest = folder.GetFolderBuffer(slot);
                if (folder.IsFolderSlotDirty(slot)) {
                    if (!clears.Add(*dest, target))
                        NoteShortComposite();
                    folder.SetFolderSlotDirty(false, slot);
                }
            }

            const bool groupBase = layer.IsClippingBase() && groups.hasClippedAbove[at];
            if (groupBase && clipBuffer)
                if (!clears.Add(*clipBuffer, target))
                    NoteShortComposite();

            int px = xOffset + layer.ofsx;
            int py = yOrigin + layer.ofsy;
            if (layer.kind == kLayerText) {
                px += layer.tofsx;
                py += layer.tofsy;
            }

            std::uint32_t source = layer.kind;
            if (source == kLayer8bpp && !options.ignoreHalftone && layer.halftoneType != 0)
                source = kLayer1bpp;

            bool drawable = options.includeDrafts || !doc.IsDraftInTree(i);
            if (!folderMode) {
                if (doc.onionSkin && doc.onionSkin->enabled && !doc.onionSkin->IsCurrentFrameLayer(i))
                    visible = false;
            } else if (options.rasterOnly) {
                drawable = true;
                if (layer.kind == kLayer64bpp || layer.kind == kLayerVector || layer.kind == kLayerText)
                    visible = false;
            }

            const int role = groupBase       ? kRoleGroupBase
                : layer.IsClippingBase() ? kRoleNormal
                : layer.masking          ? kRoleMask
                                         : kRoleClipped;
            CImage32* roleDest = role == kRoleNormal ? dest : clipBuffer;
            if (drawable && visible && roleDest) {
                TPaintOp32 op = RoleOp(layer, role, alpha, SourceColour(layer, options), slot);
                // 32-bit stores reach the target through its pending
                // columns; anything else settles them first.
                const bool ontoTarget = roleDest == &target;
                const auto blit32 = [&](int x, int y, const TiledImage32& pixels) {
                    if (ontoTarget) {
                        columns.Blit(op, x, y, pixels);
                    } else if (clears.Holds(roleDest) && op.mode == EPaintMode::kNormal && op.opacity == 255
                               && SlotReads(pixels, slot)) {
                        CopyOverClear(*roleDest, x, y, pixels);
                        clears.Drop(roleDest);
                    } else {
                        clears.Settle(roleDest);
                        BlitIntoBuffer(op, *roleDest, x, y, pixels);
                    }
                };
                if (layer.HasPixels32() && !(layer.kind == kLayerText && options.excludeText)) {
                    if (layer.effect != 0 && layer.edgeLevels.incomplete)
                        NoteShortComposite();
                    if (const TiledImage32* pixels = layer.GetLevel32(0))
                        blit32(px, py, *pixels);
                }
                const bool otherDrawing = source == kLayer8bpp || source == kLayer1bpp || source == kLayerVector ||
                                          (source == kLayerFolder && !layer.IsFolderSlotDirty(slot));
                // A folder's buffer is blended as a layer of its mode; the
                // other drawings may leave the target translucent.
                if (ontoTarget && otherDrawing) {
                    if (source == kLayerFolder)
                        columns.SettleAllBefore(op.mode);
                    else
                        columns.SettleAll();
                }
                if (otherDrawing)
                    clears.Settle(roleDest);
                if (source == kLayer8bpp)
                    (void)BlitTiledAll8ToImage32(op, *roleDest, px, py, layer.store8);
                else if (source == kLayer1bpp)
                    (void)BlitTiledAll1ToImage32(op, *roleDest, px, py, layer.store1);
                if (source == kLayerVector)
                    if (!DrawVectorObjects(layer, *roleDest, op, options, xOffset, yOrigin, slot, target))
                        NoteShortComposite();
                // Material items keep their document place whatever the layer offset.
                if (layer.materials.HasItems()) {
                    if (layer.materials.overlayIncomplete)
                        NoteShortComposite();
                    blit32(xOffset, yOrigin, layer.materials.overlay);
                }
                // A folder's overlay lies under its members, as the view shows it.
                if (source == kLayerFolder && !layer.IsFolderSlotDirty(slot)) {
                    clears.Settle(layer.GetFolderBuffer(slot));
                    (void)roleDest->Blit(op, 0, 0, *layer.GetFolderBuffer(slot));
                }
            }

            const int base = groups.groupEndBase[at];
            if (base >= 0 && clipBuffer) {
                TPaintOp32 op;
                op.mode = doc.GetLayer(base)->CompositeMode();
                op.workerSlot = slot;
                if (dest == &target)
                    columns.SettleAllBefore(op.mode);
                clears.Settle(dest);
                clears.Settle(clipBuffer);
                (void)dest->Blit(op, 0, 0, *clipBuffer);
            }
        }
    }

    // Buffers sized and never drawn into read as clear after the call too.
    clears.SettleAll();

    if (doc.topImages) {
        TPaintOp32 op;
        op.mode = EPaintMode::kNormal;
        op.workerSlot = slot;
        for (int k = 0; k < doc.topImages->Count(); ++k) {
            const TTopImage& entry = *doc.topImages->GetImage(k);
            columns.Blit(op, xOffset + entry.x, yOrigin + entry.y, entry.image);
        }
    }
    columns.SettleAll();

    if (options.applyColorTransform && doc.colorManager)
        doc.colorManager->ApplyToImage(target);
}

void CMangaCompositor::CompositeTile(CImage32& target, const TCompositeOptions& options, int col, int row)
{
    if (target.width != 128 || target.height != 128)
        return;
    Composite(target, options, row, -128 * col, -1);
}

void CMangaCompositor::MendEdgeResults()
{
    for (int i = 0; document && i < document->LayerCount(); ++i) {
        CMangaLayer& layer = *document->GetLayer(i);
        if (layer.effect != 0 && layer.edgeLevels.incomplete)
            layer.RenderEdgeEffect(nullptr);
        // Band tasks draw a scaled picture from its levels all at once.
        if (layer.kind == kLayerVector)
            (void)MendVectorObjectLevels(layer.objects);
        // An overlay with holes is drawn again; still short of memory, it
        // keeps its mark and a composite that reads it counts as short.
        if (layer.materials.overlayIncomplete) {
            try {
                (void)layer.materials.MendOverlay();
            } catch (const std::bad_alloc&) {
            }
        }
    }
}

} // namespace vorn
