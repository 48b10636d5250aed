#pragma once
// The comic-frame (panel) dialogs of the Layer menu: into how many columns
// and rows the current frame is divided, the border of new frames added to
// the page, and the border width and colour of the selected frame. Border
// widths show in pixels and, at the active document's resolution, in
// millimetres. The callers run the engine operations.
#include "engine/support/pixel_types.h"
#include "ui/dialogs/placed_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class WidgetColorGradBase;

class DialogMaterialDivide : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogMaterialDivide(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    int columns() const;
    int rows() const;

    QSpinBox* columnsSpin = nullptr;
    QSpinBox* rowsSpin = nullptr;
};

// Where new frames go: values of the position list.
enum EKomaPosition : int {
    kKomaUnspecified = 0,
    kKomaInner = 1,
    kKomaOuter = 2,
};

class DialogMaterialKoma : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogMaterialKoma(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // On: the guide's frames can be chosen, the inner one preselected;
    // off: "Unspecified" only.
    void setPositionEnabled(bool enabled);
    int position() const;
    void setLineWidth(int width);
    int lineWidth() const;
    bool useForegroundColor() const;

    QComboBox* positionCombo = nullptr;
    QSpinBox* widthSpin = nullptr;
    QLabel* mmLabel = nullptr;
    QComboBox* colorCombo = nullptr;

public slots:
    void onSpin(int value);

protected:
    void showEvent(QShowEvent* event) override;
};

class DialogMaterialProp : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogMaterialProp(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void setLineWidth(int width);
    // The colour the picker shows when the dialog opens.
    void setColor(vorn::TBpp32 colour);
    int lineWidth() const;
    // The picked colour, always opaque.
    vorn::TBpp32 color() const;

    QSpinBox* widthSpin = nullptr;
    QLabel* mmLabel = nullptr;
    // Picks without writing anywhere, so Cancel leaves every layer as it was.
    WidgetColorGradBase* picker = nullptr;

public slots:
    void onSpin(int value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    vorn::TBpp32 colour_ = 0xff000000u;
};

// "1 mm" style text of a border width at the resolution: at most two
// decimals, none for a whole number.
QString frameWidthInMillimetres(int pixels, int dpi);
