#pragma once
// The tool bar at the bottom of the brush dock: add a brush, a bitmap brush,
// a script brush or a group, duplicate or delete the selected brush. The
// commands are the brush list's; the bar asks before a deletion, keeps
// duplicate and delete enabled only while there are brushes, and announces
// the change so that the brush controls and the preview follow. GUI thread
// only.
#include <QWidget>

class QAction;
class QToolBar;
class WidgetBrushList;

class WidgetBrushBottom : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBrushBottom(QWidget* parent = nullptr);

    // The shared tail of the adding commands: enabling, then brushesChanged().
    void refreshAfterChange();

    QToolBar* toolBar = nullptr;
    QAction* addAction = nullptr;
    QAction* addBitmapAction = nullptr;
    QAction* addScriptAction = nullptr;
    QAction* folderAction = nullptr;
    QAction* duplicateAction = nullptr;
    QAction* removeAction = nullptr;
    // Set by the dock.
    WidgetBrushList* list = nullptr;

signals:
    // A brush or group was added or duplicated: the controls follow and the
    // preview draws its stroke again.
    void brushesChanged();
    // The selected brush was deleted: the preview draws its stroke again.
    void brushRemoved();

public slots:
    void onAdd();
    void onAddBitmap();
    void onAddScript();
    void onFolder();
    void onDuplicate();
    void onRemove();
    void updatePanel();
    void onUiPixelRatioChanged();
};
