#pragma once
// The gradient editor dialog's two painted views: the list of gradients as
// 30-pixel bars (one per row, the current one framed) and the editor bar of
// one gradient with a marker per stop, whose stops the user drags along it.
// Both draw the gradient's 65536-entry table over a checkerboard into their
// own image; neither owns the gradients, which the dialog holds. Only the
// stops' positions are read and written here. GUI thread only.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"

#include <vector>

class QAbstractSlider;
class QPainter;

namespace vorn {

class CToolSettings;
class TGradient;

class CGradientListView {
public:
    static constexpr int kRowHeight = 30;

    CGradientListView() = default;
    CGradientListView(const CGradientListView&) = delete;
    CGradientListView& operator=(const CGradientListView&) = delete;

    void Attach(const std::vector<TGradient>* list, QAbstractSlider* bar);
    void Resize(int width, int height);
    // Ignored outside the list.
    void SetCurrent(int i);
    int Current() const { return current; }
    // The row at y (scrolled) becomes current when it holds a gradient.
    void SelectAt(int x, int y);
    void Paint(QPainter* painter, const CToolSettings& settings, int paintX, int paintY);
    const CImageView& Image() const { return image; }

    QAbstractSlider* scrollBar = nullptr;
    const std::vector<TGradient>* gradients = nullptr;
    CImageView image;
    int current = 0;

private:
    int Count() const { return gradients ? static_cast<int>(gradients->size()) : 0; }
};

class CGradientEditView {
public:
    static constexpr int kMargin = 10;
    static constexpr int kHitRadius = 7;

    CGradientEditView() = default;
    CGradientEditView(const CGradientEditView&) = delete;
    CGradientEditView& operator=(const CGradientEditView&) = delete;

    // The bar is the view less a 10-pixel margin at each side.
    void Resize(int width, int height);
    // The first stop (in stop order) whose marker lies within 7 pixels of
    // (x, y), or -1.
    int HitTest(const TGradient& gradient, int x, int y) const;
    // The stop pressed becomes the selected and the dragged stop.
    int OnPointerPress(const TGradient& gradient, int x, int y);
    // The dragged stop follows x, staying strictly between its neighbours;
    // the end stops never move from 0 and 1.
    void OnPointerMove(TGradient& gradient, int x, int y);
    void OnPointerRelease() { dragged = -1; }
    void Paint(QPainter* painter, const CToolSettings& settings, const TGradient& gradient, TBpp32 background,
               int paintX, int paintY);
    const CImageView& Image() const { return image; }
    int BarWidth() const { return bar.width; }

    CImageView image;
    CImage32 bar;
    int selected = 0;
    int dragged = -1;
};

} // namespace vorn
