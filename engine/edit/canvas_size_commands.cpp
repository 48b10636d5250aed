#include "engine/edit/canvas_size_commands.h"

#include "engine/document/manga_document.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"

#include <algorithm>

namespace vorn {

namespace {

// Whether every raster layer's content keeps its place on the picture when
// the canvas becomes r with the stores kept: content lying so far out that
// no store can take the canvas's shift would stay where it was while the
// rest of the picture moved.
bool ShiftLandsEverywhere(const CMangaDocument& document, const TRect& r)
{
    const int w = std::clamp(r.width, 1, kMaxDocumentSide);
    const int h = std::clamp(r.height, 1, kMaxDocumentSide);
    for (int i = 0; i < document.LayerCount(); ++i)
        if (!document.GetLayer(i)->ContentMovable(-r.x, -r.y, w, h))
            return false;
    return true;
}

} // namespace

bool ResizeCanvasCommand(const TEditContext& context, int width, int height, int anchor, bool deleteOutside,
                         TProgressCallback progress)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    if (width < 1 || height < 1)
        return false;
    const bool sizeChanges = width != document.width || height != document.height;
    if (!sizeChanges && !(deleteOutside && document.HasOffsetOrSizedLayers()))
        return false;
    int x = 0;
    int y = 0;
    document.CanvasAnchorOffset(width, height, anchor, &x, &y);
    if (!deleteOutside && !ShiftLandsEverywhere(document, TRect(x, y, width, height)))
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
    if (width == document.width && height == document.height && dpi == document.GetResolution())
        return false;
    const CWaitCursorScope wait;
    ChangeDocumentWholeOrTakeBack(context, "", [&] { return document.ResizeImage(width, height, progress); });
    document.MarkModified();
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
        flags = TrimToSelection(context, deleteOutside, progress);
        return true;
    });
    context.document->modified = 1;
    return flags;
}

} // namespace vorn
