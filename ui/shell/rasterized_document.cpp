#include "ui/shell/rasterized_document.h"

#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_raster.h"
#include "ui/kit/document_window.h"
#include "platform/wait_cursor.h"

#include "engine/blend/paint_op.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/image/tiled_image.h"
#include "engine/view/editor.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace {

// Area list position to crop: finish line, bleed, trim marks. A comic page
// is drawn at its bleed size, so the bleed is the whole canvas.
constexpr std::int32_t kRasterAreaCrops[] = {vorn::kCropTrim, vorn::kCropCanvas, vorn::kCropMarks};

} // namespace

WidgetChild* makeRasterizedCopy(DocumentWindow& source, WindowServices& services)
{
    vorn::CMangaDocument* document = source.editor().Document();
    if (!document || !source.prepareForOutput())
        return nullptr;
    DialogRaster dialog;
    dialog.setDocument(document);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;

    vorn::TFlattenOptions options;
    options.composite.forceBlackOrWhite = dialog.forceBlackOrWhite->isChecked();
    options.composite.excludeText = dialog.excludeText->isChecked();
    options.SetBackgroundFromDocument(*document);
    if (vorn::SelectionInUse(document->CurrentSelectionMask()))
        options.cropType = vorn::kCropSelection;
    else if (document->comicGuide.visible)
        options.cropType = kRasterAreaCrops[std::clamp(dialog.area->currentIndex(), 0, 2)];
    else
        options.cropType = vorn::kCropCanvas;
    if (!options.ComputeCropRect(*document)) {
        options.cropType = vorn::kCropCanvas;
        (void)options.ComputeCropRect(*document);
    }

    const vorn::CWaitCursorScope wait;
    vorn::TiledImage32 flat;
    // A page that could not be made whole opens no window rather than one
    // with holes; the painter is told memory ran out.
    if (!vorn::FlattenDocument(flat, *document, options))
        throw std::bad_alloc();
    if (flat.width <= 0 || flat.height <= 0)
        return nullptr;

    // Each road hands its one store over to the new document, the flat
    // page going before the narrower copy is taken.
    auto window = std::make_unique<WidgetChild>(&services);
    bool made = false;
    switch (dialog.output->currentIndex()) {
    case 1: {
        vorn::TiledImage8 grey;
        vorn::TPaintOp8 op;
        op.mode = vorn::EPaintMode::kNormal;
        made = grey.Resize(flat.width, flat.height)
            && vorn::BlitTiled32To8(op, grey, 0, 0, flat, 0, 0, flat.width, flat.height) && grey.MissedTiles() == 0;
        flat.Free();
        made = made && window->newFromTiled8(std::move(grey), document->dpi);
        break;
    }
    case 2: {
        vorn::TiledImage1 mono;
        vorn::TPaintOp8 op;
        op.mode = vorn::EPaintMode::kColourNormal;
        made = mono.Resize(flat.width, flat.height)
            && vorn::BlitTiled32To1(op, mono, 0, 0, flat, 0, 0, flat.width, flat.height) && mono.MissedTiles() == 0;
        flat.Free();
        made = made && window->newFromTiled1(std::move(mono), document->dpi);
        break;
    }
    default:
        made = window->newFromTiled32(std::move(flat), document->dpi);
        break;
    }
    if (!made)
        return nullptr;
    vorn::CMangaDocument* fresh = window->editor().Document();
    fresh->comicGuide = document->comicGuide;
    fresh->comicGuide.visible = false;
    return window.release();
}
