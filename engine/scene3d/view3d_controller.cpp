/*
 * Runs the viewport of the 3D tool: input changes the view or the current object directly, and
 * Render then redraws the picture from that state. A press records the position, button and any
 * slider hit, then passes through OnMove, which later drags call again until OnRelease ends the
 * gesture. In OnMove a held slider is applied first, then a camera chord takes precedence over the
 * move tool. Resize must set the image sizes before positions mean anything, since the sliders,
 * the scene rectangle and picking are all computed from them.
 */
#include "engine/scene3d/view3d_controller.h"

#include "engine/image/line_draw.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "engine/support/held_keys.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"
#include "engine/support/point_queries.h"
#include "platform/key_state.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Windows virtual-key codes. Plus and minus appear twice because the numeric keypad and the main
// keys send different codes.
constexpr int kVkSpace = 32;
constexpr int kVkPageUp = 33;
constexpr int kVkPageDown = 34;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;
constexpr int kVkAdd = 107;
constexpr int kVkSubtract = 109;
constexpr int kVkPlus = 187;
constexpr int kVkMinus = 189;

constexpr TBpp32 kCheckerA = 0xffd0d0d0u;
constexpr TBpp32 kCheckerB = 0xffe8e8e8u;
// Marks the slider positions and is also the key colour of the shadow image, so the fill and the
// blend in Render must use the same value.
constexpr TBpp32 kRed = 0xffff0000u;
// Radians, so a drag of 100 pixels turns the camera by 1 radian, about 57 degrees.
constexpr double kOrbitPerPixel = 0.01;
constexpr int kDegreeStep = 15;

// A step of the table: the first bound the distance lies below gives it.
struct TStep {
    double below;
    double step;
};

// Bounds must ascend, as the first match wins. A distance equal to a bound belongs to the next
// row: in ZoomStep 599 gives 15 but 600 gives 20.
template <std::size_t N>
double StepFor(const TStep (&table)[N], double last, double d)
{
    for (const TStep& s : table)
        if (d < s.below)
            return s.step;
    return last;
}

// Takes pixels from the slider's middle: 45 is a quarter turn. The clamp holds a drag beyond
// either end at half a turn.
double SliderAngle(double offset)
{
    return std::clamp(offset / 90.0 * kPi, -kPi, kPi);
}

// Slider position of an angle: 180 pixels span 360 degrees.
int SliderOffset(double radians)
{
    return static_cast<int>(std::trunc(RadToDeg(radians) / 360.0 * 180.0));
}

// Strictly above a, so 15 gives 30 and 7 gives 15. Dividing as double lets floor round negatives
// down: -7 gives 0, where integer division would lead to 15.
int NextMultiple(int a)
{
    return static_cast<int>(std::floor(a / static_cast<double>(kDegreeStep))) * kDegreeStep + kDegreeStep;
}

// Strictly below a: 15 and 7 both give 0, and -7 gives -15.
int PreviousMultiple(int a)
{
    return static_cast<int>(std::ceil(a / static_cast<double>(kDegreeStep))) * kDegreeStep - kDegreeStep;
}

} // namespace

// Applied once per key or zoom step, and halved for each move of a zoom drag.
double ZoomStep(double d)
{
    static const TStep table[] = {{10, 1}, {30, 2}, {100, 5}, {400, 10}, {600, 15}, {800, 20}, {2000, 40}};
    return StepFor(table, 100, d);
}

// World units the target shifts per pixel dragged.
double PanStep(double d)
{
    static const TStep table[] = {{10, 0.1}, {30, 0.25}, {100, 0.5}, {500, 1}, {1000, 2}};
    return StepFor(table, 5, d);
}

double MoveStep(double d)
{
    static const TStep table[] = {{300, 0.25}, {1000, 1}, {3000, 2}};
    return StepFor(table, 5, d);
}

C3DViewController::C3DViewController(C3DView* v) : view(v)
{
    (void)render.Resize(8, 8);
    (void)shadows.Resize(8, 8);
}

C3DScene* C3DViewController::Scene() const
{
    return view ? view->scene : nullptr;
}

C3DObject* C3DViewController::Current() const
{
    C3DScene* scene = Scene();
    return scene ? scene->GetCurrent() : nullptr;
}

bool C3DViewController::IsOrbitChord() const
{
    // Ctrl rules out orbiting even in camera mode, which keeps this chord and the zoom chord from
    // holding together.
    const bool ctrl = IsKeyHeld(kVkControl);
    return ((cameraMode || IsKeyHeld(kVkSpace)) && !ctrl) || (IsKeyHeld(kVkAlt) && !ctrl);
}

bool C3DViewController::IsZoomChord() const
{
    const bool ctrl = IsKeyHeld(kVkControl);
    return (IsKeyHeld(kVkSpace) && ctrl) || (IsKeyHeld(kVkAlt) && ctrl);
}

bool C3DViewController::IsPlainInput() const
{
    // Camera mode is not looked at here, so a press with the select tool still picks an object
    // while the drag that follows orbits.
    return !IsKeyHeld(kVkAlt) && !IsKeyHeld(kVkControl) && !IsKeyHeld(kVkSpace);
}

bool C3DViewController::CanRotate(const C3DObject& object) const
{
    // Stricter than the test for pitch and roll: a billboard takes its yaw from the view, so its
    // own yaw cannot be turned, while the other two axes can.
    return toolMode == k3DToolRotate && object.IsMovable() && !object.billboard;
}

TRect C3DViewController::FitSize(int w, int h) const
{
    TRect out;
    FitAspect(w, h, viewport.width, viewport.height, out);
    return out;
}

void C3DViewController::Resize(QPainter* painter, int w, int h)
{
    const TRect fit = FitSize(w, h);
    (void)render.Resize(fit.width, fit.height);
    (void)shadows.Resize(fit.width, fit.height);
    (void)display.Resize(w, h);
    Render(painter);
}

TRect C3DViewController::SceneRect() const
{
    // PickAt reverses this offset with the same integer halves, so both must change together. A
    // display 1000 wide with a render 800 wide puts the scene at x = 100, and a pick there becomes
    // x = 0.
    return TRect(display.width / 2 - render.width / 2, display.height / 2 - render.height / 2, render.width,
                 render.height);
}

TRect C3DViewController::YawSlider() const
{
    // The middle lies at width - 120, which ApplySliders repeats as a number; the pitch and roll
    // middles, 120 and 100, are repeated there too. Moving a slider means changing both places.
    return TRect(display.width - 210, 10, kSliderLength, kSliderThickness);
}

TRect C3DViewController::PitchSlider() const
{
    return TRect(display.width - 30, 30, kSliderThickness, kSliderLength);
}

TRect C3DViewController::RollSlider() const
{
    return TRect(10, display.height - 30, kSliderLength, kSliderThickness);
}

void C3DViewController::Render(QPainter* painter)
{
    C3DObject* object = Current();
    if (!object)
        return;
    (void)display.FillChecker(kCheckerA, kCheckerB, 8);
    (void)render.Fill(kOpaqueWhite);
    // Drawn before the guides so that their lines stay on top of it.
    if (background) {
        TPaintOp32 normal;
        normal.mode = EPaintMode::kNormal;
        normal.opacity = 255;
        (void)render.Blit(normal, 0, 0, *background);
    }
    (void)shadows.Fill(kRed);
    // Drags and zoom steps change the target, angles and distance without touching the eye, so it
    // has to be derived again before drawing.
    view->UpdateEye();
    view->DrawPerspectiveGuides(&render, &shadows, TRect(0, 0, render.width, render.height));

    const TRect scene = SceneRect();
    (void)display.Copy(scene.x, scene.y, render);
    // Pixels still in the key colour received no shadow and are skipped. The rest are laid over
    // the scene faintly, at 16 of 255.
    TPaintOp32 shade;
    shade.mode = EPaintMode::kSkipKeyColour;
    shade.opacity = 16;
    shade.colour = kRed;
    (void)display.Blit(shade, scene.x, scene.y, shadows);
    (void)DrawRectOutline32(display, scene.x, scene.y, scene.width, scene.height, kOpaqueBlack, 128);

    if (toolMode == k3DToolRotate && object->IsMovable())
        DrawSliders(*object);
    Paint(painter);
}

void C3DViewController::DrawSliders(const C3DObject& object)
{
    const TRect yaw = YawSlider();
    const TRect pitch = PitchSlider();
    const TRect roll = RollSlider();
    for (const TRect& r : {yaw, pitch, roll})
        (void)display.FillRect(r.x, r.y, r.width, r.height, kOpaqueWhite);
    // Ticks stand 90 degrees apart, 45 pixels each, with a longer one at the zero angle in the
    // middle.
    for (const int t : {0, 45, 90, 135}) {
        const int reach = t == 90 ? 6 : 4;
        (void)display.BlendVSpan(yaw.x + t, yaw.y, yaw.y + reach, kOpaqueBlack, 128);
        (void)display.BlendVSpan(roll.x + t, roll.y, roll.y + reach, kOpaqueBlack, 128);
        (void)display.FillSpan(pitch.x, pitch.x + reach, pitch.y + t, kOpaqueBlack, 128);
    }
    const bool yawTurns = CanRotate(object);
    if (yawTurns) {
        // The yaw mark runs opposite to the angle, matching the negated offset in ApplySliders: a
        // yaw of 90 degrees is drawn 45 pixels left of the middle.
        const int x = yaw.x + 90 - SliderOffset(object.ry);
        (void)display.BlendVSpan(x, yaw.y, yaw.y + kSliderThickness, kRed, 255);
    }
    const int py = pitch.y + 90 + SliderOffset(object.rx);
    (void)display.FillSpan(pitch.x, pitch.x + kSliderThickness, py, kRed, 255);
    const int rx = roll.x + 90 + SliderOffset(object.rz);
    (void)display.BlendVSpan(rx, roll.y, roll.y + kSliderThickness, kRed, 255);
    for (const TRect& r : {yaw, pitch, roll})
        (void)DrawRectOutline32(display, r.x, r.y, r.width, r.height, kOpaqueBlack, 255);
    // Drawn last so that the shade covers the whole yaw slider of a billboard, which also shows no
    // mark.
    if (!yawTurns)
        (void)display.FillRectBlend(yaw.x, yaw.y, yaw.width, yaw.height, kOpaqueBlack, 64);
}

void C3DViewController::Paint(QPainter* painter) const
{
    if (painter)
        display.Draw(painter);
}

int C3DViewController::PickAt(int x, int y)
{
    if (!view)
        return -1;
    return view->PickObject(TRect(0, 0, render.width, render.height), x + render.width / 2 - display.width / 2,
                            y + render.height / 2 - display.height / 2);
}

void C3DViewController::OnPress(QPainter* painter, int x, int y, int pressButton)
{
    pressed = true;
    // Set before the closing OnMove call, so the press itself counts as a drag of zero pixels
    // while a slider still jumps to the pointer.
    lastX = x;
    lastY = y;
    button = pressButton;
    C3DScene* scene = Scene();
    C3DObject* object = Current();
    if (toolMode == k3DToolRotate && object && (button == 1 || button == 2)) {
        const bool onYaw = YawSlider().Contains(x, y);
        const bool onPitch = PitchSlider().Contains(x, y);
        const bool onRoll = RollSlider().Contains(x, y);
        if (button == 1) {
            // The flags are named by rotation axis: Y is yaw, X pitch and Z roll. They last until
            // release, so a drag may leave the slider's rectangle and go on turning.
            sliderY = onYaw;
            sliderX = onPitch;
            sliderZ = onRoll;
        } else if (object->IsMovable() && (onYaw || onPitch || onRoll)) {
            // A reset is an edit like any turn: the close question must
            // know about it.
            if (onYaw && !object->billboard)
                object->ry = 0.0;
            if (onPitch)
                object->rx = 0.0;
            if (onRoll)
                object->rz = 0.0;
            modified = true;
        }
    } else if (toolMode == k3DToolSelect && scene && IsPlainInput()) {
        const int i = PickAt(x, y);
        // Pressing the object that is already current leaves the other objects' selection flags as
        // they are, which SelectOnly would clear.
        if (i != scene->CurrentIndex() && i >= 0 && i < scene->Count())
            scene->SelectOnly(i);
    }
    (void)OnMove(painter, x, y);
}

void C3DViewController::ApplySliders(C3DObject& object, int x, int y, int& result)
{
    const bool turnable = toolMode == k3DToolRotate && object.IsMovable();
    if (sliderY) {
        if (CanRotate(object)) {
            // The angle follows the pointer's position, not the distance dragged. With the pointer
            // 45 pixels right of the middle the yaw becomes -90 degrees.
            object.ry = SliderAngle(-(x - display.width + 120));
            result = k3DTurnedObject;
            modified = true;
        } else {
            result = k3DNotAllowed;
        }
    }
    if (sliderX) {
        if (turnable) {
            object.rx = SliderAngle(y - 120);
            result = k3DTurnedObject;
            modified = true;
        } else {
            result = k3DNotAllowed;
        }
    }
    if (sliderZ) {
        if (turnable) {
            object.rz = SliderAngle(x - 100);
            result = k3DTurnedObject;
            modified = true;
        } else {
            result = k3DNotAllowed;
        }
    }
}

int C3DViewController::OnMove(QPainter* painter, int x, int y)
{
    C3DObject* object = Current();
    if (!pressed || !object)
        return k3DMovedNothing;
    const int dx = x - lastX;
    const int dy = y - lastY;
    int result = k3DMovedNothing;
    ApplySliders(*object, x, y, result);

    const double d = std::fabs(view->distance);
    bool changed = true;
    if (IsOrbitChord()) {
        if (button == 1) {
            view->rx -= dy * kOrbitPerPixel;
            view->ry -= dx * kOrbitPerPixel;
        } else if (button == 2) {
            // Right starts as -x so that the target moves against the drag and the scene follows
            // the pointer. Both vectors take the eye's pitch and yaw, which keeps the pan parallel
            // to the picture. At distance 600 and yaw 0, dragging 10 pixels right lowers ax by 20.
            TVector3 right(-1, 0, 0);
            TVector3 up(0, 1, 0);
            right.RotateX(view->rx);
            right.RotateY(view->ry);
            up.RotateX(view->rx);
            up.RotateY(view->ry);
            const double s = PanStep(d);
            view->ax += right.x * (s * dx) + up.x * (s * dy);
            view->ay += right.y * (s * dx) + up.y * (s * dy);
            view->az += right.z * (s * dx) + up.z * (s * dy);
        }
    } else if (IsZoomChord()) {
        // Only the direction of the drag counts, not its length: at distance 600 each move changes
        // the distance by 10, closer when dragging down.
        const double s = ZoomStep(d) / 2;
        if (dy > 0)
            view->distance -= s;
        else if (dy < 0)
            view->distance += s;
    } else if (toolMode != k3DToolMove || object->type == k3DCamera) {
        // A slider turn is not lost here, since ApplySliders has already set modified itself.
        changed = false;
    } else if (object->IsStage()) {
        changed = false;
        result = k3DNotAllowed;
    } else if (button == 1) {
        // Points on the ground, with y standing for world z. Turning them by the view's yaw makes
        // the object follow the pointer as seen; pitch is left out so that its height stays. At
        // yaw 0 and distance 600, 10 pixels right and 5 up add 10 to px and 5 to pz.
        TPointD across{static_cast<double>(dx), 0.0};
        TPointD away{0.0, static_cast<double>(-dy)};
        RotatePoint(across, view->ry);
        RotatePoint(away, view->ry);
        const double s = MoveStep(d);
        object->MoveHorizontal((across.x + away.x) * s, (across.y + away.y) * s);
        result = k3DMovedObject;
    } else if (button == 2) {
        // Negated because screen y grows downward and world y upward.
        object->MoveVertical(-MoveStep(d) * dy);
        result = k3DMovedObject;
    }
    if (changed)
        modified = true;
    if (pressed)
        Render(painter);
    // The next move measures from here, so camera and object changes add up move by move.
    lastX = x;
    lastY = y;
    return result;
}

void C3DViewController::OnRelease()
{
    pressed = false;
    // A flag left set would let a later press with the second button turn the object as if the
    // slider were still held.
    sliderY = sliderX = sliderZ = false;
}

void C3DViewController::ZoomIn(QPainter* painter)
{
    // The step depends on the distance before the change, so zooming in and out need not cancel:
    // 600 goes to 580, then back out to 595. The absolute value keeps the steps in proportion when
    // the distance is negative.
    view->distance -= ZoomStep(std::fabs(view->distance));
    Render(painter);
    modified = true;
}

void C3DViewController::ZoomOut(QPainter* painter)
{
    view->distance += ZoomStep(std::fabs(view->distance));
    Render(painter);
    modified = true;
}

bool C3DViewController::OnKey(QPainter* painter, int vk)
{
    C3DObject* object = Current();
    if (!object)
        return false;
    // Zoom keys come before the tool check and so work with every tool, even on the stage or a
    // camera.
    if (vk == kVkPageUp || vk == kVkAdd || vk == kVkPlus) {
        ZoomIn(painter);
        return true;
    }
    if (vk == kVkPageDown || vk == kVkSubtract || vk == kVkMinus) {
        ZoomOut(painter);
        return true;
    }
    if (toolMode != k3DToolRotate || !object->IsMovable())
        return false;
    if (vk != kVkLeft && vk != kVkUp && vk != kVkRight && vk != kVkDown)
        return false;
    // Angles are stepped in whole degrees: with a pitch of 20 degrees, Up gives 30 and Down gives
    // 15.
    int a = static_cast<int>(std::trunc(RadToDeg(object->rx)));
    int b = static_cast<int>(std::trunc(RadToDeg(object->ry)));
    if (vk == kVkUp)
        a = NextMultiple(a);
    else if (vk == kVkDown)
        a = PreviousMultiple(a);
    else if (vk == kVkRight)
        b = NextMultiple(b);
    else
        b = PreviousMultiple(b);
    object->rx = DegToRad(a);
    // A billboard keeps its stored yaw, yet Left and Right still count as handled.
    if (!object->billboard)
        object->ry = DegToRad(b);
    modified = true;
    Render(painter);
    return true;
}

} // namespace vorn
