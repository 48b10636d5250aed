/*
 * Keeps the picker, the R, G and B fields and the swatches in step with one foreground colour,
 * which lives in the engine's tool settings and not in the widgets. An edit is written to those
 * settings first, and the other views then read it back, mostly through syncColor of the
 * registered WidgetColor. The dock becomes reachable that way once attachTo has registered it;
 * code that looks the panel up copes with null. Signals from the picker and the fields are relayed
 * upwards by the dock.
 */
#include "ui/panels/widget_color.h"

#include "ui/kit/panel_context.h"
#include "ui/panels/widget_palette.h"

#include "app/app_context.h"
#include "ui/kit/window_services.h"
#include "ui/kit/document_changes.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/support/interface_style.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Dereferences the engine context and its tools unchecked, so both must exist before these widgets
// paint or handle input.
vorn::CToolSettings& toolSettings()
{
    return *vorn::GetEngineContext()->tools;
}

WidgetColor* colourPanel()
{
    return panelRegistry().colorPanel;
}

// The cast drops the fraction: 55 at a scale of 1.25 is 68.75 and gives 68.
int scaled(double size)
{
    return static_cast<int>(size * vorn::UiScale());
}

// Does nothing while no colour panel is registered, as during the dock's own construction.
void updateInfoFields()
{
    if (WidgetColor* panel = colourPanel())
        panel->info->updateControl();
}

} // namespace

// --- The dock's picker ------------------------------------------------------------------

WidgetColorGradImage::WidgetColorGradImage(QWidget* parent) : WidgetColorGradBase(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

void WidgetColorGradImage::paintEvent(QPaintEvent* event)
{
    WidgetColorGradBase::paintEvent(event);
    QPainter painter(this);
    model.View().DrawAt(&painter, 0, 0);
}

void WidgetColorGradImage::resizeEvent(QResizeEvent* event)
{
    WidgetColorGradBase::resizeEvent(event);
    if (!model.IsInitialised())
        updateInfoFields();
}

// Emits no signal itself, so following a colour set elsewhere is not reported as a choice made in
// the picker.
void WidgetColorGradImage::syncFromSource()
{
    model.LocateColor(toolSettings().ForeColor());
    repaint();
}

void WidgetColorGradImage::takeSelectedColour()
{
    // The settings are written before updateInfoFields, which reads the colour back from them. The
    // marker is not located again, since the colour came from the model's own selection.
    toolSettings().SetForeColor(model.GetSelectedColor());
    repaint();
    updateInfoFields();
    emit colorChanged();
}

void WidgetColorGradImage::onPointerPressed()
{
    // Without a drag in progress no colour is taken, but the press is still reported.
    if (model.IsDragging())
        takeSelectedColour();
    emit mousePressed();
}

void WidgetColorGradImage::onPointerMoved()
{
    if (model.IsDragging())
        takeSelectedColour();
    emit mouseMoved();
}

void WidgetColorGradImage::onPointerReleased()
{
    // Sent on release whether or not a colour was dragged. The steps during a drag are reported by
    // colorChanged.
    emit foreColourChosen();
    emit mouseReleased();
}

void WidgetColorGradImage::rebuildPicker()
{
    // After a rebuild the model has to find the foreground colour again, which syncFromSource
    // does. If it is still not initialised, only the fields are refreshed.
    model.Rebuild(width(), height());
    if (model.IsInitialised())
        syncFromSource();
    else
        updateInfoFields();
}

// --- Swatches -----------------------------------------------------------------------------

WidgetForeBG::WidgetForeBG(QWidget* parent) : QWidget(parent), image(scaled(30), scaled(30))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetForeBG::sizeHint() const
{
    return QSize(30, 30);
}

void WidgetForeBG::paintEvent(QPaintEvent*)
{
    image.Fill(windowColour(*this));
    const vorn::CToolSettings& tools = toolSettings();
    // The division comes first and is an integer one: for a width of 30, 30 / 4 * 3 is 21, not 22.
    vorn::DrawForeBackSwatches(image, tools.ForeColor(), tools.BackColor(), image.width, image.width / 4 * 3,
                               !tools.transparentColor);
    // Applied to the finished picture, so the colours in the tool settings stay unconverted.
    applyViewColorProfile(activeDocumentWindow(), image);
    QPainter painter(this);
    image.DrawAt(&painter, 0, 0);
}

void WidgetForeBG::mousePressEvent(QMouseEvent*)
{
    vorn::CToolSettings& tools = toolSettings();
    // While transparent drawing is on, a click only turns it off: the colours are not swapped and
    // no choice is signalled. The next click swaps them.
    if (tools.transparentColor) {
        tools.transparentColor = false;
        if (WidgetColor* panel = colourPanel())
            panel->repaintPickers();
        return;
    }
    tools.SwapColors();
    if (WidgetColor* panel = colourPanel())
        panel->syncColor();
    emit foreColourChosen();
    update();
}

WidgetToumei::WidgetToumei(QWidget* parent) : QWidget(parent), image(scaled(30), scaled(30))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetToumei::sizeHint() const
{
    return QSize(scaled(30), scaled(30));
}

void WidgetToumei::paintEvent(QPaintEvent*)
{
    image.Fill(windowColour(*this));
    vorn::DrawTransparentSwatch(image, 4, toolSettings().transparentColor, 8);
    QPainter painter(this);
    image.DrawAt(&painter, 0, 0);
}

void WidgetToumei::mousePressEvent(QMouseEvent*)
{
    toolSettings().transparentColor = true;
    // repaintPickers reaches this swatch too, through the info column, so a separate update is
    // needed only without a panel.
    if (WidgetColor* panel = colourPanel())
        panel->repaintPickers();
    else
        update();
}

// --- Fields ---------------------------------------------------------------------------------

WidgetColorInfo::WidgetColorInfo(QWidget* parent) : QWidget(parent)
{
    redLabel = new QLabel(QStringLiteral("R"), this);
    greenLabel = new QLabel(QStringLiteral("G"), this);
    blueLabel = new QLabel(QStringLiteral("B"), this);
    // The upper bound is above 255 so that a value such as 300 can be typed; editChannel then
    // clamps it.
    validator = new QIntValidator(0, 9999, this);
    red = new QLineEdit(QStringLiteral("0"), this);
    green = new QLineEdit(QStringLiteral("0"), this);
    blue = new QLineEdit(QStringLiteral("0"), this);
    foreBack = new WidgetForeBG(this);
    transparent = new WidgetToumei(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* swatches = new QHBoxLayout;
    swatches->addWidget(foreBack);
    swatches->addWidget(transparent);
    layout->addLayout(swatches);
    const struct {
        QLabel* label;
        QLineEdit* edit;
        void (WidgetColorInfo::*slot)();
    } rows[] = {{redLabel, red, &WidgetColorInfo::onEditRed},
                {greenLabel, green, &WidgetColorInfo::onEditGreen},
                {blueLabel, blue, &WidgetColorInfo::onEditBlue}};
    for (const auto& row : rows) {
        row.edit->setValidator(validator);
        auto* line = new QHBoxLayout;
        line->addWidget(row.label);
        line->addWidget(row.edit);
        layout->addLayout(line);
        // textEdited fires for typing but not for setText, so updateControl can refill the fields
        // without re-entering editChannel.
        connect(row.edit, &QLineEdit::textEdited, this, row.slot);
    }
    layout->addStretch();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    connect(foreBack, &WidgetForeBG::foreColourChosen, this, &WidgetColorInfo::foreColourChosen);
    // Gives the column and swatches their first sizes by the same path that a later change of
    // scale takes.
    onUiPixelRatioChanged();
}

QSize WidgetColorInfo::sizeHint() const
{
    return QSize(scaled(55), 1);
}

int WidgetColorInfo::minimumPanelWidth()
{
    return scaled(60) + 20;
}

void WidgetColorInfo::updateControl()
{
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    const vorn::TBpp32 c = toolSettings().ForeColor();
    red->setText(QString::number((c >> 16) & 0xff));
    green->setText(QString::number((c >> 8) & 0xff));
    blue->setText(QString::number(c & 0xff));
    repaint();
}

// Replaces one 8-bit channel of the foreground colour, at bit `shift`, with the typed number
// clamped to 0..255. Text that is not a number, such as an emptied field, changes nothing. For
// green (shift 8) with 0xff102030 and 300 typed, the value becomes 255, the kept bits are
// 0xff100030 and the result is 0xff10ff30. The sync afterwards rewrites the field, so it then
// reads 255.
void WidgetColorInfo::editChannel(const QLineEdit* edit, int shift)
{
    bool ok = false;
    const int typed = edit->text().toInt(&ok, 10);
    if (!ok)
        return;
    const auto v = static_cast<vorn::TBpp32>(std::max(0, std::min(typed, 255)));
    vorn::CToolSettings& tools = toolSettings();
    const vorn::TBpp32 kept = tools.ForeColor() & ~(vorn::TBpp32{0xff} << shift);
    // The top byte is set to 0xff whatever it held before, so an edited colour is opaque.
    tools.SetForeColor(kept | (v << shift) | 0xff000000u);
    if (WidgetColor* panel = colourPanel())
        panel->syncColor();
    else
        updateControl();
    emit foreColourChosen();
}

void WidgetColorInfo::onEditRed()
{
    editChannel(red, 16);
}

void WidgetColorInfo::onEditGreen()
{
    editChannel(green, 8);
}

void WidgetColorInfo::onEditBlue()
{
    editChannel(blue, 0);
}

void WidgetColorInfo::onUiPixelRatioChanged()
{
    setMinimumWidth(minimumPanelWidth());
    // Widgets and their images get the same side length; the images are drawn at 0, 0 without
    // scaling and would otherwise be cut off or leave a gap.
    const int s = scaled(30);
    for (QWidget* swatch : {static_cast<QWidget*>(foreBack), static_cast<QWidget*>(transparent)})
        swatch->setFixedSize(s, s);
    (void)foreBack->image.Resize(s, s);
    (void)transparent->image.Resize(s, s);
}

void WidgetColorInfo::repaintSwatches()
{
    foreBack->repaint();
    transparent->repaint();
}

// --- The dock -----------------------------------------------------------------------------

WidgetColor::WidgetColor(QWidget* parent) : QWidget(parent)
{
    info = new WidgetColorInfo(this);
    picker = new WidgetColorGradImage(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Stretch 1 against 100 gives nearly all spare width to the picker.
    layout->addWidget(info, 1);
    layout->addWidget(picker, 100);
    // Must come after the layout is installed, because keepInfoWhole reads its margins.
    keepInfoWhole();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(picker, &WidgetColorGradImage::mouseMoved, this, &WidgetColor::mouseMoved);
    connect(picker, &WidgetColorGradImage::mousePressed, this, &WidgetColor::mousePressed);
    connect(picker, &WidgetColorGradImage::mouseReleased, this, &WidgetColor::mouseReleased);
    connect(picker, &WidgetColorGradImage::colorChanged, this, &WidgetColor::colorChanged);
    connect(picker, &WidgetColorGradImage::foreColourChosen, this, &WidgetColor::foreColourChosen);
    connect(info, &WidgetColorInfo::foreColourChosen, this, &WidgetColor::foreColourChosen);
}

WidgetColor::~WidgetColor()
{
    if (panelRegistry().colorPanel == this)
        panelRegistry().colorPanel = nullptr;
}

QSize WidgetColor::sizeHint() const
{
    return QSize(scaled(200), scaled(120));
}

void WidgetColor::syncColor()
{
    picker->syncFromSource();
    info->updateControl();
}

// Repaints without locating the colour or refilling the fields. It serves changes of appearance,
// such as switching transparent drawing; a changed colour needs syncColor.
void WidgetColor::repaintPickers()
{
    info->repaintSwatches();
    picker->repaint();
}

void WidgetColor::setPickerType(int type)
{
    // The type is set before the rebuild so that the new picture is made for it; rebuildPicker
    // then finds the current colour in it.
    picker->model.SetPickerType(type);
    picker->rebuildPicker();
}

// Takes the palette list's active colour as the foreground colour. Without a palette panel or its
// list, the colour stays as it is. No foreColourChosen is emitted here.
void WidgetColor::onColorChanged()
{
    WidgetPalette* palette = panelRegistry().palettePanel;
    if (!palette || !palette->list)
        return;
    toolSettings().SetForeColor(palette->list->activeColor);
    syncColor();
}

void WidgetColor::onUiPixelRatioChanged()
{
    info->onUiPixelRatioChanged();
    // The swatches have just changed size, and the least height depends on them.
    keepInfoWhole();
}

void WidgetColor::keepInfoWhole()
{
    // 90 pixels, or what the swatches and the three fields need. The layout
    // ignores the column's height (it never asks the dock for more), so the
    // least height is kept here: squeezed below it, the fields ran over the
    // swatches and cut their letters.
    const QMargins margins = layout()->contentsMargins();
    // A column needing 100 pixels with margins of 2 and 2 gives 104, while one needing 60 gives 64
    // and is raised to 90.
    setMinimumHeight(std::max(90, info->layout()->minimumSize().height() + margins.top() + margins.bottom()));
}

void WidgetColor::attachTo(WindowServices& main)
{
    panelRegistry().colorPanel = this;
    // Passing `this` as the context ends the connection when the panel is destroyed, so the lambda
    // cannot run on a dead panel.
    connect(&main.documentChanges(), &DocumentChanges::changed, this, [this](DocumentChanges::Changes changes) {
        // The changes are flags, so one notification can trigger both branches. A change of
        // document counts here because the colour swatches are drawn through the active window's
        // colour profile.
        if (changes & (DocumentChanges::ColourPickers | DocumentChanges::Document))
            repaintPickers();
        if (changes & DocumentChanges::ForeColour)
            syncColor();
    });
}

QWidget* createColorDockPanel(WindowServices& main)
{
    // Created without a parent, so the caller has to give it one or delete it.
    auto* dock = new WidgetColor;
    dock->attachTo(main);
    return dock;
}
