#pragma once
// The Layer menu's rotate-by-angle dialog, with a preview of the active
// layer that the user turns by dragging, and the options of Merge All.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "ui/dialogs/placed_dialog.h"

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QLineEdit;

namespace vorn {
class CMangaLayer;
}

// The layer preview turned by the angle; dragging around its centre turns
// it. The preview image belongs to the dialog.
class WidgetLayerRotate : public QWidget {
    Q_OBJECT
public:
    WidgetLayerRotate(const vorn::CImage32& preview, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Degrees, clockwise on screen; not wrapped.
    double angle() const { return angle_; }
    void setAngle(double degrees);
    // The display image as last painted (the preview turned on a checkerboard).
    const vorn::CImageView& display() const { return display_; }

signals:
    // A drag ended at this angle.
    void dragFinished(double degrees);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void renderDisplay();

    const vorn::CImage32& preview_;
    vorn::CImageView display_;
    double angle_ = 0.0;
    bool dragging_ = false;
    QPoint last_;
};

class DialogLayerRotate : public PlacedDialog {
    Q_OBJECT
public:
    // The preview shows the layer (none: a 1 x 1 preview).
    explicit DialogLayerRotate(const vorn::CMangaLayer* layer, QWidget* parent = nullptr);

    double angle() const;

    QLineEdit* angleEdit = nullptr;
    WidgetLayerRotate* rotateView = nullptr;

public slots:
    void onRotate(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    vorn::CImage32 preview_;
};

// The layer's preview for the rotate dialog: fitted into 260 x 260; a
// 32-bit layer as drawn, an 8-bit layer black on white, other kinds 1 x 1.
void drawRotatePreview(const vorn::CMangaLayer* layer, vorn::CImage32& preview);

class DialogLayerMerge : public QDialog {
    Q_OBJECT
public:
    // canFlatten: a document is active and shows a solid background, so its
    // colour can be merged in.
    DialogLayerMerge(bool canFlatten, QPoint mainWindowCentre, QWidget* parent = nullptr);

    QCheckBox* preserveCheck = nullptr;
    QCheckBox* excludeTextCheck = nullptr;
    QCheckBox* flattenCheck = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool canFlatten_;
    QPoint mainWindowCentre_;
};
