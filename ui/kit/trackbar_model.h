#pragma once
// The model of the painted value bars: thumbs on a linear value range with
// value limits and an optional minimum gap that keeps them in order, the
// pointer handling in widget coordinates, and the drawing of the whole bar
// into the model's own image (the model is that image). One thumb is drawn
// as a filled bar ending in an accent line, several as small triangles,
// thumbs with images as their images; a disabled bar is a grey box that
// still follows the pointer. GUI thread only.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/support/rect.h"

#include <deque>
#include <vector>

class QPainter;

namespace vorn {

// The value bar of a one-thumb trackbar drawn into an image: columns 0..x
// ramp from the hover colour toward the highlight colour, column x is the
// accent colour. Nothing for x < 0.
void DrawValueBar(CImage32& image, int x);

class CTrackbarModel : public CImageView {
public:
    CTrackbarModel();

    // Ignored when min equals max; thumbs are not re-clamped.
    void SetRange(double min, double max, double limit);
    void SetLowerLimit(double v) { lowerLimit = v; }
    double& ClampToUpperLimit(double& v) const;
    double& ClampToLowerLimit(double& v) const;
    // Appended, clamped into the limits; no ordering rule.
    void AddThumb(double v);
    // The image is drawn as thumb i (in the order of adding), its top at
    // `top`. False, with the thumbs as they were, when memory for the copy
    // cannot be had.
    [[nodiscard]] bool AddThumbImage(const CImage32& image, int top);
    int ThumbImageCount() const { return static_cast<int>(thumbImages.size()); }
    const CImage32* ThumbImage(int i) const;
    int ThumbCount() const { return static_cast<int>(thumbs.size()); }
    bool IsValidIndex(int i) const { return i >= 0 && i < ThumbCount(); }
    // 0 for an index outside the thumbs.
    double GetValue(int i) const;
    // Gap rule first (when keepOrder), then the limits, which win. Returns
    // the thumb count; nothing changes for an index outside.
    int SetValue(int i, double v);
    void SetValueUnordered(int i, double v);
    // The midpoint of the neighbours, for an inner thumb.
    void CenterThumb(int i);
    void ValueToPixel(double v, double& outPixel) const;
    void PixelToValue(double p, double& outValue) const;
    // The thumb whose value is nearest the pixel (lower index on a tie), -1
    // without thumbs.
    int NearestThumb(double p) const;

    void OnPointerPress(int x, int y);
    void OnPointerMove(int x, int y);
    void OnPointerRelease(int x, int y);

    // Where the bar sits in its widget; also the image size.
    void SetRect(int x, int y, int w, int h);
    void Draw();
    void Paint(QPainter* painter);
    void DrawTo(CImage32& target);

    CImage32 background;
    bool enabled = true;
    TRect rect{0, 0, 100, 10};
    double rangeMin = 0.0;
    double rangeMax = 100.0;
    double upperLimit = 100.0;
    double lowerLimit = 0.0;
    std::vector<double> thumbs;
    struct TThumbImage {
        CImage32 image;
        int top = 0;
    };
    // A deque adds at its end without copying the thumbs it holds: an image
    // is only copied, and a copy may find no memory.
    std::deque<TThumbImage> thumbImages;
    bool dragging = false;
    int activeThumb = -1;
    bool keepOrder = true;
    double minGap = 1.0;

private:
    double Width() const { return rect.width; }
};

} // namespace vorn
