// The material items of a layer on the canvas: their frames, the handles of
// the current one and its button bar (delete, raise, lower and the two
// item commands), shown while the path tool is current.
#include "engine/document/manga_document.h"
#include "engine/brush/current_tool.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/document/material_list.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"

#include <cmath>

namespace vorn {

namespace {

constexpr std::uint8_t kDimmed = 64;

// The icon over image at (x, y) at opacity, scaled to side x side pixels
// (nearest pixel) when its size differs.
void DrawIcon(CImage32& image, const CImage32& icon, int x, int y, int side, std::uint8_t opacity)
{
    if (icon.width <= 0 || icon.height <= 0 || side <= 0)
        return;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const TBpp32 c = icon.ConstGetPixel(i * icon.width / side, j * icon.height / side);
            image.BlendPixel(x + i, y + j, c, opacity);
        }
}

} // namespace

void CSnapOverlay::DrawMaterialMarks(CImage32& image, const CMangaLayer& layer) const
{
    const CMangaMaterialList& list = layer.materials;
    const TCurrentTool* tool = GetCurrentTool();
    // A bar no longer shown must not take presses.
    buttonBarRect = TRect();
    if (!list.HasItems() || tool == nullptr || !tool->IsPath())
        return;
    const int current = list.items.CurrentIndex();
    for (int i = 0; i < list.Count(); ++i) {
        const CMangaMaterial* item = list.Get(i);
        if (item == nullptr)
            continue;
        const bool isCurrent = i == current;
        const std::uint8_t opacity = isCurrent ? 128 : 64;
        if (item->type == kMaterialFramePoly) {
            const TPointList& points = item->state.points;
            for (std::size_t k = 0; k < points.Size(); ++k) {
                const TPointD& a = points[k];
                const TPointD& b = points[(k + 1) % points.Size()];
                DrawGuideLine(image, a, b, opacity);
                if (isCurrent) {
                    DrawHandle(image, a, false);
                    DrawHandle(image, TPointD{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}, false);
                }
            }
        } else {
            TPointD corners[4];
            item->GetCorners(corners);
            for (TPointD& p : corners)
                p = TPointD{std::floor(p.x), std::floor(p.y)};
            for (int k = 0; k < 4; ++k)
                DrawGuideLine(image, corners[k], corners[(k + 1) % 4], opacity);
            if (isCurrent)
                for (const TPointD& p : item->GetHandles())
                    DrawHandle(image, p, false);
        }
    }
    const CMangaMaterial* item = list.GetCurrent();
    if (item == nullptr)
        return;
    const double s = SizeFactor();
    double ax = 0.0;
    double ay = 0.0;
    view->DocToView(item->GetCenter().x, item->GetHandlePoint().y, ax, ay);
    const int e = static_cast<int>(30.0 * s);
    buttonBarRect = TRect(static_cast<int>(ax - 2.5 * e), static_cast<int>(5.0 * s + ay), 5 * e, e);
    (void)image.FillRect(buttonBarRect.x, buttonBarRect.y, buttonBarRect.width, buttonBarRect.height, 0xffffffffu);
    const CMangaDocument* document = view->document;
    // Rotation (button 0) turns bitmaps only; the properties (button 4) are
    // a frame's border width and colour.
    const bool isBitmap = item->type == kMaterialBitmap;
    const bool dim[kSnapOverlayIcons] = {
        !isBitmap,
        document != nullptr && !document->CanMoveMaterialUp(),
        document != nullptr && !document->CanMoveMaterialDown(),
        false,
        isBitmap,
    };
    for (int i = 0; i < kSnapOverlayIcons; ++i) {
        const CImage32& icon = buttonIcons[i];
        const int side = s == 1.0 ? icon.width : e;
        DrawIcon(image, icon, buttonBarRect.x + i * e, buttonBarRect.y, side, dim[i] ? kDimmed : 255);
    }
}

} // namespace vorn
