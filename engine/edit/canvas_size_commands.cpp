/*
 * Wraps the document's size and resolution changes in checks and undo. Each command calls
 * FinishStoppedStep first, then makes its own refusals, if it has them, before anything is
 * recorded. Size changes run as a callback inside ChangeDocumentWholeOrTakeBack, which is told by
 * the returned bool whether the change came out whole. The two predicates ask layer after layer
 * whether it can follow the change, and one that cannot is enough to refuse it.
 */
#include "engine/edit/canvas_size_commands.h"

#include "engine/document/manga_document.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"

#include <algorithm>

namespace vorn {

bool CanvasShiftKeepsContent(const CMangaDocument& document, int width, int height, int anchor)
{
    int x = 0;
    int y = 0;
    document.CanvasAnchorOffset(width, height, anchor, &x, &y);
    // Layers are asked about the size the canvas can really have, so an oversized request is
    // judged at kMaxDocumentSide.
    const int w = std::clamp(width, 1, kMaxDocumentSide);
    const int h = std::clamp(height, 1, kMaxDocumentSide);
    // The anchor offset is negated to give the layers' movement: an x of 50 asks whether content
    // can move by -50.
    for (int i = 0; i < document.LayerCount(); ++i)
        if (!document.GetLayer(i)->ContentMovable(-x, -y, w, h))
            return false;
    return true;
}

bool ImageScaleKeepsContent(const CMangaDocument& document, int width, int height)
{
    // The factors the resize takes: from the size the canvas can have.
    const double sx = static_cast<double>(std::clamp(width, 1, kMaxDocumentSide)) / document.width;
    // The cast comes before the division to keep the fraction: a height of 1000 taken to 1500
    // gives 1.5, where whole numbers would give 1.
    const double sy = static_cast<double>(std::clamp(height, 1, kMaxDocumentSide)) / document.height;
    for (int i = 0; i < document.LayerCount(); ++i)
        if (!document.GetLayer(i)->ContentScalable(sx, sy))
            return false;
    return true;
}

bool ResizeCanvasCommand(const TEditContext& context, int width, int height, int anchor, bool deleteOutside,
                         TProgressCallback progress)
{
    // Runs before any size is read, so the checks below judge the document as this call leaves it.
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    if (width < 1 || height < 1)
        return false;
    const bool sizeChanges = width != document.width || height != document.height;
    if (!sizeChanges && !(deleteOutside && document.HasOffsetOrSizedLayers()))
        return false;
    if (!deleteOutside && !CanvasShiftKeepsContent(document, width, height, anchor))
        return false;
    const CWaitCursorScope wait;
    ChangeDocumentWholeOrTakeBack(context, "", [&] {
        return document.ResizeCanvas(width, height, anchor, deleteOutside, progress);
    });
    document.MarkModified();
    return true;
}

bool ResampleImageCommand(const TEditContext& context, int width, int height, int dpi, TProgressCallback progress)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    if (width < 1 || height < 1)
        return false;
    // A new dpi alone is enough to go on, and then still passes through ResizeImage at the
    // unchanged size.
    if (width == document.width && height == document.height && dpi == document.GetResolution())
        return false;
    if (!ImageScaleKeepsContent(document, width, height))
        return false;
    const CWaitCursorScope wait;
    ChangeDocumentWholeOrTakeBack(context, "", [&] { return document.ResizeImage(width, height, progress); });
    document.MarkModified();
    // Set after the recorded change, so the undo record is made under the old dpi, and before
    // UpdateForResolution, which is given no dpi.
    document.SetResolution(dpi);
    document.UpdateForResolution();
    return true;
}

bool ChangeResolutionCommand(const TEditContext& context, int dpi)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    if (dpi == document.GetResolution())
        return false;
    const CWaitCursorScope wait;
    document.MarkModified();
    // Must precede SetResolution, or the old value read here would already be the new one.
    context.history->RecordResolution(document.GetResolution(), dpi, "");
    document.SetResolution(dpi);
    document.UpdateForResolution();
    return true;
}

int TrimCanvasCommand(const TEditContext& context, bool deleteOutside, TProgressCallback progress)
{
    FinishStoppedStep(context);
    const CWaitCursorScope wait;
    int flags = kUpdateNone;
    ChangeDocumentWholeOrTakeBack(context, "", [&] {
        // The flags leave the callback by reference, since its own result is fixed at true: a trim
        // that refuses is not reported as a failed change.
        flags = TrimToSelection(context, deleteOutside, progress);
        return true;
    });
    context.document->modified = 1;
    return flags;
}

} // namespace vorn
