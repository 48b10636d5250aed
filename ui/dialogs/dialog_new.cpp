#include "ui/dialogs/dialog_new.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/support/interface_style.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/widget_new_comic.h"
#include "ui/dialogs/widget_new_standard.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

RememberedDialogPosition newDialogPosition;

QString newCanvasText(int id)
{
    return UiText::newCanvas(AppContext::instance(), id);
}

} // namespace

DialogNew::DialogNew(QWidget* parent, int mode, const NewCanvasEnvironment& environment) : QDialog(parent)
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
    auto* buttonRow = new QHBoxLayout;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonRow->addWidget(buttons);
    layout->addWidget(tabs_);
    layout->addLayout(buttonRow);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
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
    QDialog::showEvent(event);
    placeDialog(this, newDialogPosition);
    tabs_->setCurrentIndex(initialTab);
    standard_->widthField()->setFocus(Qt::OtherFocusReason);
    standard_->widthField()->selectAll();
    standard_->updateDeleteButton();
}

void DialogNew::hideEvent(QHideEvent* event)
{
    rememberDialogPosition(this, newDialogPosition);
    QDialog::hideEvent(event);
}
