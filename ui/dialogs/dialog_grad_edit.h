#pragma once
// The gradient editor: the list of gradients on the left (add, duplicate,
// remove), the current gradient's properties on the right with the stop bar
// and the selected stop's settings. Every change goes straight into the
// list the editor was given (the main window's); there is no undo. In
// gradient-map mode the editor also previews the map on the active canvas
// and the caller applies it to the layer on OK.
#include "ui/dialogs/placed_dialog.h"
#include "ui/dialogs/gradient_views.h"

#include <QWidget>

#include <vector>

class QScrollBar;
class WidgetGradProp;

namespace vorn {
class TGradient;
}

class DialogGradEdit;

class WidgetGradList : public QWidget {
    Q_OBJECT
public:
    WidgetGradList(DialogGradEdit& editor, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The row becomes the editor's current gradient; alsoView moves the
    // view's highlight too.
    void setCurrent(int index, bool alsoView);
    void layoutView();

    QScrollBar* scrollBar = nullptr;
    vorn::CGradientListView view;

public slots:
    void onSliderChanged(int position);
    void onSliderReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DialogGradEdit& editor_;
};

// The stop bar: stops are selected by a press and dragged along the bar.
class WidgetGradEdit : public QWidget {
    Q_OBJECT
public:
    WidgetGradEdit(DialogGradEdit& editor, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    vorn::CGradientEditView view;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    DialogGradEdit& editor_;
};

// The selected stop's colour; a press on a stop of its own colour opens the
// colour dialog.
class WidgetGradColor : public QWidget {
    Q_OBJECT
public:
    WidgetGradColor(DialogGradEdit& editor, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DialogGradEdit& editor_;
};

class DialogGradEdit : public PlacedDialog {
    Q_OBJECT
public:
    // An empty list gets one gradient first, so there is always a current one.
    DialogGradEdit(std::vector<vorn::TGradient>& gradients, int& currentIndex, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    std::vector<vorn::TGradient>& gradients() { return gradients_; }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    // Never null while the dialog lives.
    vorn::TGradient* currentGradient();

    void setGradientMapMode();
    bool isGradientMapMode() const { return mapMode_; }
    void refresh();
    void selectLast();
    // The gradient map on the canvas preview (map mode only).
    void updateMapPreview();

    WidgetGradList* list = nullptr;
    WidgetGradProp* properties = nullptr;

public slots:
    // In map mode the current gradient is applied once before the dialog closes.
    void accept() override;
    void onAdd();
    void onDuplicate();
    // The last gradient is never removed.
    void onRemove();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<vorn::TGradient>& gradients_;
    int& currentIndex_;
    bool mapMode_ = false;
};

// The gradient a new list entry starts as: dark to light grey, named "New".
vorn::TGradient newGradient();
// The current gradient applied as a gradient map to the active document's
// current 32-bit layer, as one undo step with an empty name.
void applyGradientMap(const vorn::TGradient& gradient);
