#include "engine/view/document_render.h"

#include "engine/document/manga_document.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_scale.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vorn {
namespace {

constexpr TBpp32 kRegionCheckerGround = 0xfff0f0f0u;

// Restores the document's vector preview images and their scale however the
// render ends.
class TVectorPreviewGuard {
public:
    explicit TVectorPreviewGuard(CMangaDocument& doc) : doc_(doc)
    {
        doc.SaveVectorPreview(&scratch_, &image_, &scale_);
    }
    ~TVectorPreviewGuard() { doc_.RestoreVectorPreview(&scratch_, &image_, &scale_); }
    TVectorPreviewGuard(const TVectorPreviewGuard&) = delete;
    TVectorPreviewGuard& operator=(const TVectorPreviewGuard&) = delete;

private:
    CMangaDocument& doc_;
    CImage32 scratch_;
    CImage32 image_;
    double scale_ = 0.0;
};

void Resample(const CImage32& src, CImage32& dst)
{
    if (src.width < 1 || src.height < 1 || dst.width < 1 || dst.height < 1)
        return;
    const double rx = static_cast<double>(src.width) / dst.width;
    const double ry = static_cast<double>(src.height) / dst.height;
    const auto stepX = static_cast<std::uint32_t>(rx * 65536.0);
    const auto stepY = static_cast<std::uint32_t>(ry * 65536.0);
    const bool nearest = rx <= 0.5 || ry <= 0.5;
    for (int i = 0; i < dst.height; ++i) {
        TBpp32* row = dst.PixelPtr(0, i);
        for (int j = 0; j < dst.width; ++j) {
            if (nearest) {
                const auto sx = static_cast<int>((static_cast<std::uint64_t>(j) * stepX) >> 16);
                const auto sy = static_cast<int>((static_cast<std::uint64_t>(i) * stepY) >> 16);
                row[j] = src.ConstGetPixel(std::min(sx, src.width - 1), std::min(sy, src.height - 1));
            } else {
                row[j] = AreaAverageSample32(src, stepX, stepY, static_cast<std::uint32_t>(j),
                                             static_cast<std::uint32_t>(i));
            }
        }
    }
}

} // namespace

void RenderDocumentThroughView(CMangaView& view, CImage32& target, double scale, TBpp32 background)
{
    CMangaDocument* doc = view.document;
    if (!doc)
        return;
    CViewTransform transform(&view);
    transform.SetZoom(scale);
    const double zoom = transform.zoom;
    target.Fill(doc->checkerBG ? 0u : background);

    int level = 0;
    double factor = 1.0;
    if (zoom <= 0.5) {
        for (int n = 1; n <= 6; ++n) {
            factor = 1.0 / (1 << n);
            level = n;
            if (zoom > factor / 2.0)
                break;
        }
    }
    TLayerWalk walk;
    walk.displayExtras = false;
    walk.drawRaster = zoom / factor == 1.0;
    walk.skipVectorLayers = true;
    walk.vectorPreviews = true;
    // Layer positions scale by the zoom; the stores by their level.
    view.compositor->WalkLayers(target, TRect(0, 0, 0, 0), static_cast<unsigned>(level), zoom, walk, -1, 0);
    if (doc->checkerBG)
        (void)target.FlattenOnColor(background);
}

void RenderDocumentScaled(CMangaDocument& document, CImage32& target)
{
    TVectorPreviewGuard guard(document);
    auto view = std::make_unique<CMangaView>();
    view->SetDocument(&document);
    const TBpp32 background = document.checkerBG ? 0xffffffffu : document.bgColor;
    document.SetVectorPreviewSize(target.width, target.height);
    const double scale = document.previewScale;
    CImage32 picture;
    if (!picture.Resize(std::max(1, static_cast<int>(document.width * scale)),
                        std::max(1, static_cast<int>(document.height * scale))))
        return;
    RenderDocumentThroughView(*view, picture, scale, background);
    Resample(picture, target);
}

void RenderDocumentRegion(CMangaView& view, CImage32& target, int maxWidth, int maxHeight, double& outScale)
{
    CMangaDocument* doc = view.document;
    outScale = 1.0;
    if (!doc)
        return;
    double scale = 1.0;
    while ((doc->width * scale > maxWidth || doc->height * scale > maxHeight) && scale > 1e-9)
        scale /= 2.0;
    outScale = scale;
    const int w = static_cast<int>(doc->width * scale);
    const int h = static_cast<int>(doc->height * scale);
    if (w < 2 || h < 2)
        return;
    TVectorPreviewGuard guard(*doc);
    auto temporary = std::make_unique<CMangaView>();
    temporary->SetDocument(doc);
    doc->SetVectorPreviewSize(w, h);
    if (!target.Resize(w, h))
        return;
    RenderDocumentThroughView(*temporary, target, scale, doc->checkerBG ? kRegionCheckerGround : doc->bgColor);
    if (view.transform->IsMirrored()) {
        for (int y = 0; y < h; ++y) {
            TBpp32* row = target.PixelPtr(0, y);
            std::reverse(row, row + w);
        }
    }
}

} // namespace vorn
