#pragma once
// Where a canvas view shows its document: a zoom from the engine's zoom-step
// table, a scroll offset, a rotation and a horizontal mirror, plus the split
// of a zoom into the reduced level the display is composed from and the
// scale still to apply afterwards.
//
// Three spaces: document pixels, view pixels (the view's display image) and
// widget pixels (view pixels divided by ViewScale). The scroll is the offset,
// in view pixels and before the rotation, of the document centre from the
// view centre. GUI thread only.
#include "engine/support/numeric.h"
#include "engine/support/rect.h"

#include <vector>

namespace vorn {

class CMangaView;
class CViewTransform;

// The reduced level that serves a zoom: factor 2^-level, residual zoom /
// factor. Level -1 (factor 1, residual 1) when the zoom lies below every
// level, which only a zoom set past the table's clamp can do.
struct TDisplayLevel {
    double factor = 1.0;
    double residual = 1.0;
    int level = 0;

    static TDisplayLevel FromZoom(double zoom);
    static TDisplayLevel FromTransform(const CViewTransform& transform);
};

// The scale of the work image for a zoom and the residual left for the turn
// stage: above 1 the smallest power of two 2..64 at least the zoom (128 past
// 64), otherwise the level's factor and residual.
struct TWorkScale {
    double scale = 1.0;
    double residual = 1.0;
};
TWorkScale WorkScaleFor(double zoom);

struct TZoomStepResult {
    double entry = 1.0;
    int index = 0;
    bool exact = false;
};

class CViewTransform {
public:
    explicit CViewTransform(CMangaView* owner) : view(owner) {}
    CViewTransform(const CViewTransform&) = delete;
    CViewTransform& operator=(const CViewTransform&) = delete;

    // Zoom, scroll, angle and mirror; the owner stays.
    void CopyFrom(const CViewTransform& other);

    // The zoom-step table of the owner's document settings, or the built
    // table when there are none.
    const std::vector<double>& ZoomSteps() const;
    void SetZoom(double z);
    TZoomStepResult FindZoomStep(double z) const;
    double GetZoomStep(int i) const;
    void ZoomIn();
    void ZoomOut();

    void ScrollBy(double dx, double dy);
    void SetScroll(double x, double y);
    // Below zoom 1 the scroll is kept whole, so that reduced levels land on
    // whole pixels.
    void RoundScroll();
    // Kept in [0, 2 pi): one correction each way.
    void SetAngle(double r);
    void RotateBy(double r);
    // Angles within 2 degrees above 0 become 0.
    bool SnapAngleToZero();
    bool IsTransformed() const { return angle != 0.0 || mirrorX != 1.0; }
    bool IsMirrored() const { return mirrorX != 1.0; }
    // A drag in view pixels, turned into the unrotated scroll.
    void ScrollByRotated(double dx, double dy);

    // The maps that ignore angle and mirror; sizes from the view's fields.
    void ViewToDocFlat(double x, double y, double& outX, double& outY) const;
    void DocToViewFlat(double x, double y, double& outX, double& outY) const;
    TRect ViewRectToDocFlat(const TRect& r) const;
    TRect DocRectToViewFlat(const TRect& r) const;
    void ScaleOffsetPoint(double ox, double oy, double x, double y, double& outX, double& outY) const;
    void ScaleWithScrollOffset(double x, double y, double& outX, double& outY) const;

    CMangaView* view = nullptr;
    double zoom = 1.0;
    double scrollX = 0.0;
    double scrollY = 0.0;
    double angle = 0.0;
    double mirrorX = 1.0;

private:
    double DocWidth() const;
    double DocHeight() const;
};

// (scale x - scale origin.x, scale y - scale origin.y).
void DocToTileSpace(double x, double y, double scale, const TRect& origin, double& outX, double& outY);

// The document area the view shows, clipped to the document.
TRect GetVisibleDocRect(const CMangaView& view);

// p snapped onto the nearest multiple of 45 degrees around o when within 5
// degrees of it, at the same distance.
void SnapDirection45(double ox, double oy, double& px, double& py);
void SnapDirection45InView(const CMangaView& view, double ox, double oy, double& px, double& py);
void SnapPointIf(bool flag, const CMangaView& view, int ox, int oy, int& px, int& py);
void SnapPointUnless(bool flag, const CMangaView& view, int ox, int oy, int& px, int& py);

} // namespace vorn
