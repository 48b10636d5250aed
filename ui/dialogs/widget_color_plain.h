#pragma once
// A colour-bar picker that only picks: nothing is written anywhere while the
// user drags; the owner reads the model's selected colour when it closes.
// For dialogs whose Cancel must leave every document as it was.
#include "ui/kit/colour_picker_base.h"

class WidgetColorGradPlain : public WidgetColorGradBase {
    Q_OBJECT
public:
    explicit WidgetColorGradPlain(QWidget* parent = nullptr);
    void onPointerPressed() override;
    void onPointerMoved() override;
    void onPointerReleased() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
