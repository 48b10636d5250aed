/*
 * Sets up and frees a layer's level pyramids, answers questions that depend on its kind, and
 * copies one layer into another. The kind decides which store holds the layer's pixels, so size
 * and content queries switch on it. A full copy runs CopyProperties first, because the later steps
 * branch on the copied kind and draw with the copied halftone settings. Raster kinds then have
 * their stores sized before the pixels and reduced levels go in, and the histogram comes last,
 * once the pixels are in place.
 */
#include "engine/document/manga_layer.h"

#include "engine/compose/blend_modes.h"
#include "engine/document/manga_document.h"
#include "engine/support/clock.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Keeps the dirty-flag arrays in bounds: -1 and 12 both give slot 0. The buffer getters differ,
// returning null for 12 and above.
int SlotOrZero(int slot)
{
    return slot < 0 || slot >= CMangaLayer::kSlotCount ? 0 : slot;
}

} // namespace

CMangaLayer::CMangaLayer()
{
    for (std::vector<std::int32_t>& h : histograms)
        h.assign(kHistogramBins, 0);
    CreateLevels(levels32, &store32);
    CreateLevels(levels8, &store8);
    CreateLevels(levels1, &store1);
    CreateLevels(edgeLevels, &edgeResult);
}

CMangaLayer::~CMangaLayer()
{
    // Members are destroyed after this body, so the stores the levels were created on still exist
    // here.
    DeleteLevels32(levels32);
    DeleteLevels8(levels8);
    DeleteLevels8(levels1);
    DeleteLevels32(edgeLevels);
}

void CMangaLayer::SetEdgeWidth(int px)
{
    // Keeps the width in 1..10: 0 and -3 become 1, 25 becomes 10.
    wcEdgePx = px <= 0 ? 1 : std::min(px, 10);
}

void CMangaLayer::SetEdgeAlpha(int a)
{
    wcEdgeAlpha = std::clamp(a, 0, 255);
}

int CMangaLayer::GetWidth() const
{
    switch (kind) {
    case kLayer1bpp:
        return store1.width;
    case kLayer8bpp:
        return store8.width;
    case kLayer32bpp:
    case kLayerText:
        return store32.width;
    default:
        // 64-bit, vector and folder layers report the size field.
        return width;
    }
}

int CMangaLayer::GetHeight() const
{
    switch (kind) {
    case kLayer1bpp:
        return store1.height;
    case kLayer8bpp:
        return store8.height;
    case kLayer32bpp:
    case kLayerText:
        return store32.height;
    default:
        return height;
    }
}

void CMangaLayer::SwapSize()
{
    // Exchanges only the fields; a 1-, 8- or 32-bit or text layer goes on reporting its store's
    // size.
    std::swap(width, height);
}

bool CMangaLayer::IsOffsetTileAligned() const
{
    // Negative offsets work too: -256 % 128 is 0, while -130 % 128 is -2 and fails.
    return ofsx % 128 == 0 && ofsy % 128 == 0;
}

void CMangaLayer::SetMoveOffset(double dx, double dy)
{
    moveOffsetX = dx;
    moveOffsetY = dy;
}

void CMangaLayer::AddMoveOffset(double dx, double dy)
{
    moveOffsetX += dx;
    moveOffsetY += dy;
}

double CMangaLayer::GetMoveOffsetX() const
{
    // The stored offset is untouched, so releasing Shift brings both axes back. With (5, -9) held,
    // X reads 0 and Y reads -9. The comparison is strict, so equal lengths such as (4, -4) keep
    // both axes.
    if (document && document->IsShiftDown() && std::fabs(moveOffsetY) > std::fabs(moveOffsetX))
        return 0.0;
    return moveOffsetX;
}

double CMangaLayer::GetMoveOffsetY() const
{
    if (document && document->IsShiftDown() && std::fabs(moveOffsetX) > std::fabs(moveOffsetY))
        return 0.0;
    return moveOffsetY;
}

void CMangaLayer::MarkModified()
{
    modified = 1;
    modifiedTimeMs = static_cast<std::int32_t>(ElapsedMs());
    histogramDirty = 1;
    thumbnailDirty = 1;
}

// Reads and clears the flag in one step, so a second call gives false until the layer is marked
// again.
bool CMangaLayer::TakeThumbnailDirty()
{
    const bool dirty = thumbnailDirty != 0;
    thumbnailDirty = 0;
    return dirty;
}

CImage32* CMangaLayer::GetFolderBuffer(int slot)
{
    if (slot >= kSlotCount)
        return nullptr;
    return &folderBuffers[std::max(slot, 0)];
}

CImage32* CMangaLayer::GetClipBuffer(int slot)
{
    if (slot >= kSlotCount)
        return nullptr;
    return &clipBuffers[std::max(slot, 0)];
}

TRect* CMangaLayer::GetClipBufferRect(int slot)
{
    if (slot >= kSlotCount)
        return nullptr;
    return &clipBufferRects[std::max(slot, 0)];
}

void CMangaLayer::SetFolderSlotDirty(bool dirty, int slot)
{
    folderSlotDirty[SlotOrZero(slot)] = dirty ? 1 : 0;
}

void CMangaLayer::SetClipSlotDirty(bool dirty, int slot)
{
    clipSlotDirty[SlotOrZero(slot)] = dirty ? 1 : 0;
}

bool CMangaLayer::IsFolderSlotDirty(int slot) const
{
    return folderSlotDirty[SlotOrZero(slot)] != 0;
}

bool CMangaLayer::IsClipSlotDirty(int slot) const
{
    return clipSlotDirty[SlotOrZero(slot)] != 0;
}

bool CMangaLayer::IsClippingBase() const
{
    // Tested first, so a "through" folder counts as a base even when it is itself clipped or
    // masking.
    if (kind == kLayerFolder && mode == kBlendThrough)
        return true;
    if (clipping)
        return false;
    return masking == 0;
}

bool CMangaLayer::HasPixelContent() const
{
    switch (kind) {
    case kLayer1bpp:
        return store1.HasContent();
    case kLayer8bpp:
        return store8.HasContent();
    case kLayer32bpp:
        return store32.HasContent();
    case kLayer64bpp:
        return store64.HasContent();
    default:
        // Text layers land here as well, although their rendering lives in store32.
        return false;
    }
}

bool CMangaLayer::HasEditableContent() const
{
    if (locked)
        return false;
    switch (kind) {
    case kLayer1bpp:
    case kLayer8bpp:
    case kLayer32bpp:
        return HasPixelContent();
    case kLayerText:
    case kLayerFolder:
        return true;
    case kLayerVector:
        for (int i = 0; i < objects.Count(); ++i) {
            const CMangaVectorObject* o = objects.Get(i);
            // One object must pass all three tests; a selected but hidden object does not count.
            if (objects.IsSelected(i) && o->visible && o->IsNotComicGuide())
                return true;
        }
        return false;
    default:
        return false;
    }
}

bool CMangaLayer::HasVisibleObject() const
{
    if (kind != kLayerVector)
        return false;
    for (int i = 0; i < objects.Count(); ++i) {
        if (objects.Get(i)->visible)
            return true;
    }
    return false;
}

bool CMangaLayer::HasSelectedPathObject() const
{
    if (locked || kind != kLayerVector)
        return false;
    for (int i = 0; i < objects.Count(); ++i) {
        if (objects.IsSelected(i) && objects.Get(i)->IsPathKind())
            return true;
    }
    return false;
}

// "Through" folders and unknown blend ids draw as normal layers.
EPaintMode CMangaLayer::CompositeMode() const
{
    return FullAlphaPaintMode(mode).value_or(EPaintMode::kNormal);
}

EPaintMode CMangaLayer::ClippedCompositeMode() const
{
    return ColourOnlyPaintMode(mode).value_or(EPaintMode::kColourNormal);
}

bool CMangaLayer::CopyProperties(const CMangaLayer& other, CMangaDocument* doc)
{
    document = doc;
    // Copies the base-class part only; the layer's own assignment is deleted, so its other fields
    // follow one by one.
    static_cast<TLayerProps&>(*this) = other;
    name = other.name;
    id = other.id;
    kind = other.kind;
    group = other.group;
    parentId = other.parentId;
    folderOpen = other.folderOpen;
    // Taken through the getters, so a raster source gives its store's real size even if its fields
    // differ.
    width = other.GetWidth();
    height = other.GetHeight();
    // Needs the document, kind and halftone properties set above.
    BuildHalftoneScreen(true);
    if (kind == kLayerText) {
        tofsx = other.tofsx;
        tofsy = other.tofsy;
        textStyle = other.textStyle;
    }
    // Other kinds count as whole without touching the object list.
    const bool whole = kind != kLayerVector || CopyVectorObjects(objects, other.objects, doc);
    // The thumbnail is drawn again when the layer next changes; one that
    // could not be copied shows blank until then, not a stray pixel or this
    // layer's former picture.
    if (!thumbnail.Assign(other.thumbnail) || !thumbnailCoverage.Assign(other.thumbnailCoverage)) {
        ClearThumbnail();
        thumbnailDirty = 1;
    }
    return whole;
}

bool CMangaLayer::Assign(const CMangaLayer& other, CMangaDocument* doc)
{
    bool ok = CopyProperties(other, doc);
    // Levels that were stale in the source, or could not be copied whole,
    // are stale in the copy too: marked, so that its readers mend them.
    const auto copyPyramid = [&ok](auto& dst, const auto& src) {
        bool whole = dst.base->Assign(*src.base);
        // Assign stands before "&& whole", so the remaining levels are still copied after one
        // fails.
        for (int n = 0; n < kReducedLevelCount; ++n)
            whole = dst.levels[n]->Assign(*src.levels[n]) && whole;
        dst.incomplete = src.incomplete || !whole;
        ok = whole && ok;
    };
    switch (kind) {
    case kLayer32bpp:
        ok = Resize(other.store32.width, other.store32.height) && ok;
        copyPyramid(levels32, other.levels32);
        break;
    case kLayer8bpp:
        ok = Resize(other.store8.width, other.store8.height) && ok;
        copyPyramid(levels8, other.levels8);
        // CopyProperties built the screen before the 8-bit pixels arrived, so the dot store is
        // sized again to match them and the dots are drawn from the copied values.
        BuildHalftoneScreen(true);
        RenderHalftoneAll();
        break;
    case kLayer1bpp:
        ok = Resize(other.store1.width, other.store1.height) && ok;
        copyPyramid(levels1, other.levels1);
        break;
    case kLayerText:
        copyPyramid(levels32, other.levels32);
        break;
    default:
        break;
    }
    if (other.materials.HasItems())
        ok = materials.Assign(other.materials) && ok;
    ComputeHistogram();
    return ok;
}

} // namespace vorn
