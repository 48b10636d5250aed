/*
 * Blurs along a direction set on a dial, over a distance set on a slider, and shows the result on
 * the canvas and in a thumbnail. While either control is dragged, just the dial or the number
 * follows; the release starts the canvas preview and redraws the thumbnail. The angle lives in the
 * dial widget and the distance in the slider, and both are read from there whenever a blur is
 * made. The two child widgets reach the dialog through the static current pointer.
 */
#include "ui/dialogs/dialog_motion_blur.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/motion_blur.h"
#include "engine/filter/motion_blur_thumbnail.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "engine/support/rect.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"
#include "engine/edit/edit_frame.h"
#include "ui/dialogs/direction_dial.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <algorithm>

DialogMotionBlur* DialogMotionBlur::current = nullptr;
int DialogMotionBlur::lastDistance = 10;
RememberedDialogPosition DialogMotionBlur::lastPosition;

namespace motion_blur_dialog {

// Scales a length to the interface and drops the fraction.
int scaled(double v)
{
    return static_cast<int>(v * vorn::UiScale());
}

DialogStandAloneFilter::Options options()
{
    DialogStandAloneFilter::Options options;
    options.previewAtShow = true;
    options.filtersGrey = true;
    options.busyIndicator = true;
    return options;
}

} // namespace motion_blur_dialog

// --- Direction dial ------------------------------------------------------------------

WidgetImageDir::WidgetImageDir(QWidget* parent) : QWidget(parent), picture(motion_blur_dialog::scaled(150), motion_blur_dialog::scaled(150))
{
    // With tracking on, moves also arrive while no button is down, which is why mouseMoveEvent()
    // checks dragging.
    setAttribute(Qt::WA_MouseTracking);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Drawn at once because this also sets hint, which sizeHint() returns to the layout.
    drawPicture();
}

QSize WidgetImageDir::sizeHint() const
{
    return hint;
}

// Renders the dial into the engine's image, then copies it into the QImage that paintEvent()
// draws. It must run after each change of angle, since a repaint alone would show the old needle.
void WidgetImageDir::drawPicture()
{
    direction_dial::draw(picture, direction_dial::needle(picture.width), angle);
    shown = QImage(picture.width, picture.height, QImage::Format_ARGB32);
    vorn::ImageToQImage(picture, shown, 0.0);
    hint = shown.size();
}

// Measures the angle from the middle of the picture, with y pointing down. On a picture 150 pixels
// wide and high the middle is (75, 75), so a press at (75, 150) passes 75 and 0, straight down.
void WidgetImageDir::setAngleFromPoint(const QMouseEvent& event)
{
    const int px = qRound(event.localPos().x());
    const int py = qRound(event.localPos().y());
    angle = vorn::Angle(py - picture.height / 2, px - picture.width / 2);
}

void WidgetImageDir::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}

void WidgetImageDir::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (picture.width != width() || picture.height != height())
        (void)picture.Resize(width(), height());
}

void WidgetImageDir::mousePressEvent(QMouseEvent* event)
{
    setAngleFromPoint(*event);
    drawPicture();
    repaint();
    dragging = true;
}

void WidgetImageDir::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    setAngleFromPoint(*event);
    drawPicture();
    repaint();
}

// The costly work waits for the release; during the drag just the dial was redrawn. Without a
// dialog the new angle is simply kept.
void WidgetImageDir::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
    if (DialogMotionBlur* dialog = DialogMotionBlur::current) {
        dialog->updatePreview();
        dialog->repaintThumbnail();
    }
}

// --- Thumbnail -----------------------------------------------------------------------

WidgetMotionBlurPreview::WidgetMotionBlurPreview(QWidget* parent)
    : QWidget(parent), picture(motion_blur_dialog::scaled(200), motion_blur_dialog::scaled(150))
{
    setAttribute(Qt::WA_MouseTracking);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetMotionBlurPreview::sizeHint() const
{
    return QSize(motion_blur_dialog::scaled(200), motion_blur_dialog::scaled(150));
}

// Without a dialog, an active layer or a picture of at least one pixel it returns early and leaves
// shown as it was. Before the first successful run shown is a null image, and painting it draws
// nothing.
void WidgetMotionBlurPreview::renderPreview()
{
    DialogMotionBlur* dialog = DialogMotionBlur::current;
    DocumentWindow* window = filter_dialog::activeWindow();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    const vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!dialog || !layer || picture.width < 1 || picture.height < 1)
        return;
    // Takes the distance in document pixels, without the scaling that previewFilter() applies.
    vorn::RenderMotionBlurThumbnail(picture, *layer, dialog->distance(), dialog->direction->angle);
    shown = QImage(picture.width, picture.height, QImage::Format_ARGB32);
    vorn::ImageToQImage(picture, shown, 0.0);
}

void WidgetMotionBlurPreview::paintEvent(QPaintEvent*)
{
    // Rendering is part of painting, so a repaint() is enough to bring the thumbnail up to date
    // with the dialog and the layer.
    renderPreview();
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}

void WidgetMotionBlurPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    repaint();
}

// --- Dialog --------------------------------------------------------------------------

DialogMotionBlur::DialogMotionBlur(QWidget* parent)
    : DialogStandAloneFilter(lastPosition, motion_blur_dialog::options(), parent)
{
    current = this;
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    auto* pictures = new QHBoxLayout;
    direction = new WidgetImageDir;
    thumbnail = new WidgetMotionBlurPreview;
    pictures->addWidget(direction, 0);
    pictures->addWidget(thumbnail, 0);
    auto* sliderRow = new QHBoxLayout;
    distanceSlider = new QSlider(Qt::Horizontal);
    distanceSlider->setRange(3, 300);
    // Comes before the connections, because onSliderPx() writes to valueLabel, which does not
    // exist yet. The label is therefore filled by hand further down.
    distanceSlider->setValue(lastDistance);
    valueLabel = new QLabel;
    sliderRow->addWidget(new QLabel(UiText::general(texts, 701)), 1);
    sliderRow->addWidget(distanceSlider, 4);
    sliderRow->addWidget(valueLabel, 1);
    layout->addLayout(pictures);
    layout->addLayout(sliderRow);
    addPreviewCheck(*layout, UiText::general(texts, 702), false);
    addButtonRow(*layout);
    setLayout(layout);
    connect(distanceSlider, &QSlider::valueChanged, this, &DialogMotionBlur::onSliderPx);
    connect(distanceSlider, &QSlider::sliderReleased, this, &DialogMotionBlur::onSliderRelease);
    updateValueLabel();
    setWindowTitle(UiText::general(texts, 700));
}

DialogMotionBlur::~DialogMotionBlur()
{
    // Clears the pointer unless a later dialog has taken it over, so the child widgets do not
    // reach a deleted dialog.
    if (current == this)
        current = nullptr;
}

int DialogMotionBlur::distance() const
{
    return distanceSlider->value();
}

// Converts a distance to preview pixels, with a floor of 1 so that a small scale cannot bring it
// to zero. At scale 0.25 a distance of 10 gives 2, and 3 gives 0.75, which truncates to 0 and is
// raised to 1.
double DialogMotionBlur::previewDistance(int distance, double scale)
{
    return std::max(1, static_cast<int>(distance * scale));
}

void DialogMotionBlur::updateValueLabel()
{
    valueLabel->setText(QString::number(distanceSlider->value()));
}

void DialogMotionBlur::repaintThumbnail()
{
    thumbnail->repaint();
}

// Runs for every step of the slider, so it does no blurring. The distance is remembered here and
// survives a cancel.
void DialogMotionBlur::onSliderPx(int value)
{
    updateValueLabel();
    lastDistance = value;
}

// Refreshes both pictures once the handle is let go, as the dial does on release.
void DialogMotionBlur::onSliderRelease()
{
    updatePreview();
    repaintThumbnail();
}


void DialogMotionBlur::previewFilter(filter_dialog::PreviewTarget& target)
{
    // Held until the function returns, so it covers the whole blur.
    vorn::CWaitCursorScope wait;
    const double d = previewDistance(distance(), target.scale);
    // Out of memory the preview stays unblurred; applying the filter then
    // reports the refusal itself.
    if (target.layer->kind == vorn::kLayer32bpp)
        (void)vorn::MotionBlur32(target.context, target.preview->preview32, d, direction->angle);
    else
        (void)vorn::MotionBlur8(target.context, target.preview->preview8, d, direction->angle);
}

vorn::TFilterValue DialogMotionBlur::filterValue() const
{
    // Uses the unscaled distance, since this filter is meant for the layer at full size.
    return vorn::TMotionBlurFilter{static_cast<double>(distance()), direction->angle};
}

QSize DialogMotionBlur::sizeHint() const
{
    return QSize(motion_blur_dialog::scaled(400), 1);
}
