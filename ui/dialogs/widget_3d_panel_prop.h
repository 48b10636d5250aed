#pragma once
// The top of the 3D tool window's object panel: the sizes and face divisions
// of the current box or plane, and the field of view, default-camera flag
// and stored view of the current camera; only the rows of the current
// object's kind are shown. Dialog3DProp is the small dialog that renames an
// object. Both act on the tool window's working scene and viewport camera.
#include "ui/dialogs/placed_dialog.h"

#include <QWidget>

class Dialog3D;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

class Widget3DPanelProp : public QWidget {
    Q_OBJECT
public:
    explicit Widget3DPanelProp(Dialog3D* host, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(220, 150); }

    void updateFromObject();
    void showRowsForKind(int kind);
    void setShownKind(int kind);
    void updateCameraButton();
    void applyBoxDivisionRule();
    void applyPlaneDivisionRule();
    int shownKind() const { return shownKind_; }

    // The controls, for the tool window's tests.
    QLineEdit* sizeEdit(int axis) const { return sizeEdits_[axis]; }
    QSpinBox* longSpin() const { return longSpin_; }
    QSpinBox* shortSpin() const { return shortSpin_; }
    QSlider* fovSlider() const { return fovSlider_; }
    QLabel* fovValue() const { return fovValue_; }
    QCheckBox* defaultCheck() const { return defaultCheck_; }
    QPushButton* updateButton() const { return updateButton_; }
    bool isRowShown(int row) const;

public slots:
    void onEditControl();
    void onSlider(int value);
    void onCheck(bool checked);
    void onButton(bool checked);

private:
    enum ERow { kRowX, kRowY, kRowZ, kRowLong, kRowShort, kRowFov, kRowCheck, kRowButton, kRowCount };
    QWidget* addRow(QHBoxLayout* row);
    void applyDivisionRule(bool equal);
    void afterEdit(bool modifies);

    Dialog3D* host_;
    bool updating_ = false;
    QVBoxLayout* layout_ = nullptr;
    QLineEdit* sizeEdits_[3] = {};
    QSpinBox* longSpin_ = nullptr;
    QSpinBox* shortSpin_ = nullptr;
    QSlider* fovSlider_ = nullptr;
    QLabel* fovValue_ = nullptr;
    QCheckBox* defaultCheck_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QWidget* rows_[kRowCount] = {};
    int shownKind_ = 0;
};

class Dialog3DProp : public PlacedDialog {
    Q_OBJECT
public:
    explicit Dialog3DProp(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(1, 1); }
    void setName(const QString& name);
    QString name() const;
    QLineEdit* nameEdit() const { return nameEdit_; }

private:
    QLineEdit* nameEdit_ = nullptr;
};
