#include "ui/dialogs/dialog_hue.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/window/document_window.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/filter/colour_adjust.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSlider>
#include <QTimerEvent>

filter_dialog::RememberedPosition DialogHue::lastPosition;

namespace {
constexpr unsigned kStillMs = 50;
} // namespace

DialogHue::DialogHue(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    auto addRow = [&](int text, int minimum, int maximum, int value, QSlider*& slider, QLabel*& label) {
        auto* row = new QHBoxLayout;
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(minimum, maximum);
        slider->setValue(value);
        label = new QLabel(QStringLiteral("0"));
        row->addWidget(new QLabel(UiText::hue(texts, text)), 1);
        row->addWidget(slider, 8);
        row->addWidget(label, 1);
        layout->addLayout(row);
    };
    addRow(0, -180, 180, 0, hueSlider, hueLabel);
    addRow(1, 0, 200, 100, saturationSlider, saturationLabel);
    addRow(2, 0, 200, 100, brightnessSlider, brightnessLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(buttons);
    connect(hueSlider, &QSlider::valueChanged, this, &DialogHue::onHueChange);
    connect(saturationSlider, &QSlider::valueChanged, this, &DialogHue::onSChange);
    connect(brightnessSlider, &QSlider::valueChanged, this, &DialogHue::onVChange);
    layout->addLayout(buttonRow);
    setLayout(layout);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogHue::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogHue::reject);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::hue(texts, 3));
    constructed = true;
}

QString DialogHue::signedText(int v)
{
    const int shown = v - 100;
    return shown > 0 ? QStringLiteral("+") + QString::number(shown) : QString::number(shown);
}

double DialogHue::hueShift() const
{
    const int v = hueSlider->value();
    return v < 0 ? v + 360 : v;
}

double DialogHue::saturationFactor() const
{
    return saturationSlider->value() / 100.0;
}

double DialogHue::brightnessFactor() const
{
    return brightnessSlider->value() / 100.0;
}

void DialogHue::onHueChange(int value)
{
    hueLabel->setText(signedText(value + 100));
    stillness.changed();
}

void DialogHue::onSChange(int value)
{
    saturationLabel->setText(signedText(value));
    stillness.changed();
}

void DialogHue::onVChange(int value)
{
    brightnessLabel->setText(signedText(value));
    stillness.changed();
}

void DialogHue::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lastPosition.place(*this);
    if (constructed)
        stillness.start(*this);
}

void DialogHue::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    lastPosition.remember(*this);
}

void DialogHue::timerEvent(QTimerEvent* event)
{
    QDialog::timerEvent(event);
    if (!stillness.due(*event, kStillMs))
        return;
    vorn::CWaitCursorScope wait;
    updatePreview();
}

void DialogHue::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    if (filter_dialog::beginPreview(*window, target) && target.layer->kind == vorn::kLayer32bpp)
        vorn::HueSaturation32(target.context, target.preview->preview32, hueShift(), brightnessFactor(),
                              saturationFactor());
    filter_dialog::endPreview(*window);
}

void DialogHue::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    vorn::BeginDialogWait();
    vorn::TFilterContext context;
    if (vorn::CMangaLayer* layer = filter_dialog::applyTarget(*window, vorn::kLayer32bpp, vorn::kLayer32bpp, context,
                                                              vorn::NoProgressCallback())) {
        filter_dialog::recordUndo(*window);
        vorn::HueSaturation32(context, layer->store32, hueShift(), brightnessFactor(), saturationFactor());
        filter_dialog::finishApply(*window);
    }
    vorn::EndDialogWait();
}

QSize DialogHue::sizeHint() const
{
    return QSize(static_cast<int>(400 * vorn::UiScale()), 1);
}
