#pragma once
// The undo step of a selection command, written only when the command
// changed a pixel of the mask. The mask inside the step's rectangle is kept
// as it was before the command; once the command has written the new values
// the two are compared and, when they differ, the kept copy is recorded as
// the step with the shape code the mask had. A command that leaves every
// pixel as it was (a shape that covers nothing, a subtraction where nothing
// is selected, a selection drawn again as it is, growing an empty selection)
// so makes no step: an undo press that does nothing would cost the painter
// a press and push real work out of the 128 steps the history holds.
//
// When the copy cannot be had the step is recorded at once, before the
// change, and counts as a change.
//
// A step that cannot hold the mask for lack of memory is withdrawn and
// std::bad_alloc thrown: from the constructor before anything changed, from
// Commit once the kept copy is back in the mask. A step the command never
// committed (it stopped with an exception) puts the kept copy back too.
//
// Need context.document and context.history. Application thread.
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <string>

namespace vorn {

class CMangaSelection;
struct TEditContext;

class CSelectionStep {
public:
    // Before the mask changes; `area` is what the step restores (clipped to
    // the mask by the record).
    CSelectionStep(const TEditContext& context, CMangaSelection& selection, const TRect& area, std::string name);
    ~CSelectionStep();
    CSelectionStep(const CSelectionStep&) = delete;
    CSelectionStep& operator=(const CSelectionStep&) = delete;

    // After the new values are in: true when some pixel of the area differs
    // from before, the step then recorded; false when none does, nothing
    // recorded, and the command leaves shape code, outline and notices as
    // they are.
    bool Commit();
    // Whether the mask made every tile the command's writes needed since
    // the step was made. A command whose writes did not land whole ends
    // without Commit (the mask then goes back as it was) and as out of
    // memory, inside WriteWholeOrTakeBack, which takes back a step recorded
    // at once.
    bool MaskWhole() const;
    // The end of a command that wrote a general shape into the mask: false
    // when the mask missed a tile (the command's take-back puts it back);
    // otherwise true, the step committed and, when the mask changed, the
    // selection outlined, made a general shape and shown over `changed`.
    bool CommitShape(const TRect& changed);

private:
    const TEditContext& context_;
    CMangaSelection& selection_;
    TRect area_;
    std::string name_;
    std::int32_t shape_ = 0;
    std::uint32_t missed_ = 0;
    TiledImage8 before_;
    bool recorded_ = false;
    // Committed, or the kept copy put back.
    bool settled_ = false;
};

} // namespace vorn
