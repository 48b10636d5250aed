#pragma once
// The export dialog's options for WebP and TIFF files, shown while that
// format is chosen. Both emit changed() on every change of a control, so the
// dialog can remember the values for the rest of the run.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

class WidgetWebpOptions : public QWidget {
    Q_OBJECT
public:
    explicit WidgetWebpOptions(QWidget* parent = nullptr);

    bool lossless() const;
    void setLossless(bool on);
    // The slider: 5..100; not used while lossless.
    int quality() const;
    void setQuality(int q);
    // Keep the picture's transparency ("Make Background Transparent").
    bool keepAlpha() const;
    void setKeepAlpha(bool on);
    // What the image writer is given: 100, which the writer takes as
    // lossless, or the slider's value.
    int writerQuality() const;

    QCheckBox* losslessBox() const { return lossless_; }
    QSlider* qualitySlider() const { return slider_; }
    QCheckBox* transparentBox() const { return transparent_; }

signals:
    void changed();

private slots:
    void onChange();

private:
    QCheckBox* lossless_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    QCheckBox* transparent_ = nullptr;
};

class WidgetTiffOptions : public QWidget {
    Q_OBJECT
public:
    // The image writer's TIFF compression values.
    static constexpr int kNone = 0;
    static constexpr int kLzw = 1;

    explicit WidgetTiffOptions(QWidget* parent = nullptr);

    int compression() const;
    // A value the list does not hold changes nothing.
    void setCompression(int value);

    QComboBox* compressionList() const { return list_; }

signals:
    void changed();

private:
    QComboBox* list_ = nullptr;
};
