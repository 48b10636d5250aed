#include "ui/dialogs/dialog_filter_opacity.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/tone_tables.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

int DialogFilterOpacityUniform::lastOpacity = 128;
int DialogFilterColorPosterization::lastLevels = 4;
double DialogFilterOpacityGrading::lastFraction = 0.2;
int DialogFilterOpacityLowCut::lastThreshold = 16;

namespace {

constexpr int kDebounceMs = 100;

bool isGreyOrColour(const vorn::CMangaLayer* layer)
{
    return layer && (layer->kind == vorn::kLayer32bpp || layer->kind == vorn::kLayer8bpp);
}

int scaled(int width, QWidget* widget)
{
    return static_cast<int>(width * uiPixelRatio(widget, 0));
}

// Sets a control's start value so that its change slot runs once for it,
// also when the value equals the control's minimum (no change signal then).
template <class Control, class Slot>
void startAt(Control* control, int value, Slot&& slot)
{
    if (control->value() == value)
        slot();
    else
        control->setValue(value);
}

} // namespace

// --- Uniform opacity -----------------------------------------------------------------

DialogFilterOpacityUniform::DialogFilterOpacityUniform(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    setWindowTitle(UiText::filterBase(texts, 0));
    contentWidget = new QWidget(this);
    auto* bytes = new QIntValidator(1, 255, this);
    auto* percent = new QIntValidator(1, 100, this);
    opacitySlider = new QSlider(Qt::Horizontal, contentWidget);
    opacitySlider->setRange(1, 255);
    opacitySlider->setObjectName(QStringLiteral("Slider"));
    opacityLabel = new QLabel(UiText::common(texts, 23) + QStringLiteral(":"), contentWidget);
    opacityEdit = new QLineEdit(contentWidget);
    opacityEdit->setObjectName(QStringLiteral("Opacity"));
    opacityEdit->setAlignment(Qt::AlignRight);
    opacityEdit->setValidator(bytes);
    opacityEdit->setMinimumWidth(scaled(50, this));
    percentEdit = new QLineEdit(contentWidget);
    percentEdit->setObjectName(QStringLiteral("OpacityPar"));
    percentEdit->setAlignment(Qt::AlignRight);
    percentEdit->setValidator(percent);
    percentEdit->setMinimumWidth(scaled(50, this));
    auto* layout = new QVBoxLayout(contentWidget);
    auto* first = new QHBoxLayout;
    first->addWidget(opacityLabel, 2);
    first->addWidget(percentEdit, 1);
    first->addWidget(new QLabel(QStringLiteral("%"), contentWidget), 0);
    auto* second = new QHBoxLayout;
    second->addWidget(opacitySlider, 10);
    second->addWidget(opacityEdit, 1);
    layout->addLayout(first);
    layout->addLayout(second);
    debounceMs = kDebounceMs;
    connect(opacityEdit, &QLineEdit::textChanged, this, &DialogFilterOpacityUniform::onValueChanged);
    connect(percentEdit, &QLineEdit::textChanged, this, &DialogFilterOpacityUniform::onValueChanged);
    connect(opacitySlider, &QSlider::valueChanged, this, &DialogFilterOpacityUniform::onValueChanged);
    startAt(opacitySlider, lastOpacity, [this] { showValue(opacitySlider->value(), opacitySlider); });
    setFixedWidth(scaled(240, this));
}

void DialogFilterOpacityUniform::onValueChanged()
{
    QObject* from = sender();
    if (!from)
        return;
    const QString name = from->objectName();
    if (name == QLatin1String("Slider"))
        showValue(opacitySlider->value(), opacitySlider);
    else if (name == QLatin1String("Opacity"))
        showValue(opacityEdit->text().toInt(), opacityEdit);
    else if (name == QLatin1String("OpacityPar"))
        showValue(percentEdit->text().toInt() * 255 / 100, percentEdit);
    else
        showValue(opacitySlider->value(), from);
}

void DialogFilterOpacityUniform::showValue(int v, QObject* typing)
{
    {
        const QSignalBlocker a(opacitySlider);
        const QSignalBlocker b(opacityEdit);
        const QSignalBlocker c(percentEdit);
        if (typing != opacitySlider)
            opacitySlider->setValue(v);
        if (typing != opacityEdit)
            opacityEdit->setText(QString::number(v));
        if (typing != percentEdit)
            percentEdit->setText(QString::number(v * 100 / 255));
    }
    lastOpacity = opacitySlider->value();
    markDirty();
}

bool DialogFilterOpacityUniform::canApply() const
{
    return DialogFilterBase::canApply() && isGreyOrColour(layer);
}

void DialogFilterOpacityUniform::previewFilter(vorn::TFilterContext& context)
{
    if (layer->kind == vorn::kLayer32bpp)
        vorn::OpacityUniform32(context, *preview32, lastOpacity);
    else
        vorn::OpacityUniform8(context, *preview8, lastOpacity);
}

void DialogFilterOpacityUniform::applyFilterTo(vorn::TFilterContext& context)
{
    if (layer->kind == vorn::kLayer32bpp)
        vorn::OpacityUniform32(context, *store32, lastOpacity);
    else
        vorn::OpacityUniform8(context, *store8, lastOpacity);
}

// --- Posterization -------------------------------------------------------------------

DialogFilterColorPosterization::DialogFilterColorPosterization(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    setWindowTitle(UiText::filterBase(texts, 1));
    contentWidget = new QWidget(this);
    auto* grid = new QGridLayout(contentWidget);
    levelsLabel = new QLabel(UiText::filterBase(texts, 2), contentWidget);
    levelsSpin = new QSpinBox(contentWidget);
    levelsSpin->setObjectName(QStringLiteral("step"));
    levelsSpin->setRange(1, 256);
    levelsSpin->setAlignment(Qt::AlignRight);
    grid->addWidget(levelsLabel, 0, 0);
    grid->addWidget(levelsSpin, 0, 1);
    debounceMs = kDebounceMs;
    connect(levelsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogFilterColorPosterization::onValueChanged);
    startAt(levelsSpin, lastLevels, [this] { onValueChanged(); });
    setFixedWidth(scaled(180, this));
}

void DialogFilterColorPosterization::onValueChanged()
{
    lastLevels = levelsSpin->value();
    markDirty();
}

bool DialogFilterColorPosterization::canApply() const
{
    return DialogFilterBase::canApply() && layer->kind == vorn::kLayer32bpp;
}

void DialogFilterColorPosterization::previewFilter(vorn::TFilterContext& context)
{
    vorn::Posterize32(context, *preview32, lastLevels);
}

void DialogFilterColorPosterization::applyFilterTo(vorn::TFilterContext& context)
{
    vorn::Posterize32(context, *store32, lastLevels);
}

// --- Opacity grading ------------------------------------------------------------------

DialogFilterOpacityGrading::DialogFilterOpacityGrading(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    setWindowTitle(UiText::filterBase(texts, 15));
    contentWidget = new QWidget(this);
    auto* grid = new QGridLayout(contentWidget);
    stepLabel = new QLabel(UiText::filterBase(texts, 2), contentWidget);
    stepSpin = new QSpinBox(contentWidget);
    stepSpin->setObjectName(QStringLiteral("step"));
    stepSpin->setRange(1, 100);
    stepSpin->setAlignment(Qt::AlignRight);
    grid->addWidget(stepLabel, 0, 0);
    grid->addWidget(stepSpin, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), contentWidget), 0, 2);
    debounceMs = kDebounceMs;
    connect(stepSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogFilterOpacityGrading::onValueChanged);
    startAt(stepSpin, static_cast<int>(std::lround(lastFraction * 100)), [this] { onValueChanged(); });
    setFixedWidth(scaled(240, this));
}

void DialogFilterOpacityGrading::onValueChanged()
{
    lastFraction = stepSpin->value() / 100.0;
    markDirty();
}

bool DialogFilterOpacityGrading::canApply() const
{
    return DialogFilterBase::canApply() && isGreyOrColour(layer);
}

void DialogFilterOpacityGrading::previewFilter(vorn::TFilterContext& context)
{
    if (layer->kind == vorn::kLayer32bpp)
        vorn::OpacityPosterize32(context, *preview32, lastFraction);
    else
        vorn::OpacityPosterize8(context, *preview8, lastFraction);
}

void DialogFilterOpacityGrading::applyFilterTo(vorn::TFilterContext& context)
{
    if (layer->kind == vorn::kLayer32bpp)
        vorn::OpacityPosterize32(context, *store32, lastFraction);
    else
        vorn::OpacityPosterize8(context, *store8, lastFraction);
}

// --- Low opacity cut ------------------------------------------------------------------

DialogFilterOpacityLowCut::DialogFilterOpacityLowCut(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    setWindowTitle(UiText::filterBase(texts, 4));
    contentWidget = new QWidget(this);
    descriptionLabel = new QLabel(UiText::filterBase(texts, 6), contentWidget);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setMinimumHeight(scaled(50, this));
    descriptionLabel->setAlignment(Qt::AlignTop);
    thresholdLabel = new QLabel(UiText::filterBase(texts, 5), contentWidget);
    percentLabel = new QLabel(contentWidget);
    thresholdSpin = new QSpinBox(contentWidget);
    thresholdSpin->setRange(1, 255);
    thresholdSpin->setAlignment(Qt::AlignRight);
    thresholdSpin->setMinimumWidth(scaled(50, this));
    auto* layout = new QVBoxLayout(contentWidget);
    layout->addWidget(descriptionLabel);
    auto* row = new QHBoxLayout;
    row->addWidget(thresholdLabel, 0);
    row->addWidget(thresholdSpin, 0);
    row->addWidget(percentLabel, 0);
    layout->addLayout(row);
    connect(thresholdSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogFilterOpacityLowCut::onValueChanged);
    startAt(thresholdSpin, lastThreshold, [this] { onValueChanged(); });
    debounceMs = kDebounceMs;
    setFixedWidth(scaled(240, this));
}

void DialogFilterOpacityLowCut::onValueChanged()
{
    const int v = thresholdSpin->value();
    percentLabel->setText(QString::number(v * 100 / 255) + QStringLiteral("%"));
    lastThreshold = v;
    markDirty();
}

bool DialogFilterOpacityLowCut::canApply() const
{
    return DialogFilterBase::canApply() && isGreyOrColour(layer);
}

void DialogFilterOpacityLowCut::previewFilter(vorn::TFilterContext& context)
{
    if (layer->kind == vorn::kLayer32bpp)
        vorn::OpacityLowCut32(context, *preview32, lastThreshold);
    else
        vorn::OpacityLowCut8(context, *preview8, lastThreshold);
}

void DialogFilterOpacityLowCut::applyFilterTo(vorn::TFilterContext& context)
{
    if (layer->kind == vorn::kLayer32bpp)
        vorn::OpacityLowCut32(context, *store32, lastThreshold);
    else
        vorn::OpacityLowCut8(context, *store8, lastThreshold);
}
