#pragma once
// The drawing and pointer logic of the brush list: group headers with their
// member rows, then the ungrouped brushes, drawn into the view's own image;
// hover, press and selection state; a drag that moves a brush to another
// row (taking that row's group) or into a group by dropping on its header.
//
// The view owns the group table; the brushes belong to the panel, which
// hands their vector over by pointer. A move rearranges that vector's
// elements in place (it never reallocates), but pointers into it then name
// other brushes: the panel re-applies its selection after every move.
// Sizes follow the UI scale, taken afresh at every use. GUI thread only.
#include "engine/brush/brush_group.h"
#include "engine/image/image_view.h"
#include "engine/support/pixel_types.h"

#include <vector>

class QAbstractSlider;
class QPainter;

namespace vorn {

class CBrushInfo;
class CImage32;

// The swatch colour of a brush type (white for the second edge type and
// any number outside the types).
TBpp32 BrushTypeColor(int type);

// The group marker: a triangle of radius r around (cx, cy) turned by angle
// (pi points down, pi / 2 right), anti-aliased.
void FillTriangle32(CImage32& image, double cx, double cy, double r, double angle, TBpp32 colour, int opacity);

struct TBrushListPress {
    bool selectionChanged = false;
    int index = 0;
};

struct TBrushListRelease {
    // 0 nothing, 1 a brush was moved, 2 released over the gear column.
    int code = 0;
    int index = 0;
    // The drag moved a brush or gave it another group.
    bool changed = false;
};

class CBrushListView {
public:
    CBrushListView() = default;
    CBrushListView(const CBrushListView&) = delete;
    CBrushListView& operator=(const CBrushListView&) = delete;

    // The bar (not owned; its value is the scroll offset in pixels), where
    // the image is painted in the panel, and the panel's brushes (not owned).
    void Attach(QAbstractSlider* bar, int top, std::vector<CBrushInfo>* list);
    void SetBackground(TBpp32 colour) { background = colour; }
    // Not owned; null draws no gear.
    void SetGearIcon(const CImage32* icon) { gearIcon = icon; }

    void Resize(int width, int height);
    void UpdateScrollRange();
    void ScrollToEnd();
    int ScrollOffset() const;

    // Selects index (and hovers it) when it names a brush; anything else
    // clears both.
    void SetSelected(int index);

    int RowHeight() const;
    int BrushCount() const;
    int RowCount() const;
    // The brushes of group g in list order; -1 gives the ungrouped ones.
    std::vector<int> GroupMembers(int group) const;
    bool IsShown(int brush) const;
    // What lies at widget height y: a group (onGroup set), a brush, or -1.
    int HitTest(int y, bool& onGroup) const;
    // The display row of a group (while hoverOnGroup) or of a brush
    // (otherwise); -1 for a brush that is not shown.
    int RowOf(int index) const;
    bool IsDragging() const;

    void OnPointerMove(int x, int y);
    TBrushListPress OnPointerPress(int x, int y, int button);
    TBrushListRelease OnPointerRelease(int x, int y, int button);

    // Draws the list into the image and, with a painter, the image at
    // (0, top).
    void Paint(QPainter* painter);

    QAbstractSlider* scrollBar = nullptr;
    TBpp32 background = 0xff808080u;
    int topOffset = 0;
    std::vector<CBrushInfo>* brushes = nullptr;
    std::vector<TBrushGroup> groups;
    CImageView listImage;
    int pointerX = 0;
    int pointerY = 0;
    bool pressed = false;
    int pressedIndex = -1;
    int dragDistance = 0;
    int hoverBrush = -1;
    int hoverIndex = -1;
    bool hoverOnGroup = false;
    int selected = -1;
    const CImage32* gearIcon = nullptr;

private:
    void DrawBrushRow(int x, int y, int brush, bool asSelected, bool asHovered);
    void DrawGroupHeader(int y, int group);
    // Moves brush from to position to, giving it the group of the brush
    // that was there.
    void MoveBrush(int from, int to);
    bool OverGearColumn(int x) const;
};

} // namespace vorn
