/*
 * Builds controls that show one number in two linked children, a slider and a text or spin box,
 * plus a swatch that edits a colour through a dialog. A user's change in one child runs a handler
 * that copies it to the other and then emits the composite's own signal. Copies into a slider or
 * spin box are made with that child's signals blocked, since the handlers would otherwise call
 * each other. Constructors create the children first, because the range and value setters
 * dereference them.
 */
#include "ui/kit/spin_sliders.h"

#include "ui/kit/file_dialogs.h"

#include "app/app_context.h"
#include "engine/support/numeric.h"
#include "l10n/uitext.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <cmath>
#include <memory>

namespace {

// Sets a control with its signals blocked, restoring the blocked state.
template <class Control, class Value>
void setQuietly(Control* control, Value v)
{
    // Restoring the earlier state instead of simply unblocking keeps a control silent when its
    // signals were already blocked before the call.
    const bool was = control->blockSignals(true);
    control->setValue(v);
    control->blockSignals(was);
}

// The spin pairs' layout: slider stretching, spin box right-aligned.
void layOutSpinPair(QWidget* owner, QSlider* slider, QAbstractSpinBox* spin)
{
    spin->setAlignment(Qt::AlignRight);
    spin->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider, 1);
    layout->addWidget(spin, 0);
}

} // namespace

// --- WidgetSpinSlider -----------------------------------------------------------------

WidgetSpinSlider::WidgetSpinSlider(QWidget* parent) : QWidget(parent)
{
    build();
}

WidgetSpinSlider::WidgetSpinSlider(int value, int minimum, int maximum, QWidget* parent) : QWidget(parent)
{
    build();
    // The range goes first: new Qt sliders and spin boxes cover 0 to 99, so a value of 150 meant
    // for 0 to 200 would be cut to 99.
    setRange(minimum, maximum);
    setValue(value);
}

WidgetSpinSlider::WidgetSpinSlider(int value, int minimum, int maximum, int singleStep, QWidget* parent)
    : QWidget(parent)
{
    build();
    setRange(minimum, maximum);
    setSingleStep(singleStep);
    setValue(value);
}

void WidgetSpinSlider::build()
{
    mSlider = new QSlider(Qt::Horizontal, this);
    mSpinBox = new QSpinBox(this);
    layOutSpinPair(this, mSlider, mSpinBox);
    connect(mSlider, &QSlider::sliderReleased, this, &WidgetSpinSlider::on_mSlider_sliderReleased);
    connect(mSlider, &QSlider::valueChanged, this, &WidgetSpinSlider::on_mSlider_valueChanged);
    connect(mSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &WidgetSpinSlider::on_mSpinBox_valueChanged);
}

int WidgetSpinSlider::value() const
{
    return mSpinBox->value();
}

void WidgetSpinSlider::setRange(int minimum, int maximum)
{
    // A narrower range makes both children clamp their value, and the handlers are already
    // connected. Blocking both keeps that silent: 80 under a new range of 0 to 50 becomes 50 in
    // each.
    const bool sliderWas = mSlider->blockSignals(true);
    const bool spinWas = mSpinBox->blockSignals(true);
    mSlider->setRange(minimum, maximum);
    mSpinBox->setRange(minimum, maximum);
    mSlider->blockSignals(sliderWas);
    mSpinBox->blockSignals(spinWas);
}

void WidgetSpinSlider::setSingleStep(int step)
{
    mSpinBox->setSingleStep(step);
}

void WidgetSpinSlider::setValue(int v)
{
    setQuietly(mSlider, v);
    setQuietly(mSpinBox, v);
}

void WidgetSpinSlider::on_mSlider_sliderReleased()
{
    // The drag has already copied each position into the spin box, so its value is the final one.
    // This fires on release even when the value ended where it began.
    emit valueChanged(mSpinBox->value());
}

void WidgetSpinSlider::on_mSlider_valueChanged(int value)
{
    // An unblocked copy would run on_mSpinBox_valueChanged and announce a final value in the
    // middle of a drag.
    setQuietly(mSpinBox, value);
    emit valueChanging(value);
}

void WidgetSpinSlider::on_mSpinBox_valueChanged(int value)
{
    // Typing or stepping counts as final at once, so the slider follows silently and no
    // valueChanging is sent.
    setQuietly(mSlider, value);
    emit valueChanged(value);
}

// --- WidgetDoubleSpinSlider -----------------------------------------------------------

WidgetDoubleSpinSlider::WidgetDoubleSpinSlider(QWidget* parent) : QWidget(parent)
{
    build();
}

WidgetDoubleSpinSlider::WidgetDoubleSpinSlider(double value, double minimum, double maximum, int decimals,
                                               QWidget* parent)
    : QWidget(parent)
{
    build();
    // Decimals go first because setRange and setValue convert through scale(). With 3 decimals
    // 0.125 becomes slider position 125; at the spin box's default of 2 it would be 12.
    setDecimals(decimals);
    setRange(minimum, maximum);
    setValue(value);
}

WidgetDoubleSpinSlider::WidgetDoubleSpinSlider(double value, double minimum, double maximum, int decimals,
                                               double singleStep, QWidget* parent)
    : QWidget(parent)
{
    build();
    setDecimals(decimals);
    setRange(minimum, maximum);
    setSingleStep(singleStep);
    setValue(value);
}

void WidgetDoubleSpinSlider::build()
{
    mSlider = new QSlider(Qt::Horizontal, this);
    mSpinBox = new QDoubleSpinBox(this);
    layOutSpinPair(this, mSlider, mSpinBox);
    connect(mSlider, &QSlider::sliderReleased, this, &WidgetDoubleSpinSlider::on_mSlider_sliderReleased);
    connect(mSlider, &QSlider::valueChanged, this, &WidgetDoubleSpinSlider::on_mSlider_valueChanged);
    connect(mSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetDoubleSpinSlider::on_mSpinBox_valueChanged);
}

double WidgetDoubleSpinSlider::scale() const
{
    return std::pow(10.0, mSpinBox->decimals());
}

// Values come from presets and settings too: one far out of range (or not a
// number) gives the slider's end, never an undefined conversion.
int WidgetDoubleSpinSlider::sliderPosition(double v) const
{
    // With 2 decimals the factor is 100, so 1.239 lands on position 123.
    return vorn::SaturatingTruncToInt(v * scale());
}

double WidgetDoubleSpinSlider::value() const
{
    return mSpinBox->value();
}

void WidgetDoubleSpinSlider::setDecimals(int decimals)
{
    // Fewer decimals make the spin box round its value, 1.26 to 1.3 at one decimal, which would
    // otherwise emit valueChanged.
    const bool was = mSpinBox->blockSignals(true);
    mSpinBox->setDecimals(decimals);
    mSpinBox->blockSignals(was);
}

void WidgetDoubleSpinSlider::setRange(double minimum, double maximum)
{
    const bool sliderWas = mSlider->blockSignals(true);
    const bool spinWas = mSpinBox->blockSignals(true);
    mSlider->setRange(sliderPosition(minimum), sliderPosition(maximum));
    mSpinBox->setRange(minimum, maximum);
    mSlider->blockSignals(sliderWas);
    mSpinBox->blockSignals(spinWas);
}

void WidgetDoubleSpinSlider::setSingleStep(double step)
{
    mSpinBox->setSingleStep(step);
}

void WidgetDoubleSpinSlider::setValue(double v)
{
    setQuietly(mSlider, sliderPosition(v));
    setQuietly(mSpinBox, v);
}

void WidgetDoubleSpinSlider::on_mSlider_sliderReleased()
{
    emit valueChanged(mSpinBox->value());
}

void WidgetDoubleSpinSlider::on_mSlider_valueChanged(int value)
{
    // The inverse of sliderPosition: position 25 at 2 decimals is 25 / 100.0 = 0.25.
    const double v = value / scale();
    setQuietly(mSpinBox, v);
    emit valueChanging(v);
}

void WidgetDoubleSpinSlider::on_mSpinBox_valueChanged(double value)
{
    // Left unblocked, the slider would send its truncated position back through
    // on_mSlider_valueChanged and overwrite what was entered.
    setQuietly(mSlider, sliderPosition(value));
    emit valueChanged(value);
}

// --- WidgetComboSlider ------------------------------------------------------------------

WidgetComboSlider::WidgetComboSlider(QWidget* parent) : QWidget(parent)
{
    mValidator = new QIntValidator(this);
    createControls(0, QString());
    mText->clear();
    mResetValue = 0;
    // setupLayout is virtual, but during construction this class's version runs even when a
    // subclass overrides it. It needs the validator and the controls to exist. Signals are
    // connected last, so filling in the start values emits nothing.
    setupLayout();
    setRange(0, 0, 100);
    connectControls();
}

WidgetComboSlider::WidgetComboSlider(int value, int minimum, int maximum, const QString& label, QWidget* parent)
    : QWidget(parent)
{
    mValidator = new QIntValidator(minimum, maximum, this);
    createControls(value, label);
    mResetValue = value;
    setupLayout();
    setRange(value, minimum, maximum);
    connectControls();
}

void WidgetComboSlider::createControls(int value, const QString& label)
{
    mSlider = new QSlider(Qt::Horizontal, this);
    mText = new QLineEdit(QString::number(value), this);
    mLabel = new QLabel(label, this);
    mButtonReset = new QPushButton(UiText::material(AppContext::instance(), 1500), this);
}

void WidgetComboSlider::setupLayout()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(mSlider, 1);
    mText->setValidator(mValidator);
    mText->setAlignment(Qt::AlignRight);
    mText->setFixedWidth(48);
    mText->setAttribute(Qt::WA_InputMethodEnabled, false);
    layout->addWidget(mText, 0);
    layout->addWidget(mLabel, 0);
    layout->addWidget(mButtonReset, 0);
}

void WidgetComboSlider::connectControls()
{
    connect(mSlider, &QSlider::sliderReleased, this, &WidgetComboSlider::on_mSlider_sliderReleased);
    connect(mSlider, &QSlider::valueChanged, this, &WidgetComboSlider::on_mSlider_valueChanged);
    connect(mText, &QLineEdit::editingFinished, this, &WidgetComboSlider::on_mText_editingFinished);
    connect(mButtonReset, &QPushButton::clicked, this, &WidgetComboSlider::on_mButtonReset_clicked);
}

int WidgetComboSlider::value() const
{
    return mSlider->value();
}

void WidgetComboSlider::setValue(int v)
{
    // The text takes v as given while the slider clamps it, so v has to lie inside the range for
    // the two to agree.
    mText->setText(QString::number(v));
    mSlider->blockSignals(true);
    mSlider->setValue(v);
    mSlider->blockSignals(false);
}

void WidgetComboSlider::resetValue()
{
    setValue(mResetValue);
}

void WidgetComboSlider::setResetValue(int v)
{
    mResetValue = v;
    setValue(v);
}

void WidgetComboSlider::setRange(int value, int minimum, int maximum)
{
    mResetValue = value;
    // The validator and the slider get the same limits, so typing and dragging accept the same
    // numbers. The slider is blocked because a new range may clamp its old value before setValue
    // replaces it.
    mValidator->setRange(minimum, maximum);
    mText->setValidator(mValidator);
    const bool was = mSlider->blockSignals(true);
    mSlider->setRange(minimum, maximum);
    mSlider->blockSignals(was);
    setValue(mResetValue);
}

void WidgetComboSlider::on_mButtonReset_clicked(bool)
{
    // setValue is silent, so the click announces the restored number itself, as a final value.
    setValue(mResetValue);
    emit valueChanged(mResetValue);
}

void WidgetComboSlider::on_mSlider_sliderReleased()
{
    emit valueChanged(mSlider->value());
}

void WidgetComboSlider::on_mSlider_valueChanged(int value)
{
    // setText does not raise editingFinished, so the field needs no blocking here.
    mText->setText(QString::number(value));
    emit valueChanging(value);
}

void WidgetComboSlider::on_mText_editingFinished()
{
    // With a validator set, editingFinished arrives only for acceptable text, so v is a number
    // inside the range. Blocking the slider stops on_mSlider_valueChanged from rewriting the field
    // and sending valueChanging as well.
    const int v = mText->text().toInt(nullptr, 10);
    mSlider->blockSignals(true);
    mSlider->setValue(v);
    mSlider->blockSignals(false);
    emit valueChanged(v);
}

// --- WidgetColorButton ------------------------------------------------------------------

WidgetColorButton::WidgetColorButton(QWidget* parent) : QWidget(parent) {}

WidgetColorButton::WidgetColorButton(QRgb colour, QWidget* parent) : QWidget(parent), colour_(colour | 0xff000000u)
{
}

QSize WidgetColorButton::sizeHint() const
{
    return QSize(18, 18);
}

QSize WidgetColorButton::minimumSizeHint() const
{
    return QSize(18, 18);
}

void WidgetColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(colour_));
}

void WidgetColorButton::mousePressEvent(QMouseEvent*)
{
    auto dialog = std::make_unique<workaroundColorDialog>();
    dialog->setCurrentColor(QColor::fromRgb(colour_));
    // Connecting after setCurrentColor keeps the starting colour from being reported as a change.
    // While exec() runs its own event loop, browsing reaches onCurrentColorChanged.
    const QMetaObject::Connection browsing =
        connect(dialog.get(), &QColorDialog::currentColorChanged, this, &WidgetColorButton::onCurrentColorChanged);
    const int result = dialog->exec();
    disconnect(browsing);
    if (result == QDialog::Accepted) {
        colour_ = dialog->selectedColor().rgb() | 0xff000000u;
        update();
        emit colorChanged(colour_);
    } else {
        // Cancelling sends the old colour once more as a moving value, so a preview that followed
        // the browsing can return to it; colorChanged is not sent.
        emit colorChanging(colour_);
    }
}

void WidgetColorButton::onCurrentColorChanged(const QColor& colour)
{
    // colour_ stays untouched while browsing, since the cancel branch of mousePressEvent needs the
    // old value.
    emit colorChanging(colour.rgb() | 0xff000000u);
}
