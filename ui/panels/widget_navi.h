#pragma once
// The navigator dock: a miniature of the active document with a frame
// around what its canvas window shows. Dragging with the left button
// centres the view on the point, with the right button zooms (10 pixels up
// multiply the zoom by 0.9), the wheel steps the zoom, a button row zooms,
// fits, rotates and mirrors, and a slider (shown while the pointer is over
// the dock, or always by a setting) sets the view angle in whole degrees.
// Without an active canvas window everything is disabled and shows only
// the background.
#include "engine/view/navigator_view.h"

#include "ui/kit/document_changes.h"

#include <QWidget>

class WindowServices;
class QAction;
class QLabel;
class QSlider;
class QTimer;
class QToolBar;
class WidgetNaviMain;
class WidgetNaviPanel;
class WidgetNaviRot;

class WidgetNaviMain : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNaviMain(QWidget* parent = nullptr);

    // Re-renders the miniature (the undo serial of the active window is the
    // stamp that forces a new composite), then repaints.
    void updateThumbnail(bool force);
    // Re-composites the miniature when the document's dirty rectangle says
    // it changed since; nothing while the document is locked.
    void checkDirty();
    void repaintView();

    vorn::CNavigatorView view;
    // 0 none, 1 left, 2 right, 4 middle button.
    int dragMode = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

class WidgetNaviPanel : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNaviPanel(QWidget* parent = nullptr);

    QToolBar* toolBar = nullptr;
    QAction* actionZoomIn = nullptr;
    QAction* actionZoomOut = nullptr;
    QAction* actionZoomInit = nullptr;
    QAction* actionLeft = nullptr;
    QAction* actionNorot = nullptr;
    QAction* actionRight = nullptr;
    QAction* actionFlip = nullptr;

public slots:
    void onZoomIn();
    void onZoomOut();
    void onZoomInit();
    void onLeft();
    void onNorot();
    void onRight();
    void onFlip();
    void updatePanel();
    void onUiPixelRatioChanged();
};

class WidgetNaviRot : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNaviRot(QWidget* parent = nullptr);

    // The angle right-aligned to four characters, then " " and the degree
    // word: "   0 Degree", " -45 Degree".
    static QString angleText(int degrees);

    QToolBar* toolBar = nullptr;
    QSlider* slider = nullptr;
    QLabel* label = nullptr;

public slots:
    void onSliderChange(int value);
    // Slider and label from the active view's angle.
    void updateControl();
    void onUiPixelRatioChanged();
};

class WidgetNavi : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNavi(QWidget* parent = nullptr);

    // The button row and the angle bar follow the active window.
    void updatePanel();
    // The angle bar shown exactly while the "show rotation" setting is on.
    void updateRotationControl();
    void onUiPixelRatioChanged();
    // Subscribes the dock to the window's document changes and registers it
    // in the application context.
    void attachTo(WindowServices& main);

    WidgetNaviPanel* panel = nullptr;
    WidgetNaviMain* main = nullptr;
    WidgetNaviRot* rotation = nullptr;
    bool hiddenByUser = false;
    bool ignoreVisibilityEvents = true;

public slots:
    void followChanges(DocumentChanges::Changes changes);

private slots:
    // Redraws the miniature once the active layer has been still long enough.
    void refreshStaleMiniature();

private:
    QTimer* miniatureTimer = nullptr;

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The dock's content for the main window's dock factory.
QWidget* createNavigatorDockPanel(WindowServices& main);
