#pragma once
// One object of a vector layer: a shape, comic frame, line, pressure stroke,
// placed image, text block, comic page guide or 3D scene. A plain record
// (the style, then the geometric and pixel parts) that the file reader, the
// tools, the compositor and the undo history read and write directly.
//
// Coordinates are document pixels, y down. The object refers to its
// document (resolution and size) without owning it; the layer's object list
// owns the object. Text objects keep their style and the pixels the text
// engine drew from it (RenderText); a 3D object owns its scene and draws it
// through its own camera (view3d) as perspective guides inside its box.
//
// Application thread only, except Render, which may run for one object on
// several band tasks at once: it only reads the object, apart from the
// atomic renderTimeMs and, on the calling thread's slot -1 only, the scene
// placement fields.
#include "engine/document/pressure_point.h"
#include "engine/document/vector_style.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/image/tiled_turn.h"
#include "engine/scene3d/view3d.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"
#include "engine/text/text_style.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

class C3DScene;
class CEngineSettings;
struct TSnapSettings;
class CMangaDocument;

// What BuildOutline prepares: handle points in document pixels, the
// polygon and the frame contours in target pixels.
struct TVectorOutline {
    TPointList handles;
    TPointList polygon;
    std::vector<TPointList> contours;

    void Clear()
    {
        handles.Clear();
        polygon.Clear();
        contours.clear();
    }
};

// How an object is drawn into a target image. A document position (x, y)
// lands at (offsetX + scaleX (x + dx), offsetY + scaleY (y + dy)).
struct TVectorRenderParams {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    // 1 anti-aliased, 2 not, anything else the object's own aa.
    std::int32_t aaMode = 0;
    bool collectHandles = false;
    // A pending move, in document pixels.
    double dx = 0.0;
    double dy = 0.0;
    // Leaves out what only helps editing: the page guide's frames and
    // crosses, and the 3D scene.
    bool plain = false;
    bool skipText = false;
    // Frames also show their panel guides (the selected frame while editing).
    bool frameGuides = false;
    // Panel gaps in target pixels.
    std::int32_t gapX = 0;
    std::int32_t gapY = 0;
    // Frame vertex to mark, -1 for none.
    std::int32_t highlightVertex = -1;
};

// The view fills the same record under its own name.
using TVectorDrawParams = TVectorRenderParams;

// An object's pixels and preview turned aside (see PrepareTurn), so that a
// turn of many objects can make every result before it changes any object.
struct TVectorObjectTurn {
    TiledImage32 image32;
    TiledImage8 image8;
    TiledImage1 image1;
    CImage32 preview;
};

class CMangaVectorObject : public TVectorStyle {
public:
    static constexpr int kHandleCount = 8;
    static constexpr int kPreviewSide = 40;

    CMangaDocument* document = nullptr;
    // Depth of an image or text object's pixels: 32, 8 or 1; 0 before.
    std::int32_t bpp = 0;
    TiledImage32 image32;
    TiledImage8 image8;
    TiledImage1 image1;
    TTilePyramid32 levels32;
    TTilePyramid8 levels8;
    TTilePyramid1 levels1;
    std::vector<std::uint8_t> attachment;
    std::wstring attachmentLabel;
    // Placement of the last 3D render: the target area it covered, the
    // document position of the box and the offset of the visible part.
    TRect sceneRect;
    double sceneOriginX = 0.0;
    double sceneOriginY = 0.0;
    double sceneClipX = 0.0;
    double sceneClipY = 0.0;
    // Kind 31: the scene (never null after Make3D) and the camera, view
    // flags and guide lists it is drawn with. The guide lists hold document
    // positions after a display raster was drawn, raster positions after
    // any other render.
    std::unique_ptr<C3DScene> scene;
    C3DView view3d;
    TRect box;
    TPointList points;
    std::vector<TPressurePoint> strokePoints;
    CImage32 preview;
    CImage8 preview8;
    TVectorOutline outline;
    // Milliseconds of the last Render; band tasks may store it at once, so
    // it is atomic (the value is one of their durations).
    std::atomic<std::int32_t> renderTimeMs{0};
    // Turn of rectangle and ellipse outlines about their centre, radians.
    double rot = 0.0;
    // Sum of the turns applied to the points by layer rotations; kept only.
    double totalRotation = 0.0;
    // The text of a kind-12 object.
    TTextStyle textStyle;

    CMangaVectorObject();
    CMangaVectorObject(const CMangaVectorObject&) = delete;
    CMangaVectorObject& operator=(const CMangaVectorObject&) = delete;
    ~CMangaVectorObject();

    void SetDocument(CMangaDocument* doc) { document = doc; }
    // This object becomes a copy of source inside doc; false when a pixel
    // store could not be copied whole.
    [[nodiscard]] bool Assign(const CMangaVectorObject& source, CMangaDocument* doc);

    // 8 for image and text objects of 8 or 1 bits, else 32.
    int PixelDepth() const;

    // --- Shape constructors (vector_object.cpp) ---------------------------------
    void SetRect(double x, double y, double w, double h);
    void SetEllipse(double x, double y, double w, double h);
    // A negative w or h is turned into a positive one at the other edge.
    void SetRectFrame(double x, double y, double w, double h, double width);
    void SetPolygon(const TPointList& list, bool roundCorners, double rate);
    void SetLine(const TPointList& list, bool roundCorners, double rate, double width);
    void SetFrame(const TPointList& list, double width);
    void SetStroke(const std::vector<TPressurePoint>& list, double width, double mValue, bool option);
    // Kind 12 with the text as its name; its pixels come from elsewhere.
    void MakeText(const std::wstring& text);
    // Kind 31 with a 640 x 480 box and a new empty scene shown by view3d.
    void Make3D(const std::wstring& sceneName);
    // The guide lists of the last render turned from raster pixels back into
    // document pixels for a render at scale f.
    void SceneGuidesToDocument(double f);
    void MakeComic(const std::wstring& guideName);
    void SetAttachment(const std::uint8_t* bytes, std::size_t length, const std::wstring& label);

    // --- Grid snapping (vector_object_snap.cpp) -------------------------------------
    // Box kinds move their box's corner, polygons, frames and lines every
    // point to where SnapPoint puts it; strokes and comic pages stay.
    void Snap(const TSnapSettings* snap, const CEngineSettings* grid, double zoom, int dpi);

    // --- Position and geometry (vector_object_geometry.cpp) -----------------------
    void SetPosition(int x, int y);
    int GetX() const { return box.x; }
    int GetY() const { return box.y; }
    void Offset(int dx, int dy);
    void Scale(double fx, double fy, bool keepTopLeft);
    void RotatePoints(double angle, double cx, double cy);
    // The object turned with the page, measured against the document's size
    // before the turn, in two halves: PrepareTurn makes the turned pixels
    // and preview aside, the object untouched, and is false when memory ran
    // out; CommitTurn moves the object and takes them in, allocating
    // nothing. RedrawTurnedPixels then draws a picture's reduced levels and
    // preview again; they are caches, left short when memory runs out.
    [[nodiscard]] bool PrepareTurn(EStoreTurn turn, TVectorObjectTurn& out) const;
    void CommitTurn(EStoreTurn turn, TVectorObjectTurn& turned) noexcept;
    void RedrawTurnedPixels();
    void CenterOnDocument();
    int HandleCount() const { return kHandleCount; }
    TPointD GetHandle(int n) const;
    TRect GetHandleRect() const;
    TRect GetBounds() const;
    void GetCenter(double* x, double* y) const;
    // The outline's handles followed by the midpoints between neighbours.
    TPointList GetOutline() const;
    // Document resolution / dpi (1 without a document or dpi).
    double ResolutionRatio() const;

    // --- Outline and drawing (vector_object_render.cpp) ----------------------------
    int BuildOutline(TVectorOutline& out, int targetWidth, int targetHeight, const TVectorRenderParams& params) const;
    int Render(CImage32& target, const TVectorRenderParams& params, TVectorOutline& out, int slot);
    // Whether Render with these params would draw the picture from a
    // reduced level while its levels are incomplete (MendLevels failed or
    // was not asked): the drawing then shows the picture from before a
    // change, or holes.
    bool RendersFromIncompleteLevels(const TVectorRenderParams& params) const;
    int Draw(CImage32& target, const TVectorRenderParams& params);

    // --- Pixels and previews (vector_object_images.cpp) -----------------------------
    [[nodiscard]] bool SetImage32(const TiledImage32& source, int newKind);
    [[nodiscard]] bool SetImage8(const TiledImage8& source, int newKind);
    [[nodiscard]] bool SetImage1(const TiledImage1& source, int newKind);
    [[nodiscard]] bool SetImageFrom32(const CImage32& source, int newKind);
    [[nodiscard]] bool SetImageFrom8(const CImage8& source, int newKind);
    [[nodiscard]] bool SetImageFrom1(const CImage1& source, int newKind);
    // Levels of the store of depth bpp rebuilt, then the preview redrawn.
    [[nodiscard]] bool Update();
    // The levels of the store of depth bpp made again where memory left them
    // incomplete (MendLevels32 and its kin); true when they are whole. A
    // scaled picture is drawn from them, so Draw mends them first; renders
    // that run on many threads at once need them mended beforehand, on the
    // thread that owns the document.
    bool MendLevels();
    void UpdateIcon();
    [[nodiscard]] bool RenderImage() { return RenderPreview(preview, preview8); }
    [[nodiscard]] bool RenderPreview(CImage32& image, CImage8& image8);
    // Makes the object kind 12 with the style's pixels at the document's
    // resolution, keeping the box's position: 32-bit in the object's colour
    // when anti-aliased, outlined or rotated (the style takes the object's
    // colour and aa), else 1-bit drawn later in the object's colour, on
    // surfaces of at most maxArea pixels. False, pixels as they were, when
    // the text could not be drawn.
    [[nodiscard]] bool RenderText(TTextStyle& style, long long maxArea = kMaxTextSurfaceArea);

private:
    void RenderImageCopies(CImage32& target, const TVectorRenderParams& params, TVectorOutline& out, int slot) const;
    // The reduced level RenderImageCopies draws from: 0 for the picture
    // itself, -1 for none (the picture stretched).
    int CopyLevel(const TVectorRenderParams& params) const;
    // The scale a copy of the picture is drawn at along one axis.
    double CopyScale(double zoom, double viewScale) const;
    void RenderComicGuide(CImage32& target, const TVectorRenderParams& params) const;
    bool PreviewFollowsTurns() const;
    // The target area of a 3D scene; false when it lies wholly outside.
    bool RenderSceneArea(CImage32& target, const TVectorRenderParams& params);
    void DrawFrameGuides(CImage32& target, const TVectorRenderParams& params, const TPointList& inner) const;
    // Points level 0 of the pyramid of depth bpp at its store, sizes and
    // fills the seven levels; true for other depths.
    bool RebuildPixelLevels();
};

// True for exactly four points whose edges alternate horizontal and
// vertical (either way round); the rectangle they span, with a positive
// size. Other lists leave the outputs alone.
bool GetAxisAlignedRect(const TPointList& points, double& x, double& y, double& width, double& height);

} // namespace vorn
