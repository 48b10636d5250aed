#pragma once
// Animation frames of a layered document: every top-level layer or folder is
// one frame, numbered from 0 upwards in layer order, bottom first. While the
// onion skin is enabled a whole-document composite shows only the current
// frame (and frame 0 too when it is the base frame); the canvas paints the
// previous frame's ink in red and the next frame's in green over it.
//
// Application thread only.
#include "engine/image/image8.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

#include <cstdint>
#include <vector>

namespace vorn {

class CMangaDocument;
class CMangaLayer;

constexpr TBpp32 OnionTintRed() { return 0xffff0000u; }
constexpr TBpp32 OnionTintGreen() { return 0xff00ff00u; }
// Opacity at which the canvas paints the inks in their tints.
constexpr int OnionTintAmount() { return 64; }

class COnionSkin {
public:
    CMangaDocument* document = nullptr;
    bool enabled = false;
    bool showNeighbours = true;
    std::int32_t currentFrame = 0;
    // Frame 0 is shown under every frame.
    bool baseFrame = false;
    // Coverage of frames currentFrame - 1 and currentFrame + 1, with their
    // reduced levels (level 0 is the ink itself). A pyramid is incomplete
    // also when its ink could not be made whole.
    TiledImage8 previousInk;
    TiledImage8 nextInk;
    TTilePyramid8 previousLevels;
    TTilePyramid8 nextLevels;
    // The frames the inks were last built from (-1: cleared).
    std::int32_t previousInkFrame = -1;
    std::int32_t nextInkFrame = -1;

    explicit COnionSkin(CMangaDocument* doc);
    COnionSkin(const COnionSkin&) = delete;
    COnionSkin& operator=(const COnionSkin&) = delete;
    ~COnionSkin();

    // The number of top-level layers below index k (0 for k = 0); -1 for an
    // index outside the table.
    int FrameOfLayer(int k) const;
    // Index of the frame's top-level layer; -1 when there is none.
    int LayerOfFrame(int frame) const;
    int SetCurrentFrameFromLayer(int k);
    bool IsCurrentFrameLayer(int k) const;
    bool ShowsPreviousInk(int k) const;
    bool ShowsNextInk(int k) const;
    // Layer index of the frame after (before) the active layer's frame; -1
    // at the ends or with fewer than two frames.
    int NextFrameIndex() const;
    int PrevFrameIndex() const;

    // --- Inks -------------------------------------------------------------------
    // Rebuilds previousInk from the frame before layer k's frame and nextInk
    // from the one after it; a missing frame clears its ink. Called when
    // the active layer changes; edits of a neighbour frame show at the next
    // call.
    void UpdateNeighbourFrames(int k);
    void BuildFrameInk(int frame, TiledImage8& ink, TTilePyramid8& levels);
    // The layer's render (its visibility, opacity and mode not applied; a
    // folder as its contents' composite) as ink amounts, (255 - luminance)
    // weighted by alpha, uniform tiles compacted, levels rebuilt. Where a
    // tile or a buffer of the render could not be had, the levels are left
    // incomplete.
    void BuildInk(CMangaLayer& layer, TiledImage8& ink, TTilePyramid8& levels);
    // The inks whose levels are incomplete built again from their frames;
    // true when both are whole now.
    bool MendInks();
    // Empties the ink, keeping its size, and its levels.
    void ClearInk(TiledImage8& ink, TTilePyramid8& levels);
};

// The layer indexes of the frames' top-level layers, in frame order.
class TFrameList {
public:
    std::vector<std::int32_t> items;

    void Build(const COnionSkin& skin);
    // Build; then, with the base frame on and at least two frames, the first
    // entry is taken out into *baseIndex (which is 0 otherwise).
    void BuildWithoutBase(const COnionSkin& skin, int* baseIndex);
    int Count() const { return static_cast<int>(items.size()); }
    int operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
};

} // namespace vorn
