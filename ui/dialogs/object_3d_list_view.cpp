/*
 * Draws a scene's objects as rows of equal height and turns pointer input into selection,
 * visibility changes and reordering. Rows run against the scene's order, with the last object on
 * top, so a row and an object index convert by count - 1 - row in both directions. The pointer
 * handlers record positions and change the scene but request no repaint; Paint works out hover,
 * drop target and drag preview from the recorded position each time. The scene, view and scroll
 * bar may be null: without a scene there are no rows, and without a bar the offset is 0.
 */
#include "ui/dialogs/object_3d_list_view.h"

#include "platform/key_state.h"
#include "ui/kit/panel_drawing.h"

#include "engine/edit/edit_frame.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "engine/support/held_keys.h"
#include "engine/support/interface_style.h"
#include "engine/support/number_format.h"

#include <QAbstractSlider>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace vorn {

namespace {

constexpr TBpp32 kGround = 0xff808080u;
constexpr TBpp32 kRowColour = 0xffffffffu;
constexpr TBpp32 kInk = 0xff000000u;
constexpr TBpp32 kColumnTint = 0xffff0000u;
constexpr TBpp32 kChipFrame = 0xff808080u;

void DrawDot(CImage32& row, double radius, TBpp32 colour, std::uint8_t opacity)
{
    TDiscStyle style;
    style.colour = colour;
    style.opacity = opacity;
    (void)FillDiscOp32(row, style, C3DObjectListView::kVisibilityWidth / 2, C3DObjectListView::kRowHeight / 2,
                       radius);
}

// The separator goes before each size but the first, so two sizes get one " x " and none trails at
// the end.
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
    // A type without a description gives an empty text, and its row then shows the name alone.
    default:
        return std::wstring();
    }
}

T3DObjectRowTexts ObjectRowTexts(const C3DObject& o)
{
    T3DObjectRowTexts texts{Describe3DObject(o), o.name};
    // The star goes into the copied display texts; the object's own name stays unchanged.
    if (o.type == k3DCamera && o.camera.defaultCamera) {
        texts.description.insert(0, 1, L'*');
        texts.name.insert(0, 1, L'*');
    }
    return texts;
}

void C3DObjectListView::Reset()
{
    scene = nullptr;
    view = nullptr;
    bar_ = nullptr;
    pressed_ = -1;
    skipNextPress_ = false;
    (void)image_.Resize(8, 8);
}

// Only stores the bar. Its range and steps are set in Resize, which therefore has to follow.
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
        // The range uses the object count of this moment, so a change in the count needs another
        // Resize. Ten rows in a view four rows high can scroll by six rows.
        const int total = RowCount() * kRowHeight;
        bar_->setRange(0, std::max(0, total - height));
        bar_->setPageStep(std::max(height, 1));
        bar_->setSingleStep(kRowHeight);
    }
}

int C3DObjectListView::ObjectAt(int y) const
{
    // Points outside the image are turned away before the division, because integer division would
    // round a small negative value to row 0.
    if (y - offsetY_ < 0 || y - offsetY_ >= image_.height)
        return -1;
    const int at = y - offsetY_ + ScrollOffset();
    const int row = at / kRowHeight;
    const int count = RowCount();
    // Of five objects, row 0 is object 4 and row 4 is object 0. The empty space below the last row
    // gives -1.
    return row < count ? count - 1 - row : -1;
}

// Gives 0 with the pointer outside the visibility column, 1 when a click there would toggle the
// hovered object, and 2 when Ctrl makes it toggle the others.
int C3DObjectListView::ColumnMode() const
{
    if (pointerX_ < 0 || pointerX_ >= kVisibilityWidth)
        return 0;
    return IsKeyHeld(kVkControl) ? 2 : 1;
}

void C3DObjectListView::DrawRowTexts(CImageView& row, const C3DObject& o, bool current) const
{
    QImage* target = row.Image();
    if (!target)
        return;
    const T3DObjectRowTexts texts = ObjectRowTexts(o);
    QPainter painter(target);
    painter.setPen(QColor(0, 0, 0));
    QFont font = QGuiApplication::font();
    // Pixel sizes keep both texts inside the fixed row height whatever the screen's resolution.
    // The y values below are baselines, not top edges.
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.drawText(28, 15, QString::fromStdWString(texts.description));
    font.setPixelSize(14);
    font.setWeight(current ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    painter.drawText(28, 33, QString::fromStdWString(texts.name));
}

// Everything of a row but its colour chip, which the drag image leaves out.
void C3DObjectListView::DrawRow(CImageView& row, int object, int hovered, int columnMode) const
{
    // The index is used unchecked, so callers must pass a valid one and have a scene attached.
    const C3DObject& o = *scene->Get(object);
    const bool camera = o.type == k3DCamera;
    const int w = row.width;
    (void)row.Fill(kRowColour);
    if (object == scene->CurrentIndex())
        (void)row.FillRectBlend(kVisibilityWidth, 0, w - kVisibilityWidth, kRowHeight, ListHighlightColor(), 128);
    if (object == hovered && columnMode == 0 && pressed_ < 0)
        (void)row.FillRectBlend(kVisibilityWidth, 0, w - kVisibilityWidth, kRowHeight, ListHighlightColor(), 24);
    (void)DrawRectOutline32(row, 0, 0, kVisibilityWidth, kRowHeight, kInk, 128);
    if (o.visible) {
        // A camera cannot be hidden: its dot stays faint.
        DrawDot(row, 5.0, kInk, camera ? 16 : 64);
        DrawDot(row, 2.5, kRowColour, camera ? 24 : 96);
    }
    // The boxes a click in the column would toggle.
    if ((columnMode == 1 && object == hovered) || (columnMode == 2 && object != hovered))
        (void)row.FillRectBlend(0, 0, kVisibilityWidth, kRowHeight, kColumnTint, 12);
    // Texts and the outer outline come after the fills, which would otherwise tint them.
    DrawRowTexts(row, o, object == scene->CurrentIndex());
    (void)DrawRectOutline32(row, 0, 0, w, kRowHeight, kInk, 255);
}

void C3DObjectListView::Paint(QPainter* painter)
{
    (void)image_.Fill(kGround);
    const int count = RowCount();
    const int w = image_.width;
    const int hovered = ObjectAt(pointerY_);
    const int drop = DropObject(pointerY_);
    const int columnMode = ColumnMode();
    const bool preview = drop != -1 && scene && scene->CurrentIndex() != drop;
    const int scroll = ScrollOffset();
    // One row image serves all rows in turn: each is drawn into it and then blitted to its place.
    if (count > 0)
        (void)row_.Resize(w, kRowHeight);
    bool dragImageReady = false;
    for (int r = 0; r < count; ++r) {
        const int y = r * kRowHeight - scroll;
        if (y + kRowHeight <= 0 || y >= image_.height)
            continue;
        const int i = count - 1 - r;
        const C3DObject& o = *scene->Get(i);
        DrawRow(row_, i, hovered, columnMode);
        const bool dragged = preview && i == pressed_;
        // The copy has to be taken between DrawRow and the chip. A dragged row that is scrolled
        // out of view never gets here, so no drag image appears for it.
        if (dragged && dragImage_.Resize(w, kRowHeight))
            dragImageReady = dragImage_.Copy(0, 0, row_);
        if (o.type != k3DCamera) {
            (void)row_.FillRectBlend(w - 16, 24, 12, 12, kChipFrame, 255);
            (void)row_.FillRectBlend(w - 15, 25, 10, 10, o.color, 255);
        }
        // The rows between the dragged row and where it would land step
        // aside toward the dragged row's place.
        int shift = 0;
        // A higher index lies higher on screen, so dragging object 1 up to 3 moves objects 1 to 3
        // down by kDragShift; dragging downward moves them up.
        if (preview && drop > pressed_ && i >= pressed_ && i <= drop)
            shift = kDragShift;
        else if (preview && drop < pressed_ && i >= drop && i <= pressed_)
            shift = -kDragShift;
        TPaintOp32 op;
        // The dragged row remains in the list at about a quarter of full opacity, 64 of 255.
        if (dragged) {
            op.mode = EPaintMode::kColourNormal;
            op.opacity = 64;
        }
        (void)image_.Blit(op, 0, y + shift, row_);
    }
    // Drawn after the loop so that no row covers it. It is centred on the pointer vertically and
    // starts 50 pixels in, then follows the horizontal travel since the press.
    if (dragImageReady) {
        const int relativeY = pointerY_ - offsetY_;
        (void)image_.Copy(pointerX_ - pressX_ + 50, relativeY - kRowHeight / 2, dragImage_);
    }
    // Without a painter the picture is still composed in image_.
    if (painter)
        image_.DrawAt(painter, 0, offsetY_);
}

void C3DObjectListView::OnPointerMove(int x, int y)
{
    pointerX_ = x;
    pointerY_ = y;
}

void C3DObjectListView::OnPointerPress(int x, int y, int button)
{
    // The position is recorded before any early return, so painting and double clicks see it even
    // when the press does nothing else.
    OnPointerMove(x, y);
    if (skipNextPress_) {
        skipNextPress_ = false;
        return;
    }
    const int i = ObjectAt(y);
    if (!scene || i < 0 || button != 1)
        return;
    C3DObject& o = *scene->Get(i);
    if (x < kVisibilityWidth) {
        if (IsKeyHeld(kVkControl)) {
            // Each other object is flipped by itself, so visible ones hide and hidden ones appear.
            // Cameras and the clicked object stay as they are.
            for (int k = 0; k < scene->Count(); ++k) {
                C3DObject& other = *scene->Get(k);
                if (k != i && other.type != k3DCamera)
                    other.visible = !other.visible;
            }
        } else if (o.type != k3DCamera) {
            o.visible = !o.visible;
        }
        // Leaves before pressed_ is set, so a press in the visibility column neither selects a row
        // nor starts a drag.
        return;
    }
    if (i != scene->CurrentIndex()) {
        CWaitCursorScope wait;
        scene->SelectOnly(i);
    }
    // Runs even if this camera was already the current object, so another click sets the view to
    // it again.
    if (o.type == k3DCamera && view)
        view->SetCamera(o);
    pressed_ = i;
    pressX_ = x;
    pressY_ = y;
}

void C3DObjectListView::OnPointerRelease(int x, int y, int button)
{
    (void)button;
    OnPointerMove(x, y);
    // The target must be worked out while pressed_ still holds the dragged object, since
    // DropObject gives -1 without one.
    const int target = DropObject(y);
    if (scene && pressed_ >= 0 && target >= 0 && target != pressed_) {
        CWaitCursorScope wait;
        scene->objects.Move(target, pressed_);
        // The dragged object now sits at the target index, so the selection has to follow it
        // there.
        scene->SelectOnly(target);
    }
    pressed_ = -1;
}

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
    // Take five objects and object 1 dragged up from row 3. In the lower half of row 1 the added
    // half row leads to row 2, object 2; in the upper half it leads to row 1, object 3. In the
    // lower half of row 2 the result is the dragged object itself, which Paint and
    // OnPointerRelease both check for.
    const int row = p / kRowHeight;
    const int count = RowCount();
    return p < 0 || row >= count ? -1 : count - 1 - row;
}

int C3DObjectListView::OnDoubleClick()
{
    // Qt sends no second press for a double click: the first press already
    // did what a click in the visibility column does.
    skipNextPress_ = true;
    // The call brings no coordinates, so the position recorded by the last pointer event decides
    // which object is meant.
    if (pointerX_ >= kVisibilityWidth)
        return ObjectAt(pointerY_);
    skipNextPress_ = false;
    return -1;
}

} // namespace vorn
