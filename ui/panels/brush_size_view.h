#pragma once
// The grid of the brush-size panel: one cell per preset size with a dot of
// that size (held inside the cell) and its number, columns filling the
// panel's width, rows scrolled by the panel's bar. The view draws and
// hit-tests; the sizes belong to the main window and are passed in at every
// call. Sizes follow the UI scale, taken afresh at every use. GUI thread only.
#include "engine/image/image_view.h"

#include <QString>

#include <vector>

class QAbstractSlider;
class QPainter;

namespace vorn {

class CBrushSizeView {
public:
    CBrushSizeView();

    // Not owned; null scrolls nothing.
    void SetScrollBar(QAbstractSlider* bar) { scrollBar = bar; }
    // Both images become width x height; columns as many cells as fit (at
    // least 1), rows as many as the sizes need.
    void Layout(const std::vector<double>& sizes, int width, int height);
    // True when the cell under (x, y) changed. The cell may lie past the
    // last size.
    bool UpdateHover(int x, int y);
    void SetHoverIndex(int index) { hoverIndex = index; }
    void Paint(QPainter* painter, const std::vector<double>& sizes);
    // Rows for the sizes (at most 20) and the images sized to the grid.
    void FitRows(const std::vector<double>& sizes);

    int CellWidth() const;
    int CellHeight() const;
    int ScrollValue() const;

    // The cell's caption: the whole number, or one decimal for a fractional
    // size below 100.
    static QString SizeLabel(double size);
    // The dot's radius in a cell: half the size, at most 0.28 of the cell
    // height.
    double DotRadius(double size) const;

    QAbstractSlider* scrollBar = nullptr;
    int columns = 5;
    int rows = 5;
    CImageView image;
    int hoverIndex = -1;
    bool pressed = false;
};

} // namespace vorn
