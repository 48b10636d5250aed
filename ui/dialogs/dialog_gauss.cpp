#include "ui/dialogs/dialog_gauss.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/window/document_window.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"
#include "ui/panels/widget_processing.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSlider>
#include <QTimerEvent>

filter_dialog::RememberedPosition DialogGauss::lastPosition;
int DialogGauss::lastValue = 0;

namespace {
// The slider waits this long at rest before the canvas is blurred.
constexpr unsigned kStillMs = 500;
} // namespace

DialogGauss::DialogGauss(QWidget* parent) : DialogSettingRestorableBase(parent)
{
    removeContextHelpButton(this);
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
    if (lastPosition.known) {
        valueSlider->setValue(lastValue);
    } else {
        lastValue = static_cast<int>(radiusCurve.Map(1.0, valueSlider->maximum()));
        valueSlider->setValue(lastValue);
    }
    previewCheck = new QCheckBox(UiText::gauss(texts, 2));
    previewCheck->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(buttons);
    connect(valueSlider, &QSlider::valueChanged, this, &DialogGauss::onValueChange);
    connect(previewCheck, &QCheckBox::clicked, this, &DialogGauss::onPreviewChecked);
    layout->addLayout(row);
    layout->addWidget(previewCheck);
    layout->addLayout(buttonRow);
    setLayout(layout);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogGauss::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogGauss::reject);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::gauss(texts, 0));
    updateValueLabel();
    constructed = true;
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
    stillness.changed();
    lastValue = valueSlider->value();
}

void DialogGauss::onPreviewChecked(bool)
{
    updatePreview();
}

void DialogGauss::showEvent(QShowEvent* event)
{
    lastPosition.place(*this);
    updatePreview();
    if (constructed)
        stillness.start(*this);
    DialogSettingRestorableBase::showEvent(event);
}

void DialogGauss::hideEvent(QHideEvent* event)
{
    DialogSettingRestorableBase::hideEvent(event);
    lastPosition.remember(*this);
}

void DialogGauss::timerEvent(QTimerEvent* event)
{
    DialogSettingRestorableBase::timerEvent(event);
    if (!stillness.due(*event, kStillMs))
        return;
    vorn::CWaitCursorScope wait;
    updatePreview();
}

void DialogGauss::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    if (filter_dialog::beginPreview(*window, target) && previewCheck->isChecked()) {
        const double r = radius() * target.scale;
        if (target.layer->kind == vorn::kLayer32bpp)
            vorn::GaussianBlur32(target.context, target.preview->preview32, r);
        else if (target.layer->kind == vorn::kLayer8bpp)
            vorn::GaussianBlur8(target.context, target.preview->preview8, r);
    }
    filter_dialog::endPreview(*window);
}

void DialogGauss::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    vorn::CWaitCursorScope wait;
    beginProcessing();
    vorn::TFilterContext context;
    if (vorn::CMangaLayer* layer =
            filter_dialog::applyTarget(*window, vorn::kLayer32bpp, vorn::kLayer8bpp, context, processingProgress)) {
        filter_dialog::recordUndo(*window);
        if (layer->kind == vorn::kLayer32bpp)
            vorn::GaussianBlur32(context, layer->store32, radius());
        else
            vorn::GaussianBlur8(context, layer->store8, radius());
        filter_dialog::finishApply(*window);
    }
    endProcessing();
}

QString DialogGauss::settingsKey() const
{
    return QStringLiteral("dialogSettings/DialogGauss/");
}

QJsonObject DialogGauss::toJson() const
{
    return {{QStringLiteral("value"), valueSlider->value()}};
}

void DialogGauss::fromJson(const QJsonObject& object)
{
    const int value = object.value(QStringLiteral("value")).toInt();
    valueSlider->setValue(value);
    onValueChange(value);
}

QSize DialogGauss::sizeHint() const
{
    return QSize(static_cast<int>(350 * vorn::UiScale()), 1);
}
