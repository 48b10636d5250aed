#pragma once
// The whole layer stack merged into its composite, as one recorded step.
#include "engine/document/flatten.h"

#include <functional>
#include <string>

namespace vorn {

class CMangaDocument;
class CMangaHistory;
struct TEditContext;

// Merges the document's layers into one 32-bit layer holding the composite,
// after recording the whole document in the history (when given) under
// undoName. Without preserveUnmerged the document is replaced by that
// one layer. With it the composite goes into a new bottom layer, the layers
// that went into it are deleted and folders left empty go too. False when
// the merge did not complete: before the record, for a full layer table with
// preserveUnmerged or a composite that cannot be allocated (nothing
// changed); after it, for a layer that cannot be allocated, which leaves the
// document as before with preserveUnmerged and without a filled layer
// otherwise (the recorded step brings it back).
// alsoInStep, when given, adds to the merged document within the same step
// and gives whether what it added is whole: false from it, or memory running
// out in it, takes the step back as well (false, or the bad_alloc, then).
[[nodiscard]] bool MergeAllLayers(CMangaDocument& document, CMangaHistory* history, const TFlattenOptions& options,
                                  const std::string& undoName = "", const std::function<bool()>& alsoInStep = {});

// What the Merge All dialog asks for.
struct TMergeAllChoice {
    bool preserveUnmerged = false;
    bool excludeText = false;
    // Lay the composite on the background colour; honoured only while the
    // document shows a solid background, which then becomes the white
    // checkerboard.
    bool onBackground = false;
};

// Layer > Merge All: MergeAllLayers over the canvas (text layers left out
// with excludeText) as one undo step with an empty name, the document marked
// modified. False as MergeAllLayers gives it; the background stays then.
// Needs context.document and context.history.
[[nodiscard]] bool MergeAllLayersCommand(const TEditContext& context, const TMergeAllChoice& choice);

} // namespace vorn
