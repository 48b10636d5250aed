#pragma once
// What the text dialog's openers do when it closes with OK: the undo step,
// the final style, the rendering and the layer's name. The dialog's
// previews have already been written into the layer; each function first
// puts back the state from before the dialog, so the undo step holds that.
// Application thread only.
#include <functional>
#include <string>

namespace vorn {

class CMangaDocument;
class CMangaHistory;
class CMangaLayer;
class CMangaVectorObject;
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
// step that cannot hold the copy, a layer that cannot be restored or a
// text that cannot be drawn whole: `before` is exchanged back in
// (ExchangeTextLayer), so the layer is as before the dialog whatever
// memory is left, nothing is recorded and the call ends with a bad_alloc.
[[nodiscard]] bool CommitTextLayerEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                       CMangaLayer& before, const TTextStyle& style);
// A text object of a vector layer: recorded as the step "Text" as drawn
// from `saved` (its style when the dialog opened), then given the style and
// drawn. False when the object is not a text object. A copy drawn from
// `saved` or a step that cannot be had leaves the object as it is; a new
// text that cannot be drawn whole is put back drawn from `saved` (that
// copy exchanged in); either way nothing is recorded and the call ends
// with a bad_alloc.
[[nodiscard]] bool CommitTextObjectEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                        int objectIndex, const TTextStyle& saved, const TTextStyle& style);

// The openers keep a whole copy (Assign) of the text layer or text object
// made before the dialog opens. Cancel, or an OK that could not be
// recorded, exchanges it back in: putting the copy back must not need
// memory, or memory running out would leave the previews (or a half
// restored layer) with no undo step. Everything the previews, or a commit
// that stopped part way, may change goes back; the layer or object stays
// the same object, and `kept` ends up holding what it had.
void ExchangeTextLayer(CMangaLayer& layer, CMangaLayer& kept) noexcept;
void ExchangeTextObject(CMangaVectorObject& object, CMangaVectorObject& kept) noexcept;

// How an edit of existing text through the dialog ended.
enum class ETextEditEnd { kNotText, kCancelled, kCommitted, kOutOfMemory };

// The text dialog as the openers run it: given the style when it opens,
// its previews drawing into the layer or object; true on OK with the style
// chosen.
using TTextDialogRun = std::function<bool(TTextStyle& style)>;

// The whole edit of a text layer, or of a vector layer's text object,
// through the dialog: the copy kept before it opens (memory for it running
// out ends the call with a bad_alloc before the dialog opens), the step
// "Text" on OK, the copy exchanged back in on Cancel or when memory ran out
// in the dialog or on OK (kOutOfMemory, nothing recorded: the caller
// refreshes, then says so).
ETextEditEnd EditTextLayerThroughDialog(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                        const TTextDialogRun& dialog);
ETextEditEnd EditTextObjectThroughDialog(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                         int objectIndex, const TTextDialogRun& dialog);

} // namespace vorn
