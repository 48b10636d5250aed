/*
 * Shows an editable copy of a 3D object's scene and passes paint, mouse and wheel events to a view
 * controller working on that copy. loadObject fills the copy and storeObject writes it back, so
 * edits reach the object only when the latter is called. Scene edits end in sceneChanged, which
 * renders again, brings the host's panel up to date and marks the controller modified. refresh is
 * the heavier path that also rebuilds the optional document background and fits the widget's size.
 */
#include "ui/dialogs/widget_3d.h"

#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/scene_object_commands.h"
#include "engine/image/picture_file.h"
#include "ui/dialogs/dialog_3d.h"
#include "ui/dialogs/widget_3d_panel.h"
#include "ui/dialogs/widget_3d_panel_prop.h"
#include "ui/kit/rounded_position.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <string>

// Static, so a partial wheel turn is shared by all viewports and survives closing the window.
int Widget3D::wheelAccumulator = 0;

Widget3D::Widget3D(Dialog3D* host, QWidget* parent) : QWidget(parent), host_(host)
{
    // Delivers moves without a pressed button too, so the cursor and the hover handling stay
    // current.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    setContentsMargins(0, 0, 0, 0);
    // The view is given the address of the scene, and the controller that of the view. All are
    // members here, so the links hold across loadObject, which copies into them and does not
    // replace them.
    view.SetScene(&scene);
    controller = std::make_unique<vorn::C3DViewController>(&view);
    (void)vorn::ReadPictureImage(QStringLiteral(":/images/obj3d_x.png"), labelImageX);
    (void)vorn::ReadPictureImage(QStringLiteral(":/images/obj3d_y.png"), labelImageY);
    (void)vorn::ReadPictureImage(QStringLiteral(":/images/obj3d_z.png"), labelImageZ);
    view.labelX = &labelImageX;
    view.labelY = &labelImageY;
    view.labelZ = &labelImageZ;
}

Widget3D::~Widget3D() = default;

void Widget3D::loadObject(const vorn::CMangaVectorObject& object)
{
    scene.CopyFrom(object.scene.get());
    view.CopyFrom(object.view3d);
    // Only the box's size is used here, with the origin at 0; its place on the canvas is kept in
    // canvasBox for the composite.
    controller->viewport = vorn::TRect(0, 0, object.box.width, object.box.height);
    controller->toolMode = vorn::k3DToolSelect;
    canvasBox = object.box;
    // Borrowed, not owned: the document must stay alive as long as refresh can run with Merge
    // checked.
    document = object.document;
    // Comes last because refresh reads canvasBox and document.
    refresh();
}

void Widget3D::storeObject(vorn::CMangaVectorObject& object) const
{
    vorn::StoreScene(object, scene, view);
}

void Widget3D::refresh()
{
    // Merge needs a document and a box with area; if any of these is missing the scene is shown
    // without a background.
    if (host_->mergeAction()->isChecked() && canvasBox.width != 0 && canvasBox.height != 0 && document) {
        vorn::CWaitCursorScope wait;
        // The composite is rendered at the size the controller fits into the widget, so it has to
        // be made again after each resize.
        const vorn::TRect size = controller->FitSize(width(), height());
        document->RenderCompositePreview(canvasBox, size, background);
        controller->background = &background;
    } else {
        controller->background = nullptr;
    }
    // Called after the background pointer is settled, so the controller never works with the
    // previous choice here.
    controller->Resize(nullptr, width(), height());
    update();
}

void Widget3D::rerender()
{
    // Leaves size and background as they are, which spares the composite when only the scene
    // changed.
    controller->Render(nullptr);
    update();
}

void Widget3D::groundCurrentObject()
{
    vorn::C3DObject* o = scene.GetCurrent();
    if (!o || o->IsStage())
        return;
    o->PlaceOnGround(0);
    refresh();
    controller->modified = true;
}

void Widget3D::updateCursor()
{
    const vorn::C3DObject* o = scene.GetCurrent();
    // The stage and cameras cannot be moved or rotated with these tools, and an object counts as
    // fixed only if there is a current one.
    const bool fixed = o && (o->IsStage() || o->type == vorn::k3DCamera);
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Later tests override earlier ones, so the camera tool wins. Rotating an object that is not
    // fixed keeps the plain arrow.
    if (host_->moveAction()->isChecked())
        shape = fixed ? Qt::ForbiddenCursor : Qt::SizeAllCursor;
    if (host_->rotateAction()->isChecked() && fixed)
        shape = Qt::ForbiddenCursor;
    if (host_->cameraAction()->isChecked())
        shape = pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    setCursor(shape);
}

void Widget3D::zoomStep(bool towardUser)
{
    if (towardUser)
        controller->ZoomIn(nullptr);
    else
        controller->ZoomOut(nullptr);
    update();
}

void Widget3D::addBox()
{
    vorn::C3DObject* o = scene.AddBox(vorn::kDefaultObjectColor);
    if (!o)
        return;
    // Raised only after the object exists and before the name is built: a count of 2 makes the
    // next one Box3.
    ++scene.boxCount;
    o->name = L"Box" + std::to_wstring(scene.boxCount);
    sceneChanged();
}

void Widget3D::addPlane()
{
    vorn::C3DObject* o = scene.AddPlane(vorn::kDefaultObjectColor);
    if (!o)
        return;
    ++scene.planeCount;
    o->name = L"Plane" + std::to_wstring(scene.planeCount);
    sceneChanged();
}

void Widget3D::addCamera()
{
    vorn::C3DObject* o = scene.AddObject();
    if (!o)
        return;
    // The new camera is set from the view as it stands now.
    o->SetCamera(view);
    ++scene.cameraCount;
    o->name = L"Camera" + std::to_wstring(scene.cameraCount);
    // The count already includes the camera just added, so 1 means it is the first and becomes the
    // default.
    if (scene.CountKind(vorn::k3DCamera) == 1)
        o->camera.defaultCamera = true;
    sceneChanged();
}

void Widget3D::duplicateObject()
{
    const vorn::C3DObject* o = scene.GetCurrent();
    // A full scene is caught before the call, so a copy that cannot be made does not mark the
    // scene modified.
    if (!o || o->IsStage() || scene.IsFull())
        return;
    (void)scene.DuplicateCurrent();
    sceneChanged();
}

void Widget3D::deleteObject()
{
    const vorn::C3DObject* o = scene.GetCurrent();
    if (!o || o->IsStage())
        return;
    scene.DeleteCurrent();
    sceneChanged();
}

void Widget3D::sceneChanged()
{
    // Renders before the panel is updated; the list, property editor and actions then read the
    // scene after the edit.
    rerender();
    host_->panel()->list()->update();
    host_->panel()->propEditor()->updateFromObject();
    host_->panel()->updateActions();
    controller->modified = true;
}

void Widget3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    controller->Paint(&painter);
}

void Widget3D::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    const int x = roundedPosition(event).x();
    const int y = roundedPosition(event).y();
    // Every button but the right one counts as 1, the middle button included.
    buttonCode = event->button() == Qt::RightButton ? 2 : 1;
    controller->OnPress(nullptr, x, y, buttonCode);
    update();
    // Follows OnPress, so the panel shows whichever object is current once the press has been
    // handled.
    host_->panel()->list()->update();
    host_->panel()->propEditor()->updateFromObject();
    host_->panel()->updateActions();
    updateCursor();
}

void Widget3D::mouseMoveEvent(QMouseEvent* event)
{
    (void)controller->OnMove(nullptr, roundedPosition(event).x(), roundedPosition(event).y());
    update();
    host_->panel()->propEditor()->updateCameraButton();
    updateCursor();
}

void Widget3D::mouseReleaseEvent(QMouseEvent*)
{
    // Cleared before updateCursor, which otherwise would keep the closed hand of the camera tool.
    pressed = false;
    controller->OnRelease();
    update();
    updateCursor();
}

void Widget3D::wheelEvent(QWheelEvent* event)
{
    // Accepted even when the camera tool is off, so the wheel does not pass on to a parent widget.
    event->accept();
    if (!host_->cameraAction()->isChecked())
        return;
    wheelAccumulator += event->angleDelta().y();
    // Waits for 120 units in one direction: two turns of 60 make one step, while 60 and then -60
    // cancel out.
    if (wheelAccumulator >= -119 && wheelAccumulator <= 119)
        return;
    zoomStep(wheelAccumulator < 0);
    update();
    host_->panel()->propEditor()->updateCameraButton();
    // Drops any excess: a single delta of 240 gives one step and leaves nothing for the next.
    wheelAccumulator = 0;
}

void Widget3D::resizeEvent(QResizeEvent*)
{
    // A full refresh, not just a render, because the Merge background depends on the widget's
    // size.
    refresh();
}
