#pragma once
// The two bars below the document area that stand while a transform is
// pending on the active canvas window: the free-transform bar (flip, the
// anchor of handle drags, perspective drawing, resampling, the angle, OK
// and Cancel) and the mesh-transform bar (grid divisions, resampling, OK
// and Cancel). They only set the options of the canvas window's free
// transform and end it; the main window starts the transform and shows a
// bar (Select > Transform and Mesh). Every control but OK acts on the active
// canvas window and does nothing without one.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

class WidgetTransform : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTransform(QWidget* parent = nullptr);

    // The rotation of the active window's transform, in radians (0 without
    // one); setting it wraps into [0, 2 pi) and redraws.
    double transformAngle() const;
    void setTransformAngle(double radians);
    // The angle box brought in line with the transform (after a handle drag).
    void refreshFromTransform();

    QPushButton* flipButton = nullptr;
    QComboBox* anchorCombo = nullptr;
    QCheckBox* perspectiveCheck = nullptr;
    QComboBox* filterCombo = nullptr;
    QDoubleSpinBox* angleBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void onFlip(bool);
    void onPersp();
    void onButtonOk();
    void onButtonCancel();
    void onFilterSelect(int index);
    void onAnchorSelect(int index);
    void onAngleEdited(double degrees);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool syncing = false;
};

class WidgetTransformMesh : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTransformMesh(QWidget* parent = nullptr);

    QWidget* columnLabel = nullptr;
    QComboBox* columnCombo = nullptr;
    QWidget* rowLabel = nullptr;
    QComboBox* rowCombo = nullptr;
    QCheckBox* verticalLinkCheck = nullptr;
    QCheckBox* horizontalLinkCheck = nullptr;
    QComboBox* filterCombo = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void onDivX(int index);
    void onDivY(int index);
    void onAnchorLink(bool);
    void onButtonOk();
    void onButtonCancel();
    void onFilterSelect(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
};
