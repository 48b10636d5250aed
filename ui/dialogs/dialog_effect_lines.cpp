/*
 * Runs the shared part of the effect-line dialogs: slider rows, remembered values, live preview
 * and final application. A subclass constructor calls buildLayout, and its filterValue() describes
 * the lines for both updatePreview and applyFilter. Moving a slider only refreshes the labels and
 * marks the stillness timer, whose timer event later draws the preview, while a release or a
 * button draws directly. Slider values, seed and position live in an EffectLineMemory that the
 * dialog only refers to.
 */
#include "ui/dialogs/dialog_effect_lines.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/coverage_paint.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/filter_effect_lines.h"
#include "engine/support/clock.h"
#include "engine/support/dialog_wait.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimerEvent>

#include <cmath>

namespace {

constexpr unsigned kStillMs = 150;

// The selection's mask when something is selected, else none.
vorn::TiledImage8* selectionMask(vorn::CMangaDocument& document)
{
    vorn::CMangaSelection* selection = document.CurrentSelectionMask();
    return vorn::SelectionInUse(selection) ? &selection->mask : nullptr;
}

} // namespace

// The row table and the memory are kept as references, so both must outlive the dialog.
DialogEffectLines::DialogEffectLines(const std::vector<EffectLineRow>& rowTable, EffectLineMemory& kept, int base,
                                     QWidget* parent)
    : QDialog(parent), rows(rowTable), memory(kept), textBase(base)
{
    removeContextHelpButton(this);
    // Fills an empty memory with the defaults on first use. From here on it holds one value per
    // row, which the index loops in the other methods rely on.
    if (memory.values.size() != rows.size()) {
        memory.values.clear();
        for (const EffectLineRow& row : rows)
            memory.values.push_back(row.defaultValue);
    }
}

void DialogEffectLines::buildLayout(QWidget* picker, int pickerText, int resetText, int seedText)
{
    const AppContext* texts = AppContext::instance();
    auto* right = new QVBoxLayout;
    for (const EffectLineRow& row : rows) {
        auto* line = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(row.minimum, row.maximum);
        auto* value = new QLabel(QStringLiteral("---"));
        line->addWidget(new QLabel(UiText::general(texts, row.textId)), 3);
        line->addWidget(slider, 8);
        line->addWidget(value, 1);
        right->addLayout(line);
        sliders.push_back(slider);
        valueLabels.push_back(value);
    }
    auto* buttonsRow = new QHBoxLayout;
    auto* reset = new QPushButton(UiText::general(texts, resetText));
    auto* newSeed = new QPushButton(UiText::general(texts, seedText));
    buttonsRow->addStretch();
    buttonsRow->addWidget(reset);
    buttonsRow->addWidget(newSeed);
    right->addLayout(buttonsRow);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    right->addWidget(box);

    if (picker) {
        auto* columns = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(picker);
        left->addWidget(new QLabel(UiText::general(texts, pickerText)));
        left->addStretch();
        columns->addLayout(left);
        columns->addLayout(right);
        setLayout(columns);
    } else {
        setLayout(right);
    }

    // Called before the signals are connected, so filling the sliders neither marks a change nor
    // draws a preview. The labels keep their "---" until showEvent. Being virtual, the call
    // reaches an override in the subclass whose constructor is running.
    initFromDocument(false);
    for (QSlider* slider : sliders) {
        connect(slider, &QSlider::sliderReleased, this, &DialogEffectLines::onSliderRelease);
        connect(slider, &QSlider::sliderMoved, this, &DialogEffectLines::onSliderMove);
        // Keyboard and wheel steps arrive through valueChanged. A drag can emit both signals, but
        // a repeated onSliderMove just refreshes the labels and marks the change again.
        connect(slider, &QSlider::valueChanged, this, &DialogEffectLines::onSliderMove);
    }
    connect(reset, &QPushButton::pressed, this, &DialogEffectLines::onPushReset);
    connect(newSeed, &QPushButton::pressed, this, &DialogEffectLines::onPushSeed);
    connect(box, &QDialogButtonBox::accepted, this, &DialogEffectLines::accept);
    connect(box, &QDialogButtonBox::rejected, this, &DialogEffectLines::reject);
    setWindowTitle(UiText::general(texts, textBase));
}

void DialogEffectLines::initFromDocument(bool reset)
{
    if (reset) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            memory.values[i] = rows[i].defaultValue;
        memory.seed = 0;
    }
    for (std::size_t i = 0; i < sliders.size(); ++i)
        sliders[i]->setValue(memory.values[i]);
}

int DialogEffectLines::sliderValue(int row) const
{
    return sliders[static_cast<std::size_t>(row)]->value();
}

QString DialogEffectLines::valueText(int row, int value) const
{
    return QString::number(value) + QString::fromLatin1(rows[static_cast<std::size_t>(row)].unit);
}

void DialogEffectLines::updateLabels()
{
    for (std::size_t i = 0; i < sliders.size(); ++i)
        valueLabels[i]->setText(valueText(static_cast<int>(i), sliders[i]->value()));
}

void DialogEffectLines::storeValues()
{
    for (std::size_t i = 0; i < sliders.size(); ++i)
        memory.values[i] = sliders[i]->value();
}

// Needs at least five rows in this fixed order. Percent rows become fractions, so 35 gives 0.35;
// row 2, the width, is passed on unscaled.
vorn::TEffectLinesFilter DialogEffectLines::shapeValue(vorn::TEffectLinesFilter::Kind kind) const
{
    vorn::TEffectLinesFilter value;
    value.kind = kind;
    value.length = sliderValue(0) / 100.0;
    value.lengthJitter = sliderValue(1) / 100.0;
    value.width = sliderValue(2);
    value.density = sliderValue(3) / 100.0;
    value.spacingJitter = sliderValue(4) / 100.0;
    value.seed = memory.seed;
    value.colour = vorn::GetEngineContext()->tools->ForeColor();
    return value;
}

// When nothing is selected, returns false and leaves bounds untouched.
bool DialogEffectLines::selectionBounds(const vorn::CMangaDocument& document, vorn::TRect& bounds)
{
    const vorn::CMangaSelection* selection = document.CurrentSelectionMask();
    if (!vorn::SelectionInUse(selection))
        return false;
    bounds = selection->mask.ContentBounds();
    return true;
}

void DialogEffectLines::centreOfActiveDocument(double& x, double& y)
{
    DocumentWindow* window = filter_dialog::activeWindow();
    const vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document)
        return;
    x = document->width / 2;
    y = document->height / 2;
    vorn::TRect box;
    // A selection overrides the document's middle: a box at x 100 and 50 wide gives x 125.
    if (selectionBounds(*document, box)) {
        x = box.x + box.width / 2;
        y = box.y + box.height / 2;
    }
}

void DialogEffectLines::onSliderMove(int)
{
    updateLabels();
    stillness.changed();
}

// Draws without waiting for the rest time and copies the sliders into the memory, from which the
// next opening starts.
void DialogEffectLines::onSliderRelease()
{
    updateLabels();
    updatePreview();
    storeValues();
}

// The sliders, the seed and the picker are all put back before updatePreview, so that drawing sees
// the complete starting state and not a mix of old and new.
void DialogEffectLines::onPushReset()
{
    initFromDocument(true);
    updateLabels();
    resetPicker();
    updatePreview();
}

void DialogEffectLines::onPushSeed()
{
    // Keeps the seed within 0 to 9999, so 1234567 ms gives 4567. The unsigned cast comes first so
    // that the remainder cannot be negative.
    memory.seed = static_cast<int>(static_cast<std::uint32_t>(vorn::ElapsedMs()) % 10000u);
    updatePreview();
}

void DialogEffectLines::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeDialog(this, memory.position);
    updatePreview();
    updateLabels();
    // The guard keeps a second showing from starting a second timer.
    if (timerId == 0) {
        timerId = startTimer(50, Qt::CoarseTimer);
        stillness.id = timerId;
    }
    // The preview has just been drawn above, so an earlier mark must not draw it again.
    stillness.dirty = false;
}

void DialogEffectLines::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    rememberDialogPosition(this, memory.position);
}

void DialogEffectLines::timerEvent(QTimerEvent* event)
{
    QDialog::timerEvent(event);
    if (stillness.due(*event, kStillMs))
        updatePreview();
}

void DialogEffectLines::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    vorn::CMangaView* view = window->editor().View();
    vorn::CMangaDocument* document = window->editor().Document();
    vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!view || !view->filterPreview || !layer)
        return;
    vorn::CFilterPreview& preview = *view->filterPreview;
    preview.Refresh(32);
    // The lines are laid out over the whole selection (as OK does) but
    // drawn only where visible, as coverage in document coordinates at the
    // preview's level, then painted into the preview as OK paints the layer:
    // with the fore colour, through the selection at that level.
    vorn::TEffectLineFrame frame;
    frame.mask = selectionMask(*document);
    frame.clip = vorn::GetVisibleDocRect(*view);
    double scale = 1.0;
    vorn::CFilterPreview::LevelForZoom(view->transform->zoom, scale);
    (void)preview.ComputeVisibleRect();
    const vorn::TiledImage8* mask = preview.maskLevel;
    // Without a mask the size is worked out from the document and rounded up so that a last
    // partial pixel is still covered: 1001 pixels at scale 0.5 give 501.
    const int width = mask ? mask->width : static_cast<int>(std::ceil(document->width * scale));
    const int height = mask ? mask->height : static_cast<int>(std::ceil(document->height * scale));
    vorn::TiledImage8 coverage;
    if (preview.IsActive() && coverage.Resize(width, height)) {
        const vorn::TEffectLinesFilter value = filterValue();
        vorn::TRect bounds(0, 0, document->width, document->height);
        vorn::DrawEffectLineCoverage(value, frame, coverage, bounds, scale);
        int dx = 0;
        int dy = 0;
        // The coverage is in document coordinates while the preview bitmap follows the layer, so
        // the layer's offset is passed on negated.
        preview.GetLayerOffset(dx, dy);
        const vorn::TBpp32 colour = value.colour;
        // The layer kind picks the preview bitmap. A 1 bpp layer is painted into the 8 bit one at
        // a scale of 0.5 or less and into the 1 bit one above that; other kinds get no lines.
        if (layer->kind == vorn::kLayer32bpp)
            vorn::PaintCoverageOnto32(colour, layer->protectAlpha, coverage, mask, preview.preview32, -dx, -dy);
        else if (layer->kind == vorn::kLayer8bpp || (layer->kind == vorn::kLayer1bpp && scale <= 0.5))
            vorn::PaintCoverageOnto8(colour, coverage, mask, preview.preview8, -dx, -dy);
        else if (layer->kind == vorn::kLayer1bpp)
            vorn::PaintCoverageOnto1(colour, coverage, mask, preview.preview1, -dx, -dy);
    }
    // Also reached when no lines were painted, so the canvas still shows the refreshed preview.
    window->requestFullRepaint();
}

void DialogEffectLines::accept()
{
    applyFilter();
    QDialog::accept();
}

void DialogEffectLines::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    // The early return stands before this call, so the begin and end of the wait stay paired.
    vorn::BeginDialogWait();
    (void)filter_dialog::applyToLayer(*window, filterValue(), vorn::NoProgressCallback());
    vorn::EndDialogWait();
}
