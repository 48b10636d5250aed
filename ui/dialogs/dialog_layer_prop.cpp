/*
 * Edits a layer's properties, trying some of them on the layer itself while the dialog is open.
 * The constructor takes a snapshot of the starting values and builds only the rows that suit the
 * layer's kind, leaving the other widget pointers null. Handlers for effect, width and strength
 * change the layer, rebuild its levels, call the refresh callback and set an edited flag. On OK,
 * choice() starts from the snapshot and replaces just what those flags and the remaining controls
 * report as changed.
 */
#include "ui/dialogs/dialog_layer_prop.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/kit/panel_context.h"
#include "ui/dialogs/widget_color_choosers.h"
#include "ui/kit/widget_image.h"

#include "engine/document/manga_layer.h"
#include "engine/image/image32.h"
#include "engine/support/interface_style.h"
#include "platform/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

RememberedDialogPosition layerPropPosition;

QString propText(int id)
{
    return UiText::layerProperty(AppContext::instance(), id);
}

// Effects 1 and 2 use the edge width and strength; for other values both rows are greyed out.
bool hasEdge(int effect)
{
    return effect == 1 || effect == 2;
}

} // namespace

int DialogLayerProp::strengthPercent(int edgeAlpha)
{
    // Rounds up, so an alpha above 0 never shows as 0 percent. Together with edgeAlphaOfPercent it
    // is no exact round trip: alpha 128 shows as 51 percent, and 51 percent gives alpha 131.
    return std::clamp(static_cast<int>(std::ceil(edgeAlpha / 2.55)), 0, 100);
}

int DialogLayerProp::edgeAlphaOfPercent(int percent)
{
    return std::clamp(static_cast<int>(std::ceil(std::clamp(percent, 0, 100) * 2.55)), 0, 255);
}

// The layer is held by reference and changed in place, so it must outlive the dialog.
DialogLayerProp::DialogLayerProp(const vorn::CImage32& preview, vorn::CMangaLayer& layer,
                                 std::function<void()> refresh, QWidget* parent)
    : PlacedDialog(&layerPropPosition, parent), layer_(layer), refresh_(std::move(refresh))
{
    removeContextHelpButton(this);
    setWindowTitle(propText(2));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

    // Taken before any control can write to the layer; choice() depends on these being the values
    // at opening.
    original_.name = QString::fromStdWString(layer.name);
    original_.draft = layer.draft != 0;
    original_.color = layer.color;
    original_.effect = layer.effect;
    original_.edgeWidth = layer.wcEdgePx;
    original_.edgeAlpha = layer.wcEdgeAlpha;

    auto* box = new QVBoxLayout(this);
    auto* image = new WidgetImage(preview, this);
    box->addWidget(image, 0, Qt::AlignHCenter | Qt::AlignVCenter);

    auto row = [box](QWidget* left, QWidget* right, int leftStretch = 1, int rightStretch = 2) {
        auto* line = new QHBoxLayout;
        line->addWidget(left, leftStretch);
        line->addWidget(right, rightStretch);
        box->addLayout(line);
        return line;
    };

    nameEdit = new QLineEdit(original_.name, this);
    row(new QLabel(propText(0), this), nameEdit);

    const int kind = static_cast<int>(layer.kind);
    // For other kinds and for masks colourChooser stays null, which color(), choice() and
    // syncColorFromLayer() check for.
    if ((kind == vorn::kLayer1bpp || kind == vorn::kLayer8bpp) && !layer.masking) {
        auto* label = new QLabel(propText(3), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        colourChooser = new WidgetColorLayer(this);
        row(label, colourChooser);
    }

    draftBox = new QCheckBox(propText(1), this);
    draftBox->setChecked(original_.draft);
    row(new QLabel(this), draftBox);

    if (kind == vorn::kLayer32bpp) {
        effectCombo = new QComboBox(this);
        effectCombo->addItems({propText(12), propText(13), propText(14)});
        // An effect outside 0 to 2 shows as the nearest entry, but the layer keeps its value
        // unless the user picks one.
        effectCombo->setCurrentIndex(std::clamp(layer.effect, 0, 2));
        // activated fires only on a user's pick, so setting the index in code does not mark the
        // effect as edited. Picking the current entry again does.
        connect(effectCombo, QOverload<int>::of(&QComboBox::activated), this, &DialogLayerProp::onComboEffect);
        row(new QLabel(propText(11), this), effectCombo);

        edgeWidthBar = new QSlider(Qt::Horizontal, this);
        edgeWidthBar->setRange(1, 10);
        edgeWidthBar->setPageStep(1);
        edgeWidthBar->setValue(1);
        edgeWidthLabel = new QLabel(this);
        edgeWidthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* widthRow = new QHBoxLayout;
        widthRow->addWidget(new QLabel(this), 4);
        widthRow->addWidget(edgeWidthBar, 7);
        widthRow->addWidget(edgeWidthLabel, 1);
        box->addLayout(widthRow);
        // Dragging only updates the label; the costly rebuild waits for the release.
        connect(edgeWidthBar, &QSlider::sliderMoved, this, &DialogLayerProp::onEdgeWidthMoved);
        connect(edgeWidthBar, &QSlider::sliderReleased, this, &DialogLayerProp::onEdgeWidthReleased);
        // Keyboard and wheel steps change the value without a release.
        connect(edgeWidthBar, &QSlider::actionTriggered, this, [this](int) {
            // The signal comes before the slider's value has been updated, so the handler is
            // queued and reads the new value. During a drag the check skips it, which avoids a
            // rebuild for each move.
            if (!edgeWidthBar->isSliderDown())
                QMetaObject::invokeMethod(this, &DialogLayerProp::onEdgeWidthReleased, Qt::QueuedConnection);
        });

        auto* strengthLabel = new QLabel(propText(15), this);
        strengthLabel->setIndent(20);
        strengthSlider = new QSlider(Qt::Horizontal, this);
        strengthSlider->setRange(0, 100);
        strengthSlider->setValue(100);
        strengthEdit = new QLineEdit(this);
        strengthEdit->setAlignment(Qt::AlignRight);
        strengthEdit->setValidator(new QIntValidator(0, 100, strengthEdit));
        auto* strengthRow = new QHBoxLayout;
        strengthRow->addWidget(strengthLabel, 2);
        strengthRow->addWidget(strengthSlider, 3);
        strengthRow->addWidget(strengthEdit, 1);
        box->addLayout(strengthRow);
        connect(strengthSlider, &QSlider::valueChanged, this, &DialogLayerProp::onStrengthSliderChanged);
        // textEdited reports typing only, so text set from code does not come back as an edit.
        connect(strengthEdit, &QLineEdit::textEdited, this, &DialogLayerProp::onStrengthTextEdited);

        // Loads the layer's real values over the placeholders above. Both rows block slider
        // signals, so this is not taken for an edit.
        updateEdgeWidthRow();
        updateEdgeAlphaRow();
    }

    box->addStretch();
    box->addWidget(newOkCancelButtons(this));
}

QSize DialogLayerProp::sizeHint() const
{
    return QSize(static_cast<int>(320 * vorn::UiScale()), 1);
}

LayerPropertiesChoice DialogLayerProp::choice() const
{
    LayerPropertiesChoice c = original_;
    // An empty name leaves the layer's name as it was.
    if (!nameEdit->text().isEmpty())
        c.name = nameEdit->text();
    c.draft = draftBox->isChecked();
    // The chooser writes only picks into the layer, so a colour that still
    // equals the one at opening was not picked and is kept bit for bit.
    if (colourChooser && layer_.color != original_.color)
        c.color = color();
    // The flags are set only by handlers of the 32-bit controls, so these pointers are valid
    // whenever a flag is true.
    if (effectEdited_)
        c.effect = effectCombo->currentIndex();
    // Reading the slider without the flag could alter an untouched layer: a width of 14 sits at 10
    // on the bar.
    if (widthEdited_)
        c.edgeWidth = edgeWidthBar->value();
    // What OK stores is what the live change showed.
    if (strengthEdited_)
        c.edgeAlpha = edgeAlphaOfPercent(strengthSlider->value());
    return c;
}

vorn::TBpp32 DialogLayerProp::color() const
{
    if (!colourChooser)
        return 0xff000000u;
    return colourChooser->picker()->model.GetSelectedColor() | 0xff000000u;
}

void DialogLayerProp::syncColorFromLayer()
{
    if (colourChooser)
        colourChooser->picker()->syncFromSource();
}

void DialogLayerProp::updateEdgeWidthRow()
{
    if (!edgeWidthBar)
        return;
    // Reads the effect from the layer and not from the combo, so it must run after SetEdgeEffect.
    const bool on = hasEdge(layer_.effect);
    edgeWidthBar->setEnabled(on);
    edgeWidthLabel->setEnabled(on);
    if (on) {
        const QSignalBlocker block(edgeWidthBar);
        edgeWidthBar->setValue(std::clamp(static_cast<int>(layer_.wcEdgePx), 1, 10));
        edgeWidthLabel->setText(QStringLiteral("%1 px").arg(edgeWidthBar->value(), 2));
    } else {
        edgeWidthLabel->setText(QStringLiteral("---"));
    }
}

void DialogLayerProp::updateEdgeAlphaRow()
{
    if (!strengthSlider)
        return;
    const bool on = hasEdge(layer_.effect);
    strengthSlider->setEnabled(on);
    strengthEdit->setEnabled(on);
    if (!on) {
        strengthEdit->setText(QStringLiteral("---"));
        return;
    }
    const int percent = strengthPercent(layer_.wcEdgeAlpha);
    // Without the blocker, setValue would reach applyStrength, mark the strength as edited and
    // replace alpha 128 by 131.
    const QSignalBlocker a(strengthSlider);
    const QSignalBlocker b(strengthEdit);
    strengthSlider->setValue(percent);
    strengthEdit->setText(QString::number(percent));
}

void DialogLayerProp::onComboEffect(int index)
{
    effectEdited_ = true;
    {
        // The inner block ends the wait cursor before the canvas is refreshed.
        const vorn::CWaitCursorScope wait;
        // The combo's index is the effect number itself, which hasEdge also relies on.
        layer_.SetEdgeEffect(index);
        layer_.RebuildLevels();
    }
    liveChanged();
    updateEdgeWidthRow();
    updateEdgeAlphaRow();
    update();
}

void DialogLayerProp::onEdgeWidthMoved(int value)
{
    if (edgeWidthBar->isEnabled())
        edgeWidthLabel->setText(QStringLiteral("%1 px").arg(value, 2));
}

void DialogLayerProp::onEdgeWidthReleased()
{
    if (!edgeWidthBar->isEnabled())
        return;
    const int value = edgeWidthBar->value();
    edgeWidthLabel->setText(QStringLiteral("%1 px").arg(value, 2));
    // A click that leaves the width as it was causes no rebuild and does not count as an edit.
    if (value == layer_.wcEdgePx)
        return;
    widthEdited_ = true;
    {
        const vorn::CWaitCursorScope wait;
        layer_.SetEdgeWidth(value);
        layer_.RebuildLevels();
    }
    liveChanged();
}

void DialogLayerProp::onStrengthSliderChanged(int value)
{
    const QSignalBlocker block(strengthEdit);
    strengthEdit->setText(QString::number(value));
    applyStrength(value);
}

void DialogLayerProp::onStrengthTextEdited(const QString& text)
{
    bool ok = false;
    // Typing 150 applies 100. Empty text applies 0 but stays empty, since only the slider follows.
    const int value = std::clamp(text.toInt(&ok, 10), 0, 100);
    // Keeps the slider from writing its number back into the edit during typing and from applying
    // the strength twice.
    const QSignalBlocker block(strengthSlider);
    strengthSlider->setValue(ok ? value : 0);
    applyStrength(strengthSlider->value());
}

// Reached from both strength controls. Unlike the width, it rebuilds the levels at each slider
// step, also during a drag.
void DialogLayerProp::applyStrength(int percent)
{
    if (!strengthSlider->isEnabled())
        return;
    strengthEdited_ = true;
    {
        const vorn::CWaitCursorScope wait;
        // choice() uses the same conversion, so the stored alpha equals the one on the canvas.
        layer_.SetEdgeAlpha(edgeAlphaOfPercent(percent));
        layer_.RebuildLevels();
    }
    liveChanged();
    update();
}

void DialogLayerProp::liveChanged()
{
    // Calling an empty std::function would throw.
    if (refresh_)
        refresh_();
}

void DialogLayerProp::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    nameEdit->setFocus(Qt::OtherFocusReason);
    // Selecting the name lets the first keystroke replace it.
    nameEdit->selectAll();
}

bool runLayerPropertiesDialog(QWidget* parent, const vorn::CImage32& preview, vorn::CMangaLayer& layer,
                              LayerPropertiesChoice& choice)
{
    DialogLayerProp dialog(preview, layer, [] {
        // Looked up at each refresh, as there may be no active window.
        if (DocumentWindow* window = activeDocumentWindow())
            window->invalidateView();
    }, parent);
    dialog.syncColorFromLayer();
    // On cancel `choice` is left alone, but live changes are still on the layer; undoing them is
    // the caller's part.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}
