/*
 * Draws the objects of a 3D scene as a scrollable list and lets the pointer select them, switch
 * their visibility and drag them into another order. Rows run opposite to the scene: the top row
 * is the last object, and painting, hit testing and dropping all share that reversal. hovered_ and
 * pressed_ hold object indices, not rows, with -1 for none. The pointer methods change the scene
 * and this state directly but draw nothing; the next Paint shows the result.
 */
#include "ui/panels/object_3d_list_view.h"

#include "engine/edit/edit_frame.h"
#include "engine/image/line_draw.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "engine/support/held_keys.h"
#include "engine/support/number_format.h"

#include <QAbstractSlider>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace vorn {

namespace {

constexpr int kVkControl = 17;
constexpr TBpp32 kRowColour = 0xffffffffu;
constexpr TBpp32 kCurrentColour = 0xffc8dcf8u;
constexpr TBpp32 kHoverColour = 0xffeef2f8u;
constexpr TBpp32 kLineColour = 0xffb0b0b0u;
constexpr TBpp32 kInk = 0xff202020u;

std::wstring Sizes(std::initializer_list<double> sizes)
{
    std::wstring text;
    for (double size : sizes) {
        if (!text.empty())
            text += L" x ";
        text += FormatNumberW(size, 2);
    }
    return text;
}

} // namespace

// Builds the grey second line of a row. A mesh reports its vertex count instead of dimensions, and
// a type without a case gives an empty string.
std::wstring Describe3DObject(const C3DObject& o)
{
    switch (o.type) {
    case k3DCamera:
        return L"Camera [" + FormatNumberW(o.camera.angle, 2) + L" deg]";
    case k3DBox:
        return L"Box [" + Sizes({o.box.x, o.box.y, o.box.z}) + L" cm]";
    case k3DPlane:
        return L"Plane [" + Sizes({o.plane.x, o.plane.z}) + L" cm]";
    case k3DRoof:
        return L"Roof [" + Sizes({o.roof.x, o.roof.y, o.roof.z}) + L" cm]";
    case k3DStairway:
        return L"Stairway [" + Sizes({o.stairway.x, o.stairway.y, o.stairway.z}) + L" cm]";
    case k3DMesh:
        return L"Obj [" + FormatIntW(o.vertices.Count()) + L" vertices]";
    default:
        return std::wstring();
    }
}

// Drops the pointers to the scene, the view and the bar, after which RowCount and ScrollOffset
// return 0. offsetY_ keeps its value until the next Attach.
void C3DObjectListView::Reset()
{
    scene = nullptr;
    view = nullptr;
    bar_ = nullptr;
    hovered_ = pressed_ = -1;
    skipNextPress_ = false;
    (void)image_.Resize(8, 8);
}

void C3DObjectListView::Attach(QAbstractSlider* bar, int offsetY)
{
    bar_ = bar;
    offsetY_ = offsetY;
}

int C3DObjectListView::ScrollOffset() const
{
    return bar_ ? bar_->value() : 0;
}

int C3DObjectListView::RowCount() const
{
    return scene ? scene->Count() : 0;
}

void C3DObjectListView::Resize(int width, int height)
{
    (void)image_.Resize(std::max(width, 1), std::max(height, 1));
    if (bar_) {
        // The range comes from the row count at this moment, so after objects are added or removed
        // another Resize is needed for the bar to fit. Ten rows in a height of six rows can scroll
        // by four row heights; a list that fits gets the range 0 to 0.
        const int total = RowCount() * kRowHeight;
        bar_->setRange(0, std::max(0, total - height));
        bar_->setPageStep(std::max(height, 1));
        bar_->setSingleStep(kRowHeight);
    }
}

// Takes a panel y and gives an object index, or -1 outside the image or below the last row. With
// five objects row 0 is object 4 and row 4 is object 0.
int C3DObjectListView::ObjectAt(int y) const
{
    if (y - offsetY_ < 0 || y - offsetY_ >= image_.height)
        return -1;
    const int at = y - offsetY_ + ScrollOffset();
    const int row = at / kRowHeight;
    const int count = RowCount();
    return row < count ? count - 1 - row : -1;
}

// Needs a scene and a valid object index, which Paint ensures by looping over RowCount. The
// current object's colour wins over the hover colour.
void C3DObjectListView::DrawRow(int row, int object)
{
    const C3DObject& o = *scene->Get(object);
    const int y = row * kRowHeight - ScrollOffset();
    const int w = image_.width;
    TBpp32 background = kRowColour;
    if (object == scene->CurrentIndex())
        background = kCurrentColour;
    else if (object == hovered_)
        background = kHoverColour;
    (void)image_.FillRect(0, y, w, kRowHeight, background);
    (void)DrawLine32(image_, 0, y + kRowHeight - 1, w, y + kRowHeight - 1, kLineColour, 255);
    (void)DrawLine32(image_, kVisibilityWidth, y, kVisibilityWidth, y + kRowHeight - 1, kLineColour, 255);
    // The visibility box: filled while the object is shown.
    (void)DrawRectOutline32(image_, 4, y + 14, 12, 12, kInk, 255);
    if (o.visible)
        (void)image_.FillRect(7, y + 17, 6, 6, kInk);
    // A swatch of the object's edge colour.
    if (o.type != k3DCamera)
        (void)image_.FillRect(kVisibilityWidth + 6, y + 12, 16, 16, o.color);
}

void C3DObjectListView::Paint(QPainter* painter)
{
    (void)image_.Fill(kRowColour);
    const int count = RowCount();
    for (int row = 0; row < count; ++row) {
        const int y = row * kRowHeight - ScrollOffset();
        if (y + kRowHeight <= 0 || y >= image_.height)
            continue;
        DrawRow(row, count - 1 - row);
    }
    if (QImage* qimage = image_.Image()) {
        // Text goes over the finished rows in a second pass. The painter lives only in this block,
        // so it has let go of the image before DrawAt uses it.
        QPainter text(qimage);
        QFont font = text.font();
        font.setPixelSize(12);
        text.setFont(font);
        for (int row = 0; row < count; ++row) {
            const int y = row * kRowHeight - ScrollOffset();
            if (y + kRowHeight <= 0 || y >= image_.height)
                continue;
            const C3DObject& o = *scene->Get(count - 1 - row);
            const int x = kVisibilityWidth + 28;
            text.setPen(QColor(0x20, 0x20, 0x20));
            QString name = QString::fromStdWString(o.name);
            if (o.type == k3DCamera && o.camera.defaultCamera)
                name += QStringLiteral(" *");
            text.drawText(x, y + 17, name);
            text.setPen(QColor(0x80, 0x80, 0x80));
            text.drawText(x, y + 32, QString::fromStdWString(Describe3DObject(o)));
        }
    }
    if (painter)
        image_.DrawAt(painter, 0, offsetY_);
}

void C3DObjectListView::OnPointerMove(int x, int y)
{
    pointerX_ = x;
    pointerY_ = y;
    // The pair 99999, 99999 stands for no position and clears the hover.
    hovered_ = x == 99999 && y == 99999 ? -1 : ObjectAt(y);
}

void C3DObjectListView::OnPointerPress(int x, int y, int button)
{
    OnPointerMove(x, y);
    // The skipped press has already updated the hover, but it neither selects, toggles nor starts
    // a drag.
    if (skipNextPress_) {
        skipNextPress_ = false;
        return;
    }
    const int i = ObjectAt(y);
    if (!scene || i < 0 || button != 1)
        return;
    C3DObject& o = *scene->Get(i);
    if (x < kVisibilityWidth) {
        // With Control held the other objects are inverted, not hidden: if A and C are shown and B
        // is hidden, a click on A shows B and hides C. A itself and the cameras keep their state.
        if (IsKeyHeld(kVkControl)) {
            for (int k = 0; k < scene->Count(); ++k) {
                C3DObject& other = *scene->Get(k);
                if (k != i && other.type != k3DCamera)
                    other.visible = !other.visible;
            }
        } else if (o.type != k3DCamera) {
            o.visible = !o.visible;
        }
        // Leaving here keeps a click in the visibility column from selecting the object or
        // starting a drag.
        return;
    }
    if (i != scene->CurrentIndex()) {
        CWaitCursorScope wait;
        scene->SelectOnly(i);
    }
    // Outside the selection test, so clicking the camera that is already current applies it to the
    // view again.
    if (o.type == k3DCamera && view)
        view->SetCamera(o);
    pressed_ = i;
    pressY_ = y;
}

void C3DObjectListView::OnPointerRelease(int x, int y, int button)
{
    (void)button;
    OnPointerMove(x, y);
    // DropObject reads pressed_ and pressY_, so pressed_ may be cleared only at the end.
    const int target = DropObject(y);
    if (scene && pressed_ >= 0 && target >= 0 && target != pressed_) {
        CWaitCursorScope wait;
        scene->objects.Move(target, pressed_);
        // Selection goes by index, so it has to follow the move.
        scene->SelectOnly(target);
    }
    pressed_ = -1;
}

// Gives the object index a drag would drop on, or -1 while the pointer is still on the pressed
// row, has moved less than kDragThreshold or is outside the image.
int C3DObjectListView::DropObject(int y) const
{
    const int at = y - offsetY_;
    const int pressAt = pressY_ - offsetY_;
    if (pressed_ < 0 || ObjectAt(y) == pressed_ || std::abs(at - pressAt) < kDragThreshold || at < 0 ||
        at >= image_.height)
        return -1;
    // Half a row toward where the drag started: an object moves once the
    // pointer has passed the middle of the neighbouring row.
    const int p = ScrollOffset() + at + (at < pressAt ? kRowHeight / 2 : -kRowHeight / 2);
    // Dragging up from row 3 and releasing at 2.4 rows gives 2.9, so row 2; at 2.6 it gives 3.1,
    // the pressed row itself, which OnPointerRelease ignores. Dragging down, a release less than
    // half a row below the last row still lands on that row.
    const int row = p / kRowHeight;
    const int count = RowCount();
    // The sign is tested on p because integer division would turn a small negative p into row 0.
    return p < 0 || row >= count ? -1 : count - 1 - row;
}

int C3DObjectListView::OnDoubleClick()
{
    // Qt sends no second press for a double click: the first press already
    // did what a click in the visibility column does.
    skipNextPress_ = true;
    // The call carries no position, so the one stored by the last OnPointerMove decides.
    if (pointerX_ >= kVisibilityWidth)
        return ObjectAt(pointerY_);
    skipNextPress_ = false;
    return -1;
}

} // namespace vorn
