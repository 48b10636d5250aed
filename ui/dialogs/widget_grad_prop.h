#pragma once
// The gradient editor's property panel: the current gradient's name, draw
// type and hue shift, the stop bar with buttons to add and remove stops, and
// the selected stop's colour source, swatch, opacity and interpolation.
// Every control writes straight into the current gradient.
#include <QWidget>

class DialogGradEdit;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class WidgetGradColor;
class WidgetGradEdit;

namespace vorn {
struct TGradientStop;
}

class WidgetGradProp : public QWidget {
    Q_OBJECT
public:
    WidgetGradProp(DialogGradEdit& editor, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The stop selected on the bar; null when the index names none.
    vorn::TGradientStop* currentStop();
    int selectedStop() const;
    // Shows the current gradient and the selected stop.
    void updateControl();

    QLineEdit* nameEdit = nullptr;
    QComboBox* typeCombo = nullptr;
    QSlider* hueSlider = nullptr;
    QLabel* hueLabel = nullptr;
    WidgetGradEdit* stopBar = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QRadioButton* foreRadio = nullptr;
    QRadioButton* backRadio = nullptr;
    QRadioButton* colorRadio = nullptr;
    WidgetGradColor* swatch = nullptr;
    QSlider* opacitySlider = nullptr;
    QLabel* opacityLabel = nullptr;
    QComboBox* interpolateCombo = nullptr;
    QDialogButtonBox* buttons = nullptr;

public slots:
    void onRadioFore(bool);
    void onRadioBG(bool);
    void onRadioColor(bool);
    void onEditName(const QString& text);
    void onComboType(int index);
    void onAnchorAdd(bool);
    void onAnchorRemove(bool);
    void onSliderOpacity(int value);
    void onSliderOpacityRelase();
    void onSliderHue(int value);
    void onSliderHueRelase();
    void onComboInterpolate(int index);
    void onOk();
    void onCancel();

private:
    void setSource(int source);
    // After a finished change: the editor redraws and previews the map.
    void changed();

    DialogGradEdit& editor_;
};
