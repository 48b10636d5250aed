#include "engine/edit/clipboard_commands.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/banded_composite.h"
#include "engine/document/change_notify.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/image/qt_image_exchange_clipboard.h"

#include <QImage>

#include <algorithm>
#include <new>
#include <vector>

namespace vorn {

namespace {

CEngineSettings& SettingsOf(const CMangaDocument& document)
{
    return document.engineSettings ? *document.engineSettings : *GetEngineContext()->settings;
}

void SetPasteOrigin(const CMangaDocument& document, int x, int y)
{
    CEngineSettings& settings = SettingsOf(document);
    settings.pendingX = x;
    settings.pendingY = y;
}

// The bounds of the selected pixels, or the empty rectangle when the mask is
// not in use.
TRect SelectedBounds(const CMangaSelection* selection)
{
    if (!SelectionInUse(selection))
        return TRect();
    TRect bounds = selection->mask.ContentBounds();
    bounds.ClipToSize(selection->mask.width, selection->mask.height);
    return bounds;
}

// Mask modes by depth: keep the selected part of a copy, remove it from a
// layer.
bool KeepSelected(TiledImage32& image, const TiledImage8& mask, const TRect& b)
{
    TPaintOp32 op;
    op.mode = EPaintMode::kEraseInverse;
    return BlitTiled8To32(op, image, 0, 0, mask, b.x, b.y, b.width, b.height);
}

bool KeepSelected(TiledImage8& image, const TiledImage8& mask, const TRect& b)
{
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtractInverse;
    return BlitTiled8To8(op, image, 0, 0, mask, b.x, b.y, b.width, b.height);
}

bool KeepSelected(TiledImage1& image, const TiledImage8& mask, const TRect& b)
{
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtractInverse;
    return BlitTiled8To1(op, image, 0, 0, mask, b.x, b.y, b.width, b.height);
}

bool RemoveSelected(TiledImage32& store, int x, int y, const TiledImage8& mask, const TRect& b)
{
    TPaintOp32 op;
    op.mode = EPaintMode::kErase;
    return BlitTiled8To32(op, store, x, y, mask, b.x, b.y, b.width, b.height);
}

bool RemoveSelected(TiledImage8& store, int x, int y, const TiledImage8& mask, const TRect& b)
{
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtract;
    return BlitTiled8To8(op, store, x, y, mask, b.x, b.y, b.width, b.height);
}

bool RemoveSelected(TiledImage1& store, int x, int y, const TiledImage8& mask, const TRect& b)
{
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtract;
    return BlitTiled8To1(op, store, x, y, mask, b.x, b.y, b.width, b.height);
}

bool PutOnClipboard(const TiledImage32& image)
{
    return ClipboardSetImage32(image);
}

bool PutOnClipboard(const TiledImage8& image)
{
    return ClipboardSetImage8(image);
}

bool PutOnClipboard(const TiledImage1& image)
{
    return ClipboardSetImage1(image);
}

int PictureDepth(const TiledImage32&)
{
    return 32;
}

int PictureDepth(const TiledImage8&)
{
    return 8;
}

int PictureDepth(const TiledImage1&)
{
    return 1;
}

// Rows top .. top + rows - 1 of the picture as a picture of their own over
// the same memory, so that the converters of a whole store write a band
// straight into them.
QImage RowsOf(QImage& picture, int top, int rows)
{
    const int stride = picture.bytesPerLine();
    QImage view(picture.bits() + static_cast<std::size_t>(stride) * static_cast<std::size_t>(top), picture.width(),
                rows, stride, picture.format());
    if (picture.colorCount() > 0)
        view.setColorTable(picture.colorTable());
    return view;
}

void WriteBand(const TiledImage32& band, QImage rows)
{
    TiledImageToQImage(band, rows, 0);
}

void WriteBand(const TiledImage8& band, QImage rows)
{
    MaskToQImageIndexed(band, rows, 0);
}

void WriteBand(const TiledImage1& band, QImage rows)
{
    BitmapToQImage(band, rows, 0);
}

// The store's pixels over b (document coordinates), the store lying at
// (ox, oy), and with a mask the unselected part taken away, onto the
// clipboard. Made a band of 128 rows at a time straight into the
// clipboard's picture: no copy of the whole part is held beside it. False
// when the picture cannot be had or placed.
template <class T>
bool CopyPart(const TiledImage<T>& store, int ox, int oy, const TiledImage8* mask, const TRect& b)
{
    QImage picture = ClipboardPicture(PictureDepth(store), b.width, b.height);
    if (picture.isNull())
        return false;
    TiledImage<T> band;
    for (int top = 0; top < b.height; top += kTileSize) {
        const int rows = std::min(kTileSize, b.height - top);
        if (!band.Resize(b.width, rows))
            return false;
        (void)band.Blit(typename TiledImage<T>::PaintOp{}, ox - b.x, oy - b.y - top, store);
        if (mask)
            (void)KeepSelected(band, *mask, TRect(b.x, b.y + top, b.width, rows));
        WriteBand(band, RowsOf(picture, top, rows));
    }
    return ClipboardSetPicture(picture);
}

// The store's pixels under the selected bounds b, the unselected part taken
// away.
template <class T>
bool CopySelectedPart(const TiledImage<T>& store, int ox, int oy, const CMangaSelection& selection, const TRect& b)
{
    return CopyPart(store, ox, oy, &selection.mask, b);
}

// Without a selection: the whole store, or, for a layer reaching past the
// canvas's top or left edge, the store from its content's top-left corner
// on.
template <class T>
bool CopyWholeStore(const TiledImage<T>& store, int ox, int oy)
{
    if (ox >= 0 && oy >= 0)
        return PutOnClipboard(store);
    const TRect content = store.ContentBounds();
    return CopyPart(store, -content.x, -content.y, nullptr,
                    TRect(0, 0, store.width - content.x, store.height - content.y));
}

template <class T>
void CopyLayerStore(CMangaDocument& document, const TiledImage<T>& store, const CMangaLayer& layer,
                    const CMangaSelection* selection)
{
    const TRect b = SelectedBounds(selection);
    if (!b.IsNull()) {
        SetPasteOrigin(document, b.x, b.y);
        (void)CopySelectedPart(store, layer.ofsx, layer.ofsy, *selection, b);
    } else {
        SetPasteOrigin(document, 0, 0);
        (void)CopyWholeStore(store, layer.ofsx, layer.ofsy);
    }
}

// The folder's rendering over the selected bounds (without a selection the
// whole canvas), cut by the selection, rendered a band at a time straight
// into the clipboard's picture.
bool CopyFolderPart(CMangaDocument& document, CMangaLayer& folder, const TiledImage8* mask, const TRect& b)
{
    QImage picture = ClipboardPicture(32, b.width, b.height);
    std::vector<TBpp32> row;
    try {
        row.resize(static_cast<std::size_t>(document.width) + kTileSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (picture.isNull())
        return false;
    TiledImage32 band;
    for (int k = b.y / kTileSize; kTileSize * k < b.y + b.height; ++k) {
        const int top = kTileSize * k;
        document.compositor->RenderLayerBandToTiled(band, folder, k);
        if (mask)
            (void)KeepSelected(band, *mask, TRect(0, top, band.width, band.height));
        for (int y = std::max(top, b.y); y < std::min(top + kTileSize, b.y + b.height); ++y) {
            const TBpp32* words = band.ReadRow(row.data(), b.x, y - top, b.width);
            if (!words)
                return false;
            (void)WriteQImageWords(picture.scanLine(y - b.y), picture.format(), 0, words + b.x, b.width);
        }
    }
    return ClipboardSetPicture(picture);
}

void CopyFolder(CMangaDocument& document, CMangaLayer& folder, const CMangaSelection* selection)
{
    const TRect b = SelectedBounds(selection);
    if (!b.IsNull()) {
        SetPasteOrigin(document, b.x, b.y);
        (void)CopyFolderPart(document, folder, &selection->mask, b);
    } else {
        SetPasteOrigin(document, 0, 0);
        (void)CopyFolderPart(document, folder, nullptr, TRect(0, 0, document.width, document.height));
    }
}

bool RecordStore(CMangaHistory& history, const TiledImage32& store, const TRect& r, int index)
{
    return history.RecordPixels32(store, r, index, "Cut");
}

bool RecordStore(CMangaHistory& history, const TiledImage8& store, const TRect& r, int index)
{
    return history.RecordPixels8(store, r, index, "Cut");
}

bool RecordStore(CMangaHistory& history, const TiledImage1& store, const TRect& r, int index)
{
    return history.RecordPixels1(store, r, index, "Cut");
}

// b: the selected bounds (document), r: the same area in layer coordinates.
// False, with nothing recorded or cut, when the step cannot hold the pixels.
template <class T>
bool CutFromStore(TiledImage<T>& store, const CMangaLayer& layer, const CMangaSelection& selection, const TRect& b,
                  const TRect& r, CMangaHistory& history, int index)
{
    if (!RecordedOrWithdrawn(history, [&] { return RecordStore(history, store, r, index); }))
        return false;
    (void)CopySelectedPart(store, layer.ofsx, layer.ofsy, selection, b);
    (void)RemoveSelected(store, r.x, r.y, selection.mask, b);
    return true;
}

// The image written into the new layer's store at (x, y).
void WriteImage(TiledImage32& store, const CImage32& image, int x, int y)
{
    (void)BlitImage32ToTiled32(TPaintOp32{}, store, x, y, image, 0, 0, image.width, image.height);
}

void WriteImage(TiledImage8& store, const CImage8& image, int x, int y)
{
    (void)BlitImage8ToTiled8(TPaintOp8{}, store, x, y, image, 0, 0, image.width, image.height);
}

void WriteImage(TiledImage1& store, const CImage1& image, int x, int y)
{
    // The new store is empty: only the set bits need writing.
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i)
            if (image.GetPixel(i, j))
                store.SetPixel(x + i, y + j, 1);
}

CMangaLayer* AddLayerOfDepth(CMangaDocument& document, int depth, int* index)
{
    switch (depth) {
    case 1:
        return document.AddLayer1(index, true);
    case 8:
        return document.AddLayer8(index, true, 0);
    default:
        return document.AddLayer32(index, true);
    }
}

TiledImage32& StoreOf(CMangaLayer& layer, const CImage32*)
{
    return layer.store32;
}

TiledImage8& StoreOf(CMangaLayer& layer, const CImage8*)
{
    return layer.store8;
}

TiledImage1& StoreOf(CMangaLayer& layer, const CImage1*)
{
    return layer.store1;
}

bool SetObjectImage(CMangaVectorObject& object, const CImage32& image)
{
    return object.SetImageFrom32(image, kVectorImage);
}

bool SetObjectImage(CMangaVectorObject& object, const CImage8& image)
{
    return object.SetImageFrom8(image, kVectorImage);
}

bool SetObjectImage(CMangaVectorObject& object, const CImage1& image)
{
    return object.SetImageFrom1(image, kVectorImage);
}

// On a vector layer the image becomes an image object above the current
// one, at (x, y) and the document's resolution; a full object list adds
// nothing.
template <class TImage>
void PasteAsObject(const TEditContext& context, CMangaLayer& layer, const TImage& image, int x, int y,
                   const std::string& undoName)
{
    CMangaDocument& document = *context.document;
    const int position = layer.VectorInsertPosition();
    CMangaVectorObject* object = document.AddVectorObject(&layer, position);
    if (!object)
        return;
    context.history->RecordVectorAdded(document.ActiveIndex(), position, undoName);
    // A store that could not take the whole image keeps what it took; the
    // object is there to be seen and undone either way.
    (void)SetObjectImage(*object, image);
    object->SetPosition(x, y);
    object->dpi = document.GetResolution();
    (void)object->RenderImage();
    layer.RebuildLevels();
    NotifyVectorObjectChanged(document, context.view, layer, object);
}

template <class TImage>
int PasteAt(const TEditContext& context, const TImage& image, int depth, int x, int y, const std::string& undoName)
{
    if (EditingRefused(context))
        return kUpdateNone;
    CMangaDocument& document = *context.document;
    CWaitCursorScope wait;
    CMangaLayer* active = document.ActiveLayer();
    if (!active)
        return 0;
    if (active->IsVector()) {
        PasteAsObject(context, *active, image, x, y, undoName);
        return 0;
    }
    CMangaLayer* layer = nullptr;
    // A layer that cannot take the whole image is taken back with its step.
    WriteWholeOrTakeBack(context, [&] {
        int index = -1;
        layer = AddLayerOfDepth(document, depth, &index);
        // With the layer table full there is nothing to paste into; with
        // room left, the new layer ran out of memory.
        if (!layer)
            return document.layers.list.IsFull();
        context.history->RecordLayerAdded(index, undoName);
        auto& store = StoreOf(*layer, &image);
        const std::int64_t right = std::int64_t{x} + image.width;
        const std::int64_t bottom = std::int64_t{y} + image.height;
        const int w = static_cast<int>(std::clamp<std::int64_t>(right, store.width, kMaxDocumentSide));
        const int h = static_cast<int>(std::clamp<std::int64_t>(bottom, store.height, kMaxDocumentSide));
        if (w != store.width || h != store.height) {
            if (!store.Resize(w, h))
                return false;
            document.ResetLayerLevels(layer);
        }
        const CLayerTileWatch watch(*layer);
        WriteImage(store, image, x, y);
        return watch.Whole();
    });
    if (layer)
        NotifyLayerChanged(document, *layer, true);
    return 0;
}

template <class TImage>
int PasteAtOrigin(const TEditContext& context, const TImage& image, int depth, const std::string& undoName)
{
    int x = 0;
    int y = 0;
    SettingsOf(*context.document).PendingOffsetFor(x, y, context.document);
    return PasteAt(context, image, depth, x, y, undoName);
}

} // namespace

void CopySelection(const TEditContext& context)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    CWaitCursorScope wait;
    CMangaLayer* layer = document.ActiveLayer();
    const CMangaSelection* selection = document.CurrentSelectionMask();
    if (layer) {
        switch (layer->kind) {
        case kLayerText:
            SetPasteOrigin(document, 0, 0);
            (void)PutOnClipboard(layer->store32);
            break;
        case kLayerFolder:
            CopyFolder(document, *layer, selection);
            break;
        case kLayer32bpp:
            CopyLayerStore(document, layer->store32, *layer, selection);
            break;
        case kLayer8bpp:
            CopyLayerStore(document, layer->store8, *layer, selection);
            break;
        case kLayer1bpp:
            CopyLayerStore(document, layer->store1, *layer, selection);
            break;
        default:
            break;
        }
    }
    CEngineSettings& settings = SettingsOf(document);
    settings.pendingOwner = &document;
    settings.SetResolution(document.GetResolution());
}

bool CopyMerged(const TEditContext& context)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    CWaitCursorScope wait;
    const CMangaSelection* selection = document.CurrentSelectionMask();
    TCompositeOptions options;
    options.background = 0;
    const TRect b = SelectedBounds(selection);
    const bool selected = !b.IsNull();
    // The clipboard's picture is the one copy made: the composite goes
    // chunk by chunk straight into its rows.
    QImage picture;
    if (!CompositeToQImage(picture, document, options, selected ? b : TRect(0, 0, document.width, document.height),
                           selected ? &selection->mask : nullptr, QImage::Format_ARGB32))
        return false;
    SetPasteOrigin(document, selected ? b.x : 0, selected ? b.y : 0);
    CEngineSettings& settings = SettingsOf(document);
    settings.pendingOwner = &document;
    settings.SetResolution(document.GetResolution());
    return ClipboardSetPicture(picture);
}

int CutSelection(const TEditContext& context)
{
    if (EditingRefused(context))
        return kUpdateNone;
    CMangaDocument& document = *context.document;
    CWaitCursorScope wait;
    CMangaLayer* layer = document.ActiveLayer();
    const CMangaSelection* selection = document.CurrentSelectionMask();
    const int index = document.ActiveIndex();
    const TRect b = SelectedBounds(selection);
    if (!layer || b.IsNull() || layer->kind == kLayerVector || document.IsLockedInTree(index))
        return kUpdateNone;
    SetPasteOrigin(document, b.x, b.y);
    SettingsOf(document).pendingOwner = &document;
    const TRect r(b.x - layer->ofsx, b.y - layer->ofsy, b.width, b.height);
    // A layer that cannot make a tile the cut needs gets its pixels back.
    WriteWholeOrTakeBack(context, [&] {
        const CLayerTileWatch watch(*layer);
        bool held = true;
        switch (layer->kind) {
        case kLayer32bpp:
            held = CutFromStore(layer->store32, *layer, *selection, b, r, *context.history, index);
            break;
        case kLayer8bpp:
            held = CutFromStore(layer->store8, *layer, *selection, b, r, *context.history, index);
            break;
        case kLayer1bpp:
            held = CutFromStore(layer->store1, *layer, *selection, b, r, *context.history, index);
            break;
        default:
            break;
        }
        return held && watch.Whole();
    });
    layer->MarkModified();
    NotifyLayerRectChanged(document, *layer, r);
    return kUpdateLayerNewNaviWindow;
}

int PasteImage(const TEditContext& context)
{
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    int depth = 0;
    if (!ClipboardGetImage(image32, image8, image1, depth))
        return kUpdateNone;
    switch (depth) {
    case 32:
        (void)PasteImage32(context, image32, "Paste (32bpp)");
        break;
    case 8:
        (void)PasteImage8(context, image8, "Paste (8bpp)");
        break;
    default:
        (void)PasteImage1(context, image1, "Paste (1bpp)");
        break;
    }
    return kUpdatePasted;
}

int PasteImage32(const TEditContext& context, const CImage32& image, const std::string& undoName)
{
    return PasteAtOrigin(context, image, 32, undoName);
}

int PasteImage8(const TEditContext& context, const CImage8& image, const std::string& undoName)
{
    return PasteAtOrigin(context, image, 8, undoName);
}

int PasteImage1(const TEditContext& context, const CImage1& image, const std::string& undoName)
{
    return PasteAtOrigin(context, image, 1, undoName);
}

int PasteImage32At(const TEditContext& context, const CImage32& image, int x, int y, const std::string& undoName)
{
    return PasteAt(context, image, 32, x, y, undoName);
}

int PasteImage8At(const TEditContext& context, const CImage8& image, int x, int y, const std::string& undoName)
{
    return PasteAt(context, image, 8, x, y, undoName);
}

int PasteImage1At(const TEditContext& context, const CImage1& image, int x, int y, const std::string& undoName)
{
    return PasteAt(context, image, 1, x, y, undoName);
}

} // namespace vorn
