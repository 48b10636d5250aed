// The rendered text of text layers and text objects: the style drawn at
// the document's resolution and stored as the layer's or object's pixels.
#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/image/image1.h"
#include "engine/image/tile_levels.h"

namespace vorn {

namespace {

// Without a document, the dpi of a default-constructed style is used.
int ResolutionOf(const CMangaDocument* document)
{
    return document ? document->GetResolution() : TTextStyle().dpi;
}

} // namespace

bool CMangaLayer::SetTextImage(const TTextStyle&, const CImage32& image)
{
    bool ok = store32.Resize(image.width, image.height);
    // Each call stands before "&& ok", so a failure is remembered but the later steps still run.
    ok = ResizeLevels32(levels32) && ok;
    TPaintOp32 op;
    op.mode = EPaintMode::kCopy;
    ok = BlitImage32ToTiled32All(op, store32, 0, 0, image) && ok;
    // Has to follow the blit, so that the levels are computed from the new pixels.
    RecomputeLevels32(levels32);
    ResizeThumbnail();
    DrawThumbnail(thumbnail, thumbnailCoverage);
    return ok;
}

bool CMangaLayer::RenderText(const TTextStyle& style)
{
    CImage32 image;
    // A failed rendering returns before SetTextImage, so the layer keeps its old pixels.
    if (!style.Render(image, ResolutionOf(document)))
        return false;
    return SetTextImage(style, image);
}

bool CMangaVectorObject::RenderText(TTextStyle& style, long long maxArea)
{
    // The position is saved here and put back after the image is set, whether or not that worked,
    // so the text stays where it was placed.
    const int x = box.x;
    const int y = box.y;
    bool ok = false;
    // Only upright text without antialiasing or an edge takes the 1-bit path. This branch also
    // writes the object's colour and antialiasing into the caller's style.
    if (aa || style.edgePixel != 0 || style.rotRad != 0.0) {
        style.color = color;
        style.antialias = aa ? 1 : 0;
        CImage32 image;
        ok = style.Render(image, ResolutionOf(document), maxArea) && SetImageFrom32(image, kVectorText);
    } else {
        CImage1 image;
        ok = style.RenderForVector(image, ResolutionOf(document), maxArea) && SetImageFrom1(image, kVectorText);
    }
    box.x = x;
    box.y = y;
    UpdateIcon();
    // RenderPreview comes first so that the preview is redrawn even when the text failed.
    return RenderPreview(preview, preview8) && ok;
}

} // namespace vorn
