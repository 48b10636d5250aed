// Life cycle, size, patches and the clean copy of the view.
#include "engine/view/canvas_view.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/free_transform.h"
#include "engine/image/image_view.h"
#include "engine/image/line_draw.h"
#include "engine/view/band_passes.h"
#include "engine/view/display_compositor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"

#include <utility>

namespace vorn {
namespace {

// A display image that cannot be sized keeps a 1 x 1 picture, so renders
// still run (and show nothing) instead of failing.
void SizeOrShrink(CImage32& image, int w, int h)
{
    if (!image.Resize(w, h))
        (void)image.Resize(1, 1);
}

} // namespace

// Members are built in the order the class declares them, not in the order of this list, and
// snapOverlay comes last. A helper that gets this here must not use members declared after it in
// its own constructor.
CMangaView::CMangaView()
    : transform(std::make_unique<CViewTransform>(this))
    , compositor(std::make_unique<CViewCompositor>(this))
    , filterPreview(std::make_unique<CFilterPreview>(this))
    , freeTransform(std::make_unique<CFreeTransform>())
    , commands(std::make_unique<CViewCommands>(this))
    , displayImage(std::make_unique<CImageView>())
    , backdrop(std::make_unique<CImage32>(1, 1))
    , cleanCopy(std::make_unique<CImageView>())
    , workImage(1, 1)
    , marginBuffer(std::make_unique<CImageView>())
    , cursorImage(1, 1)
    , snapOverlay(std::make_unique<CSnapOverlay>(this))
{
    // The free transform is built without a view, so its back pointer is set by hand.
    freeTransform->view = this;
}

CMangaView::~CMangaView()
{
    // The body runs before any member is destroyed, so the tiles go while the compositor and the
    // other helpers still exist.
    tileCache.ResetAll();
}

const CEngineSettings& CMangaView::Settings() const
{
    if (document && document->engineSettings)
        return *document->engineSettings;
    // One set of defaults serves every view without a document or settings. Callers get a
    // reference, so what they hold from a document lasts only as long as that document's settings.
    static const CEngineSettings defaults;
    return defaults;
}

int CMangaView::DocWidth() const
{
    return document ? document->width : 0;
}

int CMangaView::DocHeight() const
{
    return document ? document->height : 0;
}

// Only sizes the images and forgets the scroll position; drawing the new picture is left to a
// later render. The requested size is stored even when an image had to shrink to 1 x 1, so
// viewWidth and displayImage->width can differ.
void CMangaView::Resize(int w, int h)
{
    const CEngineSettings& settings = Settings();
    SizeOrShrink(*snapOverlay->horizontalRuler, w, kRulerThickness);
    SizeOrShrink(*snapOverlay->verticalRuler, kRulerThickness, h);
    SizeOrShrink(*displayImage, w, h);
    // The border is added on both sides: a view 1000 wide gets a buffer 1512 wide. When the
    // setting is off the memory is given back.
    if (settings.useMarginBuffer)
        SizeOrShrink(*marginBuffer, w + 2 * kMarginBufferBorder, h + 2 * kMarginBufferBorder);
    else
        SizeOrShrink(*marginBuffer, 1, 1);
    if (settings.useTileCache) {
        // The division rounds down, and a span that starts inside a tile can touch one more, so
        // adding 2 bounds the tiles across at any offset.
        const int across = (w + 2 * kMarginBufferBorder) / kDisplayTileSide + 2;
        const int down = (h + 2 * kMarginBufferBorder) / kDisplayTileSide + 2;
        tileCache.SetCapacity(across * down * 6);
    }
    viewWidth = w;
    viewHeight = h;
    if (settings.useExtraViewImage)
        SizeOrShrink(*cleanCopy, w, h);
    // The margin buffer no longer matches what was shown.
    ResetScrollMemory();
}

// viewWidth and viewHeight stay as they are, so a second call before Resize still returns the real
// size and not 1 x 1. The ruler strips and the cursor image are kept.
void CMangaView::ReleaseDisplayImages(int& outW, int& outH)
{
    outW = viewWidth;
    outH = viewHeight;
    tileCache.ResetAll();
    SizeOrShrink(*marginBuffer, 1, 1);
    SizeOrShrink(*cleanCopy, 1, 1);
    SizeOrShrink(*backdrop, 1, 1);
    SizeOrShrink(workImage, 1, 1);
    SizeOrShrink(placedPart, 1, 1);
    SizeOrShrink(*displayImage, 1, 1);
    ResetScrollMemory();
}

void CMangaView::SetPointerInside(bool inside)
{
    pointerInside = inside ? 1 : 0;
    lastCursorRect.Clear();
}

void CMangaView::ResetScrollMemory()
{
    // A position far outside normal scrolling, the same as the members' initial values, stands for
    // no remembered scroll.
    lastScrollX = -10000000;
    lastScrollY = -10000000;
}

void CMangaView::ClearFilterPreview()
{
    filterPreview->Clear();
}

void CMangaView::InvalidateTiles()
{
    tileCache.ResetAll();
}

void CMangaView::InvalidateTilesInRect(int x, int y, int w, int h)
{
    tileCache.InvalidateRect(x, y, w, h);
}

int CMangaView::GetMemoryUse() const
{
    // Four bytes per pixel: a 1920 x 1080 display image counts 8294400 bytes. The margin buffer,
    // work image and rulers are not part of the sum.
    auto bytes = [](const CImage32& image) { return image.width * 4 * image.height; };
    int total = bytes(*displayImage) + bytes(*backdrop) + bytes(*cleanCopy) + bytes(cursorImage);
    total += static_cast<int>(filterPreview->MemoryUse());
    int images = 0;
    int entries = 0;
    // The two counts are required outputs of the call and are not used here.
    total += tileCache.GetMemoryUse(images, entries);
    return total;
}

// --- Patches ----------------------------------------------------------------------

void CMangaView::QueueFullDirty()
{
    patches.Add(displayImage.get(), 0, 0, displayImage->width, displayImage->height);
}

void CMangaView::QueueImagePatch(CImage32* image)
{
    // Null is accepted here and queues nothing; QueuePatch passes its pointer on unchecked.
    if (image)
        patches.Add(image, 0, 0, image->width, image->height);
}

void CMangaView::QueuePatch(CImage32* image, int x, int y, int w, int h)
{
    patches.Add(image, x, y, w, h);
}

void CMangaView::QueuePatchRect(const TRect& r)
{
    if (!r.IsNull())
        patches.Add(displayImage.get(), r.x, r.y, r.width, r.height);
}

void CMangaView::ReportWhole()
{
    // The rulers are drawn into the display image before it is queued, so the patch covers them
    // too.
    DrawRulersIfShown();
    QueueFullDirty();
}

// --- Rulers ---------------------------------------------------------------------------

namespace {

// The overlay's rulers drawn, with the corner square where they meet.
void PrepareRulers(CSnapOverlay& overlay)
{
    // The strips are drawn first, since the corner square has to lie over whatever marks the
    // vertical one has there.
    overlay.DrawRulers();
    CImage32& vertical = *overlay.verticalRuler;
    (void)vertical.FillRectBlend(0, 0, kRulerThickness - 1, kRulerThickness - 1, 0xffffffffu, 255);
    (void)DrawRectOutline32(vertical, 0, 0, kRulerThickness - 2, kRulerThickness - 2, 0xff000000u, 127);
}

} // namespace

void CMangaView::DrawRulers()
{
    // Both strips are copied to the top left corner, the vertical one last: only it carries the
    // corner square, which would otherwise be hidden under the start of the horizontal strip.
    PrepareRulers(*snapOverlay);
    (void)displayImage->Copy(0, 0, *snapOverlay->horizontalRuler);
    (void)displayImage->Copy(0, 0, *snapOverlay->verticalRuler);
}

void CMangaView::DrawRulersIfShown()
{
    if (Settings().showRulers)
        DrawRulers();
}

void CMangaView::PaintRulers(QPainter* painter)
{
    if (painter == nullptr || !Settings().showRulers)
        return;
    PrepareRulers(*snapOverlay);
    // Each strip starts one ruler thickness in and is shortened by as much, so in a view 800 wide
    // the horizontal one covers 780 pixels. The display image is not touched.
    snapOverlay->horizontalRuler->DrawRect(painter, kRulerThickness, 0, kRulerThickness, 0,
                                           viewWidth - kRulerThickness, kRulerThickness);
    snapOverlay->verticalRuler->DrawRect(painter, 0, kRulerThickness, 0, kRulerThickness, kRulerThickness,
                                         viewHeight - kRulerThickness);
}

void CMangaView::RefreshRulers()
{
    if (!Settings().showRulers || document == nullptr)
        return;
    DrawRulers();
    // Only the two strips are queued, not the whole display; they overlap in the corner square.
    QueuePatch(displayImage.get(), 0, 0, displayImage->width, kRulerThickness);
    QueuePatch(displayImage.get(), 0, 0, kRulerThickness, displayImage->height);
}

void CMangaView::UpdateCleanCopy()
{
    // When the resize fails nothing is copied, and CleanCopyFits is what later tells whether the
    // copy can be used.
    if (Settings().useExtraViewImage && cleanCopy->Resize(displayImage->width, displayImage->height))
        CopyInBands(*cleanCopy, 0, 0, *displayImage);
}

bool CMangaView::CleanCopyFits() const
{
    return cleanCopy->width == displayImage->width && cleanCopy->height == displayImage->height;
}

bool CMangaView::RestoreFromCleanCopy()
{
    // Only a clean copy of the display's size is copied, which cannot fail:
    // one of another size was lost to a failed copy, and resizing the
    // display to it could leave the view with no picture at all.
    const bool fits = CleanCopyFits();
    if (fits)
        (void)displayImage->Copy(0, 0, *cleanCopy);
    // Queued even when nothing was restored, so the widget still repaints what the display holds;
    // the caller learns from the result whether a render is needed.
    QueueFullDirty();
    return fits;
}

// --- Redraw entry points ------------------------------------------------------------

void CMangaView::Redraw()
{
    // A named local is needed because RedrawWithOptions takes the options by non-const reference.
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
    RedrawWithOptions(options);
}

void CMangaView::RedrawQuick()
{
    TRedrawOptions options = MakeRedrawOptions(true, true, false, true, true, true);
    RedrawWithOptions(options);
}

void CMangaView::RedrawNoReport()
{
    // Differs from Redraw only in the last two flags, which are off here.
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, false, false);
    RedrawWithOptions(options);
}

void CMangaView::RedrawNearest()
{
    // The compositor's setting is changed for this one render and then put back, so later redraws
    // keep the chosen interpolation.
    const int saved = compositor->interpolation;
    compositor->interpolation = 0;
    Redraw();
    compositor->interpolation = saved;
}

// In draft mode a temporary view renders at half size and the result is stretched over the
// display. A 1000 x 800 display is rendered as 500 x 400, a quarter of the pixels. Without draft
// mode or a document it is a plain Redraw.
void CMangaView::RedrawFast()
{
    if (!draftMode || !document) {
        Redraw();
        return;
    }
    auto half = std::make_unique<CMangaView>();
    // The document comes before Resize, which reads its settings to decide which buffers to size.
    half->SetDocument(document);
    half->Resize(displayImage->width / 2, displayImage->height / 2);
    half->transform->CopyFrom(*transform);
    // Zoom and scroll are halved along with the size, so the small view shows the same part of the
    // page: zoom 0.5 becomes 0.25. This must follow CopyFrom, which would overwrite it.
    half->transform->SetZoom(transform->zoom * 0.5);
    half->transform->SetScroll(transform->scrollX * 0.5, transform->scrollY * 0.5);
    // The half-size view shows this view's floating pixels.
    std::swap(half->freeTransform, freeTransform);
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, false);
    half->RedrawWithOptions(options);
    // Swapped back before the temporary view is destroyed, or the floating pixels would be
    // destroyed with it.
    std::swap(half->freeTransform, freeTransform);
    (void)displayImage->StretchCopy(*half->displayImage);
    // The rulers are drawn after the stretch, at full size and over the enlarged picture.
    ReportWhole();
}

void CMangaView::RedrawWithOptions(TRedrawOptions& options)
{
    if (!document)
        return;
    // While the engine is busy nothing is rendered; the picture already in the display image is
    // queued again, so the widget still has something to paint.
    if (GetEngineBusy()) {
        QueueFullDirty();
        return;
    }
    Render(0, 0, 0, 0, options);
}

void CMangaView::RedrawRect(int x, int y, int w, int h, TRedrawOptions& options)
{
    // A rectangle over the whole page (a whole-layer undo, a filter) is a
    // whole render: that path composes and places on every core, where the
    // rectangle's path redraws the page on one.
    if (document && TRect(x, y, w, h).ContainsRect(TRect(0, 0, DocWidth(), DocHeight()))) {
        // For a 600 x 800 page, a rectangle at 0, 0 of 600 x 800 or larger comes here, while one
        // of 600 x 799 goes on to the partial render.
        RedrawWithOptions(options);
        return;
    }
    Render(x, y, w, h, options);
}

} // namespace vorn
