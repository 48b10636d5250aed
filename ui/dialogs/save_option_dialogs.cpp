/*
 * Builds the option dialogs for JPEG, PNG and PSD saving and the quality slider the JPEG dialog
 * wraps. Each dialog keeps its choice only in its widgets, so the caller presets them, runs the
 * dialog and reads the getters before deleting it. PlacedDialog receives a position record for
 * each dialog class, which is the one thing that carries over to the next use.
 */
#include "ui/dialogs/save_option_dialogs.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/kit/context_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSizePolicy>
#include <QSlider>
#include <QVBoxLayout>

namespace {

void setDialogSizePolicy(QDialog* dialog)
{
    dialog->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred, QSizePolicy::DefaultType));
}

// One record for each dialog class, so moving one kind does not shift another. They are static
// because dialogs hold their addresses.
RememberedDialogPosition jpegPosition;
RememberedDialogPosition pngPosition;
RememberedDialogPosition psdPosition;

} // namespace

WidgetJpegOptions::WidgetJpegOptions(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal, this);
    // Raises the slider's initial 0 to 5. The signal is connected only at the end of the
    // constructor, so this neither fills the label nor emits changed(); the label stays blank
    // until the first setQuality or slider move.
    slider_->setRange(5, 100);
    valueLabel_ = new QLabel(this);
    row->addWidget(new QLabel(saveText(3), this), 1);
    row->addWidget(slider_, 3);
    row->addWidget(valueLabel_, 1);
    layout->addLayout(row);
    layout->addWidget(new QLabel(saveText(4), this));
    layout->addWidget(new QLabel(saveText(5), this));
    connect(slider_, &QSlider::valueChanged, this, &WidgetJpegOptions::onSliderChange);
}

int WidgetJpegOptions::quality() const
{
    return slider_->value();
}

void WidgetJpegOptions::setQuality(int q)
{
    // QSlider signals only a real change, so the explicit update below is needed when q equals the
    // current value. Going from 5 to 95 therefore emits changed() twice, and setting 95 again
    // emits it once; listeners must tolerate repeats.
    slider_->setValue(q);
    updateValueLabel();
}

void WidgetJpegOptions::updateValueLabel()
{
    valueLabel_->setText(QString::number(slider_->value()));
    emit changed();
}

void WidgetJpegOptions::onSliderChange(int)
{
    updateValueLabel();
}

DialogJpeg::DialogJpeg(QWidget* parent) : PlacedDialog(&jpegPosition, parent)
{
    options_ = new WidgetJpegOptions(this);
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options_);
    addOkCancelRow(this, layout);
    setDialogSizePolicy(this);
    setWindowTitle(saveText(0));
}

void DialogJpeg::setQuality(int q)
{
    options_->setQuality(q);
}

int DialogJpeg::quality() const
{
    return options_->quality();
}

QSize DialogJpeg::sizeHint() const
{
    // Deliberately tiny: the layout's minimum size takes over wherever the contents need more room
    // than this.
    return {100, 1};
}

DialogPng::DialogPng(QWidget* parent) : PlacedDialog(&pngPosition, parent)
{
    removeContextHelpButton(this);
    // Radio buttons with the same parent exclude each other, so checking one clears the other
    // without a button group.
    transparent_ = new QRadioButton(saveText(1), this);
    opaque_ = new QRadioButton(saveText(2), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(transparent_);
    layout->addWidget(opaque_);
    addOkCancelRow(this, layout);
    setDialogSizePolicy(this);
    setWindowTitle(saveText(0));
}

bool DialogPng::isTransparent() const
{
    // Also false while neither button is checked, so a caller that forgets the preset gets the
    // opaque answer.
    return transparent_->isChecked();
}

QSize DialogPng::sizeHint() const
{
    return {100, 1};
}

DialogPsd::DialogPsd(QWidget* parent) : PlacedDialog(&psdPosition, parent)
{
    removeContextHelpButton(this);
    noAlpha_ = new QCheckBox(UiText::general(AppContext::instance(), 1701), this);
    noAlpha_->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noAlpha_);
    addOkCancelRow(this, layout);
    setDialogSizePolicy(this);
    setWindowTitle(UiText::general(AppContext::instance(), 1700));
}

void DialogPsd::setFlatDocument(bool flat)
{
    // Only enables or greys out the box. Its check mark stays, so noAlphaChannel() can still
    // return true for a disabled box.
    noAlpha_->setEnabled(flat);
}

bool DialogPsd::noAlphaChannel() const
{
    return noAlpha_->isChecked();
}

QSize DialogPsd::sizeHint() const
{
    return {100, 1};
}
