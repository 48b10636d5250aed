#pragma once
// The layer dock: from top to bottom the property bar, the layer list and
// the bottom tool bar, whose buttons add, duplicate, merge and delete
// layers by triggering the main window's Layer menu actions. The main window keeps
// the dock in the application context, through which the canvas window and
// the other panels reach the list, the property bar and the bottom bar.
#include "ui/kit/document_changes.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class WindowServices;
class QAction;
class QTimer;
class QToolBar;
class WidgetLayerList;
class WidgetLayerPanel;

namespace vorn {
class CMangaView;
}

class WidgetLayerBottom : public QWidget {
    Q_OBJECT
public:
    explicit WidgetLayerBottom(QWidget* parent = nullptr);

    // The 8-bit and 1-bit add buttons (pro mode).
    void setExtraActionsVisible(bool visible);
    // The main window's action a button of the bar triggers (`button` one of
    // the action members below), so the button does what that menu entry
    // does, refused where the menu would refuse it. A button given none does
    // nothing.
    void setCommandAction(QAction* WidgetLayerBottom::*button, QAction* command);

    QToolBar* toolBar = nullptr;
    QAction* actionAdd = nullptr;
    QAction* actionAddFolder = nullptr;
    QAction* actionDuplicate = nullptr;
    QAction* actionMerge = nullptr;
    QAction* actionRemove = nullptr;
    QAction* actionAdd8 = nullptr;
    QAction* actionAdd1 = nullptr;
    QAction* actionAddHalftone = nullptr;
    QAction* actionAddMask = nullptr;
    QAction* actionAddStencil = nullptr;

public slots:
    void onAdd();
    void onAddFolder();
    void onAdd8();
    void onAdd1();
    void onAddHalftone();
    void onAddMask();
    void onAddStencil();
    void onDuplicate();
    void onMerge();
    void onRemove();
    // Enabled states from the active document (all off without one).
    void updatePanel();
    void onUiPixelRatioChanged();

private:
    void triggerCommand(QAction* button);
    QHash<QAction*, QPointer<QAction>> commands;
};

class WidgetLayer : public QWidget {
    Q_OBJECT
public:
    explicit WidgetLayer(QWidget* parent = nullptr);

    // Bottom bar, property bar, then the list's rows: for a newly shown
    // document window.
    void updatePanels();

    // Subscribes the dock to the window's document changes and registers it
    // in the application context; the main window calls it when it makes
    // the dock.
    void attachTo(WindowServices& main);

    // How long the document stays still before a stale thumbnail is drawn.
    static constexpr int kThumbnailSettleMs = 2000;

    WidgetLayerPanel* panel = nullptr;
    WidgetLayerList* list = nullptr;
    WidgetLayerBottom* bottom = nullptr;
    bool hiddenByUser = false;
    bool ignoreVisibilityEvents = true;
    bool mouseInside = false;

public slots:
    void onUiPixelRatioChanged();
    void followChanges(DocumentChanges::Changes changes);
    // A key went down (true) or up in a canvas window showing `view`: the
    // thumbnail hover, shown while Ctrl is held, follows.
    void followHeldKeys(bool pressed, const vorn::CMangaView* view);

private slots:
    void refreshStaleThumbnail();

private:
    QTimer* thumbnailTimer = nullptr;

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The dock's content for the main window's dock factory: a new layer dock
// attached to `main`.
QWidget* createLayerDockPanel(WindowServices& main);
