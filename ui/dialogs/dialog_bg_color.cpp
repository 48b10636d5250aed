/*
 * Wraps a colour picker in a dialog with OK and Cancel. The colour travels in two steps: setColor
 * only stores it, and showEvent moves it into the picker. selectedColor then reads the picker, not
 * the stored value.
 */
#include "ui/dialogs/dialog_bg_color.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/widget_color_plain.h"
#include "ui/dialogs/widget_color_choosers.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include <QVBoxLayout>

namespace {

RememberedDialogPosition bgColorPosition;

} // namespace

DialogBgColor::DialogBgColor(QWidget* context, QWidget* parent) : PlacedDialog(&bgColorPosition, parent)
{
    removeContextHelpButton(this);
    auto* box = new QVBoxLayout(this);
    if (context) {
        auto* chooser = new WidgetColorBG(context);
        // The picker sits inside the chooser; keeping a pointer to it lets the rest of the dialog
        // treat both branches alike.
        picker = chooser->picker();
        box->addWidget(chooser);
    } else {
        picker = new WidgetColorGradPlain(this);
        box->addWidget(picker);
    }
    addOkCancelRow(this, box);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::newCanvas(AppContext::instance(), 22));
}

QSize DialogBgColor::sizeHint() const
{
    return QSize(100, 1);
}

void DialogBgColor::setColor(vorn::TBpp32 colour)
{
    colour_ = colour;
}

vorn::TBpp32 DialogBgColor::selectedColor() const
{
    // Forces the alpha byte to full: 0x00336699 becomes 0xff336699.
    return picker->model.GetSelectedColor() | 0xff000000u;
}

void DialogBgColor::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    picker->model.LocateColor(colour_);
    repaint();
}

bool chooseNewCanvasBackground(QWidget*, vorn::TBpp32 initial, vorn::TBpp32& outChosen)
{
    DialogBgColor dialog(nullptr);
    dialog.setColor(initial | 0xff000000u);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only on acceptance, so a cancelled dialog leaves the caller's colour alone.
    outChosen = dialog.selectedColor();
    return true;
}
