/*
 * Sets the horizontal and vertical shift of a colour-fringe filter with two sliders and previews
 * it at the resolution the canvas shows. A slider move updates the labels and the remembered
 * offsets, then marks the dialog changed so that the preview can follow. The preview picks a
 * reduced level of the layer from the view's zoom and shrinks the offsets to match. The filter
 * value carries the offsets unscaled.
 */
#include "ui/dialogs/dialog_chromatic_abe.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/colour_adjust.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

int DialogChromaticAbe::lastOffsetX = 5;
int DialogChromaticAbe::lastOffsetY = 0;
RememberedDialogPosition DialogChromaticAbe::lastPosition;

namespace {

DialogStandAloneFilter::Options chromaticOptions()
{
    DialogStandAloneFilter::Options options;
    options.stillMs = 500;
    options.previewAtShow = true;
    return options;
}

} // namespace

DialogChromaticAbe::DialogChromaticAbe(QWidget* parent)
    : DialogStandAloneFilter(lastPosition, chromaticOptions(), parent)
{
    auto* layout = new QVBoxLayout;
    auto addRow = [&](const char* name, int value, QSlider*& slider, QLabel*& label) {
        auto* row = new QHBoxLayout;
        slider = new QSlider(Qt::Horizontal);
        // The range comes before the value, because a new slider spans 0 to 99 and would clamp a
        // remembered -20 to 0.
        slider->setRange(-64, 64);
        slider->setValue(value);
        label = new QLabel(QStringLiteral("100"));
        row->addWidget(new QLabel(QLatin1String(name)), 1);
        row->addWidget(slider, 5);
        row->addWidget(label, 1);
        layout->addLayout(row);
    };
    addRow("X", lastOffsetX, offsetXSlider, offsetXLabel);
    addRow("Y", lastOffsetY, offsetYSlider, offsetYLabel);
    addButtonRow(*layout);
    // Connected after both rows exist: updateLabels reads both sliders, and while the X row is
    // being built the Y slider is still null.
    connect(offsetXSlider, &QSlider::valueChanged, this, &DialogChromaticAbe::onValueChange);
    connect(offsetYSlider, &QSlider::valueChanged, this, &DialogChromaticAbe::onValueChange);
    setLayout(layout);
    setWindowTitle(UiText::general(AppContext::instance(), 500));
}

// Level n is drawn at a scale of 1 / 2^n and serves zooms above half that scale, up to and
// including the scale itself. Example: 0.3 fails the test against 0.5 but passes the one against
// 0.25, giving level 1 and scale 0.5, while exactly 0.25 gives level 2. At 1/128 or less the
// result is -1 and scale stays 1.
int DialogChromaticAbe::sourceLevel(double zoom, double& scale)
{
    scale = 1.0;
    if (zoom > 0.5)
        return 0;
    for (int n = 1; n <= 6; ++n)
        if (zoom > std::ldexp(1.0, -(n + 1))) {
            scale = std::ldexp(1.0, -n);
            return n;
        }
    return -1;
}

void DialogChromaticAbe::showEvent(QShowEvent* event)
{
    DialogStandAloneFilter::showEvent(event);
    // Replaces the placeholder texts, since setting the sliders in the constructor came before the
    // connections and updated no label.
    updateLabels();
}

void DialogChromaticAbe::updateLabels()
{
    lastOffsetX = offsetXSlider->value();
    lastOffsetY = offsetYSlider->value();
    offsetXLabel->setText(QString::number(lastOffsetX));
    offsetYLabel->setText(QString::number(lastOffsetY));
}

void DialogChromaticAbe::onValueChange(int)
{
    updateLabels();
    markChanged();
}

void DialogChromaticAbe::previewFilter(filter_dialog::PreviewTarget& target)
{
    DocumentWindow* window = filter_dialog::activeWindow();
    vorn::CMangaView* view = window ? window->editor().View() : nullptr;
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    // Without a view, its transform or an active layer there is no zoom or no source to read, so
    // the preview image is left as it is.
    if (!view || !view->transform || !layer)
        return;
    double scale = 1.0;
    const int level = sourceLevel(view->transform->zoom, scale);
    if (level < 0)
        return;
    // The preview's image is rewritten, so the shifted pixels come from the
    // layer's own reduced level, which holds the unfiltered pixels: mended
    // first, or a level an update stopped by memory left stale would fringe
    // the picture from before it.
    if (level > 0 && target.preview)
        (void)target.preview->MendLayerLevels();
    const vorn::TiledImage32* source = layer->GetLevel32(static_cast<unsigned>(level));
    if (!source)
        return;
    // The offsets count full-size pixels and are scaled to the level, and the cast cuts toward
    // zero. At scale 0.5 an offset of 5 becomes 2 and -5 becomes -2. At 0.25 an offset of 3
    // becomes 0, so a small shift may not show until the user zooms in.
    vorn::ChromaticAberration32(target.context, target.preview->preview32, *source,
                                static_cast<int>(scale * offsetXSlider->value()),
                                static_cast<int>(scale * offsetYSlider->value()));
}

bool DialogChromaticAbe::applyWanted() const
{
    // With both offsets at zero each channel would come from its own pixel, so there is nothing to
    // apply. One offset other than zero is enough.
    return offsetXSlider->value() != 0 || offsetYSlider->value() != 0;
}

vorn::TFilterValue DialogChromaticAbe::filterValue() const
{
    // Full-size offsets, without the preview's scaling, so the result does not depend on the zoom.
    return vorn::TChromaticAberrationFilter{offsetXSlider->value(), offsetYSlider->value()};
}

QSize DialogChromaticAbe::sizeHint() const
{
    return QSize(static_cast<int>(250 * vorn::UiScale()), 1);
}
