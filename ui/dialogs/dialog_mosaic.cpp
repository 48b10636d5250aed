#include "ui/dialogs/dialog_mosaic.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/window/document_window.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/mosaic.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

filter_dialog::RememberedPosition DialogMosaic::lastPosition;
int DialogMosaic::lastSize = 16;

namespace {

// The mosaic reads one image and writes another: a copy of the target is
// the source. False (target untouched) when the copy cannot be made.
template <class Store, class Run>
bool mosaicFromCopy(Store& target, Run run)
{
    Store source;
    if (!source.Assign(target))
        return false;
    return run(source, target);
}

} // namespace

DialogMosaic::DialogMosaic(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    sizeSpin = new QSpinBox;
    sizeSpin->setRange(2, 256);
    sizeSpin->setValue(lastSize);
    sizeSpin->setAttribute(Qt::WA_InputMethodEnabled, false);
    row->addWidget(new QLabel(UiText::mosaic(texts, 1)), 1);
    row->addWidget(sizeSpin, 3);
    auto* buttonRow = new QHBoxLayout;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonRow->addWidget(buttons);
    connect(sizeSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogMosaic::onSpinChange);
    layout->addLayout(row);
    layout->addLayout(buttonRow);
    setLayout(layout);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogMosaic::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogMosaic::reject);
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

void DialogMosaic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lastPosition.place(*this);
    updatePreview();
}

void DialogMosaic::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    lastPosition.remember(*this);
    lastSize = sizeSpin->value();
}

void DialogMosaic::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    if (filter_dialog::beginPreview(*window, target)) {
        const int cell = previewCell(sizeSpin->value(), target.scale);
        const vorn::TFilterContext& context = target.context;
        if (target.layer->kind == vorn::kLayer32bpp)
            mosaicFromCopy(target.preview->preview32, [&](const vorn::TiledImage32& source, vorn::TiledImage32& into) {
                return vorn::Mosaic32(context, source, into, cell, cell, perCell);
            });
        else if (target.layer->kind == vorn::kLayer8bpp)
            mosaicFromCopy(target.preview->preview8, [&](const vorn::TiledImage8& source, vorn::TiledImage8& into) {
                return vorn::Mosaic8(context, source, into, cell, cell, perCell);
            });
    }
    filter_dialog::endPreview(*window);
}

void DialogMosaic::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    vorn::BeginDialogWait();
    vorn::TFilterContext context;
    if (vorn::CMangaLayer* layer = filter_dialog::applyTarget(*window, vorn::kLayer32bpp, vorn::kLayer8bpp, context,
                                                              vorn::NoProgressCallback())) {
        const int cell = sizeSpin->value();
        filter_dialog::recordUndo(*window);
        if (layer->kind == vorn::kLayer32bpp)
            mosaicFromCopy(layer->store32, [&](const vorn::TiledImage32& source, vorn::TiledImage32& into) {
                return vorn::Mosaic32(context, source, into, cell, cell, perCell);
            });
        else
            mosaicFromCopy(layer->store8, [&](const vorn::TiledImage8& source, vorn::TiledImage8& into) {
                return vorn::Mosaic8(context, source, into, cell, cell, perCell);
            });
        filter_dialog::finishApply(*window);
    }
    vorn::EndDialogWait();
}

QSize DialogMosaic::sizeHint() const
{
    return QSize(static_cast<int>(200 * vorn::UiScale()), 1);
}
