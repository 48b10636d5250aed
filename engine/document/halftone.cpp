// The halftone of an 8bpp layer: the clamped screen parameters, the tone
// table that maps a pixel's 8-bit value to the dot level it is looked up
// with, and the dots in the 1-bit store that the canvas shows in place of
// the 8-bit values. The 8-bit pixels change only when the dots are
// entrenched.
#include "engine/compose/tiled_blit.h"
#include "engine/document/halftone_screen_render.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn {

namespace {

constexpr int kMinHalftoneLines = 5;

} // namespace

void CMangaLayer::SetHalftone(int type, int lines, int densityType, int densityValue)
{
    if (kind != kLayer8bpp)
        return;
    halftoneDensityValue = std::clamp(densityValue, 1, 100);
    halftoneType = type;
    halftoneLine = std::max(lines, kMinHalftoneLines);
    halftoneDensityType = densityType;
    if (halftoneDensityType == 1) {
        // Every covered pixel gets the one density; uncovered ones none.
        const double level = std::round(halftoneDensityValue * 255 / 100.0);
        const auto tone = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
        toneTable[0] = 0;
        std::fill(toneTable + 1, toneTable + 256, tone);
    }
}

void CMangaLayer::SetHalftone(int type, int lines, int densityType, int densityValue, bool sizeStores)
{
    if (kind != kLayer8bpp)
        return;
    SetHalftone(type, lines, densityType, densityValue);
    BuildHalftoneScreen(sizeStores);
}

void CMangaLayer::SetHalftoneWithOrigin(int type, int lines, int densityType, int densityValue, int originX,
                                        int originY, bool sizeStores)
{
    if (kind != kLayer8bpp)
        return;
    halftoneOriginX = originX;
    halftoneOriginY = originY;
    SetHalftone(type, lines, densityType, densityValue, sizeStores);
}

void CMangaLayer::ClearHalftone(bool sizeStores)
{
    if (kind != kLayer8bpp)
        return;
    halftoneType = 0;
    BuildHalftoneScreen(sizeStores);
}

void CMangaLayer::BuildHalftoneScreen(bool sizeStores)
{
    if (kind != kLayer8bpp)
        return;
    if (halftoneType == 0) {
        halftoneScreen.FreeCells();
        return;
    }
    const int resolution = document ? document->dpi : kDefaultResolution;
    halftoneScreen.Build(halftoneType, std::max(halftoneLine, kMinHalftoneLines), resolution);
    // Refills the "fixed" table from the stored density.
    SetHalftone(halftoneType, halftoneLine, halftoneDensityType, halftoneDensityValue);
    if (sizeStores && store1.Resize(store8.width, store8.height)) {
        levels1.base = &store1;
        (void)ResizeLevels1(levels1);
    }
}

void CMangaLayer::RenderHalftoneRect(const TRect& r)
{
    if (kind != kLayer8bpp)
        return;
    // Settings that arrived without their cells (a file, an undo step)
    // would otherwise show no dots at all.
    if (halftoneType != 0 && !halftoneScreen.cells)
        BuildHalftoneScreen(false);
    HalftoneRectTo1(store1, store8, r, halftoneScreen, GetHalftoneOrigin(), GetToneTable());
    TRect area = r;
    area.ClipToSize(store1.width, store1.height);
    if (area.width > 0 && area.height > 0)
        UpdateLevelsInRect1(levels1, area.x, area.y, area.width, area.height);
}

void CMangaLayer::UpdateHalftoneRect(const TRect& r)
{
    if (kind == kLayer8bpp && halftoneType != 0)
        RenderHalftoneRect(r);
}

void CMangaLayer::RenderHalftoneAll()
{
    if (kind != kLayer8bpp)
        return;
    store1.Clear();
    ClearLevels1(levels1);
    if (halftoneType != 0)
        RenderHalftoneRect(store8.TileBounds());
}

void CMangaLayer::RefreshHalftone()
{
    RenderHalftoneAll();
}

void CMangaLayer::EntrenchHalftone(CMangaDocument* doc)
{
    if (kind != kLayer8bpp || !doc || halftoneType == 0)
        return;
    // The dots are drawn afresh over the whole 8-bit store, by a screen that
    // exists, so no pixel is lost to a stale or missing dot store.
    if (!halftoneScreen.cells)
        BuildHalftoneScreen(false);
    if (store1.width != store8.width || store1.height != store8.height) {
        if (!store1.Resize(store8.width, store8.height))
            return;
    } else {
        store1.Clear();
    }
    store8.CompactAll();
    HalftoneRectTo1(store1, store8, store8.TileBounds(), halftoneScreen, GetHalftoneOrigin(), GetToneTable());
    // Paper becomes 0 everywhere, empty rows included.
    TPaintOp8 copy;
    copy.mode = EPaintMode::kCopy;
    (void)BlitTiled1To8(copy, store8, 0, 0, store1, 0, 0, store1.width, store1.height);
    store8.CompactAll();
    halftoneType = 0;
    BuildHalftoneScreen(true);
    store1.Clear();
    ClearLevels1(levels1);
}

const std::uint8_t* CMangaLayer::GetToneTable() const
{
    return halftoneDensityType == 1 ? toneTable : IdentityToneTable();
}

void CMangaDocument::UpdateForResolution()
{
    for (int i = 0; i < LayerCount(); ++i) {
        CMangaLayer* layer = GetLayer(i);
        if (layer->kind == kLayer8bpp) {
            layer->BuildHalftoneScreen(true);
            layer->RefreshHalftone();
        }
    }
}

} // namespace vorn
