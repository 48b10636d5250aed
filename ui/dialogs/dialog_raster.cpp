/*
 * Builds the rasterize dialog in its constructor: combo boxes and check boxes with captions taken
 * by number from one localized table. The choices are read straight from the public widgets, and
 * setDocument only decides whether the area row can be used.
 */
#include "ui/dialogs/dialog_raster.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/manga_document.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Shared by all instances of the dialog and handed to PlacedDialog by address, so it has to
// outlive them.
RememberedDialogPosition rasterPosition;

QString rasterText(int id)
{
    return UiText::rasterize(AppContext::instance(), id);
}

} // namespace

DialogRaster::DialogRaster(QWidget* parent) : PlacedDialog(&rasterPosition, parent)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);

    output = new QComboBox(this);
    // The order here fixes the combo index: 0 shows text 2, 1 shows text 3 and 2 shows text 10.
    for (int id : {2, 3, 10})
        output->addItem(rasterText(id));
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(new QLabel(rasterText(1), this), 1);
    outputRow->addWidget(output, 2);
    layout->addLayout(outputRow);

    forceBlackOrWhite = new QCheckBox(rasterText(4), this);
    layout->addWidget(forceBlackOrWhite);
    excludeText = new QCheckBox(rasterText(9), this);
    layout->addWidget(excludeText);

    areaLabel = new QLabel(rasterText(5), this);
    area = new QComboBox(this);
    for (int id : {6, 7, 8})
        area->addItem(rasterText(id));
    auto* areaRow = new QHBoxLayout;
    areaRow->addWidget(areaLabel, 1);
    areaRow->addWidget(area, 2);
    layout->addLayout(areaRow);

    addOkCancelRow(this, layout);

    setWindowTitle(rasterText(0));
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred, QSizePolicy::DefaultType));
}

void DialogRaster::setDocument(const vorn::CMangaDocument* document)
{
    // The null test comes first, so a missing document just disables the row. Disabling leaves the
    // chosen area index as it was.
    const bool open = document && !vorn::SelectionInUse(document->CurrentSelectionMask()) && document->comicGuide.visible;
    areaLabel->setEnabled(open);
    area->setEnabled(open);
}
