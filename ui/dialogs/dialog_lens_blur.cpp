/*
 * Runs a lens blur whose preview is computed piece by piece, so the dialog stays usable on slow
 * radii. Slider changes restart a stillness wait; once it is over, restartPreview sets up the job
 * again. A repeating timer calls advancePreview, which steps the job and copies its result into
 * the canvas preview until the job is done. OK stops the timer and applies the filter to the layer
 * at full size. The radius and the window position are kept in statics for the next opening.
 */
#include "ui/dialogs/dialog_lens_blur.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/support/interface_style.h"
#include "engine/support/parallel.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"
#include "ui/kit/widget_processing.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSlider>
#include <QTimerEvent>

#include <cmath>

RememberedDialogPosition DialogLensBlur::lastPosition;
int DialogLensBlur::lastRadiusValue = 0;

namespace {
// kStillMs is how long the sliders must rest before the preview restarts; kSliceMs is handed to
// each step of the job.
constexpr unsigned kStillMs = 300;
constexpr unsigned kSliceMs = 100;
} // namespace

DialogLensBlur::DialogLensBlur(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    // Each point pairs a fraction of the slider's travel with a radius. The first 0.4, positions 0
    // to 80, covers radii 1 to 10, while the last 0.15 runs from 100 to 300, which gives small
    // radii the finer control.
    radiusCurve.AddPoint(0, 1);
    radiusCurve.AddPoint(0.4, 10);
    radiusCurve.AddPoint(0.6, 50);
    radiusCurve.AddPoint(0.85, 100);
    radiusCurve.AddPoint(1, 300);

    auto* radiusRow = new QHBoxLayout;
    radiusSlider = new QSlider(Qt::Horizontal);
    radiusSlider->setRange(0, 200);
    radiusLabel = new QLabel(QStringLiteral("1"));
    radiusRow->addWidget(new QLabel(UiText::general(texts, 1401)), 2);
    radiusRow->addWidget(radiusSlider, 5);
    radiusRow->addWidget(radiusLabel, 1);
    // A stored position means the dialog was open before, so the remembered radius is valid.
    if (lastPosition.stored) {
        radiusSlider->setValue(lastRadiusValue);
    } else {
        // Radius 4 for a first opening.
        lastRadiusValue = static_cast<int>(radiusCurve.Map(4.0, radiusSlider->maximum()));
        radiusSlider->setValue(lastRadiusValue);
    }

    auto* brightnessRow = new QHBoxLayout;
    brightnessSlider = new QSlider(Qt::Horizontal);
    // Hundredths: 200 to 400 stand for 2.00 to 4.00. Brightness is not remembered and starts at
    // 200.
    brightnessSlider->setRange(200, 400);
    brightnessSlider->setValue(200);
    brightnessLabel = new QLabel(QStringLiteral("2.0"));
    brightnessRow->addWidget(new QLabel(UiText::general(texts, 1403)), 2);
    brightnessRow->addWidget(brightnessSlider, 5);
    brightnessRow->addWidget(brightnessLabel, 1);

    previewCheck = new QCheckBox(UiText::general(texts, 1402));
    previewCheck->setChecked(true);
    auto* buttonRow = new QHBoxLayout;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonRow->addWidget(buttons);
    // Connected after the start values are set, so the labels need the explicit
    // updateValueLabels() below.
    connect(radiusSlider, &QSlider::valueChanged, this, &DialogLensBlur::onValueChange);
    connect(brightnessSlider, &QSlider::valueChanged, this, &DialogLensBlur::onValueChange);
    connect(previewCheck, &QCheckBox::clicked, this, &DialogLensBlur::onPreviewChecked);
    layout->addLayout(radiusRow);
    layout->addLayout(brightnessRow);
    layout->addWidget(previewCheck);
    layout->addLayout(buttonRow);
    setLayout(layout);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogLensBlur::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogLensBlur::reject);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::general(texts, 1400));
    updateValueLabels();
    constructed = true;
    running = false;
}

double DialogLensBlur::radius() const
{
    return radiusCurve.Unmap(radiusSlider->value(), radiusSlider->maximum());
}

double DialogLensBlur::brightness() const
{
    return brightnessSlider->value() / 100.0;
}

void DialogLensBlur::updateValueLabels()
{
    radiusLabel->setText(filter_dialog::radiusText(radius()));
    brightnessLabel->setText(QString::number(brightness(), 'f', 2));
}

void DialogLensBlur::onValueChange(int)
{
    updateValueLabels();
    stillness.changed();
    // Saved on each change, so the radius is remembered even after Cancel.
    lastRadiusValue = radiusSlider->value();
}

// Both callers go on to advancePreview, which does the computing and ends with endPreview.
void DialogLensBlur::restartPreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    if (filter_dialog::beginPreview(*window, target)) {
        // The preview image is scaled, so the radius shrinks with it: 40 at scale 0.5 becomes 20.
        const int previewRadius = static_cast<int>(std::lround(radius() * target.scale));
        job.Setup(target.context, target.preview->preview32, previewRadius, brightness());
    }
    running = true;
}

void DialogLensBlur::step()
{
    if (vorn::IsMultithreadingEnabled())
        job.StepParallel(kSliceMs);
    else
        job.Step(kSliceMs);
}

void DialogLensBlur::advancePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    // Once the job is done, ticks end here at almost no cost.
    if (!window || !running)
        return;
    vorn::CMangaDocument* document = window->editor().Document();
    const vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    vorn::CFilterPreview* preview = window->editor().View() ? window->editor().View()->filterPreview.get() : nullptr;
    if (layer && layer->kind == vorn::kLayer32bpp && preview) {
        if (previewCheck->isChecked()) {
            step();
            // A copy that fails leaves the unfiltered preview showing.
            if (!preview->preview32.Assign(job.result))
                preview->Refresh(32);
            if (job.done)
                running = false;
        } else {
            // With the box unticked one pass brings back the unfiltered image, then the work
            // stops.
            preview->Refresh(32);
            running = false;
        }
    }
    filter_dialog::endPreview(*window);
}

void DialogLensBlur::onPreviewChecked(bool)
{
    // Needed for both states: unticking needs one more pass to restore the image, and ticking
    // carries on with the job already set up.
    running = true;
    advancePreview();
}

void DialogLensBlur::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeDialog(this, lastPosition);
    if (constructed) {
        // Only one timer may run; applyFilter resets the id to 0 when it stops it.
        if (previewTimerId == 0)
            previewTimerId = startTimer(50, Qt::CoarseTimer);
        stillness.changed();
        // The first preview starts at once instead of waiting for the sliders to rest.
        restartPreview();
    }
    advancePreview();
}

void DialogLensBlur::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    rememberDialogPosition(this, lastPosition);
    job.Clear();
}

void DialogLensBlur::timerEvent(QTimerEvent* event)
{
    QDialog::timerEvent(event);
    if (event->timerId() != previewTimerId)
        return;
    // The stillness check runs off this dialog's own 50 ms timer.
    stillness.id = previewTimerId;
    if (stillness.due(*event, kStillMs)) {
        vorn::CWaitCursorScope wait;
        restartPreview();
    }
    // Runs on each tick, restarted or not, because this is what moves the job forward.
    advancePreview();
}

void DialogLensBlur::accept()
{
    // Applied while the dialog is still open. The outcome is not checked, so the dialog closes
    // either way.
    applyFilter();
    QDialog::accept();
}

void DialogLensBlur::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    // The timer goes first, so no tick can restart or draw the preview while the filter is
    // applied.
    if (previewTimerId != 0) {
        killTimer(previewTimerId);
        previewTimerId = 0;
    }
    running = false;
    vorn::CWaitCursorScope wait;
    beginProcessing();
    (void)filter_dialog::applyToLayer(*window, filterValue(), processingProgress);
    endProcessing();
}

vorn::TLensBlurFilter DialogLensBlur::filterValue() const
{
    // Uses the unscaled radius, unlike the preview, because it works on the layer itself.
    return vorn::TLensBlurFilter{static_cast<int>(std::lround(radius())), brightness()};
}

QSize DialogLensBlur::sizeHint() const
{
    return QSize(static_cast<int>(350 * vorn::UiScale()), 1);
}
