/*
 * Keeps the values of a bar's thumbs, moves them with the pointer and draws the bar into the
 * model's own image. A press picks the nearest thumb and hands over to the move step, which turns
 * the pixel into a value and stores it through SetValue, where neighbours and limits apply.
 * Drawing maps the stored values back to pixels with the same range. Pointer positions share the
 * coordinates of rect, while thumb pixels count from its left edge.
 */
#include "ui/kit/trackbar_model.h"

#include "ui/kit/panel_drawing.h"

#include "engine/blend/blend_kernels.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/support/interface_style.h"
#include "engine/support/point_list.h"
#include "engine/support/polygon_fill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kFrameColour = 0xff606060u;
constexpr TBpp32 kDisabledColour = 0xffc0c0c0u;
constexpr TBpp32 kKeyColour = 0xff0000ffu;

// Doubles beyond int range must not reach a conversion.
int TruncatedPixel(double v)
{
    // The negated test also catches NaN, which compares false with everything and would make the
    // cast undefined.
    if (!(v > -1.0e9))
        return -1000000000;
    if (v > 1.0e9)
        return 1000000000;
    return static_cast<int>(v);
}

} // namespace

void DrawValueBar(CImage32& image, int x)
{
    if (x < 0 || image.width < 1)
        return;
    // An x past the right edge fills the whole width and leaves no accent column.
    const int last = std::min(x, image.width - 1);
    for (int row = 0; row < image.height; ++row) {
        TBpp32* p = image.PixelPtr(0, row);
        if (!p)
            continue;
        for (int j = 0; j <= last; ++j) {
            if (j == x) {
                p[j] = ListAccentColor();
            } else {
                TBpp32 c = ListHoverColor();
                // The highlight's weight grows with the column: in an image 100 wide, column 50
                // gets 50 * 255 / 100 = 127.
                BlendNormalKeepAlpha32(c, ListHighlightColor(), static_cast<std::uint8_t>((j * 255 / image.width) & 0xff));
                p[j] = c;
            }
        }
    }
}

CTrackbarModel::CTrackbarModel()
{
    (void)background.Resize(rect.width, rect.height);
    background.Fill(0xffffffffu);
}

void CTrackbarModel::SetRange(double min, double max, double limit)
{
    // Equal ends would make ValueToPixel divide by zero, so the earlier range and limits stay.
    // Existing thumbs are not clamped to a new range here.
    if (min == max)
        return;
    rangeMin = min;
    rangeMax = max;
    upperLimit = limit;
    lowerLimit = min;
}

double& CTrackbarModel::ClampToUpperLimit(double& v) const
{
    if (v > upperLimit)
        v = upperLimit;
    return v;
}

double& CTrackbarModel::ClampToLowerLimit(double& v) const
{
    if (v < lowerLimit)
        v = lowerLimit;
    return v;
}

void CTrackbarModel::AddThumb(double v)
{
    // No neighbour check happens here, so with keepOrder thumbs have to be added in ascending
    // order.
    thumbs.push_back(std::max(std::min(v, upperLimit), lowerLimit));
}

bool CTrackbarModel::AddThumbImage(const CImage32& image, int top)
{
    thumbImages.emplace_back();
    TThumbImage& added = thumbImages.back();
    if (!added.image.Assign(image)) {
        // Images belong to thumbs by index, so a failed copy must not leave an empty slot behind.
        thumbImages.pop_back();
        return false;
    }
    added.top = top;
    return true;
}

const CImage32* CTrackbarModel::ThumbImage(int i) const
{
    return i >= 0 && i < ThumbImageCount() ? &thumbImages[static_cast<std::size_t>(i)].image : nullptr;
}

double CTrackbarModel::GetValue(int i) const
{
    return IsValidIndex(i) ? thumbs[static_cast<std::size_t>(i)] : 0.0;
}

int CTrackbarModel::SetValue(int i, double v)
{
    if (!IsValidIndex(i))
        return ThumbCount();
    const auto k = static_cast<std::size_t>(i);
    if (keepOrder) {
        // The gap applies only when v reaches or passes a neighbour. With thumbs at 10, 50 and 90
        // and minGap 5, moving the middle one to 95 gives 85, while 89 stays 89. The limits come
        // last and win over the gap.
        if (i > 0 && v <= thumbs[k - 1])
            v = thumbs[k - 1] + minGap;
        if (k + 1 < thumbs.size() && v >= thumbs[k + 1])
            v = thumbs[k + 1] - minGap;
    }
    v = std::min(v, upperLimit);
    v = std::max(v, lowerLimit);
    thumbs[k] = v;
    return ThumbCount();
}

void CTrackbarModel::SetValueUnordered(int i, double v)
{
    if (IsValidIndex(i))
        thumbs[static_cast<std::size_t>(i)] = std::max(std::min(v, upperLimit), lowerLimit);
}

void CTrackbarModel::CenterThumb(int i)
{
    if (i >= 1 && i <= ThumbCount() - 2)
        SetValue(i, (thumbs[static_cast<std::size_t>(i - 1)] + thumbs[static_cast<std::size_t>(i + 1)]) * 0.5);
}

void CTrackbarModel::ValueToPixel(double v, double& outPixel) const
{
    outPixel = (v - rangeMin) * (Width() / (rangeMax - rangeMin));
}

void CTrackbarModel::PixelToValue(double p, double& outValue) const
{
    // A bar of no width maps every pixel to the range's start.
    outValue = Width() > 0 ? rangeMin + p * ((rangeMax - rangeMin) / Width()) : rangeMin;
}

int CTrackbarModel::NearestThumb(double p) const
{
    if (thumbs.empty())
        return -1;
    double value = 0.0;
    PixelToValue(p, value);
    // The strict comparison below leaves ties with the lower index.
    int best = 0;
    for (int i = 1; i < ThumbCount(); ++i)
        if (std::fabs(thumbs[static_cast<std::size_t>(i)] - value)
            < std::fabs(thumbs[static_cast<std::size_t>(best)] - value))
            best = i;
    return best;
}

void CTrackbarModel::OnPointerPress(int x, int y)
{
    if (thumbs.empty() || x < rect.x || y < rect.y || x >= rect.x + rect.width || y >= rect.y + rect.height)
        return;
    dragging = true;
    activeThumb = NearestThumb(x - rect.x);
    OnPointerMove(x, y);
}

void CTrackbarModel::OnPointerMove(int x, int y)
{
    (void)y;
    if (thumbs.empty() || !dragging || activeThumb == -1)
        return;
    // x is not checked against rect, so a drag may go on outside the bar; SetValue holds the
    // result within the limits.
    double value = 0.0;
    PixelToValue(x - rect.x, value);
    SetValue(activeThumb, value);
}

void CTrackbarModel::OnPointerRelease(int x, int y)
{
    (void)x;
    (void)y;
    dragging = false;
}

void CTrackbarModel::SetRect(int x, int y, int w, int h)
{
    // The sizes asked for below are at least 1 x 1 even when rect is empty. Refilling the
    // background drops whatever was in it.
    rect = TRect(x, y, w, h);
    (void)Resize(std::max(1, w), std::max(1, h));
    (void)background.Resize(std::max(1, w), std::max(1, h));
    background.Fill(0xffffffffu);
}

void CTrackbarModel::Draw()
{
    // A ground that could not be made the bar's size would leave the rest
    // of the bar as the new image's unset pixels.
    if (background.width == width && background.height == height)
        (void)Copy(0, 0, background);
    else
        Fill(0xffffffffu);
    for (int i = 0; i < ThumbCount(); ++i) {
        double pos = 0.0;
        ValueToPixel(thumbs[static_cast<std::size_t>(i)], pos);
        // A thumb with an image at its own index uses it; otherwise a lone thumb becomes a filled
        // bar, and several become triangles with the tip on the top edge at pos.
        if (const CImage32* thumbImage = ThumbImage(i)) {
            TPaintOp32 op;
            op.mode = EPaintMode::kSkipKeyColour;
            op.colour = kKeyColour;
            (void)Blit(op, TruncatedPixel(pos - thumbImage->width / 2), thumbImages[static_cast<std::size_t>(i)].top,
                       *thumbImage);
        } else if (ThumbCount() == 1) {
            DrawValueBar(*this, TruncatedPixel(pos));
        } else if (std::isfinite(pos)) {
            TPointList triangle;
            triangle.Push(pos, 0.0);
            triangle.Push(pos + 3.0, 7.0);
            triangle.Push(pos - 3.0, 7.0);
            TPolygonFill options;
            options.antialias = true;
            options.supersample = true;
            (void)FillPolygonPoints32(*this, triangle, 0xff000000u, 255, options);
        }
    }
    // The grey covers ground and thumbs alike, so a disabled bar shows only its frame.
    if (!enabled)
        Fill(kDisabledColour);
    (void)DrawRectOutline32(*this, 0, 0, width, height, kFrameColour, 255);
}

void CTrackbarModel::Paint(QPainter* painter)
{
    Draw();
    DrawAt(painter, rect.x, rect.y);
}

void CTrackbarModel::DrawTo(CImage32& target)
{
    Draw();
    (void)target.Copy(rect.x, rect.y, *this);
}

} // namespace vorn
