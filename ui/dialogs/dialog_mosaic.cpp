/*
 * Pixelates the canvas preview and the final layer with square cells whose side comes from one
 * spin box. Each change of the box asks for a new preview, which works with a cell fitted to the
 * preview's scale, while filterValue() passes on the size as entered.
 */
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


RememberedDialogPosition DialogMosaic::lastPosition;
int DialogMosaic::lastSize = 16;

namespace mosaic_dialog {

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
    // Set before the signal is connected, so restoring the remembered size does not call
    // onSpinChange().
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

void DialogMosaic::onSpinChange(int)
{
    updatePreview();
}

// Stores the size whenever the dialog hides, so it is remembered after a cancel as well as after
// OK.
void DialogMosaic::hideEvent(QHideEvent* event)
{
    DialogStandAloneFilter::hideEvent(event);
    lastSize = sizeSpin->value();
}

void DialogMosaic::previewFilter(filter_dialog::PreviewTarget& target)
{
    // The preview may be smaller than the document, so the cell is converted with its scale. Using
    // the full size there would show blocks too large for the picture.
    const int cell = vorn::MosaicPreviewCell(sizeSpin->value(), target.scale);
    const vorn::TFilterContext& context = target.context;
    if (target.layer->kind == vorn::kLayer32bpp)
        (void)vorn::MosaicInPlace32(context, target.preview->preview32, cell, cell, perCell);
    else
        (void)vorn::MosaicInPlace8(context, target.preview->preview8, cell, cell, perCell);
}

vorn::TFilterValue DialogMosaic::filterValue() const
{
    const int cell = sizeSpin->value();
    // Width and height are equal, and perCell matches the preview, so both treat the edge of a
    // selection alike.
    return vorn::TMosaicFilter{cell, cell, perCell};
}

QSize DialogMosaic::sizeHint() const
{
    return QSize(static_cast<int>(200 * vorn::UiScale()), 1);
}
