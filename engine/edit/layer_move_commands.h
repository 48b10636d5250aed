#pragma once
// The commit of a move made with the move tool, and the nine-position
// alignment of the layer menu. While the user drags, the move tool adds the
// drag to each moving layer's pending move offset; the commit turns the
// rounded pending offsets into real moves with one undo step and sets them
// back to zero. They need context.document and context.history.
// Application thread.
namespace vorn {

struct TEditContext;

// How far a layer move went against how far it was asked to go: a raster
// layer's content stops where the largest store a move may make can hold
// it, so a move may go part of the way or not at all.
struct TMoveReach {
    int askedX = 0;
    int askedY = 0;
    int movedX = 0;
    int movedY = 0;

    bool CutShort() const { return movedX != askedX || movedY != askedY; }
    bool Refused() const { return CutShort() && movedX == 0 && movedY == 0; }
};

// The active layer's pending offset rounded (floor of v + 0.5). (0, 0):
// nothing, 0x100. A plain layer moved alone (not a folder, no link group,
// at most one layer selected) is recorded as "Move Layer" or "Move Text"
// (kind 23); a hidden or locked one refuses with 0. Otherwise every moving
// layer with a pending offset moves, recorded as "Move Layers" (kind 26),
// layers locked in the tree staying where they are. Pending offsets are
// reset in both cases. Returns 0x121 after a commit. A vector layer moved
// alone moves its selected, visible objects as "Move Vector" (kind 32), and
// refuses with 0 when none may be edited; in a set it moves all of them.
// With snapVectors the objects moved alone then go through the document's
// snap settings (whole pixels, the shown grid) at the view's zoom; a snap
// that does not shift every object alike is recorded with the objects'
// whole state instead (kind 27 for one object, the document for several),
// so undo still restores them exactly. A raster layer's move is cut down,
// axis by axis, to the farthest its content can go within the largest store
// a move may make (for a set, the farthest every moved layer can go), so the
// step records the move the pixels made; a move that cannot go at all
// records nothing.
int CommitLayerMove(const TEditContext& context, bool snapVectors);
int CommitLayerMoveAndReset(const TEditContext& context, bool snapVectors);
// The move CommitLayerMove would record for the pending offsets as they
// are now, asked and cut down alike, changing nothing; asked equals moved
// where the commit cuts nothing down (vector objects, text, a layer that
// refuses every move). Reads the content bounds of the layers it would cut.
TMoveReach PendingMoveReach(const TEditContext& context);
// (dx, dy) added to the moving layers and committed at once; how far that went.
TMoveReach MoveLayersBy(const TEditContext& context, int dx, int dy);
// The active layer's content (a folder: the content of its visible,
// unlocked layers) moved to one of nine places of the canvas, 0..8 row by
// row from the top-left: "Align Layer", "Align Text" (kind 23), or for a
// folder "Move Layers". Nothing is recorded when it already sits there, for
// vector layers, for a layer hidden or locked in the tree, or while the
// engine is busy or the document locked. How far the content went; nothing
// asked when nothing was to move.
TMoveReach AlignLayers(const TEditContext& context, int position);

} // namespace vorn
