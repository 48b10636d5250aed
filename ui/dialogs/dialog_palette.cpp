/*
 * Fills a read-only swatch list from the palette file once, at construction, and passes its
 * selections on. A selection goes from the list through onActiveColorChanged, which stores the
 * colour and then emits the dialog's own signal; OK and Cancel only set the dialog's result.
 */
#include "ui/dialogs/dialog_palette.h"

#include "ui/dialogs/widget_palette_list.h"
#include "ui/kit/document_changes.h"
#include "ui/kit/window_services.h"

#include "app/interface_utils.h"
#include "app/palette_file.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

DialogPalette::DialogPalette(const QString& paletteIniPath, QWidget* parent) : QDialog(parent)
{
    list = new WidgetPaletteList(this);
    removeContextHelpButton(this);
    list->editable = false;
    list->entries = PaletteFile(paletteIniPath).read();
    // The palette dock selects the fore colour's swatch again.
    if (WindowServices* main = windowServices())
        main->documentChanges().publish(DocumentChanges::ForeColour);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    connect(list, &WidgetPaletteList::activeColorChanged, this, &DialogPalette::onActiveColorChanged);
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);
}

QSize DialogPalette::sizeHint() const
{
    return QSize(320, 240);
}

void DialogPalette::onActiveColorChanged()
{
    // Stored before the signal, so that a receiver reading selectedColour gets the new colour. It
    // stays 0 until a first selection, and Cancel does not reset it.
    selectedColour = list->activeColor;
    emit activeColorChanged();
}
