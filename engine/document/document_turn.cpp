// Quarter turns, half turns and mirrors of the whole document: every raster
// store and mask turned, every store origin moved so that the content lands
// where the turned canvas puts it, the canvas and the comic page turned with
// them. Ruler guides stay; text layers keep their pixels and offsets.
#include "engine/document/document_lock.h"
#include "engine/document/manga_document.h"
#include "engine/image/tiled_turn.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace vorn {

namespace {

enum ETurnCode : int {
    kTurnRight = 0,
    kTurnLeft = 1,
    kMirrorLeftRight = 2,
    kUpsideDown = 3,
    kTurnHalf = 4,
};

bool IsQuarterTurn(int code)
{
    return code == kTurnRight || code == kTurnLeft;
}

EStoreTurn StoreTurn(int code)
{
    switch (code) {
    case kTurnRight:
        return EStoreTurn::kRight;
    case kTurnLeft:
        return EStoreTurn::kLeft;
    case kMirrorLeftRight:
        return EStoreTurn::kMirrorX;
    case kUpsideDown:
        return EStoreTurn::kMirrorY;
    default:
        return EStoreTurn::kHalf;
    }
}

// Where a store of w x h at (ofsx, ofsy) on a W x H canvas starts after the
// turn.
void TurnOffset(CMangaLayer& layer, int code, int canvasW, int canvasH, int w, int h)
{
    const int x = layer.ofsx;
    const int y = layer.ofsy;
    switch (code) {
    case kTurnRight:
        layer.ofsx = (canvasH - h) - y;
        layer.ofsy = x;
        break;
    case kTurnLeft:
        layer.ofsx = y;
        layer.ofsy = (canvasW - w) - x;
        break;
    case kMirrorLeftRight:
        layer.ofsx = (canvasW - w) - x;
        break;
    case kUpsideDown:
        layer.ofsy = (canvasH - h) - y;
        break;
    default:
        layer.ofsx = (canvasW - w) - x;
        layer.ofsy = (canvasH - h) - y;
        break;
    }
}

bool IsRasterKind(std::uint32_t kind)
{
    return kind == kLayer32bpp || kind == kLayer8bpp || kind == kLayer1bpp;
}

// One layer turned aside: its turned store (of its kind) or vector preview
// and objects' pixels, its turned material items and overlay. The layer
// itself is untouched until the turn is committed.
struct TTurnedLayer {
    TiledImage32 store32;
    TiledImage8 store8;
    TiledImage1 store1;
    CImage32 preview;
    std::vector<TVectorObjectTurn> objects;
    CMangaMaterialList::TTurn materials;
};

struct TTurnedMask {
    TiledImage8 mask;
    TSelectionOutline outline;
};

// False when some part of the turned layer could not be made whole.
bool MakeTurnedLayer(CMangaLayer& layer, int code, int canvasW, int canvasH, TTurnedLayer& out)
{
    const EStoreTurn turn = StoreTurn(code);
    switch (layer.kind) {
    case kLayer32bpp:
        if (!TurnTiledInto(layer.store32, out.store32, turn))
            return false;
        break;
    case kLayer8bpp:
        if (!TurnTiledInto(layer.store8, out.store8, turn))
            return false;
        break;
    case kLayer1bpp:
        if (!TurnTiledInto(layer.store1, out.store1, turn))
            return false;
        break;
    case kLayerVector:
        if (!out.preview.Assign(layer.vectorPreview) || !TurnImage32InPlace(out.preview, turn))
            return false;
        out.objects = std::vector<TVectorObjectTurn>(static_cast<std::size_t>(layer.objects.Count()));
        for (int k = 0; k < layer.objects.Count(); ++k)
            if (!layer.objects.Get(k)->PrepareTurn(turn, out.objects[static_cast<std::size_t>(k)]))
                return false;
        break;
    default:
        break;
    }
    // Text keeps its pixels and its size; a turned raster or vector layer
    // takes the turned size.
    const bool swaps = IsQuarterTurn(code) && (IsRasterKind(layer.kind) || layer.kind == kLayerVector);
    const int w = swaps ? layer.GetHeight() : layer.GetWidth();
    const int h = swaps ? layer.GetWidth() : layer.GetHeight();
    // Items keep their place on the page.
    return layer.materials.PrepareTurn(code, canvasW, canvasH, w, h, out.materials);
}

// The turned parts take the layer's own places; nothing here allocates.
void CommitTurnedLayer(CMangaLayer& layer, int code, int canvasW, int canvasH, TTurnedLayer& turned)
{
    const int w = layer.GetWidth();
    const int h = layer.GetHeight();
    switch (layer.kind) {
    case kLayer32bpp:
        layer.store32.SwapContent(turned.store32);
        break;
    case kLayer8bpp:
        layer.store8.SwapContent(turned.store8);
        break;
    case kLayer1bpp:
        layer.store1.SwapContent(turned.store1);
        break;
    case kLayerVector:
        for (int k = 0; k < layer.objects.Count(); ++k)
            layer.objects.Get(k)->CommitTurn(StoreTurn(code), turned.objects[static_cast<std::size_t>(k)]);
        if (IsQuarterTurn(code))
            layer.SwapSize();
        layer.vectorPreview.SwapPixels(turned.preview);
        break;
    default:
        break;
    }
    // Only a raster store's origin moves with it; text keeps its offset.
    if (IsRasterKind(layer.kind))
        TurnOffset(layer, code, canvasW, canvasH, w, h);
    layer.materials.CommitTurn(turned.materials);
    layer.MarkModified();
}

// The reduced levels, thumbnails and the other views of a turned layer
// drawn again. These are caches: one that memory cannot be found for stays
// short, as after any other change, and the turn stands.
void RedrawTurnedLayer(CMangaLayer& layer)
{
    for (int k = 0; k < layer.objects.Count(); ++k)
        layer.objects.Get(k)->RedrawTurnedPixels();
    CMangaMaterialList& materials = layer.materials;
    materials.levels.base = &materials.overlay;
    if (ResizeLevels32(materials.levels))
        (void)RecomputeLevels32(materials.levels);
    layer.SetCanvasSize(layer.GetWidth(), layer.GetHeight());
}

bool MakeTurnedMask(const CMangaSelection& mask, int code, TTurnedMask& out)
{
    if (!TurnTiledInto(mask.mask, out.mask, StoreTurn(code)))
        return false;
    out.mask.CompactAll();
    out.outline.Build(out.mask);
    return true;
}

void CommitTurnedMask(CMangaSelection& mask, TTurnedMask& turned) noexcept
{
    mask.mask.SwapContent(turned.mask);
    std::swap(mask.outline, turned.outline);
}

void RedrawTurnedMask(CMangaSelection& mask)
{
    if (ResizeLevels8(mask.levels))
        mask.RebuildLevels();
}

// Runs a redraw of caches; memory running out there leaves them short.
template <class TRedraw>
void RedrawCaches(TRedraw&& redraw) noexcept
{
    try {
        redraw();
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

bool CMangaDocument::RotateOrFlip(int code, TProgressCallback progress)
{
    if (code < kTurnRight || code > kTurnHalf)
        return true;
    CDocumentLockScope lock(*this);
    const int layerCount = LayerCount();
    const int total = layerCount + masks.count;
    const int turnedW = IsQuarterTurn(code) ? height : width;
    const int turnedH = IsQuarterTurn(code) ? width : height;
    // A page with some layers turned and some not would be no page, and an
    // undo turning every layer back would turn the others away. So every
    // turned store, overlay and outline is made aside first, the document
    // untouched; only when all are made do they take their places, by
    // exchanges that cannot fail. Nothing is ever turned back.
    std::vector<TTurnedLayer> turnedLayers;
    std::vector<TTurnedMask> turnedMasks;
    TCanvasBuffers canvas;
    try {
        turnedLayers = std::vector<TTurnedLayer>(static_cast<std::size_t>(layerCount));
        turnedMasks = std::vector<TTurnedMask>(static_cast<std::size_t>(masks.count));
        for (int i = 0; i < layerCount; ++i) {
            (void)ReportProgressCount(progress, i, total);
            if (!MakeTurnedLayer(*GetLayer(i), code, width, height, turnedLayers[static_cast<std::size_t>(i)]))
                return false;
        }
        for (int j = 0; j < masks.count; ++j) {
            (void)ReportProgressCount(progress, layerCount + j, total);
            if (!MakeTurnedMask(*masks.Get(j), code, turnedMasks[static_cast<std::size_t>(j)]))
                return false;
        }
        canvas = MakeCanvasBuffers(turnedW, turnedH);
    } catch (const std::bad_alloc&) {
        return false;
    }

    for (int i = 0; i < layerCount; ++i)
        CommitTurnedLayer(*GetLayer(i), code, width, height, turnedLayers[static_cast<std::size_t>(i)]);
    for (int j = 0; j < masks.count; ++j)
        CommitTurnedMask(*masks.Get(j), turnedMasks[static_cast<std::size_t>(j)]);
    if (IsQuarterTurn(code) && comicGuide.enabled && !comicGuide.spread) {
        std::swap(comicGuide.innerWidth, comicGuide.innerHeight);
        std::swap(comicGuide.outerWidth, comicGuide.outerHeight);
    }
    SetSize(turnedW, turnedH, std::move(canvas));
    // The old stores go before the caches are drawn again.
    turnedLayers.clear();
    turnedMasks.clear();

    // Folders take the canvas size, known only now.
    for (int i = 0; i < layerCount; ++i)
        RedrawCaches([&] { RedrawTurnedLayer(*GetLayer(i)); });
    for (int j = 0; j < masks.count; ++j)
        RedrawCaches([&] { RedrawTurnedMask(*masks.Get(j)); });
    RedrawCaches([&] { SetActiveLayer(ActiveIndex()); });
    return true;
}

} // namespace vorn
