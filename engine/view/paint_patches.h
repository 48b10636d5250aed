#pragma once
// The hand-over between a view, which renders, and its canvas widget, which
// paints: each patch names one of the view's images and the rectangle of it
// (view pixels) that holds new pixels. The widget paints every patch from
// its own image and then clears the list.
//
// The list is bounded at 32 patches. A burst past that is never dropped: the
// list collapses to one whole-image patch for each image it names, so the
// widget repaints more than it strictly needs but misses nothing.
// GUI thread only.
#include "engine/support/rect.h"

#include <vector>

class QPainter;

namespace vorn {

class CImage32;

struct TPaintPatch {
    CImage32* image = nullptr;  // not owned: an image of the view
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class TPaintPatchList {
public:
    static constexpr int kMaxPatches = 32;

    void Add(CImage32* image, int x, int y, int width, int height);
    int Count() const { return static_cast<int>(patches_.size()); }
    const TPaintPatch& Get(int i) const { return patches_[static_cast<std::size_t>(i)]; }
    // Union of all patch rectangles; the empty rectangle for an empty list.
    TRect Bounds() const;
    // Null for an empty list.
    CImage32* FirstImage() const;
    // Keeps the capacity.
    void Clear() { patches_.clear(); }

private:
    void Collapse(CImage32* image);

    std::vector<TPaintPatch> patches_;
};

// Draws every patch's rectangle from its own image (views over Qt or DIB
// buffers; other images are converted for the one draw) at the same place.
// Nothing without a painter.
void PaintPatches(QPainter* painter, const TPaintPatchList& list);

} // namespace vorn
