/*
 * Provides the WebP and TIFF controls of an export dialog and reports their changes. The WebP
 * controls all lead to onChange(), which brings the widget up to date before emitting changed();
 * the TIFF list forwards its own signal directly. The setters act on the same controls, so a call
 * that alters a value emits changed() too.
 */
#include "ui/dialogs/export_format_options.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "ui/kit/context_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>


WidgetWebpOptions::WidgetWebpOptions(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lossless_ = new QCheckBox(saveText(15), this);
    layout->addWidget(lossless_);
    auto* row = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(5, 100);
    // Created after the range is set, which lifts the slider from 0 to 5, so the label starts with
    // the right number.
    valueLabel_ = new QLabel(QString::number(slider_->value()), this);
    row->addWidget(new QLabel(saveText(3), this), 1);
    row->addWidget(slider_, 3);
    row->addWidget(valueLabel_, 1);
    layout->addLayout(row);
    transparent_ = new QCheckBox(UiText::general(AppContext::instance(), 601), this);
    layout->addWidget(transparent_);
    connect(lossless_, &QCheckBox::toggled, this, &WidgetWebpOptions::onChange);
    connect(slider_, &QSlider::valueChanged, this, &WidgetWebpOptions::onChange);
    connect(transparent_, &QCheckBox::toggled, this, &WidgetWebpOptions::onChange);
}

bool WidgetWebpOptions::lossless() const
{
    return lossless_->isChecked();
}

void WidgetWebpOptions::setLossless(bool on)
{
    lossless_->setChecked(on);
}

int WidgetWebpOptions::quality() const
{
    return slider_->value();
}

void WidgetWebpOptions::setQuality(int q)
{
    // The slider clamps to its range: 3 becomes 5. Setting the present value emits nothing.
    slider_->setValue(q);
}

bool WidgetWebpOptions::keepAlpha() const
{
    return transparent_->isChecked();
}

void WidgetWebpOptions::setKeepAlpha(bool on)
{
    transparent_->setChecked(on);
}

int WidgetWebpOptions::writerQuality() const
{
    // With the slider at 80 this gives 80, or 100 while lossless is checked; the slider keeps its
    // 80 for when the box is cleared.
    return lossless() ? 100 : quality();
}

void WidgetWebpOptions::onChange()
{
    slider_->setEnabled(!lossless());
    valueLabel_->setText(QString::number(slider_->value()));
    emit changed();
}

WidgetTiffOptions::WidgetTiffOptions(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    list_ = new QComboBox(this);
    // Each entry carries the writer's value as item data, so compression() does not depend on the
    // order of the list.
    list_->addItem(saveText(17), kNone);
    list_->addItem(QStringLiteral("LZW"), kLzw);
    row->addWidget(new QLabel(saveText(16), this), 1);
    row->addWidget(list_, 2);
    // Connected after the entries are added, because the first one moves the index from -1 to 0
    // and would emit changed().
    connect(list_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetTiffOptions::changed);
}

int WidgetTiffOptions::compression() const
{
    return list_->currentData().toInt();
}

void WidgetTiffOptions::setCompression(int value)
{
    const int position = list_->findData(value);
    if (position >= 0)
        list_->setCurrentIndex(position);
}
