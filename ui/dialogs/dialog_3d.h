#pragma once
// The 3D tool window: a modal dialog with a vertical tool bar (camera mode,
// select, move and rotate tools, Merge, Ground), the 3D viewport with a
// status line under it, and the object panel. It never touches the layer
// while open: it edits the viewport's copy of the 3D object's scene and
// camera, which goes back into the object only when the user leaves with
// "Ok". One window per process, created on first use and hidden, not
// destroyed, when it closes; its geometry and the Merge state carry over.
#include "ui/dialogs/dialog_placement.h"

#include <QDialog>

class QAction;
class QLabel;
class QToolBar;
class Widget3D;
class Widget3DPanel;

namespace vorn {
class CMangaDocument;
class CMangaHistory;
class CMangaVectorObject;
} // namespace vorn

class Dialog3D : public QDialog {
    Q_OBJECT
public:
    QSize sizeHint() const override { return QSize(700, 400); }

    void loadObject(vorn::CMangaVectorObject& object);
    void storeObject(vorn::CMangaVectorObject& object);
    void updateStatusText();

    Widget3D* viewport() const { return viewport_; }
    Widget3DPanel* panel() const { return panel_; }
    QLabel* statusLine() const { return status_; }
    QToolBar* toolBar() const { return toolBar_; }
    QAction* cameraAction() const { return camera_; }
    QAction* selectAction() const { return select_; }
    QAction* moveAction() const { return move_; }
    QAction* rotateAction() const { return rotate_; }
    QAction* mergeAction() const { return merge_; }
    QAction* groundAction() const { return ground_; }

public slots:
    void onButtonOk(bool);
    void onActionCamera(bool checked);
    void onActionSelect(bool);
    void onActionMove(bool);
    void onActionRotate(bool);
    void onActionMerge(bool);
    void onActionGround(bool);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend Dialog3D* openDialog3D();
    Dialog3D();
    void chooseTool(QAction* tool, int mode);

    QToolBar* toolBar_ = nullptr;
    Widget3D* viewport_ = nullptr;
    Widget3DPanel* panel_ = nullptr;
    QLabel* status_ = nullptr;
    QAction* camera_ = nullptr;
    QAction* select_ = nullptr;
    QAction* move_ = nullptr;
    QAction* rotate_ = nullptr;
    QAction* merge_ = nullptr;
    QAction* ground_ = nullptr;

    static RememberedDialogPosition savedPosition_;
    static QSize savedSize_;
};

// The single tool window, made without a parent on the first call and never
// freed.
Dialog3D* openDialog3D();

// The layer list's property command for a vector layer holding one 3D
// object: opens the tool window on it and, when the user leaves with "Ok",
// records the undo step "Vector(3D)", stores the edited scene, redraws the
// object's images and the layer's thumbnail and marks the document
// modified. True when the window was accepted; false, with nothing touched,
// when it was not or the layer holds no single 3D object. The caller then
// drops the canvas's view cache and refreshes the panels.
bool editLayerScene3D(vorn::CMangaDocument& document, vorn::CMangaHistory& history, int layerIndex);
