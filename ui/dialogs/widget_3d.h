#pragma once
// The 3D tool window's viewport: holds the working copy of a 3D layer's
// scene and camera while the window is open, shows the scene as its view
// controller renders it, hands mouse and wheel input to the controller,
// chooses the cursor, and optionally shows the document's composite under
// the 3D object's box behind the scene (Merge). It also carries the scene
// edits the object panel asks for and the Ground command.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "engine/scene3d/view3d_controller.h"
#include "engine/support/rect.h"

#include <QWidget>

#include <memory>

class Dialog3D;

namespace vorn {
class CMangaDocument;
class CMangaVectorObject;
} // namespace vorn

class Widget3D : public QWidget {
    Q_OBJECT
public:
    explicit Widget3D(Dialog3D* host, QWidget* parent = nullptr);
    ~Widget3D() override;

    // Copies the object's scene and camera in; the object's box sets the
    // viewport's aspect and the area Merge shows.
    void loadObject(const vorn::CMangaVectorObject& object);
    // Copies the edited scene and camera back; the working copy stays.
    void storeObject(vorn::CMangaVectorObject& object) const;
    void refresh();
    void rerender();
    void groundCurrentObject();
    void updateCursor();
    void zoomStep(bool towardUser);

    void addBox();
    void addPlane();
    void addCamera();
    void duplicateObject();
    void deleteObject();
    void sceneChanged();

    // The wheel delta not yet turned into a zoom step.
    static int wheelAccumulator;

    int buttonCode = 1;
    vorn::C3DScene scene;
    vorn::C3DView view;
    std::unique_ptr<vorn::C3DViewController> controller;
    vorn::CImage32 labelImageX;
    vorn::CImage32 labelImageY;
    vorn::CImage32 labelImageZ;
    bool pressed = false;
    vorn::TRect canvasBox;
    vorn::CImageView background;
    // The document whose composite Merge shows; not owned, null when none.
    const vorn::CMangaDocument* document = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Dialog3D* host_;
};
