#include "ui/dialogs/dialog_mosaic.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/mosaic.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

RememberedDialogPosition DialogMosaic::lastPosition;
int DialogMosaic::lastSize = 16;

namespace mosaic_dialog {

// The mosaic reads one image and writes another: a copy of the target is
// the source. False (target untouched) when the copy cannot be made.
template <class Store, class Run>
bool fromCopy(Store& target, Run run)
{
    Store source;
    if (!source.Assign(target))
        return false;
    return run(source, target);
}

DialogStandAloneFilter::Options options()
{
    DialogStandAloneFilter::Options options;
    options.previewAtShow = true;
    options.filtersGrey = true;
    return options;
}

} // namespace mosaic_dialog

DialogMosaic::DialogMosaic(QWidget* parent) : DialogStandAloneFilter(lastPosition, mosaic_dialog::options(), parent)
{
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    sizeSpin = new QSpinBox;
    sizeSpin->setRange(2, 256);
    sizeSpin->setValue(lastSize);
    sizeSpin->setAttribute(Qt::WA_InputMethodEnabled, false);
    row->addWidget(new QLabel(UiText::mosaic(texts, 1)), 1);
    row->addWidget(sizeSpin, 3);
    connect(sizeSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogMosaic::onSpinChange);
    layout->addLayout(row);
    addButtonRow(*layout);
    setLayout(layout);
    setWindowTitle(UiText::mosaic(texts, 0));
    perCell = true;
}

int DialogMosaic::previewCell(int size, double scale)
{
    return std::max(1, static_cast<int>(size * scale));
}

void DialogMosaic::onSpinChange(int)
{
    updatePreview();
}

void DialogMosaic::hideEvent(QHideEvent* event)
{
    DialogStandAloneFilter::hideEvent(event);
    lastSize = sizeSpin->value();
}

void DialogMosaic::previewFilter(filter_dialog::PreviewTarget& target)
{
    const int cell = previewCell(sizeSpin->value(), target.scale);
    const vorn::TFilterContext& context = target.context;
    if (target.layer->kind == vorn::kLayer32bpp)
        mosaic_dialog::fromCopy(target.preview->preview32, [&](const vorn::TiledImage32& source, vorn::TiledImage32& into) {
            return vorn::Mosaic32(context, source, into, cell, cell, perCell);
        });
    else
        mosaic_dialog::fromCopy(target.preview->preview8, [&](const vorn::TiledImage8& source, vorn::TiledImage8& into) {
            return vorn::Mosaic8(context, source, into, cell, cell, perCell);
        });
}

void DialogMosaic::applyFilterTo(vorn::CMangaLayer& layer, vorn::TFilterContext& context)
{
    const int cell = sizeSpin->value();
    if (layer.kind == vorn::kLayer32bpp)
        mosaic_dialog::fromCopy(layer.store32, [&](const vorn::TiledImage32& source, vorn::TiledImage32& into) {
            return vorn::Mosaic32(context, source, into, cell, cell, perCell);
        });
    else
        mosaic_dialog::fromCopy(layer.store8, [&](const vorn::TiledImage8& source, vorn::TiledImage8& into) {
            return vorn::Mosaic8(context, source, into, cell, cell, perCell);
        });
}

vorn::TRect DialogMosaic::writeArea(const vorn::CMangaLayer& layer, const vorn::TFilterContext& context) const
{
    const int cell = sizeSpin->value();
    return vorn::MosaicArea(context.work, cell, cell, layer.GetWidth(), layer.GetHeight());
}

QSize DialogMosaic::sizeHint() const
{
    return QSize(static_cast<int>(200 * vorn::UiScale()), 1);
}
