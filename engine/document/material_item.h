#pragma once
// One material item of a layer: a placed bitmap, a rectangular panel frame
// or a polygonal panel frame. Items live above the layer's pixels without
// being part of them; the layer's material list renders them into its
// overlay. Plain records: tools, the file reader and the undo history read
// and write the fields directly.
#include "engine/image/image32.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"

#include <cstdint>

namespace vorn {

// Values of CMangaMaterial::type.
enum EMaterialType : std::int32_t {
    kMaterialBitmap = 0,
    kMaterialFrameRect = 1,
    kMaterialFramePoly = 2,
};

// The most points a polygonal frame holds. Each is stored as two attributes
// of the frame's one element in the native file, whose reader refuses
// elements with many more; a cut through a frame adds two points, so
// hundreds of cuts through one panel would be needed to come near this.
inline constexpr int kMaxFramePoints = 500;

// Placement and shape of an item, copied whole into and out of items. Every
// item carries all fields; each kind reads only its own.
struct TMaterialState {
    // Bitmap: image centre in document pixels, scale per axis, rotation in
    // radians (clockwise on screen, y grows downward).
    double x = 0.0;
    double y = 0.0;
    double mulx = 1.0;
    double muly = 1.0;
    double rot = 0.0;
    // Rectangular frame: two opposite corners.
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 100.0;
    double y1 = 100.0;
    // Polygon frame: vertices, closed implicitly.
    TPointList points;
    TBpp32 color = 0xff000000;
    // Carried with the state and nothing more: no operation reads it and the
    // native file does not store it. What an item offers follows its type.
    bool spareFlag = false;
    // Frame width in pixels.
    int fw = 1;
};

class CMangaMaterial {
public:
    TiledImage32 image;
    // Level 0 is `image` once a bitmap was inserted, null before.
    TTilePyramid32 levels;
    std::int32_t type = kMaterialBitmap;
    TMaterialState state;

    CMangaMaterial();
    CMangaMaterial(const CMangaMaterial&) = delete;
    CMangaMaterial& operator=(const CMangaMaterial&) = delete;
    ~CMangaMaterial();

    void SetPlacement(double x, double y, double mulx, double muly, double rot);
    void SetFrameRect(double x0, double y0, double x1, double y1, int fw);
    void SetFramePolygon(const TPointList& points, int fw);

    // Image position (u, v) placed in the document.
    TPointD Place(double u, double v) const;
    // Bitmap: the placed image corners top-left, top-right, bottom-right,
    // bottom-left; rectangle: its corners in that order; polygon: all (0, 0).
    void GetCorners(TPointD out[4]) const;
    TPointD GetCenter() const;
    // The lowest point; the first of equally low points wins.
    TPointD GetHandlePoint() const;
    // Corners and edge midpoints clockwise from the top-left; empty for a
    // polygon frame, whose handles the tool derives from its points.
    TPointList GetHandles() const;
    // Distance from the centre against the unscaled half size, per axis.
    void RelativeExtent(double px, double py, double& rx, double& ry) const;
    // Frame corners ordered and rounded to whole pixels.
    void NormalizeFrame();
    bool HasIdentityPlacement() const;
    bool HitTest(int px, int py) const;
    // The image pixel under the document point, 0 outside the image.
    TBpp32 PixelAt(int px, int py) const;
    // The image's levels sized and recomputed; they stay incomplete when a
    // level cannot be sized or a tile made.
    void RebuildLevels();
    // Bytes of the allocated tiles of the image and its levels.
    int MemoryUse() const;
    // The placed image's corners, the rectangle's or the polygon's points.
    TPointList Outline() const;
};

} // namespace vorn
