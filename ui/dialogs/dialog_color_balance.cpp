/*
 * Builds three signed sliders on top of the shared stand-alone filter dialog and turns them into
 * colour balance amounts. A slider move goes through its slot to changed(), which refreshes the
 * number beside it and marks the dialog as changed. Both previewFilter and filterValue take their
 * numbers from amounts(), so the preview and the filter value are computed from the slider
 * positions in the same way.
 */
#include "ui/dialogs/dialog_color_balance.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/manga_layer.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

RememberedDialogPosition DialogColorBalance::lastPosition;

namespace colour_balance_dialog {

DialogStandAloneFilter::Options options()
{
    DialogStandAloneFilter::Options options;
    options.stillMs = 400;
    options.busyIndicator = true;
    return options;
}

} // namespace colour_balance_dialog

DialogColorBalance::DialogColorBalance(QWidget* parent)
    : DialogStandAloneFilter(lastPosition, colour_balance_dialog::options(), parent)
{
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    // The row index ties the parts together: sliders[row], valueLabels[row] and the two captions,
    // so row 1 takes text 205 on the left and 202 on the right. amounts() and the three slots rely
    // on the same order.
    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(-255, 255);
        slider->setValue(0);
        sliders[row] = slider;
        valueLabels[row] = new QLabel(QStringLiteral("0"));
        // Negative ends cyan, magenta, yellow; positive ends red, green, blue.
        line->addWidget(new QLabel(UiText::general(texts, 204 + row)), 2);
        line->addWidget(slider, 6);
        line->addWidget(new QLabel(UiText::general(texts, 201 + row)), 2);
        line->addWidget(valueLabels[row], 1);
        layout->addLayout(line);
    }
    auto* resetRow = new QHBoxLayout;
    auto* reset = new QPushButton(UiText::general(texts, 207));
    resetRow->addStretch();
    resetRow->addWidget(reset);
    layout->addLayout(resetRow);
    addButtonRow(*layout);
    connect(sliders[0], &QSlider::valueChanged, this, &DialogColorBalance::onSlider1Change);
    connect(sliders[1], &QSlider::valueChanged, this, &DialogColorBalance::onSlider2Change);
    connect(sliders[2], &QSlider::valueChanged, this, &DialogColorBalance::onSlider3Change);
    connect(reset, &QPushButton::clicked, this, &DialogColorBalance::onReset);
    setLayout(layout);
    setWindowTitle(UiText::general(texts, 200));
}

// Splits each signed slider into two one-sided amounts. A cyan-red value of -40 gives cyan 40 and
// red 0, +40 gives red 40 and cyan 0, and 0 leaves both at 0.
vorn::TColorBalance DialogColorBalance::amounts() const
{
    const int cyanRed = sliders[0]->value();
    const int magentaGreen = sliders[1]->value();
    const int yellowBlue = sliders[2]->value();
    vorn::TColorBalance b;
    b.red = cyanRed > 0 ? cyanRed : 0;
    b.yellow = yellowBlue < 0 ? -yellowBlue : 0;
    b.green = magentaGreen > 0 ? magentaGreen : 0;
    b.cyan = cyanRed < 0 ? -cyanRed : 0;
    b.blue = yellowBlue > 0 ? yellowBlue : 0;
    b.magenta = magentaGreen < 0 ? -magentaGreen : 0;
    return b;
}

void DialogColorBalance::changed(int row, int value)
{
    valueLabels[row]->setText(QString::number(value));
    markChanged();
}

void DialogColorBalance::onSlider1Change(int value)
{
    changed(0, value);
}

void DialogColorBalance::onSlider2Change(int value)
{
    changed(1, value);
}

void DialogColorBalance::onSlider3Change(int value)
{
    changed(2, value);
}

// Sliders not already at 0 emit valueChanged here, which resets their labels through changed().
// The direct updatePreview call then avoids waiting for the rest time.
void DialogColorBalance::onReset(bool)
{
    for (QSlider* slider : sliders)
        slider->setValue(0);
    updatePreview();
}

void DialogColorBalance::previewFilter(filter_dialog::PreviewTarget& target)
{
    vorn::ColorBalance32(target.context, target.preview->preview32, amounts());
}

vorn::TFilterValue DialogColorBalance::filterValue() const
{
    return vorn::TColorBalanceFilter{amounts()};
}

QSize DialogColorBalance::sizeHint() const
{
    // Only the width is really asked for, 625 at a scale of 1.25; the height of 1 leaves the real
    // height to the layout's minimum.
    return QSize(static_cast<int>(500 * vorn::UiScale()), 1);
}
