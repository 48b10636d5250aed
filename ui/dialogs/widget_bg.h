#pragma once
// The background swatch of the new-canvas dialog: its left half shows the
// chosen background (a light checkerboard for "Transparent", the colour for
// "Color") in a dark frame; a click asks for a colour. The swatch belongs to
// one page and tells that page through colorChosen(): the colour chooser it
// opens previews on nothing, since the canvas does not exist yet.
#include "engine/image/image_view.h"
#include "engine/support/pixel_types.h"

#include <QWidget>

#include <functional>

// Asks the user for a background colour starting at `initial`; true with the
// colour in outChosen when the user confirmed one. Alpha of the answer is
// ignored: backgrounds are opaque.
using BackgroundColorChooser = std::function<bool(QWidget* parent, vorn::TBpp32 initial, vorn::TBpp32& outChosen)>;

// The background colour dialog (DialogBgColor) without parent and without a
// document to preview on.
BackgroundColorChooser defaultBackgroundColorChooser();

class WidgetBG : public QWidget {
    Q_OBJECT
public:
    static constexpr int kModeTransparent = 0;
    static constexpr int kModeColor = 1;

    explicit WidgetBG(QWidget* parent = nullptr);

    int mode() const { return mode_; }
    vorn::TBpp32 color() const { return color_; }
    // Stores both and redraws the image (no repaint).
    void setBackground(int mode, vorn::TBpp32 colour);
    void setMode(int mode) { mode_ = mode; }
    // The image: half the swatch's width, its full height.
    void updateImage();
    const vorn::CImageView& image() const { return image_; }

    // The chooser a click opens; an empty one restores the default.
    void setColorChooser(BackgroundColorChooser chooser);

    QSize sizeHint() const override;

signals:
    // The user confirmed a colour: the swatch is now in colour mode.
    void colorChosen();

protected:
    void showEvent(QShowEvent* event) override;
    // The image follows the swatch's size, also when the layout changes it
    // after the dialog is shown.
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int mode_ = kModeTransparent;
    vorn::TBpp32 color_ = 0xFFFFFFFFu;
    vorn::CImageView image_;
    BackgroundColorChooser chooser_;
};
