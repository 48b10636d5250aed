/*
 * Shows a brush script's sample picture and lets the user set the test brush's width and script
 * parameters. The flow is a round trip: setFromBrush fills the controls from a brush, user edits
 * refresh the value labels and may call paramsChanged, and writeToBrush copies the controls back
 * into a brush. The parameter rows are built once and then shown or hidden to suit each script.
 * Each row holds both a slider and a check box, and a row in use shows one of them.
 */
#include "ui/dialogs/dialog_brush_script_widgets.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/script_environment.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWidthTextId = 2022; // general

} // namespace

// --- Test canvas -------------------------------------------------------------------------------------

WidgetBS::WidgetBS(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // The fixed horizontal policy holds the width at the size hint, while the hinted height is a
    // minimum that the layout may exceed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setContentsMargins(0, 0, 0, 0);
}

QSize WidgetBS::sizeHint() const
{
    return QSize(400, 120);
}

void WidgetBS::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    image.DrawAt(&painter, 0, 0);
}

// A plain QWidget ignores mouse events, which passes them on to the parent. These empty handlers
// leave the event accepted, so clicks and moves on the canvas stop here.
void WidgetBS::mousePressEvent(QMouseEvent*) {}
void WidgetBS::mouseReleaseEvent(QMouseEvent*) {}
void WidgetBS::mouseMoveEvent(QMouseEvent*) {}

void WidgetBS::resizeEvent(QResizeEvent*)
{
    (void)image.Resize(width(), height());
    // Paints at once, where update() would wait for the event loop.
    repaint();
}

// --- Parameter panel ---------------------------------------------------------------------------------

WidgetBSParam::WidgetBSParam(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setContentsMargins(0, 0, 0, 0);

    auto* box = new QVBoxLayout(this);
    // This text and the ones given to the labels below are placeholders that stand until
    // setFromBrush fills the panel.
    title = new QLabel(QStringLiteral("---"), this);
    box->addWidget(title);
    box->addItem(new QSpacerItem(1, 10, QSizePolicy::Minimum, QSizePolicy::Minimum));

    auto* widthRow = new QHBoxLayout;
    widthLabel = new QLabel(UiText::general(AppContext::instance(), kWidthTextId), this);
    widthSlider = new QSlider(Qt::Horizontal, this);
    widthSlider->setRange(1, 200);
    widthValue = new QLabel(QStringLiteral("10"), this);
    widthRow->addWidget(widthLabel, 3);
    widthRow->addWidget(widthSlider, 6);
    widthRow->addWidget(widthValue, 1);
    box->addLayout(widthRow);
    box->addItem(new QSpacerItem(1, 10, QSizePolicy::Minimum, QSizePolicy::Minimum));

    // Press and release count as a change and reach paramsChanged, while movement during a drag
    // only refreshes the labels. One drag therefore calls paramsChanged twice, however far it
    // goes. None of these signals comes from setValue, so setFromBrush can fill the sliders
    // without calling it.
    const auto connectSlider = [this](QSlider* slider) {
        connect(slider, &QSlider::sliderPressed, this, &WidgetBSParam::onControlChanged);
        connect(slider, &QSlider::sliderReleased, this, &WidgetBSParam::onControlChanged);
        connect(slider, &QSlider::sliderMoved, this, &WidgetBSParam::onControlChanging);
    };
    connectSlider(widthSlider);

    for (Row& r : rows) {
        auto* line = new QHBoxLayout;
        r.name = new QLabel(QStringLiteral("AAA"), this);
        r.slider = new QSlider(Qt::Horizontal, this);
        r.check = new QCheckBox(this);
        // The slider and the check box have the same stretch, and a hidden widget takes no room in
        // the layout. Whichever is shown fills the same space, which keeps the value column
        // aligned.
        r.check->hide();
        r.value = new QLabel(QStringLiteral("100"), this);
        line->addWidget(r.name, 50);
        line->addWidget(r.slider, 45);
        line->addWidget(r.check, 45);
        line->addWidget(r.value, 5);
        box->addLayout(line);
        connectSlider(r.slider);
        connect(r.check, &QCheckBox::clicked, this, &WidgetBSParam::onControlChanged);
    }
    box->addStretch();
}

void WidgetBSParam::setFromBrush(const vorn::CBrushInfo& brush)
{
    const QString code = vorn::g_languageCode.empty() ? QStringLiteral("en")
                                                      : QString::fromStdString(vorn::g_languageCode);
    title->setText(QStringLiteral("bs_lang() == \"") + code + QLatin1Char('"'));
    // The cast drops any fraction and the slider clamps to 1 to 200, so a radius of 350 shows as
    // 200.
    widthSlider->setValue(static_cast<int>(brush.R));

    const vorn::TBrushOptions& options = brush.options;
    for (int i = 0; i < kRows; ++i) {
        const Row& r = rows[static_cast<std::size_t>(i)];
        // Rows past the declared count are hidden, not destroyed, so a later script with more
        // parameters can use them again. At most kRows parameters are shown.
        if (i >= options.count) {
            for (QWidget* w : {static_cast<QWidget*>(r.name), static_cast<QWidget*>(r.slider),
                               static_cast<QWidget*>(r.check), static_cast<QWidget*>(r.value)})
                w->hide();
            continue;
        }
        r.name->setText(QString::fromStdWString(options.name[i]));
        r.name->show();
        r.value->show();
        if (options.IsCheckBox(i)) {
            r.slider->hide();
            r.check->show();
            r.check->setChecked(options.value[i] == 1);
        } else {
            r.check->hide();
            r.slider->show();
            // The value again after the range, so it lands inside the new range.
            r.slider->setValue(options.value[i]);
            // Example: with the range still at 0 to 99, a parameter of 150 in 100 to 200 is first
            // clamped to 99, then raised to 100 by the new minimum. Only the last setValue brings
            // it to 150.
            r.slider->setMinimum(options.min[i]);
            r.slider->setMaximum(options.max[i]);
            r.slider->setValue(options.value[i]);
        }
    }
    refreshValueLabels();
}

void WidgetBSParam::refreshValueLabels()
{
    widthValue->setText(QString::number(widthSlider->value()));
    for (const Row& r : rows) {
        // isVisibleTo asks whether the control would show if this panel did, so the labels are
        // also right when they are filled before the panel is on screen. isVisible would be false
        // then and leave the old text.
        if (r.slider->isVisibleTo(this))
            r.value->setText(QString::number(r.slider->value()));
        if (r.check->isVisibleTo(this))
            r.value->setText(r.check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// The brush should declare the same parameters as the one last given to setFromBrush, because its
// own IsCheckBox picks the control to read. All kRows values are written, including those of
// hidden rows.
void WidgetBSParam::writeToBrush(vorn::CBrushInfo& brush) const
{
    brush.size = widthSlider->value();
    for (int i = 0; i < kRows; ++i) {
        const Row& r = rows[static_cast<std::size_t>(i)];
        brush.options.value[i] =
            brush.options.IsCheckBox(i) ? (r.check->isChecked() ? 1 : 0) : r.slider->value();
    }
}

void WidgetBSParam::setControlsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(widthLabel), static_cast<QWidget*>(widthSlider),
                       static_cast<QWidget*>(widthValue)})
        w->setEnabled(enabled);
    // Hidden rows are switched too, so a row that a later setFromBrush shows already has the right
    // state.
    for (const Row& r : rows)
        for (QWidget* w : {static_cast<QWidget*>(r.name), static_cast<QWidget*>(r.slider),
                           static_cast<QWidget*>(r.check), static_cast<QWidget*>(r.value)})
            w->setEnabled(enabled);
}

void WidgetBSParam::onControlChanging()
{
    refreshValueLabels();
}

void WidgetBSParam::onControlChanged()
{
    refreshValueLabels();
    if (paramsChanged)
        paramsChanged();
}
