/*
 * Four filter dialogs that each edit one number and share one design. A control's change slot
 * stores the number in a static member of the class and calls markDirty(); previewFilter() and
 * filterValue() then read that static, not the control, so the preview and the applied filter use
 * the same number. Because the statics outlive the dialogs, a new dialog starts from the number
 * its class used last. The constructors build their controls in a common panel, connect the change
 * signal and only then set the start value, so that the first pass through the slot fills the
 * static and the dependent texts. canApply() narrows the frame's own check to the layer kinds for
 * which the filter has a version.
 */
#include "ui/dialogs/dialog_filter_opacity.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/tone_tables.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

// A byte from 1 to 255, as the slider allows; 128 shows as 128 * 100 / 255 = 50 percent.
int DialogFilterOpacityUniform::lastOpacity = 128;
int DialogFilterColorPosterization::lastLevels = 4;
// Held as a fraction although the spin box counts whole percent: 0.2 shows as 20.
double DialogFilterOpacityGrading::lastFraction = 0.2;
int DialogFilterOpacityLowCut::lastThreshold = 16;

namespace {

constexpr int kDebounceMs = 100;

// A null layer gives false, so callers need no null test of their own.
bool isGreyOrColour(const vorn::CMangaLayer* layer)
{
    return layer && (layer->kind == vorn::kLayer32bpp || layer->kind == vorn::kLayer8bpp);
}

// The filter of the layer's kind on its image of that kind (no 8-bit
// filter: grey layers are left alone).
template <class Value>
void runOnKind(const vorn::CMangaLayer& layer, const vorn::TFilterContext& context, vorn::TiledImage32* image32,
               vorn::TiledImage8* image8, void (*filter32)(const vorn::TFilterContext&, vorn::TiledImage32&, Value),
               void (*filter8)(const vorn::TFilterContext&, vorn::TiledImage8&, Value), Value value)
{
    // An image pointer may be null, in which case nothing is drawn. Value is deduced from both
    // filter functions and from the value itself, so the three have to agree exactly on int or
    // double.
    if (layer.kind == vorn::kLayer32bpp && image32)
        filter32(context, *image32, value);
    else if (layer.kind == vorn::kLayer8bpp && image8 && filter8)
        filter8(context, *image8, value);
}

int scaled(int width, QWidget* widget)
{
    // The cast drops the fraction: a width of 50 at a ratio of 1.25 gives 62, not 62.5.
    return static_cast<int>(width * uiPixelRatio(widget, 0));
}

// The layout the four dialogs share: an optional description above one row
// of a caption, the value control(s) and a unit; the panel becomes the
// frame's content.
struct ValuePanel {
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* row = nullptr;
};

ValuePanel makeValuePanel(QWidget* dialog)
{
    ValuePanel panel;
    panel.content = new QWidget(dialog);
    panel.column = new QVBoxLayout(panel.content);
    // The row has no parent yet. The constructor has to add it to the column itself, which lets it
    // choose what stands above or below the row.
    panel.row = new QHBoxLayout;
    return panel;
}

// A right-aligned spin box in the panel's row after its caption.
QSpinBox* addSpinRow(ValuePanel& panel, QLabel* caption, int minimum, int maximum, const char* objectName)
{
    auto* spin = new QSpinBox(panel.content);
    // A null name leaves the spin box unnamed.
    if (objectName)
        spin->setObjectName(QLatin1String(objectName));
    // Comes before a start value is set, as a spin box clamps to its current range and the default
    // one ends at 99. It also moves a fresh box from 0 to the minimum.
    spin->setRange(minimum, maximum);
    spin->setAlignment(Qt::AlignRight);
    panel.row->addWidget(caption, 0);
    panel.row->addWidget(spin, 0);
    return spin;
}

// Sets a control's start value so that its change slot runs once for it,
// also when the value equals the control's minimum (no change signal then).
template <class Control, class Slot>
void startAt(Control* control, int value, Slot&& slot)
{
    // A spin box ranged from 1 already stands at 1, so a remembered 1 takes the direct call, while
    // a remembered 4 goes through setValue() and the signal. The signal must therefore be
    // connected before this runs.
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
    ValuePanel panel = makeValuePanel(this);
    contentWidget = panel.content;
    // The validators restrict what can be typed, but an empty field or a lone 0 still passes as
    // unfinished input, so the slot can receive 0.
    auto* bytes = new QIntValidator(1, 255, this);
    auto* percent = new QIntValidator(1, 100, this);
    opacitySlider = new QSlider(Qt::Horizontal, contentWidget);
    opacitySlider->setRange(1, 255);
    // onValueChanged() tells the three controls apart by their object names, so these strings must
    // match the ones compared there.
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
    panel.row->addWidget(opacityLabel, 2);
    panel.row->addWidget(percentEdit, 1);
    panel.row->addWidget(new QLabel(QStringLiteral("%"), contentWidget), 0);
    auto* second = new QHBoxLayout;
    second->addWidget(opacitySlider, 10);
    second->addWidget(opacityEdit, 1);
    panel.column->addLayout(panel.row);
    panel.column->addLayout(second);
    debounceMs = kDebounceMs;
    connect(opacityEdit, &QLineEdit::textChanged, this, &DialogFilterOpacityUniform::onValueChanged);
    connect(percentEdit, &QLineEdit::textChanged, this, &DialogFilterOpacityUniform::onValueChanged);
    connect(opacitySlider, &QSlider::valueChanged, this, &DialogFilterOpacityUniform::onValueChanged);
    // The direct call goes to showValue() and not to onValueChanged(), because outside a signal
    // sender() is null and that slot would return without filling the fields.
    startAt(opacitySlider, lastOpacity, [this] { showValue(opacitySlider->value(), opacitySlider); });
    setFixedWidth(scaled(240, this));
}

void DialogFilterOpacityUniform::onValueChanged()
{
    // One slot serves three controls; the sender decides which of them holds the new value and in
    // which unit.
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

// Brings the other controls in line with the one the user is changing. That one is left alone,
// since the two conversions both round down: a typed 50 percent is byte 127, which converts back
// to 49, and rewriting the field would change the text under the user's cursor.
void DialogFilterOpacityUniform::showValue(int v, QObject* typing)
{
    {
        // Without the blockers each setValue() or setText() would enter onValueChanged() again
        // with another control as the sender, and the rounded value would be converted once more.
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
    // Read back from the slider and not taken from v, because the slider clamps to 1..255. An
    // emptied field arrives as 0 and is stored as 1.
    lastOpacity = opacitySlider->value();
    markDirty();
}

bool DialogFilterOpacityUniform::canApply() const
{
    return DialogFilterBase::canApply() && isGreyOrColour(layer);
}

void DialogFilterOpacityUniform::previewFilter(vorn::TFilterContext& context)
{
    // Dereferences the layer, so one must be set by the time the frame calls this. Grey and colour
    // layers both have a filter here.
    runOnKind(*layer, context, preview32, preview8, vorn::OpacityUniform32, vorn::OpacityUniform8, lastOpacity);
}

vorn::TFilterValue DialogFilterOpacityUniform::filterValue() const
{
    return vorn::TOpacityUniformFilter{lastOpacity};
}

// --- Posterization -------------------------------------------------------------------

DialogFilterColorPosterization::DialogFilterColorPosterization(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    setWindowTitle(UiText::filterBase(texts, 1));
    ValuePanel panel = makeValuePanel(this);
    contentWidget = panel.content;
    levelsLabel = new QLabel(UiText::filterBase(texts, 2), contentWidget);
    // The range bounds lastLevels to 1..256 as well, since the static is filled from this box.
    levelsSpin = addSpinRow(panel, levelsLabel, 1, 256, "step");
    panel.column->addLayout(panel.row);
    debounceMs = kDebounceMs;
    connect(levelsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogFilterColorPosterization::onValueChanged);
    // Calling the slot directly works here because it reads the spin box and does not ask for the
    // sender.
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
    // Colour layers only, as there is no 8-bit version of this filter. The base check stands first
    // so that the layer is not read when it fails.
    return DialogFilterBase::canApply() && layer->kind == vorn::kLayer32bpp;
}

void DialogFilterColorPosterization::previewFilter(vorn::TFilterContext& context)
{
    // The type is spelled out because it cannot be deduced from a null function pointer. The null
    // 8-bit filter makes runOnKind() skip grey layers.
    runOnKind<int>(*layer, context, preview32, nullptr, vorn::Posterize32, nullptr, lastLevels);
}

vorn::TFilterValue DialogFilterColorPosterization::filterValue() const
{
    return vorn::TPosterizeFilter{lastLevels};
}

// --- Opacity grading ------------------------------------------------------------------

DialogFilterOpacityGrading::DialogFilterOpacityGrading(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    setWindowTitle(UiText::filterBase(texts, 15));
    ValuePanel panel = makeValuePanel(this);
    contentWidget = panel.content;
    stepLabel = new QLabel(UiText::filterBase(texts, 2), contentWidget);
    stepSpin = addSpinRow(panel, stepLabel, 1, 100, "step");
    panel.row->addWidget(new QLabel(QStringLiteral("%"), contentWidget), 0);
    panel.column->addLayout(panel.row);
    debounceMs = kDebounceMs;
    connect(stepSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogFilterOpacityGrading::onValueChanged);
    // Rounding matters, as the product can fall just short of a whole number: 0.29 * 100 is
    // slightly below 29 in a double, and a plain cast would reopen the dialog at 28.
    startAt(stepSpin, static_cast<int>(std::lround(lastFraction * 100)), [this] { onValueChanged(); });
    setFixedWidth(scaled(240, this));
}

void DialogFilterOpacityGrading::onValueChanged()
{
    // The divisor is a double to avoid integer division, which would give 0 for everything below
    // 100. The box's 1..100 becomes 0.01..1.0.
    lastFraction = stepSpin->value() / 100.0;
    markDirty();
}

bool DialogFilterOpacityGrading::canApply() const
{
    return DialogFilterBase::canApply() && isGreyOrColour(layer);
}

void DialogFilterOpacityGrading::previewFilter(vorn::TFilterContext& context)
{
    runOnKind(*layer, context, preview32, preview8, vorn::OpacityPosterize32, vorn::OpacityPosterize8, lastFraction);
}

vorn::TFilterValue DialogFilterOpacityGrading::filterValue() const
{
    return vorn::TOpacityGradingFilter{lastFraction};
}

// --- Low opacity cut ------------------------------------------------------------------

DialogFilterOpacityLowCut::DialogFilterOpacityLowCut(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    setWindowTitle(UiText::filterBase(texts, 4));
    ValuePanel panel = makeValuePanel(this);
    contentWidget = panel.content;
    descriptionLabel = new QLabel(UiText::filterBase(texts, 6), contentWidget);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setMinimumHeight(scaled(50, this));
    descriptionLabel->setAlignment(Qt::AlignTop);
    thresholdLabel = new QLabel(UiText::filterBase(texts, 5), contentWidget);
    // Created empty, but before the start value is set, because the slot writes its text.
    percentLabel = new QLabel(contentWidget);
    thresholdSpin = addSpinRow(panel, thresholdLabel, 1, 255, nullptr);
    thresholdSpin->setMinimumWidth(scaled(50, this));
    panel.row->addWidget(percentLabel, 0);
    // The description goes into the column first, so it stands above the value row.
    panel.column->addWidget(descriptionLabel);
    panel.column->addLayout(panel.row);
    connect(thresholdSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogFilterOpacityLowCut::onValueChanged);
    startAt(thresholdSpin, lastThreshold, [this] { onValueChanged(); });
    debounceMs = kDebounceMs;
    setFixedWidth(scaled(240, this));
}

void DialogFilterOpacityLowCut::onValueChanged()
{
    const int v = thresholdSpin->value();
    // The percentage is only shown, never read back, and rounds down: 16 gives 6%, 1 gives 0% and
    // 255 gives 100%.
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
    // The filter receives the threshold as the byte from the spin box, not as the percentage in
    // the label.
    runOnKind(*layer, context, preview32, preview8, vorn::OpacityLowCut32, vorn::OpacityLowCut8, lastThreshold);
}

vorn::TFilterValue DialogFilterOpacityLowCut::filterValue() const
{
    return vorn::TOpacityLowCutFilter{lastThreshold};
}
