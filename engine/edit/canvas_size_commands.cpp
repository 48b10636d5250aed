#include "engine/edit/canvas_size_commands.h"

#include "engine/document/manga_document.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"

namespace vorn {

namespace {

// The step every size command opens with.
void RecordWholeDocument(const TEditContext& context)
{
    RecordWholeOrThrow(*context.history, [&] { return context.history->RecordDocument(*context.document, ""); });
    context.document->MarkModified();
}

} // namespace

bool ResizeCanvasCommand(const TEditContext& context, int width, int height, int anchor, bool deleteOutside,
                         TProgressCallback progress)
{
    CMangaDocument& document = *context.document;
    if (width < 1 || height < 1)
        return false;
    const bool sizeChanges = width != document.width || height != document.height;
    if (!sizeChanges && !(deleteOutside && document.HasOffsetOrSizedLayers()))
        return false;
    const CWaitCursorScope wait;
    RecordWholeDocument(context);
    (void)document.ResizeCanvas(width, height, anchor, deleteOutside, progress);
    return true;
}

bool ResampleImageCommand(const TEditContext& context, int width, int height, int dpi, TProgressCallback progress)
{
    CMangaDocument& document = *context.document;
    if (width < 1 || height < 1)
        return false;
    if (width == document.width && height == document.height && dpi == document.GetResolution())
        return false;
    const CWaitCursorScope wait;
    RecordWholeDocument(context);
    (void)document.ResizeImage(width, height, progress);
    document.SetResolution(dpi);
    document.UpdateForResolution();
    return true;
}

bool ChangeResolutionCommand(const TEditContext& context, int dpi)
{
    CMangaDocument& document = *context.document;
    if (dpi == document.GetResolution())
        return false;
    const CWaitCursorScope wait;
    document.MarkModified();
    context.history->RecordResolution(document.GetResolution(), dpi, "");
    document.SetResolution(dpi);
    document.UpdateForResolution();
    return true;
}

int TrimCanvasCommand(const TEditContext& context, bool deleteOutside, TProgressCallback progress)
{
    const CWaitCursorScope wait;
    RecordWholeOrThrow(*context.history, [&] { return context.history->RecordDocument(*context.document, ""); });
    context.document->modified = 1;
    const int flags = TrimToSelection(context, deleteOutside, progress);
    return flags;
}

} // namespace vorn
