#pragma once
// The widget base of every colour picker (colour bar or colour wheel): the
// colour dock's, the colour choosers' and the dialogs' plain pickers. It
// feeds the pointer to its model and composes the model's picture; what a
// pick writes, and where, is the subclass's business. GUI thread only.
#include "engine/support/pixel_types.h"
#include "engine/view/colour_picker_model.h"

#include <QWidget>

class WidgetColorGradBase : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColorGradBase(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Follows the colour this picker edits.
    virtual void syncFromSource() {}
    virtual void onPointerPressed() {}
    virtual void onPointerReleased() {}
    virtual void onPointerMoved() {}

    vorn::CColorPickerModel model;

protected:
    // Composes the model's picture on the window colour; subclasses paint
    // it where their layout puts it.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The widget's window colour, opaque: what pickers and swatches draw on.
vorn::TBpp32 windowColour(const QWidget& widget);
