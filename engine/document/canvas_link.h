#pragma once
// The canvas view a document is shown in, as the change notices, the undo
// steps and the editing commands below the view reach it: they redraw it
// and map points through it, nothing more. The canvas view implements it; a
// command or an undo step without a view is given null. Application thread.
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

struct TRedrawOptions {
    // Interactive render: the tile cache and the margin buffer may be used,
    // nothing off the right angles is smoothed, handles are left out.
    std::uint8_t quick = 0;
    // With quick: straight into the display image, no smoothing.
    std::uint8_t noScrollReuse = 0;
    // With quick: the margin buffer is rendered anew even when it could be
    // shifted.
    std::uint8_t forceFullRender = 0;
    // Vector layers composed and smoothing allowed.
    std::uint8_t fullQuality = 0;
    std::uint8_t finishStep = 0;
    // Queue the changed view rectangle as a paint patch.
    std::uint8_t reportDirty = 0;
    // Out: the view rectangle the render changed.
    TRect updated;
};

// The six flags in field order; updated starts empty.
inline TRedrawOptions MakeRedrawOptions(bool quick, bool noScrollReuse, bool forceFullRender, bool fullQuality,
                                        bool finishStep, bool reportDirty)
{
    TRedrawOptions o;
    o.quick = quick ? 1 : 0;
    o.noScrollReuse = noScrollReuse ? 1 : 0;
    o.forceFullRender = forceFullRender ? 1 : 0;
    o.fullQuality = fullQuality ? 1 : 0;
    o.finishStep = finishStep ? 1 : 0;
    o.reportDirty = reportDirty ? 1 : 0;
    return o;
}

class ICanvasLink {
public:
    virtual ~ICanvasLink() = default;

    virtual void Redraw() = 0;
    // View pixels.
    virtual void RedrawRect(int x, int y, int w, int h, TRedrawOptions& options) = 0;
    virtual void InvalidateTiles() = 0;
    // Every vector layer's display raster when index is -1, else only that
    // layer's.
    virtual void UpdateVectorLayers(int index) = 0;
    // Scrolls the document's middle to the view's middle.
    virtual void CenterDocument() = 0;
    // Drops what the live preview of a pending fill shows.
    virtual void ClearFilterPreview() = 0;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Document pixels to view pixels and back through the view's transform,
    // ignoring its angle and mirror. False, the outputs untouched, while the
    // view has no transform.
    virtual bool DocToViewFlat(double x, double y, double& outX, double& outY) const = 0;
    virtual bool ViewToDocFlat(double x, double y, double& outX, double& outY) const = 0;
    // The view's scale and its rotation in radians; 1 and 0 without a
    // transform.
    virtual double Zoom() const = 0;
    virtual double Angle() const = 0;
};

} // namespace vorn
