/*
 * Turns the controls of the noise dialog into filter parameters and edits of the layer. Noise
 * controls are read into one static record and mark the preview dirty; once the base frame lets it
 * run, previewFilter() draws from that record, and filterValue() hands the same values to the
 * engine on OK. Blend and opacity, plus the colour on grey layers, bypass the record and are
 * written to the layer, with its look at opening kept in initial for accept() and reject().
 * Built-in looks and clipboard text both enter through fromJson(), which sets the controls and
 * then runs their slots itself.
 */
#include "ui/dialogs/dialog_filter_noise_perlin.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "ui/kit/document_changes.h"
#include "engine/brush/tool_settings.h"
#include "app/update_flags.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/filter/perlin_filter.h"
#include "engine/filter/tone_tables.h"
#include "engine/history/manga_history.h"
#include "engine/edit/edit_context.h"
#include "engine/support/numeric.h"
#include "engine/view/editor.h"
#include "l10n/uitext.h"
#include "platform/random15.h"
#include "ui/kit/spin_sliders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The working record of every noise dialog, for the program's run.
vorn::TPerlinParams& lastParams()
{
    // Built on the first call and handed out by reference, so a write through it is seen by later
    // dialogs too. Cancel does not roll it back: reject() restores the layer's look but leaves
    // these values.
    static vorn::TPerlinParams params = vorn::DefaultPerlinParams();
    return params;
}

constexpr const char* kGroupName = "DialogFilterNoisePerlin accept";

// Blend ids and their layer-panel texts, in the order of the list.
constexpr std::pair<int, int> kBlendRows[] = {{1, 10},  {2, 11},  {3, 12},  {5, 28},  {6, 13},  {7, 14},
                                              {8, 16},  {9, 17},  {10, 18}, {11, 19}, {12, 20}, {13, 21},
                                              {14, 22}, {15, 23}, {16, 24}, {17, 25}, {18, 26}};

// The built-in looks: item data, name text, then the settings object.
struct BuiltInPreset {
    int id;
    int text;
    // In the units of the sliders, not of TPerlinParams: rotate is in degrees, persistence and
    // cutoff in hundredths, so 50 here becomes 0.5 in the record.
    int x, y, rotate, octaves, persistence, cutoff;
    double gamma;
    int offset;
    double zValue;
    int blend, layerAlpha;
    quint32 fore, back;
};

// Row order is the order in the combo box. Lookup goes by id, not position, which is why 104 can
// stand after 106; a new row needs an id of its own.
constexpr BuiltInPreset kPresets[] = {
    {100, 500, 512, 512, 0, 6, 50, 25, 1, 0, 0, 1, 100, 0xff000000u, 0xffffffffu},
    {101, 501, 200, 580, 0, 8, 50, 135, 0.99, -6, 0, 1, 100, 0xffff1300u, 0xffffb200u},
    {102, 502, 1024, 128, 0, 6, 80, 30, 1, 0, 0, 1, 100, 0xff000000u, 0xffffffffu},
    {103, 503, 4, 4, 0, 1, 100, 50, 1, 0, 0, 1, 100, 0xff000000u, 0xffffffffu},
    {105, 505, 14, 1000, 0, 6, 50, 0, 1.33, 0, 0, 1, 100, 0xff5e9ffbu, 0xffffffffu},
    {106, 510, 428, 27, 0, 8, 90, 35, 0.99, -4, 0, 1, 100, 0xffdd8c03u, 0xff4e3321u},
    {104, 504, 16, 512, -30, 8, 90, 60, 1, 0, 0, 6, 59, 0xff000000u, 0xffffffffu},
    {107, 506, 66, 33, 0, 13, 84, 177, 1, -15, 0, 6, 60, 0xff5c402fu, 0xffb2987fu},
    {108, 507, 66, 33, 0, 13, 84, 177, 1, -15, 0, 6, 35, 0xff000000u, 0xffaca8a1u},
    {109, 508, 350, 62, 0, 12, 87, 230, 1, -13, 64, 6, 70, 0xff383a36u, 0xff989b92u},
    {110, 509, 4, 4, 0, 5, 100, 50, 1, 43, 0, 6, 35, 0xff000000u, 0xffffffffu},
    {111, 511, 4, 4, 0, 5, 100, 50, 1, 43, 0, 6, 65, 0xff000000u, 0xffffffffu},
};

// Uses the keys that toJson() writes, so fromJson() reads both alike. Colours are widened to
// qint64 because 0xffffffff does not fit a signed int. There is no pStep key, so choosing a
// built-in look switches posterizing off.
QJsonObject presetObject(const BuiltInPreset& p)
{
    return {{QStringLiteral("bg_color"), static_cast<qint64>(p.back)},
            {QStringLiteral("blend"), p.blend},
            {QStringLiteral("cutoff"), p.cutoff},
            {QStringLiteral("fore_color"), static_cast<qint64>(p.fore)},
            {QStringLiteral("gamma"), p.gamma},
            {QStringLiteral("layer_alpha"), p.layerAlpha},
            {QStringLiteral("octaves"), p.octaves},
            {QStringLiteral("offset"), p.offset},
            {QStringLiteral("persistence"), p.persistence},
            {QStringLiteral("rotate"), p.rotate},
            {QStringLiteral("x"), p.x},
            {QStringLiteral("y"), p.y},
            {QStringLiteral("z_value"), p.zValue}};
}

// A colour number of a settings object: its low 32 bits.
// Saved colours are whole numbers below 2^32; a number no 64-bit integer
// holds (a hand-edited preset) reads as 0 rather than converting undefinedly.
QRgb colourOf(const QJsonValue& value)
{
    // The negated comparison also catches NaN, which fails every "less than" test. The limit lies
    // just under 2^63, about 9.22e18, so the cast below stays defined. A missing or non-numeric
    // value reads as 0.
    const double number = value.toDouble(0);
    if (!(std::fabs(number) < 9.2e18))
        return 0;
    // Going through the signed type lets negative numbers keep their bit pattern: -1 becomes
    // 0xffffffff and -16777216 becomes 0xff000000.
    return static_cast<QRgb>(static_cast<quint64>(static_cast<qint64>(number)) & 0xffffffffu);
}

// Returns the row's widget and passes its layout back through row, so callers can reuse one
// variable for row after row. Having a widget around the layout also lets a whole row be hidden at
// once, as the posterize row is.
QWidget* rowWidget(QWidget* parent, QHBoxLayout*& row)
{
    auto* widget = new QWidget(parent);
    row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    return widget;
}

} // namespace

// The base constructor has already bound layer, which may be null. Controls are filled first and
// connected last, so setting their opening values neither writes to the layer nor asks for a
// preview.
DialogFilterNoisePerlin::DialogFilterNoisePerlin(QWidget* parent) : DialogFilterBase(parent)
{
    const AppContext* texts = AppContext::instance();
    const vorn::TPerlinParams& p = lastParams();
    presetCombo = new QComboBox(this);
    zoomXSlider = new WidgetSpinSlider(static_cast<int>(p.scaleX), 1, 2048, this);
    zoomYSlider = new WidgetSpinSlider(static_cast<int>(p.scaleY), 1, 2048, this);
    // Rounded rather than truncated, because the record holds radians and the trip back to degrees
    // can land just below the whole number. The same goes for the hundredths below: 0.29 * 100 is
    // 28.999999999999996 in a double, which truncation would show as 28.
    rotateSlider = new WidgetSpinSlider(static_cast<int>(std::lround(vorn::RadToDeg(p.angle))), -90, 90, this);
    octaveSlider = new WidgetSpinSlider(p.octaves, 1, 16, this);
    persistenceSlider = new WidgetSpinSlider(static_cast<int>(std::lround(p.persistence * 100)), 1, 100, this);
    cutOffSlider = new WidgetSpinSlider(static_cast<int>(std::lround(p.contrast * 100)), 0, 500, this);
    gammaSlider = new WidgetDoubleSpinSlider(p.gamma, 0.01, 5.0, 2, 0.01, this);
    offsetSlider = new WidgetSpinSlider(p.brightness, -255, 255, this);
    variationSlider = new WidgetDoubleSpinSlider(p.zValue, 0, 256, 3, 1, this);
    blendCombo = new QComboBox(this);
    foreColorButton = new WidgetColorButton(0xff000000u, this);
    bgColorButton = new WidgetColorButton(0xff000000u, this);
    opacitySlider = new WidgetSpinSlider(100, 0, 100, this);
    // Posterizing is not part of the shared record: a new dialog starts with it off and the step
    // at 8, whatever the last one used.
    posterizeStepSlider = new WidgetSpinSlider(8, 2, 64, this);
    posterizeCheck = new QCheckBox(UiText::filterBase(texts, 1), this);
    setWindowTitle(UiText::filterBase(texts, 20));

    // Must be taken before a slot can touch the layer, since accept() compares against this look
    // and reject() restores it.
    if (layer) {
        initial = vorn::LookOfLayer(*layer);
    }
    // The empty first row carries no item data, so onPresetChanged() finds no id there and leaves
    // the values alone. It is also the row shown at opening, when no preset has been chosen.
    presetCombo->addItem(QString());
    for (const BuiltInPreset& preset : kPresets)
        presetCombo->addItem(UiText::filterBase(texts, preset.text), preset.id);
    for (const auto& [id, text] : kBlendRows)
        blendCombo->addItem(UiText::layerPanel(texts, text), id);
    blendCombo->view()->setFixedWidth(240);
    // A layer mode without a row, such as 4, gives -1. The combo box then stays on its first row,
    // and the layer keeps its mode until a slot writes one.
    const int blendRow = blendCombo->findData(initial.mode, Qt::UserRole, Qt::MatchExactly);
    if (blendRow >= 0)
        blendCombo->setCurrentIndex(blendRow);
    auto* detailButton = new QToolButton(this);
    detailButton->setText(UiText::filterBase(texts, 21));
    detailButton->setCheckable(true);

    const bool colour = colourLayer();
    if (colour) {
        const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        // On colour layers the two colours are the exception to the remembered values: the tools'
        // current colours replace those in the record at each opening.
        lastParams().SetColors(tools.ForeColor(), tools.BackColor());
        foreColorButton->setColor(lastParams().foreColor);
        bgColorButton->setColor(lastParams().backColor);
    } else if (layer) {
        // On a grey layer the button stands for the layer's own colour, which onColorChanging()
        // edits directly.
        foreColorButton->setColor(layer->color);
    }
    // Integer division rounds down, so an alpha of 128 shows as 50, and 50 would convert back to
    // 127. As the slider is not connected yet, merely opening the dialog does not shift the
    // layer's alpha this way.
    if (layer)
        opacitySlider->setValue(layer->alpha * 100 / 255);

    // Layout, top to bottom.
    contentWidget = new QWidget(this);
    auto* column = new QVBoxLayout(contentWidget);
    column->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = nullptr;
    column->addWidget(rowWidget(contentWidget, row));
    row->addWidget(presetCombo, 1);
    row->addWidget(detailButton);

    detailGroup = new QGroupBox(UiText::filterBase(texts, 21), contentWidget);
    auto* form = new QFormLayout(detailGroup);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // The numbers are text indices for the labels; the rows appear in this order.
    const std::pair<int, QWidget*> details[] = {{22, zoomXSlider},       {23, zoomYSlider},  {24, rotateSlider},
                                                {25, octaveSlider},      {26, persistenceSlider},
                                                {27, cutOffSlider},      {28, gammaSlider},  {29, offsetSlider}};
    for (const auto& [text, control] : details)
        form->addRow(new QLabel(UiText::filterBase(texts, text), detailGroup), control);
    detailGroup->hide();
    column->addWidget(detailGroup);

    column->addWidget(rowWidget(contentWidget, row));
    row->addWidget(new QLabel(UiText::filterBase(texts, 30), contentWidget));
    row->addWidget(variationSlider, 1);

    // Kept in a variable so that label and slider vanish together on grey layers, where runNoise()
    // does not posterize.
    QWidget* posterizeRow = rowWidget(contentWidget, row);
    row->addWidget(posterizeCheck);
    row->addWidget(posterizeStepSlider, 1);
    column->addWidget(posterizeRow);
    posterizeRow->setVisible(colour);
    // Matches the unchecked box; from here on onValueChanged() keeps the two in step.
    posterizeStepSlider->setEnabled(false);

    auto* block = new QWidget(contentWidget);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->addWidget(rowWidget(block, row));
    row->addWidget(new QLabel(UiText::filterBase(texts, 31), block));
    row->addWidget(blendCombo, 1);
    row->addSpacing(4);
    row->addWidget(new QLabel(UiText::filterBase(texts, 32), block));
    row->addWidget(foreColorButton);
    auto* bgLabel = new QLabel(UiText::filterBase(texts, 33), block);
    row->addSpacing(4);
    row->addWidget(bgLabel);
    row->addWidget(bgColorButton);
    // Grey layers have a single colour to edit, so the second button is hidden, and its signals
    // are left unconnected below.
    bgLabel->setVisible(colour);
    bgColorButton->setVisible(colour);
    row->addStretch();
    blockColumn->addWidget(rowWidget(block, row));
    row->addWidget(new QLabel(UiText::filterBase(texts, 34), block));
    row->addWidget(opacitySlider, 1);
    column->addWidget(block);

    auto* tools = new QHBoxLayout;
    QToolButton* toolButtons[3] = {};
    for (int i = 0; i < 3; ++i) {
        toolButtons[i] = new QToolButton(contentWidget);
        toolButtons[i]->setText(UiText::filterBase(texts, 550 + i));
        tools->addWidget(toolButtons[i]);
    }
    column->addLayout(tools);

    connect(presetCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DialogFilterNoisePerlin::onPresetChanged);
    connect(detailButton, &QToolButton::toggled, this, &DialogFilterNoisePerlin::onShowDetailChanged);
    // These sliders share one slot that rereads all the noise controls, so it needs no sender. A
    // new noise slider has to be added here, in onValueChanged(), in toJson() and in fromJson().
    for (WidgetSpinSlider* slider : {zoomXSlider, zoomYSlider, rotateSlider, octaveSlider, persistenceSlider,
                                     cutOffSlider, offsetSlider})
        connect(slider, &WidgetSpinSlider::valueChanged, this, &DialogFilterNoisePerlin::onValueChanged);
    for (WidgetDoubleSpinSlider* slider : {gammaSlider, variationSlider})
        connect(slider, &WidgetDoubleSpinSlider::valueChanged, this, &DialogFilterNoisePerlin::onValueChanged);
    connect(blendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DialogFilterNoisePerlin::onBlendChanged);
    connect(foreColorButton, &WidgetColorButton::colorChanged, this, &DialogFilterNoisePerlin::onColorChanged);
    connect(foreColorButton, &WidgetColorButton::colorChanging, this, &DialogFilterNoisePerlin::onColorChanging);
    connect(opacitySlider, &WidgetSpinSlider::valueChanged, this, &DialogFilterNoisePerlin::onLayerAlphaChanged);
    if (colour) {
        connect(bgColorButton, &WidgetColorButton::colorChanged, this, &DialogFilterNoisePerlin::onBGColorChanged);
        connect(bgColorButton, &WidgetColorButton::colorChanging, this,
                &DialogFilterNoisePerlin::onBGColorChanging);
        connect(posterizeStepSlider, &WidgetSpinSlider::valueChanged, this, &DialogFilterNoisePerlin::onValueChanged);
        // clicked is emitted for the user's clicks but not by setChecked(), so code that sets the
        // box, as fromJson() does, has to call onValueChanged() itself.
        connect(posterizeCheck, &QCheckBox::clicked, this, &DialogFilterNoisePerlin::onValueChanged);
    }
    // The order follows the button texts 550 to 552: random values, copy, paste.
    connect(toolButtons[0], &QToolButton::clicked, this, &DialogFilterNoisePerlin::RandomGen);
    connect(toolButtons[1], &QToolButton::clicked, this, &DialogFilterNoisePerlin::toClipboard);
    connect(toolButtons[2], &QToolButton::clicked, this, &DialogFilterNoisePerlin::fromClipboard);
}

// Asks for a width of 420 and almost no height, leaving the height to the minimum size of the
// layout's contents.
QSize DialogFilterNoisePerlin::sizeHint() const
{
    return QSize(420, 1);
}

vorn::TPerlinParams DialogFilterNoisePerlin::currentParams()
{
    return lastParams();
}

// False without a layer as well as for a grey one, so callers that go on to touch the layer in the
// other branch test it again.
bool DialogFilterNoisePerlin::colourLayer() const
{
    return layer && layer->kind == vorn::kLayer32bpp;
}

// The base test has to come first: it establishes that there is a layer, which the kind tests then
// dereference.
bool DialogFilterNoisePerlin::canApply() const
{
    return DialogFilterBase::canApply() && (layer->kind == vorn::kLayer32bpp || layer->kind == vorn::kLayer8bpp);
}

void DialogFilterNoisePerlin::onValueChanged()
{
    // Copies the noise controls into the shared record, converting to the filter's units: a
    // persistence of 50 becomes 0.5, a cutoff of 135 a contrast of 1.35, and degrees become
    // radians. The posterize controls are not copied; runNoise() and filterValue() read them
    // directly.
    vorn::TPerlinParams& p = lastParams();
    p.scaleX = zoomXSlider->value();
    p.scaleY = zoomYSlider->value();
    p.octaves = octaveSlider->value();
    p.persistence = persistenceSlider->value() / 100.0;
    p.angle = vorn::DegToRad(rotateSlider->value());
    p.zValue = variationSlider->value();
    p.contrast = cutOffSlider->value() / 100.0;
    p.gamma = gammaSlider->value();
    p.brightness = offsetSlider->value();
    posterizeStepSlider->setEnabled(posterizeCheck->isChecked());
    markDirty();
}

// Call it only with a layer bound, since documentWindow is used unchecked. It does not mark the
// preview dirty: blend, opacity and layer colour change how the noise is shown, not the noise
// itself.
void DialogFilterNoisePerlin::layerPropertiesChanged()
{
    if (WindowServices* main = windowServices())
        main->documentChanges().publish(DocumentChanges::LayerProperties);
    // The blend and opacity change the composite, not only the layer's tiles.
    documentWindow->invalidateView();
}

void DialogFilterNoisePerlin::onBlendChanged()
{
    if (!layer)
        return;
    bool isInt = false;
    // With no current row the data is not a number, isInt turns false and the layer falls back to
    // the normal blend.
    const int mode = blendCombo->currentData(Qt::UserRole).toInt(&isInt);
    layer->mode = isInt ? mode : vorn::kBlendNormal;
    layerPropertiesChanged();
}

void DialogFilterNoisePerlin::onLayerAlphaChanged()
{
    if (!layer)
        return;
    // Percent to byte, rounding down: 100 gives 255, 50 gives 127, 0 gives 0. The slider's range
    // of 0 to 100 keeps the result within a byte.
    layer->alpha = static_cast<std::uint8_t>(opacitySlider->value() * 255 / 100);
    layerPropertiesChanged();
}

void DialogFilterNoisePerlin::onColorChanging(QRgb colour)
{
    // One button, two targets: on colour layers the colour is a noise parameter and needs a new
    // preview, on grey layers it belongs to the layer and a repaint is enough.
    if (colourLayer()) {
        lastParams().foreColor = colour;
        markDirty();
    } else if (layer) {
        layer->color = colour;
        layerPropertiesChanged();
    }
}

void DialogFilterNoisePerlin::onColorChanged(QRgb colour)
{
    // On grey layers a final colour does nothing here; the write to the layer happens in
    // onColorChanging() alone.
    if (colourLayer())
        onColorChanging(colour);
}

void DialogFilterNoisePerlin::onBGColorChanging(QRgb colour)
{
    lastParams().backColor = colour;
    markDirty();
}

void DialogFilterNoisePerlin::onBGColorChanged(QRgb colour)
{
    onBGColorChanging(colour);
}

void DialogFilterNoisePerlin::onPresetChanged()
{
    bool isInt = false;
    const int id = presetCombo->currentData(Qt::UserRole).toInt(&isInt);
    // A built-in look travels as JSON text, so it takes the same path as a pasted one. The empty
    // row yields an empty text, and nothing is changed.
    const QString text = isInt ? builtInPreset(id) : QString();
    if (!text.isEmpty())
        fromJson(QJsonDocument::fromJson(text.toUtf8()).object());
}

void DialogFilterNoisePerlin::onShowDetailChanged(bool on)
{
    detailGroup->setVisible(on);
    setGeometry(geometry().adjusted(0, 0, 0, 1));
    // Fits the window to its contents again; otherwise it would keep the taller size after the
    // details are hidden.
    adjustSize();
}

void DialogFilterNoisePerlin::RandomGen()
{
    // The program's one generator, not seeded here.
    auto draw = [] { return vorn::EngineRandom().Next(); };
    // Each draw is folded into the range of its slider: % 2048 + 1 gives 1 to 2048, % 181 - 90
    // gives -90 to 90, and (% 500 + 1) / 100.0 gives 0.01 to 5.00. Variation, colours, blend,
    // opacity and posterizing are left as they are.
    zoomXSlider->setValue(draw() % 2048 + 1);
    zoomYSlider->setValue(draw() % 2048 + 1);
    rotateSlider->setValue(draw() % 181 - 90);
    octaveSlider->setValue(draw() % 16 + 1);
    persistenceSlider->setValue(draw() % 100 + 1);
    cutOffSlider->setValue(draw() % 501);
    gammaSlider->setValue((draw() % 500 + 1) / 100.0);
    offsetSlider->setValue(draw() % 511 - 255);
    // Brings the record in line with all the sliders once the last one is set, whether or not they
    // reported a change themselves.
    onValueChanged();
}

// Dereferences only the image that matches the layer's kind, so the other may be null. The second
// branch takes whatever is not 32bpp and relies on canApply() having admitted no kind but 8bpp.
void DialogFilterNoisePerlin::runNoise(vorn::TiledImage32* image32, vorn::TiledImage8* image8,
                                       const vorn::TFilterContext& context)
{
    const vorn::TPerlinParams params = lastParams();
    if (layer->kind == vorn::kLayer32bpp) {
        vorn::PerlinNoise32(context, *image32, params);
        // Works on the finished noise, so it has to follow PerlinNoise32().
        if (posterizeCheck->isChecked())
            vorn::Posterize32(context, *image32, posterizeStepSlider->value());
    } else {
        vorn::PerlinNoise8(context, *image8, params);
    }
}

void DialogFilterNoisePerlin::previewFilter(vorn::TFilterContext& context)
{
    runNoise(preview32, preview8, context);
}

vorn::TFilterValue DialogFilterNoisePerlin::filterValue() const
{
    // A step of 0 stands for no posterizing and cannot clash with a real one, as the slider starts
    // at 2. Values must come from the same places as in runNoise(), or OK would give a different
    // picture from the preview.
    return vorn::TPerlinNoiseFilter{lastParams(), posterizeCheck->isChecked() ? posterizeStepSlider->value() : 0};
}

void DialogFilterNoisePerlin::accept()
{
    vorn::TEditContext context;
    context.document = documentWindow ? documentWindow->editor().Document() : nullptr;
    context.history = documentWindow ? documentWindow->editor().History() : nullptr;
    // Without a layer, document or history there is no look to record, so the base class finishes
    // alone.
    if (!layer || !context.document || !context.history) {
        DialogFilterBase::accept();
        return;
    }
    // Worked out before the commit starts, so the callback uses the answer as it stood when OK was
    // pressed.
    const bool lookChanged = vorn::LookDiffers(*layer, initial);
    // The base accept() has to run inside this callback: that is how the filter's pixels come
    // under the same undo step as the look. Called afterwards, it would leave the two as separate
    // steps.
    vorn::CommitLayerLookWith(context, initial, canApply(), kGroupName, [&] {
        if (lookChanged) {
            documentWindow->invalidateView();
            if (WindowServices* main = windowServices())
                main->updatePanels(UpdateFlags::NAVI_R);
        }
        DialogFilterBase::accept();
    });
}

void DialogFilterNoisePerlin::reject()
{
    if (layer) {
        // Puts back the three properties the slots may have written, before the base class closes
        // the dialog. The view is invalidated because they affect the composite.
        layer->color = initial.color;
        layer->mode = initial.mode;
        layer->alpha = initial.alpha;
        documentWindow->invalidateView();
    }
    DialogFilterBase::reject();
}

// --- Settings object, presets and clipboard ---------------------------------------------

QString DialogFilterNoisePerlin::settingsKey() const
{
    return DialogFilterBase::settingsKey() + QStringLiteral("DialogFilterNoisePerlin/");
}

QString DialogFilterNoisePerlin::builtInPreset(int id)
{
    for (const BuiltInPreset& preset : kPresets)
        if (preset.id == id)
            return QString::fromUtf8(QJsonDocument(presetObject(preset)).toJson(QJsonDocument::Compact));
    return QString();
}

QJsonObject DialogFilterNoisePerlin::toJson() const
{
    // Read from the controls, not from the record, so the numbers are in slider units and
    // fromJson() can set them back without conversion.
    QJsonObject o{
        {QStringLiteral("x"), zoomXSlider->value()},
        {QStringLiteral("y"), zoomYSlider->value()},
        {QStringLiteral("octaves"), octaveSlider->value()},
        {QStringLiteral("persistence"), persistenceSlider->value()},
        {QStringLiteral("rotate"), rotateSlider->value()},
        {QStringLiteral("z_value"), variationSlider->value()},
        {QStringLiteral("cutoff"), cutOffSlider->value()},
        {QStringLiteral("gamma"), gammaSlider->value()},
        {QStringLiteral("offset"), offsetSlider->value()},
        {QStringLiteral("fore_color"), static_cast<qint64>(foreColorButton->color())},
        {QStringLiteral("bg_color"), static_cast<qint64>(bgColorButton->color())},
        {QStringLiteral("blend"), blendCombo->currentData(Qt::UserRole).toInt()},
        {QStringLiteral("layer_alpha"), opacitySlider->value()},
    };
    // Written only while the box is checked; fromJson() takes a missing key to mean off.
    if (posterizeCheck->isChecked())
        o.insert(QStringLiteral("pStep"), posterizeStepSlider->value());
    return o;
}

void DialogFilterNoisePerlin::fromJson(const QJsonObject& o)
{
    // toInt() falls back to 0 for a missing key and also for a number with a fraction, so 12.5
    // reads as 0, not 12. A slider whose range starts higher then shows its minimum, for example 1
    // for x.
    auto integer = [&o](const char* key) { return o.value(QLatin1String(key)).toInt(0); };
    auto number = [&o](const char* key) { return o.value(QLatin1String(key)).toDouble(0); };
    // A preset may hold any number: the conversions saturate, and the
    // controls then hold each value to its range.
    auto nearest = [](double v) { return vorn::SaturatingTruncToInt(std::round(v)); };
    int x, y, octaves, persistence, rotate, cutoff, offset;
    double zValue, gamma;
    // The presence of denom_x selects a second form of the object, in filter units: a persistence
    // of 0.5 becomes 50, and an xy_rad of 0.5236 becomes 30 degrees. Blend, opacity, colours and
    // pStep are read the same way for both forms.
    if (o.contains(QStringLiteral("denom_x"))) {
        x = vorn::SaturatingTruncToInt(number("denom_x"));
        y = vorn::SaturatingTruncToInt(number("denom_y"));
        octaves = integer("octaves");
        persistence = nearest(number("persistence") * 100);
        rotate = nearest(vorn::RadToDeg(number("xy_rad")));
        zValue = number("z_value");
        cutoff = nearest(number("cutoff") * 100);
        gamma = number("gamma");
        offset = integer("offset");
    } else {
        x = integer("x");
        y = integer("y");
        octaves = integer("octaves");
        persistence = integer("persistence");
        rotate = integer("rotate");
        zValue = number("z_value");
        cutoff = integer("cutoff");
        gamma = number("gamma");
        offset = integer("offset");
    }
    bool posterize = false;
    int step = 8;
    if (o.contains(QStringLiteral("pStep"))) {
        step = integer("pStep");
        // 256 also means off. Other steps switch posterizing on and are capped at the slider's
        // maximum, so 100 becomes 64.
        posterize = step != 256;
        if (posterize)
            step = std::min(step, 64);
    }
    // All noise values were read into locals beforehand, so a slot fired halfway through can store
    // a mixed record but cannot disturb what is still to be set.
    variationSlider->setValue(zValue);
    zoomXSlider->setValue(x);
    zoomYSlider->setValue(y);
    rotateSlider->setValue(rotate);
    octaveSlider->setValue(octaves);
    persistenceSlider->setValue(persistence);
    cutOffSlider->setValue(cutoff);
    gammaSlider->setValue(gamma);
    offsetSlider->setValue(offset);
    posterizeCheck->setChecked(posterize);
    posterizeStepSlider->setValue(step);
    // Stores the complete set, replacing whatever a slot stored on the way, and updates the step
    // slider's enabled state, since setChecked() does not emit clicked.
    onValueChanged();

    // An unknown blend id keeps the current row, and onBlendChanged() then writes that row's mode
    // to the layer.
    const int blendRow = blendCombo->findData(integer("blend"), Qt::UserRole, Qt::MatchExactly);
    if (blendRow >= 0)
        blendCombo->setCurrentIndex(blendRow);
    onBlendChanged();
    // A missing layer_alpha reads as 0 and makes the layer fully transparent.
    opacitySlider->setValue(integer("layer_alpha"));
    onLayerAlphaChanged();
    foreColorButton->setColor(colourOf(o.value(QStringLiteral("fore_color"))));
    onColorChanging(foreColorButton->color());
    onColorChanged(foreColorButton->color());
    // On grey layers the background colour in the object is ignored, and the record keeps the one
    // it had.
    if (colourLayer()) {
        bgColorButton->setColor(colourOf(o.value(QStringLiteral("bg_color"))));
        lastParams().backColor = bgColorButton->color();
        markDirty();
    }
}

QString DialogFilterNoisePerlin::defaultPresetNote() const
{
    // Names the settings that lie outside the noise values, one per line: blend mode, opacity in
    // percent and, if switched on, the posterize step.
    const AppContext* texts = AppContext::instance();
    QString note = UiText::filterBase(texts, 31) + QStringLiteral(": ") + blendCombo->currentText() +
                   QLatin1Char('\n') + UiText::filterBase(texts, 34) + QStringLiteral(": ") +
                   QString::number(opacitySlider->value()) + QLatin1Char('%');
    if (posterizeCheck->isChecked())
        note += QLatin1Char('\n') + UiText::filterBase(texts, 1) + QStringLiteral(": ") +
                QString::number(posterizeStepSlider->value());
    return note;
}

bool DialogFilterNoisePerlin::parseClipboardText(const QString& text, QJsonObject& object)
{
    const int first = text.indexOf(QLatin1Char('{'));
    const int last = text.lastIndexOf(QLatin1Char('}'));
    // Covers a missing brace, a closing brace before the opening one, and the bare "{}", where
    // last is first + 1. An empty object would otherwise reset the values just as unusable text
    // would.
    if (first < 0 || last <= first + 1)
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.mid(first, last - first + 1).toUtf8(), &error);
    // Text that is not one settings object would set every value to its
    // minimum and the layer's opacity to 0: it is ignored instead.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // Assigned only on success, so after a false return the caller's object is as it was.
    object = document.object();
    return true;
}

void DialogFilterNoisePerlin::toClipboard()
{
    // The text line after the object is dropped again by parseClipboardText(), which cuts at the
    // last "}". A translation of text 553 must therefore not contain that character.
    const QString text = QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact)) +
                         QLatin1Char('\n') + UiText::filterBase(AppContext::instance(), 553);
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void DialogFilterNoisePerlin::fromClipboard()
{
    QJsonObject object;
    // Text that does not parse leaves controls, record and layer untouched.
    if (parseClipboardText(QApplication::clipboard()->text(QClipboard::Clipboard), object))
        fromJson(object);
}
