/*
 * Edits the gradient currently selected in the editor dialog, together with one of its colour
 * stops. Each handler asks the editor for the gradient and the stop bar for the selected index,
 * writes the new value directly into the gradient and then has the views redrawn. updateControl()
 * is the opposite direction, from gradient to controls. Slider drags refresh only the stop bar and
 * their label; the editor's own refresh through changed() waits for the release.
 */
#include "ui/dialogs/widget_grad_prop.h"

#include "ui/dialogs/dialog_grad_edit.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include "engine/blend/gradient.h"
#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/support/interface_style.h"
#include "ui/kit/context_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The layout has no parent yet; addLayout() at the call site takes ownership. The numbers are
// stretch factors, so {2, 4} gives the second widget about two thirds of the width.
QHBoxLayout* row(std::initializer_list<std::pair<QWidget*, int>> widgets)
{
    auto* layout = new QHBoxLayout;
    for (const auto& [widget, stretch] : widgets)
        layout->addWidget(widget, stretch);
    return layout;
}

} // namespace

WidgetGradProp::WidgetGradProp(DialogGradEdit& editor, QWidget* parent) : QWidget(parent), editor_(editor)
{
    auto* box = new QVBoxLayout(this);
    nameEdit = new QLineEdit(this);
    box->addLayout(row({{new QLabel(generalText(1605), this), 2}, {nameEdit, 4}}));

    typeCombo = new QComboBox(this);
    // The item's position is the value passed to SetType(), so the order of these two entries
    // matters.
    typeCombo->addItem(generalText(1610));
    typeCombo->addItem(generalText(1611));
    box->addLayout(row({{new QLabel(generalText(1606), this), 2}, {typeCombo, 4}}));

    hueSlider = new QSlider(Qt::Horizontal, this);
    hueSlider->setRange(0, 360);
    hueLabel = new QLabel(QStringLiteral("0"), this);
    box->addLayout(row({{new QLabel(generalText(1629), this), 2}, {hueSlider, 3}, {hueLabel, 1}}));

    stopBar = new WidgetGradEdit(editor, this);
    box->addWidget(stopBar);

    addButton = new QPushButton(generalText(1615), this);
    removeButton = new QPushButton(generalText(1616), this);
    box->addLayout(row({{addButton, 0}, {removeButton, 0}}));

    auto* group = new QGroupBox(generalText(1620), this);
    auto* groupBox = new QVBoxLayout(group);
    foreRadio = new QRadioButton(generalText(1621), group);
    backRadio = new QRadioButton(generalText(1622), group);
    colorRadio = new QRadioButton(generalText(1623), group);
    groupBox->addWidget(foreRadio);
    groupBox->addWidget(backRadio);
    groupBox->addWidget(colorRadio);
    swatch = new WidgetGradColor(editor, group);
    groupBox->addWidget(swatch);
    opacitySlider = new QSlider(Qt::Horizontal, group);
    opacitySlider->setRange(0, 100);
    opacityLabel = new QLabel(QStringLiteral("100 %"), group);
    groupBox->addLayout(row({{new QLabel(generalText(1624), group), 1}, {opacitySlider, 2}, {opacityLabel, 1}}));
    interpolateCombo = new QComboBox(group);
    // Here too the position, 0 to 2, is what gets stored in the stop as its interpolation.
    for (int id : {1626, 1627, 1628})
        interpolateCombo->addItem(generalText(id));
    groupBox->addLayout(row({{new QLabel(generalText(1625), group), 2}, {interpolateCombo, 3}}));
    box->addWidget(group);
    box->addStretch();

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Hidden, yet still connected below, so the buttons work if the box is shown.
    buttons->hide();
    box->addWidget(buttons);

    // clicked, textEdited and activated report user actions only, so filling the controls from
    // code does not call these handlers.
    connect(foreRadio, &QRadioButton::clicked, this, &WidgetGradProp::onRadioFore);
    connect(backRadio, &QRadioButton::clicked, this, &WidgetGradProp::onRadioBG);
    connect(colorRadio, &QRadioButton::clicked, this, &WidgetGradProp::onRadioColor);
    connect(nameEdit, &QLineEdit::textEdited, this, &WidgetGradProp::onEditName);
    connect(typeCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetGradProp::onComboType);
    connect(addButton, &QPushButton::clicked, this, &WidgetGradProp::onAnchorAdd);
    connect(removeButton, &QPushButton::clicked, this, &WidgetGradProp::onAnchorRemove);
    connect(opacitySlider, &QSlider::sliderMoved, this, &WidgetGradProp::onSliderOpacity);
    connect(opacitySlider, &QSlider::sliderReleased, this, &WidgetGradProp::onSliderOpacityRelase);
    connect(hueSlider, &QSlider::sliderMoved, this, &WidgetGradProp::onSliderHue);
    connect(hueSlider, &QSlider::sliderReleased, this, &WidgetGradProp::onSliderHueRelase);
    connect(interpolateCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetGradProp::onComboInterpolate);
    connect(buttons, &QDialogButtonBox::accepted, this, &WidgetGradProp::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &WidgetGradProp::onCancel);
}

QSize WidgetGradProp::sizeHint() const
{
    return QSize(1, static_cast<int>(320 * vorn::UiScale()));
}

int WidgetGradProp::selectedStop() const
{
    // The stop bar holds the only copy of the selection; this panel keeps none that could drift
    // from it.
    return stopBar->view.selected;
}

// Null without a gradient or when Stop() finds none for the selected index. Handlers fetch the
// pointer anew each time, because the editor's gradient and the selection can both change between
// events.
vorn::TGradientStop* WidgetGradProp::currentStop()
{
    vorn::TGradient* gradient = editor_.currentGradient();
    return gradient ? gradient->Stop(selectedStop()) : nullptr;
}

// Must run after anything that changes the gradient, its number of stops or the selection, since
// the enabled states depend on all three. Without a gradient the controls keep what they showed.
void WidgetGradProp::updateControl()
{
    const vorn::TGradient* gradient = editor_.currentGradient();
    if (!gradient)
        return;
    // Keeps the setters below from sending change signals while the panel is only partly filled.
    const QSignalBlocker blockName(nameEdit), blockType(typeCombo), blockHue(hueSlider), blockOpacity(opacitySlider),
        blockInterpolate(interpolateCombo);
    nameEdit->setText(QString::fromStdWString(gradient->Name()));
    typeCombo->setCurrentIndex(gradient->Type());
    hueSlider->setValue(gradient->Hue());
    hueLabel->setText(QString::number(gradient->Hue()));
    stopBar->update();

    const vorn::TGradientStop* stop = currentStop();
    if (!stop)
        return;
    const int n = gradient->StopCount();
    const int s = selectedStop();
    // A new stop goes between the selected one and the next, so the last stop cannot add. With
    // three stops, adding works at 0 and 1 but removing only at 1; with two stops nothing can be
    // removed.
    addButton->setEnabled(s != n - 1);
    removeButton->setEnabled(s != 0 && s != n - 1 && n >= 3);
    foreRadio->setChecked(stop->kind == 0);
    backRadio->setChecked(stop->kind == 1);
    colorRadio->setChecked(stop->kind == 2);
    swatch->update();
    const int percent = static_cast<int>(stop->opacity * 100.0);
    opacitySlider->setValue(percent);
    opacityLabel->setText(QString::number(percent) + QStringLiteral(" %"));
    interpolateCombo->setCurrentIndex(stop->interpolation);
    // Interpolation describes the stretch up to the next stop, which the last one lacks.
    interpolateCombo->setEnabled(s != n - 1);
}

// The costly half of an edit: the editor redraws itself and its map preview. Call it after the
// gradient has been written.
void WidgetGradProp::changed()
{
    editor_.refresh();
    editor_.updateMapPreview();
}

// Source 0 is the fore colour, 1 the back colour and 2 the stop's own colour, matching the radio
// tests in updateControl(). The clicked radio has already switched itself, so only the swatch
// needs redrawing here.
void WidgetGradProp::setSource(int source)
{
    vorn::TGradientStop* stop = currentStop();
    if (!stop)
        return;
    stop->kind = source;
    swatch->update();
    changed();
}

void WidgetGradProp::onRadioFore(bool)
{
    setSource(0);
}

void WidgetGradProp::onRadioBG(bool)
{
    setSource(1);
}

void WidgetGradProp::onRadioColor(bool)
{
    setSource(2);
}

void WidgetGradProp::onEditName(const QString& text)
{
    // Written on each keystroke; changed() is not called for a name.
    if (vorn::TGradient* gradient = editor_.currentGradient())
        gradient->SetName(text.toStdWString());
}

void WidgetGradProp::onComboType(int)
{
    vorn::TGradient* gradient = editor_.currentGradient();
    if (!gradient)
        return;
    gradient->SetType(typeCombo->currentIndex());
    // The controls are brought in line with the gradient before the editor redraws.
    updateControl();
    changed();
}

void WidgetGradProp::onAnchorAdd(bool)
{
    vorn::TGradient* gradient = editor_.currentGradient();
    if (!gradient || !currentStop())
        return;
    const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // Both tool colours are made opaque by setting the alpha byte: 0x00123456 is passed as
    // 0xff123456.
    gradient->InsertMidStop(selectedStop(), tools.ForeColor() | 0xff000000u, tools.BackColor() | 0xff000000u);
    updateControl();
    changed();
}

void WidgetGradProp::onAnchorRemove(bool)
{
    vorn::TGradient* gradient = editor_.currentGradient();
    const int s = selectedStop();
    // The end stops stay, and a gradient keeps at least two stops.
    if (!gradient || s <= 0 || s >= gradient->StopCount() - 1)
        return;
    gradient->RemoveStop(s);
    // The selected index is not moved here. Removing stop 2 of four leaves 0 to 2, so index 2 now
    // means the last stop and the remove button becomes disabled.
    updateControl();
    changed();
}

void WidgetGradProp::onSliderOpacity(int value)
{
    vorn::TGradientStop* stop = currentStop();
    if (!stop)
        return;
    // The slider counts percent and the stop holds a fraction: 50 is stored as 0.5.
    stop->opacity = value / 100.0;
    opacityLabel->setText(QString::number(value) + QStringLiteral(" %"));
    // A cheap redraw for each drag step; onSliderOpacityRelase() does the full refresh once.
    stopBar->update();
}

void WidgetGradProp::onSliderOpacityRelase()
{
    changed();
}

void WidgetGradProp::onSliderHue(int value)
{
    // The label below follows the slider even when there is no gradient to write to.
    if (vorn::TGradient* gradient = editor_.currentGradient())
        gradient->SetHue(value);
    stopBar->update();
    hueLabel->setText(QString::number(value));
}

void WidgetGradProp::onSliderHueRelase()
{
    changed();
}

void WidgetGradProp::onComboInterpolate(int index)
{
    vorn::TGradientStop* stop = currentStop();
    if (!stop)
        return;
    // The combo already shows the new choice, so updateControl() is not needed.
    stop->interpolation = index;
    changed();
}

void WidgetGradProp::onOk()
{
    // The edits are already in the gradient, so this only closes the editor with acceptance.
    editor_.accept();
}

void WidgetGradProp::onCancel()
{
    // Nothing is rolled back at this point; the rejection is just passed on to the editor.
    editor_.reject();
}
