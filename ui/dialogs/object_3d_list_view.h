#pragma once
// The drawing and pointer logic of the 3D tool window's object list: one row
// of 40 pixels per scene object, the last object in the top row, with a
// 20-pixel visibility column at the left of each row. A press picks the row's
// object (a camera row also makes the viewport look through that camera), a
// press in the column toggles visibility of a non-camera object (with Ctrl:
// every other object but cameras), a drag moves an object to another row, a
// double click asks for a rename. Only button 1 acts.
//
// Works on the scene and view it is given (not owned); without a scene the
// list is empty and nothing changes. GUI thread only.
#include "engine/image/image_view.h"

#include <string>

class QAbstractSlider;
class QPainter;

namespace vorn {

class C3DObject;
class C3DScene;
class C3DView;

// The row's one-line description of an object's kind and size, e.g.
// "Box [100 x 50 x 20 cm]"; empty for kinds without one.
std::wstring Describe3DObject(const C3DObject& o);

// The two lines a row shows: the description and the name, both marked
// with a leading "*" for the scene's active camera.
struct T3DObjectRowTexts {
    std::wstring description;
    std::wstring name;
};
T3DObjectRowTexts ObjectRowTexts(const C3DObject& o);

class C3DObjectListView {
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kVisibilityWidth = 20;
    static constexpr int kDragThreshold = 20;
    // How far the rows between a dragged row and its landing place step
    // aside while the drag is shown.
    static constexpr int kDragShift = 10;

    C3DScene* scene = nullptr;
    C3DView* view = nullptr;

    C3DObjectListView() { Reset(); }
    C3DObjectListView(const C3DObjectListView&) = delete;
    C3DObjectListView& operator=(const C3DObjectListView&) = delete;

    void Reset();
    // The scroll bar whose value is the scroll offset in pixels (not owned)
    // and the list's vertical offset inside the widget.
    void Attach(QAbstractSlider* bar, int offsetY);
    void SetScene(C3DScene* s, C3DView* v)
    {
        scene = s;
        view = v;
    }
    void Resize(int width, int height);
    // Draws every row into the view's image (the rows a drag passes step
    // aside, the dragged row fades and its copy follows the pointer), then
    // paints the image with the painter when there is one.
    void Paint(QPainter* painter);

    // The object shown in the row under y (widget pixels), or -1.
    int ObjectAt(int y) const;
    // Where the object pressed on would land if released at y (widget
    // pixels), or -1: only after 20 pixels of travel, past the middle of the
    // neighbouring row.
    int DropObject(int y) const;
    int RowCount() const;
    void OnPointerMove(int x, int y);
    void OnPointerPress(int x, int y, int button);
    void OnPointerRelease(int x, int y, int button);
    // The object to rename, or -1 (a double click in the visibility column
    // toggles it instead).
    int OnDoubleClick();

    const CImageView& Image() const { return image_; }

private:
    int ScrollOffset() const;
    // 0 outside the visibility column; inside it 1, or 2 while Ctrl is held
    // (a click there then changes every other row).
    int ColumnMode() const;
    void DrawRow(CImageView& row, int object, int hovered, int columnMode) const;
    void DrawRowTexts(CImageView& row, const C3DObject& o, bool current) const;

    QAbstractSlider* bar_ = nullptr;
    int offsetY_ = 0;
    int pointerX_ = 99999;
    int pointerY_ = 99999;
    int pressed_ = -1;
    int pressX_ = 0;
    int pressY_ = 0;
    bool skipNextPress_ = false;
    CImageView image_;
    CImageView row_{0, 0};
    CImageView dragImage_{0, 0};
};

} // namespace vorn
