#pragma once
// What lies over the picture in a canvas window, drawn into the view's
// images: the grid and pixel grid and the drawing guides of the active snap
// kind (document-aligned, into the unrotated backdrop at the work scale),
// the document's guide lines and the curve guide with its on-canvas
// controls (view pixels), the handles of selected vector objects, and the
// two rulers along the top and left edges of the view. The curve guide's
// drawing also refreshes what the pointer and the strokes use of it: the
// smoothed curve in view pixels and the rectangles of its panel and scale
// handles. GUI thread only, inside the view's render.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <memory>

namespace vorn {

class CMangaLayer;
class CMangaVectorObject;
class CMangaView;
struct TSnapSettings;

inline constexpr int kSnapOverlayIcons = 5;
// Thickness of the rulers, view pixels.
inline constexpr int kRulerThickness = 20;

class CSnapOverlay {
public:
    explicit CSnapOverlay(CMangaView* owner);

    // Icons of the material button bar; slots past the last are ignored.
    // False, the slot's icon kept, when the copy could not be made.
    [[nodiscard]] bool SetGuideImage(int slot, const CImage32& image);
    void SetClipRect(const TRect& r) { clipRect = r; }
    // The view position of the document's centre.
    void ViewCentre(double& x, double& y) const;

    // --- Marks in view pixels of document points ---------------------------------
    // A two-tone guide line, thicker at larger interface scales; inside
    // clipRect when one is set.
    void DrawGuideLine(CImage32& image, const TPointD& p, const TPointD& q, std::uint8_t opacity = 128) const;
    // The smooth curve through the points (a guide line for two).
    void DrawSmoothCurve(CImage32& image, const TPointList& points, std::uint8_t opacity = 128) const;
    // A square handle, black rim and white centre (swapped when inverted).
    void DrawHandle(CImage32& image, const TPointD& p, bool inverted) const;
    // The document's guide lines; nothing when skip is set or the settings
    // hide them.
    void DrawDocumentGuides(CImage32& image, bool skip) const;

    // --- Document-aligned marks (image at the work scale, origin at
    // backdropOriginX/Y of the view) -------------------------------------------------
    // The pixel grid or the grid inside area, drawn only on image rows
    // rowFrom .. rowTo - 1: bands of rows drawn apart (at once, on several
    // threads) give the bytes of one draw over all rows.
    void DrawGridRows(CImage32& image, const TRect& area, int rowFrom, int rowTo) const;
    // The base-point marker and the guides of the parallel, crisscross,
    // four-point, radial and circle kinds; nothing while quick or when the
    // tool is not a pen or the select pen.
    void DrawSnapGuides(CImage32& image, const TRect& area, bool quick) const;

    // --- Comic page (snap_comic_guide.cpp) --------------------------------------------
    // A line of the page guides: (x0, y0) and (x1, y1) are laid out in the
    // unrotated view about the view centre and turned with the view; thick
    // lines are two pixels wide. Nothing outside clipRect (when set).
    void DrawViewLine(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour,
                      std::uint8_t opacity, bool thick) const;
    // The frames of the document's comic page (bleed, finished and inner
    // frames, the spine of a spread, centre crosses) and its crop marks.
    void DrawComicGuide(CImage32& image) const;
    void DrawCropMarks(CImage32& image) const;

    // --- View-space marks ------------------------------------------------------------
    // The curve guide with its points, its controls and the pivot cross.
    void DrawCurveGuide(CImage32& image, const TRect& area, bool skip) const;
    // The curve guide and the document's guide lines: what the turn stage
    // of a render asks for.
    void DrawViewMarks(CImage32& image, const TRect& area, bool quick) const;
    // Marks of the selected vector objects of the layer; inverted handles
    // when more than one is selected.
    void DrawLayerVectorMarks(CImage32& image, const CMangaLayer& layer) const;
    void DrawVectorObjectMarks(CImage32& image, const CMangaVectorObject& object, bool inverted) const;
    // While the path tool is current: the frames of the layer's material
    // items, the handles of the current one and its button bar, whose
    // rectangle the tools hit-test (snap_material_marks.cpp).
    void DrawMaterialMarks(CImage32& image, const CMangaLayer& layer) const;

    // --- Rulers (snap_rulers.cpp) ---------------------------------------------------
    // Both ruler images drawn anew: millimetre ticks along the document's
    // axes from the view position of the document's origin, longer at half
    // and whole centimetres, and the pointer's mark (the view commands'
    // cursor position). White on black along the top in a mirrored view.
    // Blank (background only) while the engine settings switch the ticks
    // off. The view sizes the images (width x 20 and 20 x height).
    void DrawRulers();

    CMangaView* view = nullptr;
    // Written by each drawing of the material marks.
    mutable TRect buttonBarRect;
    bool showHandles = true;
    CImage32 buttonIcons[kSnapOverlayIcons];
    TRect clipRect;
    std::unique_ptr<CImageView> horizontalRuler;
    std::unique_ptr<CImageView> verticalRuler;

private:
    TSnapSettings* Snap() const;
    // Interface size factor: UI scale times view scale.
    double SizeFactor() const;
    // A document point in the document-aligned image.
    TPointD ToImage(double x, double y) const;
    TPointD ToView(double x, double y) const;
    // clipRect, or the whole image while it is empty.
    TRect ClipArea(const CImage32& image) const;
    void DrawBaseMarker(CImage32& image, const TSnapSettings& snap) const;
    void DrawParallelGuide(CImage32& image, const TSnapSettings& snap) const;
    void DrawCrisscrossGuide(CImage32& image, const TRect& area) const;
    void DrawFourPointGuide(CImage32& image, TSnapSettings& snap) const;
    void DrawRadialGuide(CImage32& image, const TSnapSettings& snap) const;
    void DrawCircleGuide(CImage32& image, const TRect& area, const TSnapSettings& snap) const;
    void DrawCurveControls(CImage32& image, TSnapSettings& snap, TRectD box) const;
    // Screen pixels of a length in centimetres at the current zoom.
    double ScreenCm(double cm) const;
    void DrawCentredRect(CImage32& image, double cx, double cy, double widthCm, double heightCm) const;
    void DrawCentreCross(CImage32& image, double cx, double cy) const;
};

// An anti-aliased filled disc: pixels wholly inside take the opacity, edge
// pixels the share of a 5 x 5 sub-sample grid inside; a radius outside
// 0 < r <= 1000 draws nothing.
void DrawRoundDab32(CImage32& image, TBpp32 colour, std::uint8_t opacity, double cx, double cy, double r);

} // namespace vorn
