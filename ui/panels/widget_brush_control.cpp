/*
 * Keeps a set of bars, an edit field and option rows in step with the current brush, in both
 * directions. User input is written into the brush, and updateControl() and updateOptions() read
 * the brush back into the widgets. Size and opacity go into the brush at once, while option
 * sliders only mark a change as pending until onOption() applies it. The bars call plain static
 * functions, which find the panel through activeBrushControl. With no current brush the handlers
 * leave the widgets as they are.
 */
#include "ui/panels/widget_brush_control.h"

#include "ui/kit/brush_control_model.h"
#include "ui/kit/panel_context.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/kit/widget_trackbar_simple.h"
#include "ui/kit/widget_trackbar_simple2.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "ui/panels/panel_registry.h"
#include "l10n/uitext.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/support/clock.h"
#include "engine/support/interface_style.h"
#include "platform/wait_cursor.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Set by the constructor, so the panel created last receives the bars' callbacks.
WidgetBrushControl* WidgetBrushControl::activeBrushControl = nullptr;
// Wheel travel not yet turned into a size step; static, so it is shared by all panels of this
// class.
int WidgetBrushControl::wheelAccumulator = 0;

namespace {

constexpr int kBasePointNoteId = 24;
// Quiet time in milliseconds after the last slider change before checkOptionTimeout() applies it.
constexpr int kOptionApplyDelayMs = 500;

} // namespace

WidgetBrushControl::WidgetBrushControl(QWidget* parent) : QWidget(parent)
{
    const double s = vorn::UiScale();
    activeBrushControl = this;

    auto* sizeRow = new QHBoxLayout;
    sizeTrackbar = new WidgetTrackbarSimple2(nullptr);
    sizeTrackbar->scale = vorn::BrushSizeScale();
    sizeTrackbar->minimumValue = 1.0;
    // Pressing and dragging share one handler, so a plain click on the bar already sets the size;
    // the release only triggers the costlier redraws.
    sizeTrackbar->pressCallback = &WidgetBrushControl::onSizeTrackbar;
    sizeTrackbar->moveCallback = &WidgetBrushControl::onSizeTrackbar;
    sizeTrackbar->releaseCallback = &WidgetBrushControl::onSizeReleased;
    sizeRow->addWidget(sizeTrackbar, 100);
    sizeEdit = new QLineEdit(QStringLiteral("xxx"));
    sizeEdit->setMaximumWidth(static_cast<int>(35 * s));
    sizeEdit->setAlignment(Qt::AlignRight);
    auto* validator = new QDoubleValidator(1.0, 1000.0, 1, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    sizeEdit->setValidator(validator);
    sizeEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    sizeRow->addWidget(sizeEdit, 0);

    auto* opacityRow = new QHBoxLayout;
    opacityTrackbar = new WidgetTrackbarSimple(nullptr);
    opacityTrackbar->model.SetRange(1, 100, 100);
    opacityTrackbar->pressCallback = &WidgetBrushControl::onOpacityTrackbar;
    opacityTrackbar->moveCallback = &WidgetBrushControl::onOpacityTrackbar;
    opacityTrackbar->releaseCallback = &WidgetBrushControl::onOpacityReleased;
    opacityRow->addWidget(opacityTrackbar, 0);
    opacityLabel = new QLabel(QStringLiteral("100%"));
    opacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    opacityRow->addWidget(opacityLabel, 0);

    optionsArea = new QScrollArea;
    optionsArea->setContentsMargins(0, 0, 0, 0);
    optionsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    optionsArea->setFrameShape(QFrame::NoFrame);
    optionsArea->setWidgetResizable(true);
    optionsLayout = new QVBoxLayout;
    optionsLayout->setContentsMargins(2, 2, 2, 2);
    optionsWidget = new QWidget;
    optionsWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    basePointNote = new QLabel(QString::fromStdWString(UiText::engine(AppContext::instance(), kBasePointNoteId)));
    basePointNote->setAlignment(Qt::AlignCenter);
    basePointNote->setWordWrap(true);
    optionsLayout->addWidget(basePointNote);

    // Each row holds both a slider and a check box. updateOptions() shows the one that suits the
    // option, so rows are never rebuilt when the brush changes.
    for (int i = 0; i < kOptionRows; ++i) {
        auto* row = new QHBoxLayout;
        nameLabels[i] = new QLabel(QStringLiteral("Option"));
        sliders[i] = new QSlider(Qt::Horizontal);
        sliders[i]->setMinimumHeight(16);
        checkBoxes[i] = new QCheckBox;
        checkBoxes[i]->hide();
        valueLabels[i] = new QLabel(QStringLiteral("100"));
        row->addWidget(nameLabels[i], 3);
        row->addWidget(sliders[i], 6);
        row->addWidget(checkBoxes[i], 6);
        row->addWidget(valueLabels[i], 2);
        rowLayouts[i] = row;
        optionsLayout->addLayout(row);
    }
    optionsLayout->addStretch();
    optionsWidget->setLayout(optionsLayout);
    optionsArea->setWidget(optionsWidget);

    auto* main = new QVBoxLayout;
    main->addLayout(sizeRow);
    main->addLayout(opacityRow);
    main->addWidget(optionsArea);
    main->addStretch();
    setLayout(main);
    setMinimumHeight(130);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    // textEdited comes only from typing. The setText() calls in this class do not raise it, so
    // refreshing the field cannot loop back into onEditChange().
    connect(sizeEdit, &QLineEdit::textEdited, this, &WidgetBrushControl::onEditChange);
    for (int i = 0; i < kOptionRows; ++i) {
        // A value change only updates the label and starts the delay; releasing the handle or
        // clicking a box applies the options at once.
        connect(sliders[i], &QSlider::valueChanged, this, qOverload<int>(&WidgetBrushControl::onSlider));
        connect(sliders[i], &QSlider::sliderReleased, this, qOverload<>(&WidgetBrushControl::onOption));
        connect(checkBoxes[i], &QCheckBox::clicked, this, qOverload<>(&WidgetBrushControl::onOption));
    }
}

WidgetBrushControl::~WidgetBrushControl()
{
    // Another panel may have registered itself since, so the pointers are cleared only if they
    // still name this one.
    if (activeBrushControl == this)
        activeBrushControl = nullptr;
    if (panelRegistry().brushControlPanel == this)
        panelRegistry().brushControlPanel = nullptr;
}

QSize WidgetBrushControl::sizeHint() const
{
    return QSize(200, 1);
}

vorn::CBrushInfo* WidgetBrushControl::currentBrush()
{
    return WidgetBrushList::appCurrentBrush();
}

void WidgetBrushControl::updateControl()
{
    const vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    sizeTrackbar->setValue(brush->size);
    // The bar's range starts at 1, so an alpha of 0.0 puts it at 1 while the label below shows the
    // rounded 0 %.
    opacityTrackbar->model.SetValue(0, std::clamp(brush->alpha * 100.0, 1.0, 100.0));
    opacityTrackbar->update();
    update();
    sizeEdit->setText(vorn::BrushSizeText(brush->size));
    opacityLabel->setText(QString::number(std::lround(brush->alpha * 100.0)) + QStringLiteral(" %"));
    updateOptions();
}

void WidgetBrushControl::updateOptions()
{
    const vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    const vorn::TBrushOptions& options = brush->options;
    // The count comes with the brush; the clamp keeps it inside the ten rows that exist.
    const int n = std::clamp(options.count, 0, kOptionRows);
    for (int i = 0; i < kOptionRows; ++i) {
        // Without the blockers the range and value calls below would reach onSlider() and mark a
        // mere refresh as a change by the user.
        QSignalBlocker blockSlider(sliders[i]);
        QSignalBlocker blockBox(checkBoxes[i]);
        nameLabels[i]->setVisible(i < n);
        if (i >= n) {
            sliders[i]->hide();
            checkBoxes[i]->hide();
            valueLabels[i]->hide();
            continue;
        }
        // An option whose maximum is 1 is treated as an on/off switch.
        const bool box = options.max[i] == 1;
        sliders[i]->setVisible(!box);
        checkBoxes[i]->setVisible(box);
        valueLabels[i]->setVisible(!box);
        // The range is set before the value because a slider clips its value to the current range:
        // a value of 40 set while the range still ended at 1 would become 1.
        sliders[i]->setMaximum(options.max[i]);
        sliders[i]->setMinimum(options.min[i]);
        sliders[i]->setValue(options.value[i]);
        checkBoxes[i]->setChecked(options.value[i] == 1);
        nameLabels[i]->setText(QString::fromStdWString(options.name[i]));
        // The offset affects only the number shown: a stored 0 with an offset of 1 reads as 1.
        valueLabels[i]->setText(QString::number(options.value[i] + options.displayOffset[i]));
        // Some options stay visible but disabled until the brush has at least two tip images.
        const bool enabled = !options.needsSeveralTips[i] || brush->TipImageCount() > 1;
        nameLabels[i]->setEnabled(enabled);
        checkBoxes[i]->setEnabled(enabled);
        sliders[i]->setEnabled(enabled);
        // A caption id of zero or more replaces the name set above; a negative one keeps the name
        // stored with the brush.
        const int caption = vorn::OptionCaptionId(brush->type, i);
        if (caption >= 0)
            nameLabels[i]->setText(UiText::brushEdit(AppContext::instance(), caption));
    }
    basePointNote->setVisible(brush->type == vorn::kBrushProgram && brush->useBase);
    // The rows now show the brush's own values, so there is nothing left for the delay to apply.
    optionChangePending = false;
    optionsWidget->setVisible(n > 0);
    optionsArea->setVisible(n > 0);
    optionsWidget->adjustSize();
}

void WidgetBrushControl::onEditChange()
{
    vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    const vorn::TSizeEditResult edit = vorn::ParseSizeEdit(sizeEdit->text());
    // Only rewritten when the parser asks for it, since setting the text also moves the text
    // cursor.
    if (edit.rewrite)
        sizeEdit->setText(edit.rewrittenText);
    brush->size = edit.size;
    sizeTrackbar->setValue(edit.size);
    sizeTrackbar->repaint();
    emit brushValuesChanged(true);
}

void WidgetBrushControl::onSizeTrackbar()
{
    WidgetBrushControl* self = activeBrushControl;
    vorn::CBrushInfo* brush = currentBrush();
    if (!self || !brush)
        return;
    // The value is clamped before it is stored, so the brush stays inside the size limits whatever
    // the bar reports.
    brush->size = std::clamp(self->sizeTrackbar->value(), vorn::kMinBrushSize, vorn::kMaxBrushSize);
    self->updateControl();
    if (DocumentWindow* window = activeDocumentWindow())
        window->showBrushSizePreview(brush->size, true);
    // False, because the stroke is not redrawn during a drag; onSizeReleased() sends tipChanged()
    // for that.
    emit self->brushValuesChanged(false);
}

// Ends a drag: the full repaint comes after the last size circle shown by onSizeTrackbar(), then
// the tip is announced.
void WidgetBrushControl::onSizeReleased()
{
    if (DocumentWindow* window = activeDocumentWindow())
        window->requestFullRepaint();
    if (WidgetBrushControl* self = activeBrushControl)
        emit self->tipChanged();
}

// Stores percent as a fraction, 50 becoming 0.5. It sends no signal itself; onOpacityReleased()
// and setOpacityPercent() announce the tip.
void WidgetBrushControl::onOpacityTrackbar()
{
    WidgetBrushControl* self = activeBrushControl;
    vorn::CBrushInfo* brush = currentBrush();
    if (!self || !brush)
        return;
    brush->alpha = self->opacityTrackbar->model.GetValue(0) / 100.0;
    self->updateControl();
}

void WidgetBrushControl::onOpacityReleased()
{
    if (WidgetBrushControl* self = activeBrushControl)
        emit self->tipChanged();
}

// Sets a size from code. The field gets the clamped value, so text and brush agree even for a
// request outside the limits.
void WidgetBrushControl::setBrushSize(double size)
{
    vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    const double v = std::clamp(size, vorn::kMinBrushSize, vorn::kMaxBrushSize);
    sizeEdit->setText(vorn::ShortestNumberText(v));
    brush->size = v;
    sizeTrackbar->setValue(v);
    sizeTrackbar->repaint();
    emit brushValuesChanged(true);
}

void WidgetBrushControl::stepBrushSize(bool down)
{
    vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    // The step starts from the text in the field, not from the stored size; updateControl() then
    // writes the result back to the field.
    brush->size = vorn::StepBrushSize(sizeEdit->text(), down);
    updateControl();
    // The cursor stays in its waiting form until the slots called by the signal have returned.
    const vorn::CWaitCursorScope wait;
    emit brushValuesChanged(true);
}

void WidgetBrushControl::increaseBrushSize()
{
    stepBrushSize(false);
}

void WidgetBrushControl::decreaseBrushSize()
{
    stepBrushSize(true);
}

void WidgetBrushControl::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (angle.isNull() && event->pixelDelta().isNull())
        return;
    // Small deltas from fine wheels and touch pads add up to one step per 120: three events of 40
    // give one step. The sum then restarts at zero, so a single event of 200 also gives one step
    // and the other 80 are dropped.
    wheelAccumulator += angle.y() != 0 ? angle.y() : angle.x();
    if (wheelAccumulator > -120 && wheelAccumulator < 120)
        return;
    const bool down = wheelAccumulator < 0;
    wheelAccumulator = 0;
    stepBrushSize(down);
}

// Each move restarts the delay, so a run of key or wheel changes is applied once, after the last
// of them.
void WidgetBrushControl::onSlider(int /*value*/)
{
    optionChangePending = true;
    optionChangeTime = vorn::ElapsedMs();
    updateOptionValueLabels();
}

// Reads the sliders instead of the brush, because the brush still holds the old values until the
// change is applied.
void WidgetBrushControl::updateOptionValueLabels()
{
    const vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    const int n = std::clamp(brush->options.count, 0, kOptionRows);
    for (int i = 0; i < n; ++i)
        valueLabels[i]->setText(QString::number(sliders[i]->value() + brush->options.displayOffset[i]));
}

void WidgetBrushControl::onOption()
{
    onOption(0);
}

// The values go into the brush before tipChanged(), so listeners draw with the new options; the
// rows are then read back from the brush.
void WidgetBrushControl::onOption(int /*value*/)
{
    const vorn::CWaitCursorScope wait;
    applyOptionValues();
    emit tipChanged();
    updateOptions();
    optionChangePending = false;
}

void WidgetBrushControl::applyOptionValues()
{
    vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    const int n = std::clamp(brush->options.count, 0, kOptionRows);
    for (int i = 0; i < n; ++i) {
        // isHidden() tells whether this widget itself was hidden. It still picks the right control
        // of the pair when the whole panel is not on screen, where isVisible() would be false for
        // both.
        if (!sliders[i]->isHidden())
            brush->options.value[i] = sliders[i]->value();
        if (!checkBoxes[i]->isHidden())
            brush->options.value[i] = checkBoxes[i]->isChecked() ? 1 : 0;
    }
}

// Has no timer of its own and must be called repeatedly. A change made 499 ms ago waits, one made
// 500 ms ago is applied.
void WidgetBrushControl::checkOptionTimeout()
{
    if (optionChangePending && vorn::ElapsedMs() - optionChangeTime >= kOptionApplyDelayMs)
        onOption(0);
}

void WidgetBrushControl::applyUiScale()
{
    // Sizes are cut to whole pixels: at a scale of 1.5 the field's maximum width is 52, the bars
    // are 24 high and the font is 19.
    const double s = vorn::UiScale();
    sizeEdit->setMaximumWidth(static_cast<int>(35 * s));
    opacityLabel->setMinimumWidth(static_cast<int>(35 * s));
    sizeTrackbar->setFixedHeight(static_cast<int>(16 * s));
    opacityTrackbar->setFixedHeight(static_cast<int>(16 * s));
    QFont font;
    font.setPixelSize(static_cast<int>(16 * 0.8 * s));
    for (int i = 0; i < kOptionRows; ++i) {
        nameLabels[i]->setFont(font);
        valueLabels[i]->setFont(font);
    }
    basePointNote->setFont(font);
    sizeEdit->setFont(font);
    opacityLabel->setFont(font);
}

double WidgetBrushControl::editedSize() const
{
    bool ok = false;
    const double v = sizeEdit->text().toDouble(&ok);
    // Text that is not a number gives -1, which no valid brush size can be mistaken for.
    return ok ? v : -1.0;
}

int WidgetBrushControl::opacityPercent() const
{
    // Decimals are cut off, not rounded: 99.7 gives 99.
    return static_cast<int>(opacityTrackbar->model.GetValue(0));
}

void WidgetBrushControl::setOpacityPercent(double percent)
{
    vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    brush->alpha = std::clamp(percent / 100.0, 0.0, 1.0);
    opacityTrackbar->model.SetValue(0, percent);
    opacityTrackbar->update();
    // Takes the opacity back from the bar and refreshes the widgets, so the value the bar's model
    // accepted is the one that stays in the brush.
    onOpacityTrackbar();
    emit tipChanged();
}

void WidgetBrushControl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding counts as the user's choice only while the flag is off. It starts on, so events
    // during start-up leave hiddenByUser alone until other code clears it.
    if (!ignoreVisibilityEvents)
        hiddenByUser = true;
}

void WidgetBrushControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = false;
}
