#pragma once
// What the text dialog's openers do when it closes with OK: the undo step,
// the final style, the rendering and the layer's name. The dialog's
// previews have already been written into the layer; each function first
// puts back the state from before the dialog, so the undo step holds that.
// Application thread only.
#include <string>

namespace vorn {

class CMangaDocument;
class CMangaHistory;
class CMangaLayer;
struct TTextStyle;

inline constexpr char kUndoAddText[] = "Layer (Add Text)";
inline constexpr char kUndoText[] = "Text";

// A new text layer at layerIndex (added by the text tool) takes the style:
// the step "Layer (Add Text)" is recorded, the text rendered and the layer
// named after the first line. False, nothing recorded, when the index is
// not a text layer. A text that cannot be drawn whole, or memory running out
// before the step stands, takes the layer out again as a Cancel would (the
// layer below it active) with nothing recorded, and the call ends with a
// bad_alloc, as memory running out does.
[[nodiscard]] bool CommitNewTextLayer(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                      const TTextStyle& style);
// An existing text layer: `before` (the copy kept when the dialog opened)
// recorded as the step "Text", the layer restored from it, then given the
// style. False, nothing recorded, when the index is not a text layer. A
// step that cannot hold the copy leaves the layer as it is; a layer that
// cannot be restored or a text that cannot be drawn whole is put back as
// `before`; either way nothing is recorded and the call ends with a
// bad_alloc.
[[nodiscard]] bool CommitTextLayerEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                       const CMangaLayer& before, const TTextStyle& style);
// A text object of a vector layer: recorded as the step "Text" as drawn
// from `saved` (its style when the dialog opened), then given the style and
// drawn. False when the object is not a text object. A copy drawn from
// `saved` or a step that cannot be had leaves the object as it is; a new
// text that cannot be drawn whole is put back drawn from `saved`; either
// way nothing is recorded and the call ends with a bad_alloc.
[[nodiscard]] bool CommitTextObjectEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                        int objectIndex, const TTextStyle& saved, const TTextStyle& style);

} // namespace vorn
