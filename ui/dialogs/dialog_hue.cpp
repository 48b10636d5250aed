/*
 * Turns three sliders into a hue shift and two factors for the engine's hue and saturation filter.
 * A slider move updates its label and calls markChanged in the base class, which supplies the
 * buttons. The preview and the final filter value read the same three getters, so both use
 * identical numbers.
 */
#include "ui/dialogs/dialog_hue.h"

#include "app/app_context.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/colour_adjust.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>

RememberedDialogPosition DialogHue::lastPosition;

namespace {

DialogStandAloneFilter::Options hueOptions()
{
    DialogStandAloneFilter::Options options;
    options.stillMs = 50;
    return options;
}

} // namespace

DialogHue::DialogHue(QWidget* parent) : DialogStandAloneFilter(lastPosition, hueOptions(), parent)
{
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    // Takes the slider and label by reference so one lambda can fill the member pointers. The
    // widgets have no parent until setLayout adopts them.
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
    // Connected after the start values are set, so building the dialog does not count as a change.
    connect(hueSlider, &QSlider::valueChanged, this, &DialogHue::onHueChange);
    connect(saturationSlider, &QSlider::valueChanged, this, &DialogHue::onSChange);
    connect(brightnessSlider, &QSlider::valueChanged, this, &DialogHue::onVChange);
    addButtonRow(*layout);
    setLayout(layout);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::hue(texts, 3));
}

QString DialogHue::signedText(int v)
{
    // Centred on 100, the neutral factor: 130 gives "+30", 100 gives "0" and 40 gives "-60".
    const int shown = v - 100;
    return shown > 0 ? QStringLiteral("+") + QString::number(shown) : QString::number(shown);
}

double DialogHue::hueShift() const
{
    const int v = hueSlider->value();
    // Negative turns wrap to the same angle counted forwards: -30 becomes 330. Both slider ends
    // give 180.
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
    // Adding 100 cancels the subtraction in signedText, so -30 is passed as 70 and shown as "-30".
    hueLabel->setText(signedText(value + 100));
    markChanged();
}

void DialogHue::onSChange(int value)
{
    saturationLabel->setText(signedText(value));
    markChanged();
}

void DialogHue::onVChange(int value)
{
    brightnessLabel->setText(signedText(value));
    markChanged();
}

void DialogHue::previewFilter(filter_dialog::PreviewTarget& target)
{
    // Brightness goes before saturation, the reverse of the slider order; filterValue keeps the
    // same order.
    vorn::HueSaturation32(target.context, target.preview->preview32, hueShift(), brightnessFactor(),
                          saturationFactor());
}

vorn::TFilterValue DialogHue::filterValue() const
{
    return vorn::THueSaturationFilter{hueShift(), brightnessFactor(), saturationFactor()};
}

QSize DialogHue::sizeHint() const
{
    // The width follows the interface scale, 600 at 1.5. The height of 1 leaves the real height to
    // the layout's minimum.
    return QSize(static_cast<int>(400 * vorn::UiScale()), 1);
}
