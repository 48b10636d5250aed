// Quarter turns, half turns and mirrors of the whole document: every raster
// store and mask turned, every store origin moved so that the content lands
// where the turned canvas puts it, the canvas and the comic page turned with
// them. Ruler guides stay; text layers keep their pixels and offsets.
#include "engine/document/document_lock.h"
#include "engine/document/manga_document.h"
#include "engine/image/tiled_turn.h"

#include <utility>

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

// The turn that puts back what the given one did.
int InverseTurn(int code)
{
    return code == kTurnRight ? kTurnLeft : code == kTurnLeft ? kTurnRight : code;
}

bool TurnStore(TiledImage32& store, int code)
{
    TiledImage32 scratch;
    switch (code) {
    case kTurnRight:
        return RotateTiled32Right(store, scratch, nullptr);
    case kTurnLeft:
        return RotateTiled32Left(store, scratch, nullptr);
    case kMirrorLeftRight:
        return MirrorTiled32Horizontal(store, nullptr);
    case kUpsideDown:
        return MirrorTiled32Vertical(store, nullptr);
    default:
        return RotateTiled32By180(store, scratch, nullptr);
    }
}

bool TurnStore(TiledImage8& store, int code)
{
    switch (code) {
    case kTurnRight:
        return RotateTiled8Right(store, nullptr);
    case kTurnLeft:
        return RotateTiled8Left(store, nullptr);
    case kMirrorLeftRight:
        return MirrorTiled8Horizontal(store, nullptr);
    case kUpsideDown:
        return MirrorTiled8Vertical(store, nullptr);
    default:
        return RotateTiled8By180(store, nullptr);
    }
}

bool TurnStore(TiledImage1& store, int code)
{
    TiledImage1 scratch;
    switch (code) {
    case kTurnRight:
        return RotateTiled1Right(store, scratch, nullptr);
    case kTurnLeft:
        return RotateTiled1Left(store, scratch, nullptr);
    case kMirrorLeftRight:
        return MirrorTiled1Horizontal(store, nullptr);
    case kUpsideDown:
        return MirrorTiled1Vertical(store, nullptr);
    default:
        return RotateTiled1By180(store, scratch, nullptr);
    }
}

void TurnImage(CImage32& image, int code)
{
    switch (code) {
    case kTurnRight:
        (void)RotateImage32Right(image, nullptr);
        break;
    case kTurnLeft:
        (void)RotateImage32Left(image, nullptr);
        break;
    case kMirrorLeftRight:
        MirrorImage32Horizontal(image, nullptr);
        break;
    case kUpsideDown:
        MirrorImage32Vertical(image, nullptr);
        break;
    default:
        RotateImage32By180(image, nullptr);
        break;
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

// Objects measure the turn against the document's size before it.
void TurnObject(CMangaVectorObject& object, int code)
{
    switch (code) {
    case kTurnRight:
        object.RotateRight90();
        break;
    case kTurnLeft:
        object.RotateLeft90();
        break;
    case kMirrorLeftRight:
        object.MirrorHorizontal();
        break;
    case kUpsideDown:
        object.MirrorVertical();
        break;
    default:
        object.Rotate180();
        break;
    }
}

// False, the layer as it was, when its store could not be turned.
bool TurnLayer(CMangaLayer& layer, int code, int canvasW, int canvasH)
{
    const int w = layer.GetWidth();
    const int h = layer.GetHeight();
    // Only a raster store's origin moves with it; text keeps its offset.
    bool raster = true;
    bool turned = false;
    switch (layer.kind) {
    case kLayer32bpp:
        turned = TurnStore(layer.store32, code);
        break;
    case kLayer8bpp:
        turned = TurnStore(layer.store8, code);
        break;
    case kLayer1bpp:
        turned = TurnStore(layer.store1, code);
        break;
    case kLayerVector:
        raster = false;
        for (int k = 0; k < layer.objects.Count(); ++k)
            TurnObject(*layer.objects.Get(k), code);
        if (IsQuarterTurn(code))
            layer.SwapSize();
        TurnImage(layer.vectorPreview, code);
        break;
    default:
        raster = false;
        break;
    }
    if (raster && !turned)
        return false;
    if (raster)
        TurnOffset(layer, code, canvasW, canvasH, w, h);
    // Items keep their place on the page; the overlay takes the layer's size.
    layer.materials.TurnItems(code, canvasW, canvasH);
    layer.materials.ResizeOverlay(layer.GetWidth(), layer.GetHeight());
    layer.materials.Render();
    layer.SetCanvasSize(layer.GetWidth(), layer.GetHeight());
    layer.MarkModified();
    return true;
}

// False, the mask as it was, when its store could not be turned.
bool TurnMask(CMangaSelection& mask, int code)
{
    if (!TurnStore(mask.mask, code))
        return false;
    mask.mask.CompactAll();
    mask.outline.Build(mask.mask);
    (void)ResizeLevels8(mask.levels);
    mask.RebuildLevels();
    return true;
}

} // namespace

bool CMangaDocument::RotateOrFlip(int code, TProgressCallback progress)
{
    if (code < kTurnRight || code > kTurnHalf)
        return true;
    CDocumentLockScope lock(*this);
    const int layerCount = LayerCount();
    const int total = layerCount + masks.count;
    // A page with some layers turned and some not would be no page, and an
    // undo turning every layer back would turn the others away: when one
    // cannot be turned, those already turned are turned back.
    int turnedLayers = 0;
    for (; turnedLayers < layerCount; ++turnedLayers) {
        (void)ReportProgressCount(progress, turnedLayers, total);
        if (!TurnLayer(*GetLayer(turnedLayers), code, width, height))
            break;
    }
    int turnedMasks = 0;
    for (; turnedLayers == layerCount && turnedMasks < masks.count; ++turnedMasks) {
        (void)ReportProgressCount(progress, layerCount + turnedMasks, total);
        if (!TurnMask(*masks.Get(turnedMasks), code))
            break;
    }
    if (turnedLayers < layerCount || turnedMasks < masks.count) {
        const int back = InverseTurn(code);
        const int turnedW = IsQuarterTurn(code) ? height : width;
        const int turnedH = IsQuarterTurn(code) ? width : height;
        for (int i = 0; i < turnedLayers; ++i)
            (void)TurnLayer(*GetLayer(i), back, turnedW, turnedH);
        for (int j = 0; j < turnedMasks; ++j)
            (void)TurnMask(*masks.Get(j), back);
        SetActiveLayer(ActiveIndex());
        return false;
    }
    int w = width;
    int h = height;
    if (IsQuarterTurn(code)) {
        std::swap(w, h);
        if (comicGuide.enabled && !comicGuide.spread) {
            std::swap(comicGuide.innerWidth, comicGuide.innerHeight);
            std::swap(comicGuide.outerWidth, comicGuide.outerHeight);
        }
    }
    SetSize(w, h);
    // Folders take the canvas size, known only now.
    for (int i = 0; i < layerCount; ++i)
        if (GetLayer(i)->IsFolder())
            GetLayer(i)->SetCanvasSize(width, height);
    SetActiveLayer(ActiveIndex());
    return true;
}

} // namespace vorn
