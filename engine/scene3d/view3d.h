#pragma once
// The camera through which a 3D scene is seen, the viewport it is drawn
// into, and the drawing of the scene as a wire-frame of perspective guides.
//
// The camera orbits a target point: the eye sits `distance` behind it along
// the line of sight turned by pitch rx and yaw ry; the roll rz turns the
// picture on screen. Camera space: eye at the origin, +z along the line of
// sight, +x right, +y up. Screen space: pixels of the target image, y down.
// The projection scales by the viewport's diagonal, not its half width.
//
// There is no depth buffer: objects are drawn back to front by the depth of
// one point each, and optionally without back faces. A view does not own its
// scene or its label images. Application thread only.
#include "engine/scene3d/math3d.h"
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <vector>

namespace vorn {

class CImage32;
class C3DObject;
class C3DScene;

struct T3DGuideSegment {
    TPointD a;
    TPointD b;
    double value = 0.0;
};

// The far marker: the horizon point's distance, the stage's depth key and
// the starting minimum of searches.
constexpr double k3DFar = 999999999.9;

// The most segments one drawing of a scene draws, shadow faces counted by
// their edges. A full scene built in the panel (1024 stairways of five
// steps at its largest divisions, 100) draws some two million; the stop
// keeps the counts a file may give for objects, steps and divisions from
// multiplying into minutes of drawing.
constexpr std::int64_t k3DMaxSegments = 4'000'000;

class C3DView {
public:
    TVector3 eye;
    double ry = 0.0;
    double rx = 0.0;
    double rz = 0.0;
    double angle = 90.0;
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;
    double distance = 600.0;
    C3DScene* scene = nullptr;
    const CImage32* labelX = nullptr;
    const CImage32* labelY = nullptr;
    const CImage32* labelZ = nullptr;
    std::vector<T3DGuideSegment> guideSegments;
    TPointList vanishingPoints;
    std::vector<double> parallelAngles;
    bool collectGuides = true;
    bool dimUnselected = false;
    double nearZ = 2.0;
    bool culling = false;
    bool shadowing = true;
    TRect viewport{0, 0, 640, 480};
    double diagonal = 0.0;
    double focal = 1.0;
    double roll = 0.0;
    // Segments drawn since DrawPerspectiveGuides began; none are drawn once
    // it reaches k3DMaxSegments.
    std::int64_t segmentsDrawn = 0;

    C3DView();

    void UpdateEye();
    void ResetCamera();
    void SetScene(C3DScene* s) { scene = s; }
    // Looks through a camera object.
    void SetCamera(const C3DObject& cameraObject);
    void CopyCamera(const C3DView& other);
    // The camera and the culling and shadowing flags.
    void CopyFrom(const C3DView& other);
    bool CameraEquals(const C3DObject& cameraObject) const;

    void SetViewport(const TRect& rect);
    void GetViewMatrix(TMatrix4& out) const;
    // The object's placement as this view draws it (a billboard takes the
    // view's yaw).
    void GetObjectMatrix(const C3DObject& object, TMatrix4& out) const;
    void Project(const TVector3& p, double& outX, double& outY) const;
    // Moves the nearer end onto the near plane; false when the segment lies
    // wholly in front of it.
    bool ClipToNear(TVector3& a, TVector3& b) const;

    // --- Drawing (view3d_render.cpp) ----------------------------------------
    // The whole scene: horizon, objects back to front, the current mesh's
    // bounding box and, into shadowImage (may be null), the shadows.
    void DrawPerspectiveGuides(CImage32* image, CImage32* shadowImage, const TRect& rect);
    void DrawObject(CImage32* image, const TRect& rect, const C3DObject& object, bool isCurrent);
    void DrawObjectShadow(CImage32* shadowImage, const TRect& rect, const C3DObject& object, bool isCurrent);
    void DrawShadow(CImage32& shadowImage, const TRect& rect, const C3DObject& object, bool isCurrent);
    // The object under (x, y), else the stage, else -1.
    int PickObject(const TRect& rect, double x, double y);
    void DrawSegment(CImage32& image, TVector3 a, TVector3 b, TBpp32 colour, int style);
    // The lines from p1-p2 to p3-p4 that cut the face into n parts. Where n
    // lines would fall less than a quarter of a pixel apart all along both
    // edges, only as many are drawn as fall a quarter of a pixel apart where
    // perspective spreads them most: they cover the same pixels, only the
    // tenth lines' darker shade falls on others of them.
    void DrawDivisionLines(CImage32& image, const TVector3& p1, const TVector3& p2, const TVector3& p3,
                           const TVector3& p4, TBpp32 colour, int n);
    // The parts DrawDivisionLines cuts the edges p1-p2 and p3-p4 into at
    // most: a quarter of a pixel each where the projection stretches them
    // most.
    int VisibleDivisions(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TVector3& p4) const;
    void DrawAxisLabel(CImage32& image, const TVector3& a, const TVector3& b, int axis) const;
    void FillPolygon(CImage32& image, const TVector3* points, int count, TBpp32 colour);

private:
    bool SegmentsSpent() const { return segmentsDrawn >= k3DMaxSegments; }
    // Takes segments from the drawing's allowance; false, leaving it spent,
    // when fewer are left.
    bool Spend(int segments);
    void ProjectPoint(const TVector3& p, TPointD& out) const { Project(p, out.x, out.y); }
    // Pixels per unit of the parameter along a-b where its projection is
    // stretched most, at the nearer end; negative for a segment reaching
    // before the near plane, which its projection does not measure.
    double ProjectedStretch(const TVector3& a, const TVector3& b) const;
    void CollectFaceGuides(const TVector3 c[4]);
};

// Style 1 a one-pixel line, style 2 a two-pixel one; others draw nothing.
void DrawGuideLine(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour, int style,
                   std::uint8_t opacity = 255);
// The line drawn twice, the copy one pixel down when it runs more
// horizontally than vertically, else one pixel right.
bool DrawBoldLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour,
                    std::uint8_t opacity);
int DominantAxis(double dx, double dy, double dz);
int ThirdAxis(int a, int b);

} // namespace vorn
