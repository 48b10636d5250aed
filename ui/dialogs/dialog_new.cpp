/*
 * Builds the new-canvas dialog from a standard and a comic page in a tab widget above an OK/Cancel
 * row. Both pages get the mode at construction, the standard one also the caller's environment;
 * tab selection, focus and the delete button wait for the show event.
 */
#include "ui/dialogs/dialog_new.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/support/interface_style.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/widget_new_comic.h"
#include "ui/dialogs/widget_new_standard.h"
#include "ui/kit/context_text.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Outlives the single dialogs, which hand its address to PlacedDialog, so they all share one
// record.
RememberedDialogPosition newDialogPosition;

} // namespace

DialogNew::DialogNew(QWidget* parent, int mode, const NewCanvasEnvironment& environment)
    : PlacedDialog(&newDialogPosition, parent)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    standard_ = new WidgetNewStandard(mode, environment.proMode, environment.iccProfiles);
    comic_ = new WidgetNewComic(mode);
    standard_->swatch()->setColorChooser(environment.chooseBackground);
    tabs_ = new QTabWidget(this);
    tabs_->addTab(standard_, "  " + newCanvasText(10) + "  ");
    tabs_->addTab(comic_, "  " + newCanvasText(11) + "  ");
    layout->addWidget(tabs_);
    addOkCancelRow(this, layout);
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred, QSizePolicy::DefaultType));
    setWindowTitle(newCanvasText(2));
    initialTab = 0;
}

QSize DialogNew::sizeHint() const
{
    return {static_cast<int>(320 * vorn::UiScale()), 1};
}

void DialogNew::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    // Read here and not in the constructor, so a caller can still set initialTab before showing.
    // Selecting the whole width lets the first typed digit replace it.
    tabs_->setCurrentIndex(initialTab);
    standard_->widthField()->setFocus(Qt::OtherFocusReason);
    standard_->widthField()->selectAll();
    standard_->updateDeleteButton();
}
