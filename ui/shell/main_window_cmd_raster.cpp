// File > Rasterize: the active document flattened into a new untitled
// window with a single layer of the chosen depth. The source is untouched.
#include "ui/shell/main_window.h"

#include "ui/kit/document_window.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_raster.h"
#include "ui_main_window.h"

#include "engine/blend/paint_op.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/image/tiled_image.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {

// Area list position to crop: finish line, bleed, trim marks. A comic page
// is drawn at its bleed size, so the bleed is the whole canvas.
constexpr std::int32_t kAreaCrops[] = {vorn::kCropTrim, vorn::kCropCanvas, vorn::kCropMarks};

} // namespace

// Returns the new window, or null when the guard, a missing document, a cancelled dialog or a
// failed conversion stops it; no window is added in those cases.
WidgetChild* MainWindow::onFileRasterize()
{
    if (!guardSlot(sender(), ui->action_FileRasterize, &MainWindow::onFileMenu))
        return nullptr;
    DocumentWindow* source = currentChild();
    vorn::CMangaDocument* document = source ? source->editor().Document() : nullptr;
    if (!document)
        return nullptr;
    // Comes before the dialog and the flattening, so a document that cannot be made ready is not
    // asked about.
    if (!source->prepareForOutput())
        return nullptr;
    DialogRaster dialog;
    dialog.setDocument(document);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;

    // The options are collected in full before flattening, and the crop is worked out last.
    vorn::TFlattenOptions options;
    options.composite.forceBlackOrWhite = dialog.forceBlackOrWhite->isChecked();
    options.composite.excludeText = dialog.excludeText->isChecked();
    options.SetBackgroundFromDocument(*document);
    // A selection in use wins over the area list, and the list counts only while the comic guide
    // is visible. The clamp keeps the index inside kAreaCrops: a combo box with nothing chosen
    // gives -1, which becomes 0, the trim crop, while 2 gives the trim marks.
    if (vorn::SelectionInUse(document->CurrentSelectionMask()))
        options.cropType = vorn::kCropSelection;
    else if (document->comicGuide.visible)
        options.cropType = kAreaCrops[std::clamp(dialog.area->currentIndex(), 0, 2)];
    else
        options.cropType = vorn::kCropCanvas;
    // When the wished crop gives no usable rectangle, the whole canvas is taken instead of giving
    // up.
    if (!options.ComputeCropRect(*document)) {
        options.cropType = vorn::kCropCanvas;
        (void)options.ComputeCropRect(*document);
    }

    // Set only after the dialog has closed, and lasts until the function returns.
    const vorn::CWaitCursorScope wait;
    vorn::TiledImage32 flat;
    vorn::FlattenDocument(flat, *document, options);
    // An empty picture ends here, before a window exists that would need deleting.
    if (flat.width <= 0 || flat.height <= 0)
        return nullptr;

    // The main window is its parent, but until it is added below this function still has to delete
    // it on failure.
    auto* window = new WidgetChild(this);
    bool made = false;
    switch (dialog.output->currentIndex()) {
    // Grey output. If the buffer cannot be sized, made stays false and the window is dropped
    // below.
    case 1: {
        vorn::TiledImage8 grey;
        vorn::TPaintOp8 op;
        op.mode = vorn::EPaintMode::kNormal;
        if (grey.Resize(flat.width, flat.height)) {
            (void)vorn::BlitTiled32To8(op, grey, 0, 0, flat, 0, 0, flat.width, flat.height);
            made = window->newFromTiled8(grey, document->dpi);
        }
        break;
    }
    // One-bit output, with a different paint mode from the grey case.
    case 2: {
        vorn::TiledImage1 mono;
        vorn::TPaintOp8 op;
        op.mode = vorn::EPaintMode::kColourNormal;
        if (mono.Resize(flat.width, flat.height)) {
            (void)vorn::BlitTiled32To1(op, mono, 0, 0, flat, 0, 0, flat.width, flat.height);
            made = window->newFromTiled1(mono, document->dpi);
        }
        break;
    }
    // Also takes an index of -1, so an empty choice gives full colour.
    default:
        made = window->newFromTiled32(flat, document->dpi);
        break;
    }
    if (!made) {
        delete window;
        return nullptr;
    }
    vorn::CMangaDocument* fresh = window->editor().Document();
    // The guide's settings are carried over but hidden. Rasterizing the copy again without a
    // selection therefore takes its whole canvas, whatever the area list says.
    fresh->comicGuide = document->comicGuide;
    fresh->comicGuide.visible = false;
    addDocumentWindow(window, L"Untitled");
    return window;
}
