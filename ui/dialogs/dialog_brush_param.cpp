/*
 * Edits a private working copy of a brush and draws a sample stroke from it. setBrush loads the
 * copy and sets the controls from it; from then on the controls write back, the width and
 * minimum-width bars through refreshTexts and the rest through onUpdateControl, which also redraws
 * the sample. Option sliders that move without a release are picked up by a timer once they have
 * been still long enough. The caller's brush changes only after acceptance, when
 * runBrushEditDialog runs one last update and copies the working brush out.
 */
#include "ui/dialogs/dialog_brush_param.h"

#include "ui/dialogs/dialog_brush_param_tables.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/kit/widget_trackbar_simple.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include "engine/brush/brush_preview.h"
#include "engine/brush/brush_types.h"
#include "engine/support/clock.h"
#include "engine/support/interface_style.h"
#include "engine/support/lua_sandbox.h"
#include "engine/support/number_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

RememberedDialogPosition editPosition;

// Typed widths are clamped to these two limits, in pixels.
constexpr double kMinWidth = 0.1;
constexpr double kMaxWidth = 1000.0;
constexpr double kWidthBarEnd = 500.0;
constexpr int kTickMs = 50;
constexpr int kPreviewBudgetMs = 1000;

QString editText(int id)
{
    return UiText::brushEdit(AppContext::instance(), id);
}

void setRowShown(const DialogBrushEdit::OptionRow& row, bool shown)
{
    row.name->setVisible(shown);
    row.slider->setVisible(shown);
    row.check->setVisible(shown);
    row.value->setVisible(shown);
    // A layout has no visibility of its own, so it is disabled while its widgets are hidden.
    row.layout->setEnabled(shown);
}

} // namespace

// --- Sample stroke -----------------------------------------------------------------------------------

WidgetBrushEdit::WidgetBrushEdit(QWidget* parent) : QWidget(parent)
{
    // 450 by 150 at scale 1, 675 by 225 at scale 1.5. sizeHint repeats the calculation so that
    // widget and image match; change both together.
    const double s = vorn::UiScale();
    (void)image.Resize(static_cast<int>(450 * s), static_cast<int>(150 * s));
    image.Fill(0xffffffffu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QSize WidgetBrushEdit::sizeHint() const
{
    const double s = vorn::UiScale();
    return QSize(static_cast<int>(450 * s), static_cast<int>(150 * s));
}

bool WidgetBrushEdit::updateBrushPreview(const vorn::CBrushInfo& brush)
{
    // A script brush's whole sample stays within one budget, so a slow
    // script cannot hold the dialog for a budget per dab.
    vorn::TLuaLimits limits;
    limits.timeBudgetMs = kPreviewBudgetMs;
    limits.deadlineMs = vorn::ElapsedMs() + kPreviewBudgetMs;
    // Starts as true, so a renderer that leaves the flag alone counts as having drawn the sample.
    bool drawn = true;
    (void)vorn::RenderBrushPreview(brush, image, 0, true, 0, &limits, nullptr, nullptr, &drawn);
    repaint();
    return drawn;
}

void WidgetBrushEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    image.DrawAt(&painter, 0, 0);
}

// --- The dialog ---------------------------------------------------------------------------------------

DialogBrushEdit::DialogBrushEdit(QWidget* parent) : PlacedDialog(&editPosition, parent)
{
    removeContextHelpButton(this);
    auto* box = new QVBoxLayout(this);

    preview = new WidgetBrushEdit(this);
    box->addWidget(preview);

    const auto labelRow = [&](int textId) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(editText(textId), this), 10);
        box->addLayout(row);
        return row;
    };

    QHBoxLayout* row = labelRow(0);
    nameEdit = new QLineEdit(this);
    row->addWidget(nameEdit, 20);
    row->addStretch(5);

    row = labelRow(1);
    typeList = new QComboBox(this);
    row->addWidget(typeList, 20);
    row->addStretch(5);
    // activated fires only for the user's own choice. setBrush refills the list and sets its
    // index, and a signal for index changes would lead from there back into onTypeSelect.
    connect(typeList, QOverload<int>::of(&QComboBox::activated), this, [this](int) { onTypeSelect(); });

    row = labelRow(5);
    widthTrackbar = new WidgetTrackbarSimple(this);
    widthTrackbar->model.SetRange(kMinWidth, kWidthBarEnd, kMaxWidth);
    row->addWidget(widthTrackbar, 20);
    widthEdit = new QLineEdit(QStringLiteral("100"), this);
    widthEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    row->addWidget(widthEdit, 4);
    row->addWidget(new QLabel(QStringLiteral("px"), this), 1);
    // textEdited is not emitted by setText, so refreshTexts can rewrite the field without coming
    // back here.
    connect(widthEdit, &QLineEdit::textEdited, this, [this](const QString&) { onEditWidthUp(); });

    row = labelRow(6);
    minWidthTrackbar = new WidgetTrackbarSimple(this);
    minWidthTrackbar->model.SetRange(0, 100, 100);
    row->addWidget(minWidthTrackbar, 20);
    minWidthLabel = new QLabel(QStringLiteral("100 %"), this);
    row->addWidget(minWidthLabel, 5);

    // The trackbar callbacks belong to this dialog, not to whichever was made last.
    for (WidgetTrackbarSimple* bar : {widthTrackbar, minWidthTrackbar}) {
        // While a bar is dragged only the numbers and the working brush follow; the sample stroke,
        // which can be slow, waits for the release.
        bar->pressCallback = [this] { refreshTexts(); };
        bar->moveCallback = [this] { refreshTexts(); };
        bar->releaseCallback = [this] { onUpdateControl(); };
    }

    auto* checks = new QHBoxLayout;
    sizeByPressure = new QCheckBox(editText(7), this);
    opacityByPressure = new QCheckBox(editText(8), this);
    forceFade = new QCheckBox(editText(32), this);
    softEdge = new QCheckBox(editText(16), this);
    for (QCheckBox* check : {sizeByPressure, opacityByPressure, forceFade, softEdge})
        checks->addWidget(check, 1);
    // Force fade changes no sample stroke; it is read at the next update.
    for (QCheckBox* check : {sizeByPressure, opacityByPressure, softEdge})
        connect(check, &QCheckBox::clicked, this, [this] { onUpdateControl(); });
    box->addLayout(checks);

    optionsGroup = new QGroupBox(editText(11), this);
    auto* optionBox = new QVBoxLayout(optionsGroup);
    // Every row gets both a slider and a check box; setBrush later shows the one that suits the
    // option, or hides the row.
    for (OptionRow& r : rows) {
        r.layout = new QHBoxLayout;
        r.name = new QLabel(QStringLiteral("Test"), optionsGroup);
        r.slider = new QSlider(Qt::Horizontal, optionsGroup);
        r.check = new QCheckBox(optionsGroup);
        r.value = new QLabel(QStringLiteral("100"), optionsGroup);
        r.layout->addWidget(r.name, 3);
        r.layout->addWidget(r.slider, 6);
        r.layout->addWidget(r.check, 6);
        r.layout->addWidget(r.value, 1);
        optionBox->addLayout(r.layout);
        // A dragged slider updates at its release. Changes by key or wheel have no release, so
        // they rely on valueChanged and the timer.
        connect(r.slider, &QSlider::valueChanged, this, &DialogBrushEdit::onSlideChanged);
        connect(r.slider, &QSlider::sliderReleased, this, &DialogBrushEdit::onUpdateControl);
        connect(r.check, &QCheckBox::clicked, this, [this] { onUpdateControl(); });
    }
    box->addWidget(optionsGroup);
    box->addStretch();

    box->addWidget(newOkCancelButtons(this));

    setWindowTitle(editText(9));
    timerId = startTimer(kTickMs, Qt::CoarseTimer);
    dirty = false;
}

DialogBrushEdit::~DialogBrushEdit()
{
    if (timerId)
        killTimer(timerId);
}

// Used options fill the rows from the first one without gaps, so loops may stop at the first
// unused row. They also need the kOptionRows limit, because the brush's count is not checked
// against it here.
bool DialogBrushEdit::rowUsed(int i) const
{
    return i < working.options.count;
}

void DialogBrushEdit::setBrush(const vorn::CBrushInfo& brush, bool selectName)
{
    working.Assign(brush);
    const int type = working.type;

    const brush_param::Category category = brush_param::categoryOf(working);
    typeList->clear();
    for (const brush_param::TypeEntry& entry : brush_param::typeEntries(category))
        typeList->addItem(editText(entry.textId));
    typeList->setCurrentIndex(brush_param::entryIndexOfType(category, type));

    forceFade->setVisible(working.SupportsIriNuki());
    softEdge->setVisible(working.HasSoftEdgeOption());

    const bool hideOptions = brush_param::hidesOptions(type);
    optionsGroup->setVisible(!hideOptions);
    const vorn::TBrushOptions& options = working.options;
    const std::vector<int>& labels = brush_param::optionLabelIds(type);
    for (int i = 0; i < kOptionRows; ++i) {
        const OptionRow& r = rows[static_cast<std::size_t>(i)];
        if (hideOptions || !rowUsed(i)) {
            setRowShown(r, false);
            continue;
        }
        r.layout->setEnabled(true);
        r.name->setVisible(true);
        // Labels from the table come first; options beyond its end show the name stored in the
        // brush. With two labels, the third row uses options.name[2].
        r.name->setText(i < static_cast<int>(labels.size()) ? editText(labels[static_cast<std::size_t>(i)])
                                                              : QString::fromStdWString(options.name[i]));
        // An option with a maximum of 1 or less is an on/off choice and gets the check box; a
        // larger one gets the slider and its number.
        const bool slider = options.max[i] > 1;
        r.slider->setVisible(slider);
        r.value->setVisible(slider);
        r.check->setVisible(!slider);
        if (slider) {
            // Setting the range or value would otherwise call onSlideChanged and leave an update
            // pending that no user asked for.
            const QSignalBlocker quiet(r.slider);
            r.slider->setRange(options.min[i], options.max[i]);
            r.slider->setValue(options.value[i]);
        } else {
            r.check->setChecked(options.value[i] == 1);
        }
    }
    optionsGroup->adjustSize();

    nameEdit->setText(QString::fromStdWString(working.name));
    sizeByPressure->setChecked(working.pressWidth);
    opacityByPressure->setChecked(working.pressTrans);
    forceFade->setChecked(working.iriNuki);
    softEdge->setChecked(working.softEdge);
    // Disabling the box does not clear it: onUpdateControl still reads its checked state.
    opacityByPressure->setEnabled(type != vorn::kBrushProgram);

    // Both bars must hold this brush's values before refreshTexts runs below, since that reads
    // them back into the working brush; otherwise the previous brush's widths would be written
    // into it.
    widthTrackbar->model.SetValue(0, working.size);
    widthTrackbar->update();
    minWidthTrackbar->model.SetValue(0, working.minR * 100.0);
    minWidthTrackbar->update();

    renderPreview();
    refreshTexts();
    refreshValueLabels();
    adjustSize();
    if (selectName)
        nameEdit->selectAll();
}

// Takes the bars as the source and sets the working brush and the texts from them. size and R are
// kept equal. The minimum is a percentage on the bar and a fraction in the brush: 33.4 is stored
// as 0.334, while the label shows the rounded "33 %".
void DialogBrushEdit::refreshTexts()
{
    const double w = brush_param::editorWidth(widthTrackbar->model.GetValue(0));
    working.size = w;
    working.R = w;
    const double m = minWidthTrackbar->model.GetValue(0);
    working.minR = m / 100.0;
    widthEdit->setText(QString::fromStdString(vorn::FormatNumber(w, 1)));
    minWidthLabel->setText(QString::number(std::round(m), 'g', 6) + QStringLiteral(" %"));
}

void DialogBrushEdit::refreshValueLabels()
{
    for (int i = 0; i < kOptionRows && rowUsed(i); ++i) {
        const OptionRow& r = rows[static_cast<std::size_t>(i)];
        // The offset applies to the shown number only: a slider at 0 with an offset of 1 reads 1,
        // but 0 is what goes into the brush.
        const int shown = (working.options.max[i] > 1 ? r.slider->value() : working.options.value[i])
            + working.options.displayOffset[i];
        r.value->setText(QString::number(shown));
    }
}

void DialogBrushEdit::renderPreview()
{
    ++previewRenders;
    const bool drawn = preview->updateBrushPreview(working);
    // The outcome goes to previewRedraw together with a callback that repeats this whole method,
    // so a repeat is counted in previewRenders too.
    previewRedraw.follow(drawn, this, [this] { renderPreview(); });
}

// Gathers every control into the working brush before drawing. The width comes from the bar, not
// from the text field, which works because onEditWidthUp has already moved the bar to a typed
// width.
void DialogBrushEdit::onUpdateControl()
{
    // An emptied name field keeps the name the working brush had.
    if (!nameEdit->text().isEmpty())
        working.name = nameEdit->text().toStdWString();
    working.pressWidth = sizeByPressure->isChecked();
    working.pressTrans = opacityByPressure->isChecked();
    working.softEdge = softEdge->isChecked();
    working.iriNuki = forceFade->isChecked();
    for (int i = 0; i < kOptionRows && rowUsed(i); ++i) {
        const OptionRow& r = rows[static_cast<std::size_t>(i)];
        working.options.value[i] =
            working.options.max[i] > 1 ? r.slider->value() : (r.check->isChecked() ? 1 : 0);
    }
    refreshTexts();
    refreshValueLabels();
    renderPreview();
}

// Updates the numbers at once but leaves the brush and sample for later. Each further change moves
// lastSlideMs forward, so the wait starts again.
void DialogBrushEdit::onSlideChanged(int)
{
    for (int i = 0; i < kOptionRows && rowUsed(i); ++i) {
        const OptionRow& r = rows[static_cast<std::size_t>(i)];
        if (working.options.max[i] > 1)
            r.value->setText(QString::number(r.slider->value() + working.options.displayOffset[i]));
    }
    dirty = true;
    lastSlideMs = nowMs();
}

std::int64_t DialogBrushEdit::nowMs() const
{
    // A clock set from outside replaces the real time for the settling check.
    return clock ? clock() : vorn::ElapsedMs();
}

void DialogBrushEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // The timer polls every 50 ms, so the update can come up to about one tick after the settling
    // time has passed.
    if (dirty && nowMs() - lastSlideMs > kSliderSettleMs) {
        onUpdateControl();
        dirty = false;
    }
}

void DialogBrushEdit::onTypeSelect()
{
    const brush_param::Category category = brush_param::categoryOf(working);
    if (category == brush_param::Category::Script)
        return;
    const int index = typeList->currentIndex();
    const std::vector<brush_param::TypeEntry>& entries = brush_param::typeEntries(category);
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    const int type = entries[static_cast<std::size_t>(index)].type;
    // Choosing the current type again must not apply its preset over the user's settings.
    if (type == working.type)
        return;
    // Image brushes switch type through SetType, the others through a preset. If there is no
    // preset for the type, the working brush stays as it is and setBrush below moves the list back
    // to its type.
    if (category == brush_param::Category::Image) {
        working.SetType(type);
    } else if (const brush_param::PlainPreset* preset = brush_param::plainPreset(type)) {
        brush_param::applyPlainPreset(working, *preset);
    }
    // setBrush fills the width bar from size, so size has to take over the radius field R first.
    working.size = working.R;
    // setBrush assigns its argument to the working brush, so it is given a separate copy instead
    // of the working brush itself.
    const vorn::CBrushInfo copy(working);
    setBrush(copy, false);
    repaint();
}

void DialogBrushEdit::onEditWidthUp()
{
    bool ok = false;
    double v = widthEdit->text().toDouble(&ok);
    // Half-typed or empty text, and words such as "inf" that parse to no finite number, leave the
    // brush unchanged.
    if (!ok || !std::isfinite(v))
        return;
    // Too large a width is corrected in the field as well: 2500 becomes 1000. Too small a one is
    // raised to 0.1 only in the brush, so that someone typing "0.5" is not interrupted after the
    // "0".
    if (v > kMaxWidth) {
        v = kMaxWidth;
        widthEdit->setText(QStringLiteral("1000"));
    } else if (v < kMinWidth) {
        v = kMinWidth;
    }
    working.size = v;
    working.R = v;
    renderPreview();
    widthTrackbar->model.SetValue(0, v);
    widthTrackbar->repaint();
}

bool runBrushEditDialog(QWidget*, vorn::CBrushInfo& brush)
{
    const auto dialog = std::make_unique<DialogBrushEdit>(nullptr);
    dialog->setBrush(brush, true);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // Picks up what has not reached the working brush yet: a typed name, the force-fade box, or a
    // slider change still waiting for the timer.
    dialog->onUpdateControl();
    brush.Assign(dialog->brush());
    return true;
}
