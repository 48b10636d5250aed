#pragma once
// The small dialogs that ask for a format's options when a document is saved
// under a name with that suffix: DialogPng (".png": transparent or 24-bit),
// DialogJpeg (".jpg", ".jpeg": quality) and DialogPsd (".psd": drop the alpha
// channel of a flat opaque document), and the JPEG quality control that the
// export dialog embeds as well.
//
// Caller contract, the canvas window's save-by-suffix path (suffix compared
// in lower case):
// - "png", "jpg", "jpeg", "bmp" of a document with more than one layer ask
//   first whether to go on without layers; anything but OK ends the save.
// - "png": DialogPng with the transparent button checked when the document
//   shows the transparent checkerboard, else the 24-bit button; after OK the
//   transparent choice is isTransparent().
// - "jpg"/"jpeg": DialogJpeg with setQuality(the main window's last quality,
//   95 at first, "env/jpeg"); after OK quality() becomes the last quality.
// - "bmp": no dialog.
// - "psd": DialogPsd only when the document will be written flat (the PSD
//   writer needs no layer records); setFlatDocument(true), then after OK
//   noAlphaChannel() is the writer's option to drop the alpha channel.
// Cancel in any of them ends the save with false and no message. Each dialog
// is built without a parent, run with exec() and deleted after its values are
// read; none keeps a value between uses but its position.
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/placed_dialog.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;

class WidgetJpegOptions : public QWidget {
    Q_OBJECT
public:
    explicit WidgetJpegOptions(QWidget* parent = nullptr);

    // 5..100.
    int quality() const;
    // Clamped to 5..100 by the slider; the label follows.
    void setQuality(int q);
    // Shows the slider value and emits changed().
    void updateValueLabel();

signals:
    // On every slider move and every setQuality.
    void changed();

private slots:
    void onSliderChange(int value);

private:
    QSlider* slider_ = nullptr;
    QLabel* valueLabel_ = nullptr;
};

class DialogJpeg : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogJpeg(QWidget* parent = nullptr);

    void setQuality(int q);
    int quality() const;
    QSize sizeHint() const override;
    WidgetJpegOptions* options() const { return options_; }

private:
    WidgetJpegOptions* options_ = nullptr;
};

class DialogPng : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogPng(QWidget* parent = nullptr);

    // The caller checks one of the two before exec(); neither is checked at
    // construction.
    QRadioButton* transparentButton() const { return transparent_; }
    QRadioButton* opaqueButton() const { return opaque_; }
    bool isTransparent() const;
    QSize sizeHint() const override;

private:
    QRadioButton* transparent_ = nullptr;
    QRadioButton* opaque_ = nullptr;
};

class DialogPsd : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogPsd(QWidget* parent = nullptr);

    // The box is enabled only for a document the PSD writer stores as one
    // flat image (a single opaque 32-bit layer at offset 0); the caller
    // passes the writer's own answer, the negation of its layered-form test.
    void setFlatDocument(bool flat);
    // Checked at construction.
    bool noAlphaChannel() const;
    QCheckBox* noAlphaBox() const { return noAlpha_; }
    QSize sizeHint() const override;

private:
    QCheckBox* noAlpha_ = nullptr;
};
