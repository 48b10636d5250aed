#pragma once
// The modal dialog behind File > Export: what the flattened picture becomes
// (24-bit PNG, transparent PNG, JPEG with a quality, BMP, TIFF with a
// compression, WebP lossless or with a quality and with or without
// transparency, a flat PSD, or a copy on the clipboard), whether it is shrunk
// to fit a width and height, and whether the colours of 1- and 8-bit layers
// are forced to black or white. The dialog only collects the choices;
// export_image.h computes the picture.
//
// Remembered for the life of the process (one copy for all dialogs): the
// format, the JPEG quality (90 at first), the WebP options (quality 90,
// lossy, no transparency at first), the TIFF compression (none at first)
// and the size-limit switch (on at first); in Config.ini: "exportDialog/width", "exportDialog/height" (800),
// "exportDialog/clipBoardKeepAlpha" (true), and the preset-only resolution
// keys "exportDialog/changeDpi" (false) and "exportDialog/dpi" (72).
//
// The dialog also speaks the dialog-preset format of its own ("format",
// "sizeLimit", "width", "height", "changeDpi", "dpi", "LC", and "quality"
// for JPEG, "quality", "lossless" and "keepAlpha" for WebP, "compression"
// for TIFF or "keepAlpha" for the clipboard) under
// "dialogSettings/DialogExport/".
#include "ui/dialogs/placed_dialog.h"

#include <QJsonObject>
#include <QMap>

class QCheckBox;
class QComboBox;
class ConfigFile;
class QLineEdit;
class WidgetJpegOptions;
class WidgetTiffOptions;
class WidgetWebpOptions;

namespace vorn {
class CMangaDocument;
}

class DialogExport : public PlacedDialog {
    Q_OBJECT
public:
    // Format codes, the item data of the format list.
    static constexpr int kFormatPng24 = 0;
    static constexpr int kFormatPngAlpha = 1;
    static constexpr int kFormatJpeg = 2;
    static constexpr int kFormatBmp = 3;
    static constexpr int kFormatTiff = 4;
    static constexpr int kFormatWebp = 5;
    // A flat PSD of the picture.
    static constexpr int kFormatPsd = 6;
    static constexpr int kFormatClipboard = 7;

    // config: the main window's Config.ini (may be null: defaults are shown
    // and nothing is stored). document: the active canvas window's document
    // (may be null), asked whether the layer-colour box applies and, for
    // presets, for its size. Neither is owned; both must outlive the dialog.
    DialogExport(ConfigFile* config, const vorn::CMangaDocument* document, QWidget* parent = nullptr);

    // --- Results, read after exec() returned Accepted ---
    int format() const;
    // True for the transparent PNG; for WebP and the clipboard the state of
    // their "Make Background Transparent"; else false.
    bool keepAlpha() const;
    // What the image writer is given: the JPEG quality for JPEG, the WebP
    // quality (100 when lossless) for WebP, else -1.
    int quality() const;
    // The remembered values whatever the format.
    int jpegQuality() const;
    int webpQuality() const;
    // The TIFF compression (WidgetTiffOptions' values).
    int tiffCompression() const;
    bool forceBlackWhite() const;
    // False when the size-limit box is off, or when either field is no whole
    // number above 0 (no limit then). Otherwise the two numbers, which are
    // also stored as "exportDialog/width" and "exportDialog/height".
    bool sizeLimit(int& width, int& height);

    // --- Dialog presets ---
    QString settingsKey() const;
    QString defaultPresetTitle() const;
    QString defaultPresetNote() const { return {}; }
    bool remembersLastSettings() const { return false; }
    QJsonObject toJson() const;
    // A preset whose "format" is none of the codes changes nothing.
    void fromJson(const QJsonObject& json);

    QSize sizeHint() const override;

    // Back to the values of a fresh start (first format, qualities 90, WebP
    // lossy and opaque, TIFF uncompressed, limit on, no remembered position).
    static void forgetRememberedChoices();

    QComboBox* formatList() const { return formatList_; }
    QCheckBox* sizeLimitBox() const { return sizeLimitBox_; }
    QLineEdit* widthField() const { return widthField_; }
    QLineEdit* heightField() const { return heightField_; }
    QCheckBox* layerColorBox() const { return layerColorBox_; }
    QCheckBox* changeDpiBox() const { return changeDpiBox_; }
    QComboBox* resolutionList() const { return resolutionList_; }
    QCheckBox* transparentBox() const { return transparentBox_; }
    WidgetJpegOptions* jpegOptions() const { return jpegOptions_; }
    WidgetWebpOptions* webpOptions() const { return webpOptions_; }
    WidgetTiffOptions* tiffOptions() const { return tiffOptions_; }

public slots:
    void onCheckLimit(bool checked);
    void onFormat(int index);
    void accept() override;

private slots:
    void onOptionChanged();
    void onChangeDpiChanged();

private:
    void updateSizeFields();
    void showFormatOptions();

    ConfigFile* config_ = nullptr;
    const vorn::CMangaDocument* document_ = nullptr;
    QMap<int, QWidget*> optionWidgets_;
    QComboBox* formatList_ = nullptr;
    QCheckBox* sizeLimitBox_ = nullptr;
    QLineEdit* widthField_ = nullptr;
    QLineEdit* heightField_ = nullptr;
    QCheckBox* layerColorBox_ = nullptr;
    QCheckBox* changeDpiBox_ = nullptr;
    QComboBox* resolutionList_ = nullptr;
    QCheckBox* transparentBox_ = nullptr;
    WidgetJpegOptions* jpegOptions_ = nullptr;
    WidgetWebpOptions* webpOptions_ = nullptr;
    WidgetTiffOptions* tiffOptions_ = nullptr;
};
