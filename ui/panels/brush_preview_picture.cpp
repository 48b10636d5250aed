/*
 * Computes how the preview panel is divided and paints the brush's size picture in layers, each
 * over the last: white ground, grey disc, black disc, asterisk, then the frame. Without a brush it
 * stops after the white ground. Both discs go through one helper, which decides by the radius
 * whether to fill the picture, draw a disc or leave the picture alone.
 */
#include "ui/panels/brush_preview_picture.h"

#include "ui/kit/panel_drawing.h"

#include "engine/brush/brush_info.h"
#include "engine/image/image32.h"
#include "engine/image/image_view.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace vorn {

namespace {

constexpr int kMaxPictureWidth = 512;
constexpr TBpp32 kOuterDisc = 0xff808080u;
constexpr TBpp32 kInnerDisc = 0xff000000u;

} // namespace

TBrushPreviewSplit SplitBrushPreview(int width, int height)
{
    TBrushPreviewSplit split;
    // A 300 x 100 panel gives min(100, 120) = 100 for the size picture and 200 for the stroke.
    // Dividing first drops the remainder, and below width 5 the result is 0, raised to 1.
    split.sizeWidth = std::clamp(std::min(height, (width / 5) * 2), 1, kMaxPictureWidth);
    split.strokeWidth = std::clamp(width - split.sizeWidth, 1, kMaxPictureWidth);
    return split;
}

void DrawPreviewDisc(CImage32& image, TBpp32 colour, double cx, double cy, double r)
{
    const double larger = std::max(image.width, image.height);
    if (r > larger) {
        image.Fill(colour);
        return;
    }
    // Written as a negation so that a NaN radius is refused too.
    if (!(r > 0.0 && r <= 1000.0))
        return;
    TDiscStyle style;
    style.colour = colour;
    (void)FillDiscOp32(image, style, cx, cy, r);
}

void DrawBrushSizePicture(CImageView& picture, const CBrushInfo* brush, double zoom)
{
    picture.Fill(0xffffffffu);
    if (!brush)
        return;
    const double cx = picture.width * 0.5;
    const double cy = picture.height * 0.5;
    const double r = brush->size * 0.5 * zoom;
    DrawPreviewDisc(picture, kOuterDisc, cx, cy, r);
    DrawPreviewDisc(picture, kInnerDisc, cx, cy, r * brush->minR);
    if (brush->R != brush->size) {
        // The working size was changed since the brush was defined.
        if (QImage* surface = picture.Image()) {
            QPainter painter(surface);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(4, 12), QStringLiteral("*"));
        }
    }
    const int w = picture.width;
    const int h = picture.height;
    // The sides stop short of the corners, so each corner pixel is blended once, below, at the
    // weaker 48.
    for (int x = 1; x < w - 1; ++x) {
        picture.BlendPixelOpaque(x, 0, 0xff000000u, 96);
        picture.BlendPixelOpaque(x, h - 1, 0xff000000u, 96);
    }
    for (int y = 1; y < h - 1; ++y) {
        picture.BlendPixelOpaque(0, y, 0xff000000u, 96);
        picture.BlendPixelOpaque(w - 1, y, 0xff000000u, 96);
    }
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
        picture.BlendPixelOpaque(x, y, 0xff000000u, 48);
}

} // namespace vorn
