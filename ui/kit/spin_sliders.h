#pragma once
// Small composite controls for one number or one colour. Each tells a value
// that is still moving (valueChanging / colorChanging: a slider being
// dragged, colours browsed in the dialog) from a final one (valueChanged /
// colorChanged), so dialogs can preview cheaply on the first and commit on
// the second. Setting a value from code emits neither. GUI thread only.
#include <QRgb>
#include <QWidget>

class QColor;
class QDoubleSpinBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

// An integer slider beside a spin box; the spin box holds the value.
class WidgetSpinSlider : public QWidget {
    Q_OBJECT
public:
    explicit WidgetSpinSlider(QWidget* parent = nullptr);
    WidgetSpinSlider(int value, int minimum, int maximum, QWidget* parent = nullptr);
    WidgetSpinSlider(int value, int minimum, int maximum, int singleStep, QWidget* parent = nullptr);

    int value() const;
    void setRange(int minimum, int maximum);
    // The spin box's step only.
    void setSingleStep(int step);
    void setValue(int v);

    QSlider* mSlider = nullptr;
    QSpinBox* mSpinBox = nullptr;

signals:
    void valueChanging(int value);
    void valueChanged(int value);

private slots:
    void on_mSlider_sliderReleased();
    void on_mSlider_valueChanged(int value);
    void on_mSpinBox_valueChanged(int value);

private:
    void build();
};

// A slider beside a decimal spin box; the slider counts steps of 10^-d, d
// being the spin box's decimals when a value is converted, truncated toward
// zero. Changing the decimals does not rescale the slider: call setRange
// afterwards.
class WidgetDoubleSpinSlider : public QWidget {
    Q_OBJECT
public:
    explicit WidgetDoubleSpinSlider(QWidget* parent = nullptr);
    WidgetDoubleSpinSlider(double value, double minimum, double maximum, int decimals, QWidget* parent = nullptr);
    WidgetDoubleSpinSlider(double value, double minimum, double maximum, int decimals, double singleStep,
                           QWidget* parent = nullptr);

    double value() const;
    void setDecimals(int decimals);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    void setValue(double v);

    QSlider* mSlider = nullptr;
    QDoubleSpinBox* mSpinBox = nullptr;

signals:
    void valueChanging(double value);
    void valueChanged(double value);

private slots:
    void on_mSlider_sliderReleased();
    void on_mSlider_valueChanged(int value);
    void on_mSpinBox_valueChanged(double value);

private:
    void build();
    double scale() const;
    int sliderPosition(double v) const;
};

// An integer slider beside a text field, a unit label and a reset button;
// the slider holds the value.
class WidgetComboSlider : public QWidget {
    Q_OBJECT
public:
    explicit WidgetComboSlider(QWidget* parent = nullptr);
    WidgetComboSlider(int value, int minimum, int maximum, const QString& label, QWidget* parent = nullptr);

    int value() const;
    void setValue(int v);
    void resetValue();
    void setResetValue(int v);
    // The reset value, then the range, then the reset value shown.
    void setRange(int value, int minimum, int maximum);

    QSlider* mSlider = nullptr;
    QIntValidator* mValidator = nullptr;
    QLineEdit* mText = nullptr;
    QLabel* mLabel = nullptr;
    QPushButton* mButtonReset = nullptr;
    int mResetValue = 0;

signals:
    void valueChanging(int value);
    void valueChanged(int value);

protected:
    virtual void setupLayout();

private slots:
    void on_mButtonReset_clicked(bool checked);
    void on_mSlider_sliderReleased();
    void on_mSlider_valueChanged(int value);
    void on_mText_editingFinished();

private:
    void createControls(int value, const QString& label);
    void connectControls();
};

// An 18 x 18 swatch of an opaque colour that opens the colour dialog.
class WidgetColorButton : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColorButton(QWidget* parent = nullptr);
    explicit WidgetColorButton(QRgb colour, QWidget* parent = nullptr);

    QRgb color() const { return colour_; }
    // Stores it opaque; emits nothing and schedules no repaint.
    void setColor(QRgb colour) { colour_ = colour | 0xff000000u; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorChanged(QRgb colour);
    void colorChanging(QRgb colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onCurrentColorChanged(const QColor& colour);

private:
    QRgb colour_ = 0xff000000u;
};
