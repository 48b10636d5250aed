#pragma once
// The middle of the layer dock: the scrolling list of the active document's
// layers. The engine-side CLayerListView draws the rows and says what a
// pointer event means; this widget turns its answers into document
// commands, panel refreshes, the context menu and the layer property
// dialogs, and takes image files dropped on it as new layers. Every handler
// re-reads the active canvas window and does nothing (or only repaints)
// without one.
#include "ui/panels/layer_list_view.h"
#include "ui/dialogs/layer_properties_choice.h"
#include "ui/kit/widget_file_droppable_base.h"

#include "engine/image/image32.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QScrollBar;
class WidgetLayerBottom;
class WidgetLayerPanel;

namespace vorn {
class CMangaLayer;
class CMangaView;
} // namespace vorn

class WidgetLayerList : public WidgetFileDroppableBase {
    Q_OBJECT
public:
    // Runs the layer property dialog (parent, preview of the layer, the
    // layer). The dialog may preview its changes on the layer while it is
    // open; the list puts the layer's saved properties back afterwards
    // either way. True when accepted, the choice then filled in. Empty until
    // the dialog is built: properties are then not offered.
    using PropertiesDialog =
        std::function<bool(QWidget* parent, const vorn::CImage32& preview, vorn::CMangaLayer& layer,
                           LayerPropertiesChoice& choice)>;
    static PropertiesDialog propertiesDialog;

    explicit WidgetLayerList(QWidget* parent = nullptr);
    ~WidgetLayerList() override;

    // Scroll bar and list image laid out for the widget's size; repaint.
    void rebuild();
    void repaintList();
    // Scrolls the active layer into view.
    void updateActiveLayer();
    // The property dialog of layer `layerIndex` (text layers: the text
    // dialog; a vector layer of one 3D object: the 3D window).
    void openLayerProperties(int layerIndex);
    // The text dialog for a text object of a vector layer; the object must be
    // the layer's current one (the preview draws there). OK is one undo step.
    void editTextLayer(int layerIndex, int objectIndex);
    // A PNG, JPEG, BMP or GIF file as a new 32-bit layer above the active
    // one (on a vector layer: an image object of it), one undo step. True
    // for an accepted suffix, also when the file does not load.
    bool openImageAsLayer(const QString& path, bool refresh);

    bool acceptsDropData(const QMimeData* data) override;
    QString dropHintText() override;

    // A press at (x, y) of the list as the pointer gives it: button 1 left,
    // 2 right.
    void mousePress(vorn::CMangaView* view, int x, int y, int button);
    // The drag-move cursor while a drop target is shown.
    void updateCursor();
    // One tick of the drag-scroll timer with the cursor at y (widget
    // coordinates): 15 pixels up above the list, down below it.
    void dragScrollStep(int cursorY);
    // The enabled and visible states of the context menu's actions for the
    // layer at contextLayer.
    void prepareContextMenu();
    QMenu* buildContextMenu(QWidget* parent);

    vorn::CImage32 lockImage;
    vorn::CImage32 draftImage;
    vorn::CImage32 clipImage;
    vorn::CImage32 folderOpenImage;
    vorn::CImage32 folderClosedImage;
    vorn::CImage32 gearImage;
    vorn::CLayerListView view;
    QScrollBar* scrollBar = nullptr;
    int dragScrollTimer = 0;
    QAction* actionFore2Lc = nullptr;
    QAction* actionLc2Fore = nullptr;
    QAction* actionEntrenchEffect = nullptr;
    QAction* actionCombineInFolder = nullptr;
    QAction* actionImportAsSelection = nullptr;
    QAction* actionImportAsSelectionAdd = nullptr;
    int contextLayer = -1;
    // Siblings in the dock refreshed after every press and release; may be
    // null.
    WidgetLayerPanel* panel = nullptr;
    WidgetLayerBottom* bottom = nullptr;

signals:
    // The context menu made a layer's colour the fore colour.
    void foreColourChanged();

public slots:
    void onScroll(int value);
    void onSliderMoved(int value);
    void onMenuFore2Lc();
    void onMenuLc2Fore();
    void onMenuEntrenchEffect();
    void onMenuCombineInFolder();
    void onMenuImportAsSelection();
    void onMenuImportAsSelectionAdd();
    void onUiPixelRatioChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void refreshSiblings();
    void selectFromLayerPixels(int layerIndex, bool add);
    void selectFromActiveLayerPixels(bool add);
    // The rows show the page an undo or redo stopped part way left, whose
    // layers the finished step may put elsewhere: a click on them finishes
    // the step (true) and does nothing else, the list then showing the page
    // the step gave.
    bool finishedStepUnderRows();
};
