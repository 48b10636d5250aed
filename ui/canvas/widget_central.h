#pragma once
// The main window's central widget: the tabbed document area, in which every
// open document lives as a canvas window in a sub-window, above the bars that
// appear only while they are needed (the busy indicator, the free- and
// mesh-transform bars, the material paste bar). It is a file-drop target:
// dropped files open as documents, a material dragged from the material
// panel goes into the active document, and a double click with no document
// open brings up File > Open.
#include "ui/kit/widget_file_droppable_base.h"

class QMdiArea;
class QVBoxLayout;
class WidgetProcessing;
class WidgetTransform;
class WidgetTransformMesh;
class WidgetMaterialPaste;

class WidgetCentral : public WidgetFileDroppableBase {
    Q_OBJECT
public:
    explicit WidgetCentral(QWidget* parent = nullptr);

    // The busy indicator is active (a long operation runs); a canvas window
    // defers its relayout meanwhile.
    bool isProcessing() const;

    bool acceptsDropData(const QMimeData* data) override;
    QString dropHintText() override;

    // Adds a bar below the document area (the transform and paste bars, made
    // by their own parts), hidden, with stretch 1. A transform bar counts for
    // the commands that refuse while one is shown.
    void addBar(QWidget* bar, bool isTransformBar);

    QMdiArea* mdiArea = nullptr;
    WidgetProcessing* processingBar = nullptr;
    // Not there until their parts are built; then added with addBar.
    WidgetTransform* transformBar = nullptr;
    WidgetTransformMesh* meshTransformBar = nullptr;
    WidgetMaterialPaste* materialPasteBar = nullptr;
    QList<QWidget*> transformBarWidgets;

public slots:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QVBoxLayout* layout = nullptr;
};
