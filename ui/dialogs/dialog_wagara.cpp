/*
 * Fills the active layer with a repeating pattern built from a type, a size, an angle, a density
 * and two colours. filterValue() gathers the controls into one filter value that both the preview
 * and OK use, so the two agree. Slider moves only restart a stillness timer, and timerEvent()
 * redraws once they rest; the combo, the check box and the colour buttons redraw at once. Type,
 * size and density are written to statics as they change and seed the next dialog, while the
 * colours come from the tool settings at every show.
 */
#include "ui/dialogs/dialog_wagara.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/filter_pattern.h"
#include "engine/filter/pattern_tiles.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/pattern_preview.h"
#include "engine/view/tool_controller.h"
#include "l10n/uitext.h"
#include "platform/random15.h"
#include "ui/kit/widget_processing.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimerEvent>

#include <utility>

int DialogWagara::lastType = 0;
int DialogWagara::lastSize = 32;
int DialogWagara::lastDensity = 40;
RememberedDialogPosition DialogWagara::lastPosition;

namespace wagara_dialog {

// How long the sliders must rest, in milliseconds, before the preview is redrawn.
constexpr unsigned kStillMs = 500;
// Index in the type combo, whose entries follow the text numbers from 1500; this one is text 1509.
// Reordering the entries means changing it too.
constexpr int kPolkaDot = 9;

// One random channel 0..254 (never full).
vorn::TBpp32 randomChannels(vorn::TBpp32 colour)
{
    const vorn::TBpp32 r = static_cast<vorn::TBpp32>(vorn::Random15() % 255);
    const vorn::TBpp32 g = static_cast<vorn::TBpp32>(vorn::Random15() % 255);
    const vorn::TBpp32 b = static_cast<vorn::TBpp32>(vorn::Random15() % 255);
    // The top byte keeps the old alpha, so an opaque colour stays opaque: 0xff000000 with channels
    // 16, 32 and 254 becomes 0xff1020fe.
    return (colour & 0xff000000u) | (r << 16) | (g << 8) | b;
}

} // namespace wagara_dialog

DialogWagara::DialogWagara(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    auto addSliderRow = [&](int text, int minimum, int maximum, int value, QSlider*& slider, QLabel*& label,
                            QLabel** caption) {
        auto* row = new QHBoxLayout;
        slider = new QSlider(Qt::Horizontal);
        // The range has to come before the value: a new slider runs from 0 to 99 and would cut a
        // remembered size of 200 down to 99.
        slider->setRange(minimum, maximum);
        slider->setValue(value);
        label = new QLabel;
        auto* name = new QLabel(UiText::general(texts, text));
        if (caption)
            *caption = name;
        row->addWidget(name, 1);
        row->addWidget(slider, 3);
        row->addWidget(label, 1);
        layout->addLayout(row);
    };
    auto* typeRow = new QHBoxLayout;
    typeCombo = new QComboBox;
    for (int i = 0; i < vorn::kWagaraCount; ++i)
        typeCombo->addItem(UiText::general(texts, 1500 + i));
    // The index is bounded because an index outside the list would leave the combo without a
    // selection.
    typeCombo->setCurrentIndex(qBound(0, lastType, vorn::kWagaraCount - 1));
    typeRow->addWidget(new QLabel(UiText::general(texts, 1551)), 1);
    typeRow->addWidget(typeCombo, 4);
    layout->addLayout(typeRow);
    addSliderRow(1552, 8, 512, lastSize, sizeSlider, sizeLabel, nullptr);
    addSliderRow(1557, -180, 180, 0, angleSlider, angleLabel, nullptr);
    // Only this row hands out its caption, since enableDensity() greys it together with the slider
    // and the number.
    addSliderRow(1556, 0, 100, lastDensity, densitySlider, densityLabel, &densityText);
    transparentCheck = new QCheckBox(UiText::general(texts, 1553));
    layout->addWidget(transparentCheck);
    auto* colourRow = new QHBoxLayout;
    exchangeButton = new QPushButton(UiText::general(texts, 1554));
    randomButton = new QPushButton(UiText::general(texts, 1555));
    colourRow->addWidget(exchangeButton);
    colourRow->addWidget(randomButton);
    colourRow->addStretch();
    layout->addLayout(colourRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    setLayout(layout);
    // Nothing is connected yet, so the initial state of the density row and, further down, the
    // labels must be set by direct calls.
    enableDensity();

    connect(sizeSlider, &QSlider::valueChanged, this, &DialogWagara::onSizeChange);
    connect(angleSlider, &QSlider::valueChanged, this, &DialogWagara::onRotChange);
    connect(densitySlider, &QSlider::valueChanged, this, &DialogWagara::onDensityChange);
    // activated is emitted for a choice by the user only, not for setCurrentIndex(), so code that
    // changes the index must call enableDensity() and updatePreview() itself.
    connect(typeCombo, QOverload<int>::of(&QComboBox::activated), this, &DialogWagara::onComboType);
    connect(transparentCheck, &QCheckBox::clicked, this, &DialogWagara::onCheckTransparent);
    connect(exchangeButton, &QPushButton::clicked, this, &DialogWagara::onButtonExchange);
    connect(randomButton, &QPushButton::clicked, this, &DialogWagara::onButtonRandom);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogWagara::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogWagara::reject);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::general(texts, 1550));
    updateLabels();
    // Lets showEvent() start the timer and fetch the colours, which it does only once the controls
    // exist.
    timerWanted = true;
}

bool DialogWagara::isPolkaDot() const
{
    return typeCombo->currentIndex() == wagara_dialog::kPolkaDot;
}

double DialogWagara::rotationRadians() const
{
    // Whole degrees to radians: 45 gives about 0.785 and -180 gives -pi.
    return angleSlider->value() / 180.0 * vorn::kPi;
}

void DialogWagara::enableDensity()
{
    const bool on = isPolkaDot();
    densityText->setEnabled(on);
    densitySlider->setEnabled(on);
    densityLabel->setEnabled(on);
}

void DialogWagara::updateLabels()
{
    sizeLabel->setText(QString::number(sizeSlider->value()));
    densityLabel->setText(QString::number(densitySlider->value()));
    angleLabel->setText(QString::number(angleSlider->value()) + QStringLiteral(" ") +
                        UiText::general(AppContext::instance(), 1558));
}

vorn::TPatternFilter DialogWagara::filterValue() const
{
    // A turned tile is sampled smoothly; an upright one keeps its pixels.
    const double angle = rotationRadians();
    // Zero has no alpha, so the ground between the motifs becomes transparent; backgroundColor
    // itself is kept for when the box is cleared.
    const vorn::TBpp32 back = transparentCheck->isChecked() ? 0u : backgroundColor;
    // Comparing with 0.0 is exact here, because slider value 0 converts to exactly 0.0. The combo
    // index serves directly as the pattern's type, so the list must keep the engine's order.
    return vorn::TPatternFilter{typeCombo->currentIndex(), sizeSlider->value(), angle, true, angle != 0.0,
                                patternColor, back, densitySlider->value()};
}

bool DialogWagara::renderPattern(vorn::TiledImage32& tile) const
{
    return vorn::RenderPatternFilterTile(filterValue(), tile);
}

void DialogWagara::onSizeChange(int value)
{
    // Remembered at each move, so the size survives Cancel as well; onDensityChange() does the
    // same.
    lastSize = value;
    updateLabels();
    stillness.changed();
}

void DialogWagara::onRotChange(int)
{
    // The angle has no static to store it in, so each new dialog starts upright.
    updateLabels();
    stillness.changed();
}

void DialogWagara::onDensityChange(int value)
{
    lastDensity = value;
    updateLabels();
    stillness.changed();
}

void DialogWagara::onComboType(int index)
{
    lastType = index;
    // The new type decides whether the density row is usable, so it is updated together with the
    // preview.
    enableDensity();
    updatePreview();
}

void DialogWagara::onCheckTransparent(bool)
{
    updatePreview();
}

void DialogWagara::onButtonExchange(bool)
{
    // With transparency checked the exchange still shows, as the former back colour now draws the
    // pattern.
    std::swap(patternColor, backgroundColor);
    updatePreview();
}

void DialogWagara::onButtonRandom(bool)
{
    patternColor = wagara_dialog::randomChannels(patternColor);
    backgroundColor = wagara_dialog::randomChannels(backgroundColor);
    updatePreview();
}

void DialogWagara::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeDialog(this, lastPosition);
    if (timerWanted) {
        stillness.start(*this);
        const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        // The alpha byte is forced to full, so both colours start opaque whatever the tool
        // settings hold there. Exchanged or random colours are replaced here at the next show.
        patternColor = tools.ForeColor() | 0xff000000u;
        backgroundColor = tools.BackColor() | 0xff000000u;
    }
    updatePreview();
}

void DialogWagara::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    rememberDialogPosition(this, lastPosition);
}

void DialogWagara::timerEvent(QTimerEvent* event)
{
    QDialog::timerEvent(event);
    // Leaves before the wait cursor is set, so events that bring no redraw do not make the cursor
    // flicker.
    if (!stillness.due(*event, wagara_dialog::kStillMs))
        return;
    vorn::CWaitCursorScope wait;
    updatePreview();
}

void DialogWagara::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    vorn::TiledImage32 tile;
    // The order matters: target.layer is read only after beginPreview() has succeeded, and the
    // tile is rendered only for the two layer kinds that can show it.
    if (filter_dialog::beginPreview(*window, target) &&
        (target.layer->kind == vorn::kLayer32bpp || target.layer->kind == vorn::kLayer8bpp) && renderPattern(tile)) {
        (void)vorn::FillPreviewWithPattern(*target.preview, target.layer->kind, target.context, tile,
                                           vorn::PatternFilterPlacement(filterValue()),
                                           &vorn::GetEngineContext()->settings->dither);
    }
    // Runs even when the preview could not begin or no tile was made, so every path past the
    // window check ends the preview.
    filter_dialog::endPreview(*window);
}

void DialogWagara::accept()
{
    // applyFilter() returns no result, so the dialog closes whether or not the layer was changed.
    applyFilter();
    QDialog::accept();
}

void DialogWagara::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    // Returning before beginProcessing() keeps it paired with the endProcessing() below.
    if (!window)
        return;
    vorn::CWaitCursorScope wait;
    beginProcessing();
    // One undo step or none: a refused fill (hidden or locked layer, busy
    // engine) leaves the document unmodified.
    (void)filter_dialog::applyToLayer(*window, filterValue(), vorn::NoProgressCallback());
    endProcessing();
}

QSize DialogWagara::sizeHint() const
{
    // A height of 1 leaves the real height to the layout, whose minimum size the dialog cannot go
    // below.
    return QSize(static_cast<int>(300 * vorn::UiScale()), 1);
}
