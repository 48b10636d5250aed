/*
 * Keeps a stored parameter set next to the controls that edit it. A control change ends in
 * onValueChanged, which reads all four controls and marks the dialog dirty only when the result
 * differs from the stored set. previewFilter and filterValue both work from that stored set, not
 * from the controls, so the preview and the final filter use the same numbers.
 */
#include "ui/dialogs/dialog_bilateral.h"

#include "app/app_context.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/bilateral_filter.h"
#include "l10n/uitext.h"
#include "ui/kit/spin_sliders.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

DialogBilateral::DialogBilateral(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    colorMethodCombo = new QComboBox(this);
    iterationsSpin = new QSpinBox(this);
    rangeSlider = new WidgetSpinSlider(24, 1, 64, this);
    spatialSlider = new WidgetSpinSlider(16, 1, 64, this);
    // The same values the controls start with: 16 and 24 on the sliders, one pass, and mode 2 from
    // the combo's first row. Keep the two in step, or the first change is compared with a state
    // the controls never showed.
    params = vorn::TBilateralParams(16, 24, 1, 2);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setWindowTitle(UiText::filterBase(texts, 7));
    contentWidget = new QWidget(this);
    auto* form = new QFormLayout(contentWidget);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Pairs of text id and mode. The mode is stored as item data, so a choice keeps its meaning if
    // rows move, but the first row is the starting choice.
    const std::pair<int, int> methods[] = {{16, 2}, {17, 3}, {18, 1}, {19, 0}};
    for (const auto& [text, mode] : methods)
        colorMethodCombo->addItem(UiText::filterBase(texts, text), mode);
    iterationsSpin->setAlignment(Qt::AlignRight);
    iterationsSpin->setRange(1, 16);
    iterationsSpin->setValue(1);
    form->addRow(new QLabel(UiText::filterBase(texts, 10), this), spatialSlider);
    form->addRow(new QLabel(UiText::filterBase(texts, 11), this), rangeSlider);
    form->addRow(new QLabel(UiText::filterBase(texts, 12), this), colorMethodCombo);
    form->addRow(new QLabel(UiText::filterBase(texts, 9), this), iterationsSpin);
    // Connected after the starting values are set, so building the dialog does not count as a
    // change.
    connect(iterationsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogBilateral::onValueChanged);
    connect(rangeSlider, &WidgetSpinSlider::valueChanged, this, &DialogBilateral::onValueChanged);
    connect(spatialSlider, &WidgetSpinSlider::valueChanged, this, &DialogBilateral::onValueChanged);
    connect(colorMethodCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DialogBilateral::onValueChanged);
    debounceMs = 500;
}

QSize DialogBilateral::sizeHint() const
{
    return QSize(420, 1);
}

void DialogBilateral::readParams(vorn::TBilateralParams& p) const
{
    bool isInt = false;
    const int mode = colorMethodCombo->currentData(Qt::UserRole).toInt(&isInt);
    // Mode 0 stands in when the current row carries no number, as when no row is selected.
    p.channelMode = isInt ? mode : 0;
    p.iterations = std::max(1, iterationsSpin->value());
    p.rangeStep = std::max(1, rangeSlider->value());
    p.spatialStep = std::max(1, spatialSlider->value());
}

void DialogBilateral::onValueChanged()
{
    vorn::TBilateralParams read;
    readParams(read);
    if (!read.DiffersFrom(params))
        return;
    params = read;
    markDirty();
}

bool DialogBilateral::canApply() const
{
    // The base check comes first; if it fails, the layer is not read here.
    return DialogFilterBase::canApply() && (layer->kind == vorn::kLayer32bpp || layer->kind == vorn::kLayer8bpp);
}

void DialogBilateral::previewFilter(vorn::TFilterContext& context)
{
    if (layer->kind == vorn::kLayer32bpp)
        vorn::BilateralFilter32(context, *preview32, params);
    else if (layer->kind == vorn::kLayer8bpp)
        vorn::BilateralFilter8(context, *preview8, params);
}

vorn::TFilterValue DialogBilateral::filterValue() const
{
    return vorn::TBilateralFilter{params};
}
