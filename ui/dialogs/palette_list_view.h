#pragma once
// The palette's swatch grid: square cells of c = trunc(14 x UI scale)
// pixels laid left to right, a row wrapping where the next cell would reach
// the image's last pixel; the hit tests, the hover and selection frames and
// the drag that moves a swatch to another place (refused while the palette
// is locked). The view reads and reorders the entry vector it is attached
// to and owns nothing of it; the layout (columns, rows) is that of the last
// paint. GUI thread only.
#include "engine/image/image_view.h"
#include "engine/support/manga_palette.h"

#include <memory>
#include <vector>

class QAbstractSlider;
class QPainter;

namespace vorn {

class CColorManager;

// What a press or release asks of the widget.
struct TPaletteAction {
    // 0 nothing, 1 select `index`, 2 a right click on `rightIndex`.
    int action = 0;
    int index = -1;
    int rightIndex = -1;
};

class CPaletteListView {
public:
    static constexpr TBpp32 kFrameColour = 0xffff0000u;
    static constexpr TBpp32 kDragFrameColour = 0xff0000ffu;

    CPaletteListView();
    ~CPaletteListView();
    CPaletteListView(const CPaletteListView&) = delete;
    CPaletteListView& operator=(const CPaletteListView&) = delete;

    void Attach(QAbstractSlider* bar, int offset, std::vector<CMangaPalette>* list);
    int CellSize() const;
    int Count() const { return entries ? static_cast<int>(entries->size()) : 0; }

    // The entry under (x, y), or -1.
    int HitTest(int x, int y) const;
    // kind 1 left (or another button), 2 right.
    TPaletteAction OnPointerPress(int x, int y, int kind);
    TPaletteAction OnPointerMove(int x, int y);
    TPaletteAction OnPointerRelease();
    void SetSelected(int i);
    void ClearSelection();

    // Draws the grid (and converts it for display with the manager, when
    // given) and paints it at (0, top offset).
    void Paint(QPainter* painter, CColorManager* manager);
    // The image size, and the scroll range for the rows of the last paint.
    void Resize(int width, int height);
    const CImageView& Image() const { return *image; }

    QAbstractSlider* scrollBar = nullptr;
    int topOffset = 0;
    bool locked = false;
    std::vector<CMangaPalette>* entries = nullptr;
    std::unique_ptr<CImageView> image;
    int lastButton = 1;
    int pressedIndex = -1;
    int hoverIndex = -1;
    int selectedIndex = -1;
    int columns = 0;
    int rows = 1;
    bool dragging = false;

private:
    int ScrollValue() const;
    // Calls place(index, x, y) for every entry at its cell's top-left
    // corner before scrolling; sets columns and rows.
    template <class TPlace>
    void Layout(TPlace&& place);
    void DrawSwatch(int x, int y, TBpp32 colour);
};

} // namespace vorn
