/*
 * Builds two Layer menu dialogs, one that turns a layer preview and one that collects merge
 * options. The rotate dialog renders the layer once into its own small image, and the preview
 * widget redraws that image at the current angle on each change. Typed text and mouse drags both
 * end in setAngle, so the widget holds the one angle that the caller reads through the dialog.
 * Both dialogs keep their screen position in file-level records that outlive the dialog objects.
 */
#include "ui/dialogs/layer_rotate_merge_dialogs.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include "engine/blend/paint_op.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_layer.h"
#include "engine/image/image8.h"
#include "engine/image/rotated_copy.h"
#include "engine/support/numeric.h"
#include "engine/support/rect.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

RememberedDialogPosition rotatePosition;
// A dialog left in the screen's top-left corner counts as never placed: it
// opens at the main window's centre again.
RememberedDialogPosition mergePosition;

// The margin is a total per side length, so a 260 x 130 preview gets a 280 x 150 display.
constexpr int kPreviewBox = 260;
constexpr int kDisplayMargin = 20;

// Screen y grows downward, so the result grows clockwise: a point straight below the centre gives
// a quarter turn, +90 degrees in radians. The range is -pi to pi.
double pointerAngle(QPoint p, QPoint centre)
{
    return std::atan2(double(p.y() - centre.y()), double(p.x() - centre.x()));
}

} // namespace

void drawRotatePreview(const vorn::CMangaLayer* layer, vorn::CImage32& preview)
{
    (void)preview.Resize(1, 1);
    // A null layer, an empty one or a layer of another kind leaves this clear pixel as the result.
    preview.Fill(0);
    if (!layer || layer->width <= 0 || layer->height <= 0)
        return;
    const bool colour = layer->kind == vorn::kLayer32bpp;
    if (!colour && layer->kind != vorn::kLayer8bpp)
        return;
    vorn::TRect fitted;
    vorn::FitAspect(kPreviewBox, kPreviewBox, layer->width, layer->height, fitted);
    // A 10000 x 10 layer scales to 260 x 0.26, so each side is held at one pixel or more before
    // the images are sized.
    const int w = std::max(fitted.width, 1);
    const int h = std::max(fitted.height, 1);
    vorn::CImage32 image;
    vorn::CImage8 coverage;
    if (!image.Resize(w, h) || !coverage.Resize(w, h) || !preview.Resize(w, h))
        return;
    image.Fill(0);
    coverage.Fill(0);
    // Both targets are passed in one call; below, a 32-bit layer uses the image and an 8-bit layer
    // uses the coverage.
    layer->DrawThumbnail(image, coverage);
    if (colour) {
        (void)preview.Assign(image);
        return;
    }
    preview.Fill(0xffffffffu);
    vorn::TPaintOp32 op;
    op.mode = vorn::EPaintMode::kNormal;
    op.coverageColour = 0xff000000u;
    vorn::BlitMask8(op, preview, 0, 0, coverage);
}

// --- Rotate preview --------------------------------------------------------------------------

WidgetLayerRotate::WidgetLayerRotate(const vorn::CImage32& preview, QWidget* parent)
    : QWidget(parent), preview_(preview), display_(preview.width + kDisplayMargin, preview.height + kDisplayMargin)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    renderDisplay();
}

QSize WidgetLayerRotate::sizeHint() const
{
    return QSize(display_.width, display_.height);
}

void WidgetLayerRotate::setAngle(double degrees)
{
    angle_ = degrees;
    renderDisplay();
    update();
}

// paintEvent only copies display_, so each change of angle must pass through here before update()
// or the old picture stays on screen.
void WidgetLayerRotate::renderDisplay()
{
    display_.FillChecker(0xFFF0F0F0u, 0xFFE0E0E0u, 8);
    vorn::RotateCopy32Image(display_, preview_, -vorn::DegToRad(angle_), 1.0, angle_ != 0.0, nullptr, 0, 0,
                            display_.width, display_.height, preview_.width / 2, preview_.height / 2, nullptr);
}

void WidgetLayerRotate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    display_.DrawAt(&painter, 0, 0);
}

void WidgetLayerRotate::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    last_ = event->localPos().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

// Without a drag the move still keeps last_ current. With one, the angle between the last and the
// present pointer position, seen from the display's centre, is added to the total.
void WidgetLayerRotate::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->localPos().toPoint();
    if (!dragging_) {
        setCursor(Qt::OpenHandCursor);
        last_ = p;
        return;
    }
    const QPoint centre(display_.width / 2, display_.height / 2);
    double d = vorn::RadToDeg(pointerAngle(p, centre) - pointerAngle(last_, centre));
    // The shorter way round, so crossing the leftward horizontal never jumps.
    if (d > 180.0)
        d -= 360.0;
    // Moving from 170 to -170 degrees gives d = -340, which becomes a step of 20.
    if (d < -180.0)
        d += 360.0;
    last_ = p;
    // Steps add up, so two full turns clockwise from 0 end at 720 and not at 0.
    setAngle(angle_ + d);
}

void WidgetLayerRotate::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    // Sent on each release, even after a click without movement. With 12.5 typed, such a click
    // makes the field show 13 while the angle stays 12.5.
    emit dragFinished(angle_);
}

// --- Rotate dialog ---------------------------------------------------------------------------

DialogLayerRotate::DialogLayerRotate(const vorn::CMangaLayer* layer, QWidget* parent)
    : PlacedDialog(&rotatePosition, parent)
{
    removeContextHelpButton(this);
    const AppContext* context = AppContext::instance();
    // Has to run before the widget is built, since the widget sizes its display from preview_ and
    // keeps a reference to it.
    drawRotatePreview(layer, preview_);

    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    angleEdit = new QLineEdit(QStringLiteral("0"), this);
    angleEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    row->addWidget(new QLabel(UiText::rotateDegree(context, 1), this), 1);
    row->addWidget(angleEdit, 1);
    row->addWidget(new QLabel(UiText::rotateDegree(context, 2), this), 1);
    box->addLayout(row);
    rotateView = new WidgetLayerRotate(preview_, this);
    box->addWidget(rotateView);
    box->addWidget(newOkCancelButtons(this));

    // textEdited fires for typing but not for setText, so the rounded number written after a drag
    // does not come back as a new angle.
    connect(angleEdit, &QLineEdit::textEdited, this, &DialogLayerRotate::onRotate);
    // The field shows the whole degrees; the drag's exact angle stays.
    connect(rotateView, &WidgetLayerRotate::dragFinished, this,
            [this](double degrees) { angleEdit->setText(QString::number(static_cast<int>(std::lround(degrees)))); });
    setWindowTitle(UiText::rotateDegree(context, 0));
}

double DialogLayerRotate::angle() const
{
    return rotateView->angle();
}

void DialogLayerRotate::onRotate(const QString& text)
{
    // Text that is no number, such as an empty field or a lone minus sign, leaves the last valid
    // angle in place.
    bool ok = false;
    const double degrees = text.toDouble(&ok);
    if (ok)
        rotateView->setAngle(degrees);
}

void DialogLayerRotate::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    angleEdit->setFocus(Qt::OtherFocusReason);
    angleEdit->selectAll();
}

// --- Merge all -------------------------------------------------------------------------------

DialogLayerMerge::DialogLayerMerge(bool canFlatten, QPoint mainWindowCentre, QWidget* parent)
    : QDialog(parent), canFlatten_(canFlatten), mainWindowCentre_(mainWindowCentre)
{
    removeContextHelpButton(this);
    const AppContext* context = AppContext::instance();
    auto* box = new QVBoxLayout(this);
    preserveCheck = new QCheckBox(UiText::layerMerge(context, 1), this);
    preserveCheck->setChecked(true);
    excludeTextCheck = new QCheckBox(UiText::layerMerge(context, 2), this);
    flattenCheck = new QCheckBox(UiText::layerMerge(context, 3), this);
    box->addWidget(preserveCheck);
    box->addWidget(excludeTextCheck);
    box->addWidget(flattenCheck);
    box->addWidget(newOkCancelButtons(this));
    setWindowTitle(UiText::layerMerge(context, 0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

void DialogLayerMerge::showEvent(QShowEvent* event)
{
    moveDialogTo(this, mergePosition.stored ? mergePosition.position : mainWindowCentre_);
    // An impossible flatten is cleared as well as greyed out, so a caller that reads only the
    // check state does not get true.
    flattenCheck->setEnabled(canFlatten_);
    if (!canFlatten_)
        flattenCheck->setChecked(false);
    QDialog::showEvent(event);
}

void DialogLayerMerge::hideEvent(QHideEvent* event)
{
    rememberDialogPosition(this, mergePosition);
    // Follows the call above so that this test has the last word on whether the position counts.
    mergePosition.stored = !pos().isNull();
    QDialog::hideEvent(event);
}
