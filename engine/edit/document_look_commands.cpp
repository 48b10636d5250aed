/*
 * Each edit keeps one order: finish a stopped undo or redo, record the step, then write the new
 * value. The record comes first because it reads the old look from the document.
 */
#include "engine/edit/document_look_commands.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"

namespace vorn {

bool SetBackgroundColor(const TEditContext& context, TBpp32 colour)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    // Compared only after the finishing above, which may itself change the colour.
    if (document.bgColor == colour)
        return false;
    context.history->RecordBackground(document, "Change Background Color");
    document.bgColor = colour;
    document.MarkModified();
    return true;
}

bool ToggleTransparentBackground(const TEditContext& context)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    context.history->RecordBackground(document, "Change Background Color");
    // Any non-zero flag becomes 0, and 0 becomes 1.
    document.checkerBG = document.checkerBG ? 0 : 1;
    return true;
}

bool SetComicGuide(const TEditContext& context, const TComicGuide& guide)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    RecordWholeOrThrow(*context.history, [&] {
        return context.history->RecordDocument(document, "Change ComicGuide");
    });
    // Reached only once the step is recorded; a throw above leaves the old guide in place.
    document.comicGuide = guide;
    document.MarkModified();
    return true;
}

} // namespace vorn
