#pragma once
// The colour dock: a picker of the fore colour (colour bar or colour wheel),
// the fore/back swatches, the transparent-colour swatch and decimal fields
// for the fore colour's red, green and blue. The colours and the
// transparent-colour flag live in the engine's tool settings; the dock edits
// them there and redraws itself from there. GUI thread only.
#include "ui/kit/colour_picker_base.h"

#include "engine/image/image_view.h"

#include <QWidget>

class WindowServices;
class QLabel;
class QLineEdit;
class QIntValidator;

// The dock's picker of the fore colour.
class WidgetColorGradImage : public WidgetColorGradBase {
    Q_OBJECT
public:
    explicit WidgetColorGradImage(QWidget* parent = nullptr);

    void syncFromSource() override;
    void onPointerPressed() override;
    void onPointerReleased() override;
    void onPointerMoved() override;
    // After a change of the picker type or size.
    void rebuildPicker();

signals:
    void mousePressed();
    void mouseReleased();
    void mouseMoved();
    void colorChanged();
    // A pick ended on the fore colour.
    void foreColourChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeSelectedColour();
};

// Fore and back colour swatches: a click swaps them, or leaves the
// transparent colour when that is chosen.
class WidgetForeBG : public QWidget {
    Q_OBJECT
public:
    explicit WidgetForeBG(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    vorn::CImageView image;

signals:
    // The fore and back colours were swapped.
    void foreColourChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The swatch that chooses the transparent colour.
class WidgetToumei : public QWidget {
    Q_OBJECT
public:
    explicit WidgetToumei(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    vorn::CImageView image;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class WidgetColorInfo : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColorInfo(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    static int minimumPanelWidth();
    void repaintSwatches();

    QLabel* redLabel = nullptr;
    QLabel* greenLabel = nullptr;
    QLabel* blueLabel = nullptr;
    QLineEdit* red = nullptr;
    QLineEdit* green = nullptr;
    QLineEdit* blue = nullptr;
    WidgetForeBG* foreBack = nullptr;
    WidgetToumei* transparent = nullptr;

signals:
    // A typed channel or a swap set the fore colour.
    void foreColourChosen();

public slots:
    // The three fields from the fore colour.
    void updateControl();
    void onEditRed();
    void onEditGreen();
    void onEditBlue();
    void onUiPixelRatioChanged();

private:
    // A typed channel value (clamped into 0..255) into the fore colour;
    // text that is no number changes nothing.
    void editChannel(const QLineEdit* edit, int shift);
    QIntValidator* validator = nullptr;
};

class WidgetColor : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColor(QWidget* parent = nullptr);
    // Leaves the application's colour panel empty when it is this one.
    ~WidgetColor() override;

    QSize sizeHint() const override;
    // The picker follows the current fore colour, then the fields.
    void syncColor();
    void repaintPickers();
    // 0 colour bar, 1 colour wheel; rebuilds the picker.
    void setPickerType(int type);
    int pickerType() const { return picker->model.PickerType(); }
    // Makes this the application's colour panel and subscribes it to the
    // window's change sets.
    void attachTo(WindowServices& main);

    WidgetColorInfo* info = nullptr;
    WidgetColorGradImage* picker = nullptr;

signals:
    void mousePressed();
    void mouseReleased();
    void mouseMoved();
    void colorChanged();
    // The user set the fore colour here (a pick ended, a swap, a typed
    // channel): the palette selects its swatch.
    void foreColourChosen();

public slots:
    // The palette list's active colour becomes the fore colour.
    void onColorChanged();
    void onUiPixelRatioChanged();

private:
    // The minimum height: at least what the fields beside the picker need.
    void keepInfoWhole();
};

// The dock's content for the main window's dock factory.
QWidget* createColorDockPanel(WindowServices& main);
