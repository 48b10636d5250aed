#pragma once
// The engine side of the 3D tool window's viewport: owns the images the
// viewport shows, renders a view's scene into them (centred at the aspect of
// `viewport`), draws the rotation sliders of the rotate tool, and turns
// presses, drags, keys and zoom steps into camera moves, picks, object moves
// and object turns. Positions are pixels of the display image.
//
// Drags with Space or Alt (or any plain drag in camera mode) orbit or pan the
// camera, with Ctrl as well they zoom; the stage and cameras can be neither
// moved nor turned. `modified` tells the tool window that the scene or the
// camera changed. GUI thread only (keys are read from the held-key record).
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/support/rect.h"

class QPainter;

namespace vorn {

class C3DObject;
class C3DScene;
class C3DView;

// Steps chosen by the absolute camera distance.
double ZoomStep(double distance);
double PanStep(double distance);
double MoveStep(double distance);

// What OnMove did.
enum E3DMoveResult : int {
    k3DMovedNothing = 0,
    k3DTurnedObject = 1,
    k3DMovedObject = 2,
    k3DNotAllowed = 3,
};

enum E3DToolMode : int {
    k3DToolSelect = 0,
    k3DToolMove = 1,
    k3DToolRotate = 2,
};

class C3DViewController {
public:
    static constexpr int kSliderLength = 180;
    static constexpr int kSliderThickness = 20;

    C3DView* view = nullptr;
    CImageView display;
    CImage32 render;
    CImage32 shadows;
    const CImage32* background = nullptr;
    TRect viewport{0, 0, 640, 480};
    bool modified = false;
    bool pressed = false;
    int lastX = 0;
    int lastY = 0;
    int button = 1;
    bool cameraMode = false;
    bool sliderY = false;
    bool sliderX = false;
    bool sliderZ = false;
    int toolMode = k3DToolSelect;

    explicit C3DViewController(C3DView* v);
    C3DViewController(const C3DViewController&) = delete;
    C3DViewController& operator=(const C3DViewController&) = delete;

    TRect FitSize(int w, int h) const;
    void Resize(QPainter* painter, int w, int h);
    // Nothing at all while the scene has no current object.
    void Render(QPainter* painter);
    void Paint(QPainter* painter) const;
    int PickAt(int x, int y);
    void OnPress(QPainter* painter, int x, int y, int pressButton);
    int OnMove(QPainter* painter, int x, int y);
    void OnRelease();
    void ZoomIn(QPainter* painter);
    void ZoomOut(QPainter* painter);
    // True when the key did something.
    bool OnKey(QPainter* painter, int vk);
    bool CanRotate(const C3DObject& object) const;

    bool IsOrbitChord() const;
    bool IsZoomChord() const;
    bool IsPlainInput() const;

    // The slider rectangles for the current display size.
    TRect YawSlider() const;
    TRect PitchSlider() const;
    TRect RollSlider() const;
    // The scene rectangle inside the display.
    TRect SceneRect() const;

private:
    C3DScene* Scene() const;
    C3DObject* Current() const;
    void DrawSliders(const C3DObject& object);
    void ApplySliders(C3DObject& object, int x, int y, int& result);
};

} // namespace vorn
