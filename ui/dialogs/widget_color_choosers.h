#pragma once
// Colour choosers that dialogs embed to pick a colour that is not the fore
// colour: the active layer's colour (written into the layer while the user
// drags) and the document's background colour (written on release). Each
// holds one colour-bar picker; the owning dialog reads the picker model's
// selected colour when it closes. Also a small swatch that opens the colour
// dialog. GUI thread only.
#include "ui/kit/colour_picker_base.h"

#include "engine/image/image_view.h"

#include <QString>
#include <QWidget>

class DialogPalette;
class QToolButton;

// The picker of the active layer's colour; nothing without an active
// document window and layer. Only a pick writes the layer: a press in the
// picture and the drag that follows it. Hovering, or clicking beside the
// picture, leaves the layer's colour exactly as it was; the marker's colour
// is only the nearest one the picture holds. onPointerReleased() also
// applies the marker's colour when called from code.
class WidgetColorGradLayer : public WidgetColorGradBase {
    Q_OBJECT
public:
    explicit WidgetColorGradLayer(QWidget* parent = nullptr);
    void syncFromSource() override;
    void onPointerPressed() override;
    void onPointerMoved() override;
    void onPointerReleased() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void writeLayerColour();
};

// The picker of the active document's background colour.
class WidgetColorGradBG : public WidgetColorGradBase {
    Q_OBJECT
public:
    explicit WidgetColorGradBG(QWidget* parent = nullptr);
    void syncFromSource() override;
    void onPointerPressed() override;
    void onPointerMoved() override;
    void onPointerReleased() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class WidgetColorBase : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColorBase(QWidget* parent = nullptr);
    virtual WidgetColorGradBase* picker() const = 0;

    QToolButton* applyForeButton = nullptr;
    QToolButton* paletteButton = nullptr;
    DialogPalette* paletteDialog = nullptr;
    // Palette.ini of the palette pick; the main window's when empty.
    QString paletteIniPath;

public slots:
    void onApplyFGClicked();
    void onShowPaletteClicked();
    void onChangePaletteColor();

private:
    // Locates the colour, repaints and applies it as after a drag.
    void applyColour(vorn::TBpp32 colour);
};

class WidgetColorLayer : public WidgetColorBase {
    Q_OBJECT
public:
    explicit WidgetColorLayer(QWidget* parent = nullptr);
    WidgetColorGradBase* picker() const override { return picker_; }

private:
    WidgetColorGradLayer* picker_ = nullptr;
};

class WidgetColorBG : public WidgetColorBase {
    Q_OBJECT
public:
    explicit WidgetColorBG(QWidget* parent = nullptr);
    WidgetColorGradBase* picker() const override { return picker_; }

private:
    WidgetColorGradBG* picker_ = nullptr;
};

// A swatch (checkerboard behind a transparent colour, red frame) that opens
// the colour dialog; the alpha of the chosen colour is kept.
class WidgetColorSelector : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColorSelector(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    vorn::CImageView image;
    vorn::TBpp32 colour = 0xff000000u;

signals:
    void colorChanged(vorn::TBpp32 colour);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
