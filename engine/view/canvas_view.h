#pragma once
// The display of one document in one canvas window. A render turns a
// document rectangle, or the whole view, into pixels of the display image:
// compose the visible layers at the reduced level that suits the zoom into
// the work image; place it, enlarged by a power of two above zoom 1, into the
// backdrop (the unrotated view area at the work scale); turn the backdrop
// into the display image by the angle, the mirror and the residual scale;
// finish and queue the changed view rectangle as a paint patch.
//
// The engine never calls the widget: it fills the patch list and returns.
// The widget paints the patches (PaintPatches) and clears the list. All
// operations run on the GUI thread; the compose and turn stages may split
// their work over worker threads and wait for them.
#include "engine/document/canvas_link.h"
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/support/rect.h"
#include "engine/view/canvas_view_buttons.h"
#include "engine/view/display_tile_cache.h"
#include "engine/view/paint_patches.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace vorn {

class CEngineSettings;
class IViewSlider;
class CFilterPreview;
class CFreeTransform;
class CMangaDocument;
class CSnapOverlay;
class CViewCommands;
class CViewCompositor;
class CViewTransform;

inline constexpr TBpp32 kViewSurroundColour = 0xff707070u;
inline constexpr int kMarginBufferBorder = 256;

class CMangaView : public ICanvasLink {
public:
    CMangaView();
    ~CMangaView() override;
    CMangaView(const CMangaView&) = delete;
    CMangaView& operator=(const CMangaView&) = delete;

    // --- Life cycle and size ----------------------------------------------------
    // Not owned; must outlive the view's renders.
    void SetDocument(CMangaDocument* doc) { document = doc; }
    void Resize(int w, int h);
    int GetWidth() const override { return viewWidth; }
    int GetHeight() const override { return viewHeight; }
    // Frees the display memory (images shrink to 1 x 1, tiles released) and
    // returns the size to Resize to afterwards.
    void ReleaseDisplayImages(int& outW, int& outH);
    void SetPointerInside(bool inside);
    bool IsPointerInside() const { return pointerInside != 0; }
    void ResetScrollMemory();
    void InvalidateTiles() override;
    void InvalidateTilesInRect(int x, int y, int w, int h);
    int GetMemoryUse() const;
    void SetDraftMode(bool on) { draftMode = on ? 1 : 0; }
    // The document's engine settings, or defaults without a document.
    const CEngineSettings& Settings() const;

    // --- Redraw entry points -------------------------------------------------------
    void Redraw() override;
    void RedrawQuick();
    void RedrawNoReport();
    void RedrawNearest();
    void RedrawFast();
    void RedrawWithOptions(TRedrawOptions& options);
    void RedrawRect(int x, int y, int w, int h, TRedrawOptions& options) override;
    // All four zero: the whole view. While a document area an earlier
    // render could not draw whole waits (CViewCompositor::PendingArea), a
    // render draws the whole view anew instead.
    void Render(int x, int y, int w, int h, TRedrawOptions& options);

    // --- Patches and the clean copy --------------------------------------------------
    void QueueFullDirty();
    void QueueImagePatch(CImage32* image);
    void QueuePatch(CImage32* image, int x, int y, int w, int h);
    void QueuePatchRect(const TRect& r);
    // The rulers (when shown) drawn, then the whole display queued.
    void ReportWhole();
    void UpdateCleanCopy();
    // The display image takes the clean copy's pixels; false, the display
    // left as it was, when the clean copy is not of its size (a copy of it
    // failed for want of memory).
    bool RestoreFromCleanCopy();
    // The clean copy is of the display image's size.
    bool CleanCopyFits() const;

    // --- Rulers (the overlay's two 20-pixel strips) ------------------------------------
    // The ruler images drawn anew, the corner square marked on the vertical
    // one, both copied over the top and left edges of the display image.
    void DrawRulers();
    void DrawRulersIfShown();
    // While rulers are shown: the ruler images drawn anew and painted
    // straight onto the painter, beside the corner square.
    void PaintRulers(QPainter* painter);
    // The rulers redrawn over the display image and their strips queued,
    // for a pointer move that changes only the pointer's marks.
    void RefreshRulers();

    // --- Coordinates ---------------------------------------------------------------------
    void DocToView(double x, double y, double& outX, double& outY) const;
    void ViewToDoc(double x, double y, double& outX, double& outY) const;
    bool DocToViewFlat(double x, double y, double& outX, double& outY) const override;
    bool ViewToDocFlat(double x, double y, double& outX, double& outY) const override;
    double Zoom() const override;
    double Angle() const override;
    void DocToWidget(double x, double y, double& outX, double& outY) const;
    void WidgetToDoc(double x, double y, double& outX, double& outY) const;
    void GetViewCenterInDoc(double& outX, double& outY) const;
    void CenterOn(double x, double y);
    void CenterDocument() override;
    void ClearFilterPreview() override;
    void PlaceDocPointAt(double x, double y, int vx, int vy);
    TRect DocRectToViewRect(int x, int y, int w, int h, bool rotatedOrMirrored, double scale) const;
    void SetWorkScale(double levelFactor, double levelResidual, double zoom);
    void GetTopLeftScroll(double& outX, double& outY) const;
    void GetNullOffset(double& outX, double& outY) const
    {
        outX = 0.0;
        outY = 0.0;
    }
    // Document width and height; 0 without a document.
    int DocWidth() const;
    int DocHeight() const;

    // --- Render stages (render_pipeline.cpp) ------------------------------------------
    // The visible document area at the work scale; true when it is empty.
    bool GetVisibleArea(int& x0, int& y0, int& x1, int& y1, double ox, double oy, bool fromView) const;
    // Sizes the backdrop for the target; its pixels are left to the render
    // (the surround is filled where the work image is placed). False, the
    // backdrop 1 x 1, when it could not take the size.
    bool PrepareBackdrop(const CImage32& target, double residualScale, double angle);
    // Columns x0 .. x1 - 1 of the work image rows top .. top + rows - 1 that
    // are shown; false when none are.
    using TColumnSpans = std::function<bool(int top, int rows, int& x0, int& x1)>;
    // With columns, a full render composes only those (see
    // CViewCompositor::ComposeParallel).
    void ComposeArea(const TRect& area, int level, double factor, bool placeAll, const TRedrawOptions& options,
                     const TColumnSpans* columns = nullptr);
    void ComposeAreaCached(const TRect& area, int level, double scale, const TRedrawOptions& options);
    // Where the work image of area lands in the backdrop at zoom 1 and below.
    void WorkImageOrigin(const TRect& area, double ox, double oy, int& px, int& py) const;
    void BlitWorkImage(const TRect& area, double ox, double oy, bool placeAll, const TRedrawOptions& options);
    bool WantsSmoothing(double residualScale, double angle, const TRedrawOptions& options) const;
    void DrawWorkImage(CImage32& target, int x, int y, int w, int h, const TRedrawOptions& options);
    void DrawWholeWorkImage(CImage32& target, bool smooth, const TRedrawOptions& options);
    void FinishRender(int x, int y, int w, int h, TRedrawOptions& options, CImage32& target);

    // --- Scroll bars, buttons and the brush cursor (canvas_view_scroll.cpp) ----------
    // Not owned; null detaches.
    void SetScrollBars(IViewSlider* horizontal, IViewSlider* vertical);
    void UpdateScrollBars();
    void SyncScrollBars();
    void SyncScrollBarsIfPresent();
    void OnScrollBarMoved();
    TViewButton* HitViewButton(int x, int y);
    void DrawButtons();
    // Diameter in view pixels; above 512 there is no cursor.
    void SetBrushCursorSize(int d);
    void DrawBrushCursor(std::uint8_t alpha, bool twin, int dx, int dy);
    void DrawBrushSizePreview(double size);

    // --- Vector-layer display rasters (vector_rasters.cpp) -----------------------------
    // Redraws the display raster of the vector layer at index for the
    // visible area at the level's scale; other kinds are left alone.
    void RasterizeVectorLayer(int index);
    // Every layer when index is -1, else only that one.
    void UpdateVectorLayers(int index) override;

    double workScale = 1.0;
    double residual = 1.0;
    double backdropOriginX = 0.0;
    double backdropOriginY = 0.0;
    int vectorOriginX = 0;
    int vectorOriginY = 0;
    CMangaDocument* document = nullptr;
    std::unique_ptr<CViewTransform> transform;
    std::unique_ptr<CViewCompositor> compositor;
    std::unique_ptr<CFilterPreview> filterPreview;
    // The pending move, free or mesh transform of the current layer's pixels.
    std::unique_ptr<CFreeTransform> freeTransform;
    std::unique_ptr<CViewCommands> commands;
    CDisplayTileCache tileCache;
    IViewSlider* hScrollBar = nullptr;
    IViewSlider* vScrollBar = nullptr;
    TPaintPatchList patches;
    std::uint8_t draftMode = 0;
    std::unique_ptr<CImageView> displayImage;
    std::unique_ptr<CImage32> backdrop;
    std::unique_ptr<CImageView> cleanCopy;
    CImage32 workImage;
    std::vector<TViewButton> buttons;
    int viewWidth = 1;
    int viewHeight = 1;
    std::unique_ptr<CImageView> marginBuffer;
    int lastScrollX = -10000000;
    int lastScrollY = -10000000;
    int hoverX = -1;
    int hoverY = -1;
    CImage32 cursorImage;
    std::uint8_t pointerInside = 1;
    TRect lastCursorRect;
    std::uint8_t cursorValid = 0;
    // Set by the shape tools while a vector object is edited; the selected
    // object then shows its panel guides and selectedAnchor.
    std::uint8_t vectorEditActive = 0;
    int selectedAnchor = -1;
    // Handles of vector objects are collected for the overlay.
    std::uint8_t showVectorHandles = 1;

    // --- Snap overlay (render_pipeline.cpp places its marks) ---------------------------
    // Set while the script brush's base point is to be marked.
    std::uint8_t snapBaseMarked = 0;
    // Backdrop position of the image the overlay draws into during a place
    // stage.
    int overlayOffsetX = 0;
    int overlayOffsetY = 0;
    std::unique_ptr<CSnapOverlay> snapOverlay;

private:
    // Render, leaving the pending area to the caller.
    void RenderOnce(int x, int y, int w, int h, TRedrawOptions& options);
    // The render of the document area went short: kept pending, and nothing
    // of it kept to be shown again.
    void NoteShortRender(const TRect& area);
    // The overlay's document-aligned marks over the backdrop rectangle r,
    // drawn through an image of r's size so that nothing outside r changes.
    void DrawPlacedMarks(const TRect& r, bool quick);
    // The marks into part, which holds the backdrop rectangle r.
    void DrawPartMarks(CImage32& part, const TRect& r, bool quick);
    // The overlay's document marks, the grid in bands of rows on the
    // workers: the bytes of one DrawDocumentMarks.
    void DrawDocumentMarksInBands(CImage32& image, const TRect& area, bool quick);

    // The enlarged work image of a render above zoom 1, marked and then
    // copied into the backdrop; kept between renders so that a full render
    // maps no fresh memory.
    CImage32 placedPart;
};

} // namespace vorn
