/*
 * Splits the column into a list widget, which wraps a C3DObjectListView in Qt events, and a
 * container that builds the controls and forwards the clicks. Both hold a plain pointer to the
 * Dialog3D and reach its viewport and panel through it, so it must live as long as they handle
 * events.
 */
#pragma once
// The right-hand column of the 3D tool window: the property editor of the
// current object, the object list, a tool bar that adds, duplicates and
// deletes objects, and the "Ok" button. Neither holds scene data: both act
// on the viewport's working scene.
#include "ui/dialogs/object_3d_list_view.h"

#include <QWidget>

class Dialog3D;
class QAction;
class QPushButton;
class QScrollBar;
class QToolBar;
class Widget3DPanelProp;

class Widget3DPanelList : public QWidget {
    Q_OBJECT
public:
    explicit Widget3DPanelList(Dialog3D* host, QWidget* parent = nullptr);

    // The constructor attaches the scroll bar but sets no scene; renaming on a double-click is
    // skipped while scene is null.
    vorn::C3DObjectListView listView;
    QScrollBar* scrollBar() const { return scrollBar_; }

public slots:
    void onScroll(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Dialog3D* host_;
    QScrollBar* scrollBar_ = nullptr;
};

class Widget3DPanel : public QWidget {
    Q_OBJECT
public:
    explicit Widget3DPanel(Dialog3D* host, QWidget* parent = nullptr);

    // The horizontal policy is Maximum, so 220 is also the greatest width a layout gives the
    // panel; the height hint is ignored.
    QSize sizeHint() const override { return QSize(220, 200); }
    void updateActions();

    // The accessors lend pointers: the widgets and actions are children of the panel and are
    // deleted with it.
    Widget3DPanelProp* propEditor() const { return prop_; }
    Widget3DPanelList* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    QAction* addBoxAction() const { return addBox_; }
    QAction* addPlaneAction() const { return addPlane_; }
    QAction* addCameraAction() const { return addCamera_; }
    QAction* duplicateAction() const { return duplicate_; }
    QAction* deleteAction() const { return delete_; }

public slots:
    void onAddBox(bool);
    void onAddPlane(bool);
    void onAddCamera(bool);
    void onDuplicate(bool);
    void onDelete(bool);

private:
    Dialog3D* host_;
    Widget3DPanelProp* prop_ = nullptr;
    Widget3DPanelList* list_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* addBox_ = nullptr;
    QAction* addPlane_ = nullptr;
    QAction* addCamera_ = nullptr;
    QAction* duplicate_ = nullptr;
    QAction* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
};
