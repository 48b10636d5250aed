#pragma once
// The view's own composition of a document area into a 32-bit image at one
// reduced level: ground, onion-skin inks, the layer walk (folders, clipping
// groups, masks, halftone dots, the live filter preview in place of the
// current layer), or the complete composite cache in its place; then colour
// management, the transparency checkerboard and the selection overlay.
//
// A document point (X, Y) lands on target pixel ((X - area.x) scale,
// (Y - area.y) scale + yOffset); level n reads every store's reduced level n
// (scale 2^-n). slot -1 runs on the calling thread with slot 0's folder and
// clip buffers; 0..11 on a worker, which writes only its own target, its
// slot's buffers and its slot's row buffers. The document and the filter
// preview must not change while a composition runs.
#include "engine/document/compositor.h"
#include "engine/image/image32.h"
#include "engine/support/rect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorn {

class CDisplayCells;
class CFreeTransform;
class CMangaDocument;
class CMangaView;

// One display tile for a worker: the whole target, at vertical offset 0.
struct TComposeTask {
    CMangaView* view = nullptr;
    CImage32* target = nullptr;  // null: the task does nothing
    TRect area;
    int level = 0;
    double scale = 1.0;
    std::uint8_t skipVectorLayers = 0;
};

// ParallelFor body; param is a TParallelFuncParam whose item is a
// TComposeTask. The task's slot is its place in the batch.
void ComposeStripTask(void* param);

// The reduced levels the walk reads (layers', their edge results', the
// selection's, the onion-skin inks' and the top images') and the material
// overlays recomputed where an earlier update could not make a tile, so
// that a view never keeps showing a hole or the pixels from before a
// change; what still cannot be made whole is tried again next time. On the
// thread that owns the document, before a walk. True when something was
// recomputed: pictures kept from earlier walks may then be stale. paced:
// for a caller that composes again and again (the canvas): within a second
// of a try that left something of this document incomplete nothing of it is
// tried, and false; other documents are tried as usual.
bool MendShownLevels(CMangaDocument& document, bool paced = true);

// What a layer walk draws besides the layers' own pixels.
struct TLayerWalk {
    // The filter preview in place of the current layer; vector layers from
    // the view's display rasters.
    bool displayExtras = true;
    // Raster stores drawn (a scale between levels draws none).
    bool drawRaster = true;
    bool skipVectorLayers = false;
    // Vector layers from their reduced preview images, at the layer's place.
    bool vectorPreviews = false;
    // The held cells of the walk's target, or null when the target holds its
    // pixels. Draws into other images never use them.
    CDisplayCells* cells = nullptr;
};

class CViewCompositor {
public:
    explicit CViewCompositor(CMangaView* owner) : view(owner) {}
    CViewCompositor(const CViewCompositor&) = delete;
    CViewCompositor& operator=(const CViewCompositor&) = delete;

    // Ground, layers (or the complete composite cache), colour management,
    // checkerboard and selection overlay.
    void Compose(CImage32& target, const TRect& area, unsigned level, double scale, bool skipVectorLayers, int slot,
                 int yOffset);
    // Inks and the layer stack over what the target holds (through its held
    // cells when given; they stay held).
    void ComposeTile(CImage32& target, const TRect& area, unsigned level, double scale, bool skipVectorLayers,
                     int slot, int yOffset, CDisplayCells* cells = nullptr);
    // The layer stack alone (no ground, no inks) over what the target holds.
    void WalkLayers(CImage32& target, const TRect& area, unsigned level, double scale, const TLayerWalk& walk,
                    int slot, int yOffset);
    // Bands of the target composed in place on worker threads (slots 0..11),
    // each band taken from a shared counter; equal to one Compose of the
    // whole target. A target whose rows are not back to back is composed on
    // the calling thread.
    //
    // With columns given, a band composes only the target columns x0 ..
    // x1 - 1 it names for the band's rows (through an image of that width)
    // and paints the rest of the band in the view's surround grey; a band it
    // names no columns for is all grey.
    void ComposeParallel(CImage32& target, const TRect& area, unsigned level, double scale, bool skipVectorLayers,
                         const std::function<bool(int top, int rows, int& x0, int& x1)>* columns = nullptr);
    // The document's top images over the target; returns their count.
    int Finish(CImage32& target, const TRect& area, unsigned level, double scale);

    // For a display made of 128 x 128 tiles: the part of the tile target
    // beyond the document's right and bottom edges painted with the view's
    // surround grey, when the tile's area reaches past them.
    void FillBeyondEdges(CImage32& target, const TRect& area, double scale) const;
    // Compose, then FillBeyondEdges.
    void ComposeWithEdgeFill(CImage32& target, const TRect& area, unsigned level, double scale, bool skipVectorLayers,
                             int slot, int yOffset);

    // Compositions that left part of their area out, since the compositor
    // was made, because a folder's or a clipping group's buffer could not be
    // had. Any thread.
    std::uint32_t ShortComposes() const { return shortComposes_.load(std::memory_order_relaxed); }
    // Also for a display tile the view could not compose at all.
    void NoteShortCompose() { shortComposes_.fetch_add(1, std::memory_order_relaxed); }

    // --- The area a render could not draw whole (the view's thread) -------
    // A render that composed short leaves its document area to be drawn
    // again by a later one: the canvas is not drawn again by itself once
    // memory is back. After a render composed `area`: a short one adds it
    // to the pending area; a whole one settles the pending area when it
    // covers it, or covered all the view shows (everyShown).
    void NoteComposed(const TRect& area, bool whole, bool everyShown);
    const TRect& PendingArea() const { return pendingArea_; }
    // Whether a render should draw the pending area again now: not within a
    // second of a try that left it pending, as while memory stays short
    // each try would compose it in vain.
    bool PendingRedrawDue() const;
    // After a render that tried the pending area again.
    void NoteRetried();

    // The free transform's moving or transformed pixels over the current
    // layer, into the layer's destination with its operation.
    void DrawLifted(const CFreeTransform& lifted, std::uint32_t kind, const TRect& area, unsigned level, double scale,
                    int yOffset, CImage32& dest, TPaintOp32& op) const;

    CMangaView* view = nullptr;
    // Resampling of transformed floating pixels: 0 nearest, 1 bilinear,
    // 2 bicubic.
    int interpolation = 0;
    // Compose keeps uniform cells of the target as one colour until real
    // pixels reach them (display_cells.h). Off, every draw writes pixels at
    // once through the plain blits: the same bytes, the path the cells are
    // tested against.
    bool holdCells = true;

private:
    // Per worker slot: the part of a band ComposeParallel composes when it
    // is given columns.
    std::vector<CImage32> bandParts_;
    std::atomic<std::uint32_t> shortComposes_{0};
    TRect pendingArea_;
    CMangaCompositor::TMendPace retryPace_;
};

} // namespace vorn
