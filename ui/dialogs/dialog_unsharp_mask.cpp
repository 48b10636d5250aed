/*
 * Sharpens the active layer by a radius and an amount that two sliders set. The radius slider
 * holds positions on a curve, not pixels; radius() converts them, and the labels, the preview and
 * the filter that OK applies read it from there. A slider move refreshes the labels, marks the
 * preview as outdated through the base class and stores both positions in statics, from which the
 * next dialog starts.
 */
#include "ui/dialogs/dialog_unsharp_mask.h"

#include "app/app_context.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/unsharp_mask.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>

RememberedDialogPosition DialogUnsharpMask::lastPosition;
int DialogUnsharpMask::lastAmount = 100;
int DialogUnsharpMask::lastRadiusPosition = 1;

DialogUnsharpMask::DialogUnsharpMask(QWidget* parent)
    : DialogStandAloneFilter(lastPosition, radiusFilterOptions(), parent)
{
    const AppContext* texts = AppContext::instance();
    // The knots must be in the curve before the first Map or Unmap below.
    filter_dialog::addRadiusKnots(radiusCurve);
    auto* layout = new QVBoxLayout;
    auto addRow = [&](int text, int minimum, int maximum, QSlider*& slider, QLabel*& label) {
        auto* row = new QHBoxLayout;
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(minimum, maximum);
        label = new QLabel(QStringLiteral("1"));
        row->addWidget(new QLabel(UiText::general(texts, text)), 1);
        row->addWidget(slider, 5);
        row->addWidget(label, 1);
        layout->addLayout(row);
    };
    addRow(1301, 0, 200, radiusSlider, radiusLabel);
    addRow(1302, 1, 300, amountSlider, amountLabel);
    amountSlider->setValue(lastAmount);
    addPreviewCheck(*layout, UiText::general(texts, 1303), true);
    addButtonRow(*layout);
    // Until a dialog position has been stored, the radius starts at the slider position for 1.0
    // pixel, replacing the static's initial 1.
    if (!lastPosition.stored)
        lastRadiusPosition = static_cast<int>(radiusCurve.Map(1.0, radiusSlider->maximum()));
    // Both sliders get their values before the connections, so restoring them does not count as a
    // change; updateLabels() therefore has to be called by hand below.
    radiusSlider->setValue(lastRadiusPosition);
    connect(radiusSlider, &QSlider::valueChanged, this, &DialogUnsharpMask::onValueChange);
    connect(amountSlider, &QSlider::valueChanged, this, &DialogUnsharpMask::onValueChange);
    setLayout(layout);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::general(texts, 1300));
    updateLabels();
}

double DialogUnsharpMask::radius() const
{
    return radiusCurve.Unmap(radiusSlider->value(), radiusSlider->maximum());
}

int DialogUnsharpMask::amount() const
{
    return amountSlider->value();
}

void DialogUnsharpMask::updateLabels()
{
    radiusLabel->setText(filter_dialog::radiusText(radius()));
    amountLabel->setText(QString::number(amount()) + QStringLiteral(" %"));
}

void DialogUnsharpMask::onValueChange(int)
{
    updateLabels();
    markChanged();
    // Stored at each move rather than on OK, so the values outlast a cancelled dialog too.
    lastRadiusPosition = radiusSlider->value();
    lastAmount = amountSlider->value();
}

void DialogUnsharpMask::previewFilter(filter_dialog::PreviewTarget& target)
{
    // The radius shrinks with the preview picture: 10 pixels at scale 0.5 become 5. The amount is
    // a percentage and needs no scaling.
    const double r = radius() * target.scale;
    // Out of memory the preview stays unsharpened; applying the filter then
    // reports the refusal itself.
    if (target.layer->kind == vorn::kLayer32bpp)
        (void)vorn::UnsharpMask32(target.context, target.preview->preview32, r, amount());
    else
        (void)vorn::UnsharpMask8(target.context, target.preview->preview8, r, amount());
}

vorn::TFilterValue DialogUnsharpMask::filterValue() const
{
    // Unlike the preview, this takes the radius unscaled, in the layer's own pixels.
    return vorn::TUnsharpMaskFilter{radius(), amount()};
}

QSize DialogUnsharpMask::sizeHint() const
{
    return QSize(static_cast<int>(350 * vorn::UiScale()), 1);
}
