/*
 * A blur dialog whose only stored setting is the slider position. The radius is worked out from
 * that position through a curve whenever the label, the preview or the final filter needs it, so
 * these cannot disagree. The curve must have its knots before the first conversion. Slider moves
 * update the label, mark the dialog as changed and save the position in a static for the next
 * opening.
 */
#include "ui/dialogs/dialog_gauss.h"

#include "app/app_context.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>

RememberedDialogPosition DialogGauss::lastPosition;
int DialogGauss::lastValue = 0;

DialogGauss::DialogGauss(QWidget* parent) : DialogStandAloneFilter(lastPosition, radiusFilterOptions(), parent)
{
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    filter_dialog::addRadiusKnots(radiusCurve);

    auto* row = new QHBoxLayout;
    valueSlider = new QSlider(Qt::Horizontal);
    valueSlider->setRange(0, 200);
    valueLabel = new QLabel(QStringLiteral("1"));
    row->addWidget(new QLabel(UiText::gauss(texts, 1)), 1);
    row->addWidget(valueSlider, 5);
    row->addWidget(valueLabel, 1);
    // A stored window position also serves as the sign that the dialog was open before in this
    // run. Only then does lastValue mean something; the first time it is computed as the slider
    // position for a radius of 1.
    if (lastPosition.stored) {
        valueSlider->setValue(lastValue);
    } else {
        lastValue = static_cast<int>(radiusCurve.Map(1.0, valueSlider->maximum()));
        valueSlider->setValue(lastValue);
    }
    // Connected after the start value is set, so opening the dialog does not count as a change.
    // The label therefore needs its own update at the end of the constructor.
    connect(valueSlider, &QSlider::valueChanged, this, &DialogGauss::onValueChange);
    layout->addLayout(row);
    addPreviewCheck(*layout, UiText::gauss(texts, 2), true);
    addButtonRow(*layout);
    setLayout(layout);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::gauss(texts, 0));
    updateValueLabel();
}

double DialogGauss::radius() const
{
    return radiusCurve.Unmap(valueSlider->value(), valueSlider->maximum());
}

void DialogGauss::updateValueLabel()
{
    valueLabel->setText(filter_dialog::radiusText(radius()));
}

void DialogGauss::onValueChange(int)
{
    updateValueLabel();
    markChanged();
    lastValue = valueSlider->value();
}

void DialogGauss::previewFilter(filter_dialog::PreviewTarget& target)
{
    // The radius is in document pixels while the preview image has its own scale: a radius of 10
    // at scale 0.5 blurs the preview by 5.
    const double r = radius() * target.scale;
    // Out of memory the preview stays unblurred; applying the filter then
    // reports the refusal itself.
    if (target.layer->kind == vorn::kLayer32bpp)
        (void)vorn::GaussianBlur32(target.context, target.preview->preview32, r);
    else
        (void)vorn::GaussianBlur8(target.context, target.preview->preview8, r);
}

vorn::TFilterValue DialogGauss::filterValue() const
{
    return vorn::TGaussianBlurFilter{radius()};
}

QString DialogGauss::settingsKey() const
{
    return QStringLiteral("dialogSettings/DialogGauss/");
}

QJsonObject DialogGauss::toJson() const
{
    // Saves the slider position, not the radius, so a saved value keeps its meaning only while the
    // curve's knots and the slider's range stay the same.
    return {{QStringLiteral("value"), valueSlider->value()}};
}

void DialogGauss::fromJson(const QJsonObject& object)
{
    // A missing or non-numeric entry gives 0, the slider's lowest position. The slider clamps
    // values outside 0..200.
    const int value = object.value(QStringLiteral("value")).toInt();
    valueSlider->setValue(value);
    // Called directly because the slider sends no signal when the loaded value equals its current
    // one. The slot ignores its argument and reads the slider, so a second run does no harm.
    onValueChange(value);
}

QSize DialogGauss::sizeHint() const
{
    return QSize(static_cast<int>(350 * vorn::UiScale()), 1);
}
