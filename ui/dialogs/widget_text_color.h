#pragma once
// The text dialog's colour swatch: the text colour as a filled square in a
// red one-pixel frame; a press opens the colour chooser, and a chosen colour
// is kept and reported to the text dialog, which applies it at its next tick.
#include "engine/image/image_view.h"
#include "engine/support/pixel_types.h"

#include <QWidget>

class WidgetTextColor : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTextColor(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(18, 18); }

    vorn::CImageView image{8, 8};
    // 0xAARRGGBB, straight alpha; the dialog sets it before the swatch shows.
    vorn::TBpp32 swatchColor = 0xff000000u;

    // The colour shown from now on: a swatch already on screen repaints
    // (a chosen colour, a preset restored while the dialog is open).
    void setSwatchColor(vorn::TBpp32 colour);

    // How a press asks for a colour: the program's colour dialog unless a
    // test puts another chooser here. Answers false when cancelled.
    static bool (*chooseColour)(QColor& inOut);

public slots:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
