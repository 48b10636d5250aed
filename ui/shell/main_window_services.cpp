// What the widgets below the main window reach of it (WindowServices) that
// is not one of its own commands already.
#include "ui/shell/main_window.h"

#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/kit/widget_dnd_info_overlay.h"
#include "ui/toolbars/option_bar_controls.h"

#include <QCheckBox>
#include <QComboBox>

QMdiArea* MainWindow::documentArea() const
{
    return central ? central->mdiArea : nullptr;
}

bool MainWindow::isProcessing() const
{
    return central && central->isProcessing();
}

void MainWindow::transformReleased()
{
    refreshTransformBars();
    if (central && central->meshTransformBar && !central->meshTransformBar->isHidden()) {
        central->meshTransformBar->columnCombo->setEnabled(false);
        central->meshTransformBar->rowCombo->setEnabled(false);
    }
}

void MainWindow::addDropOverlay(WidgetFileDroppableBase* target)
{
    dropOverlays.append(new WidgetDnDInfoOverlay(target, this));
}

std::optional<bool> MainWindow::textBarAntiAlias() const
{
    if (optionBars && optionBars->textAACheck)
        return optionBars->textAACheck->isChecked();
    return std::nullopt;
}

void MainWindow::runLayerCommand(LayerCommand command)
{
    switch (command) {
    case LayerCommand::AddColour: onLayerAdd32(); break;
    case LayerCommand::AddFolder: onLayerAddFolder(); break;
    case LayerCommand::AddGray: onLayerAdd8(); break;
    case LayerCommand::AddMonochrome: onLayerAdd1(); break;
    case LayerCommand::AddHalftone: onLayerAddHalftone(); break;
    case LayerCommand::AddMask: onLayerAddMask(); break;
    case LayerCommand::AddStencil: onLayerAddStencil(); break;
    case LayerCommand::Duplicate: onLayerDuplicate(); break;
    case LayerCommand::Merge: onLayerMerge(); break;
    case LayerCommand::Remove: onLayerRemove(); break;
    case LayerCommand::Clear: onLayerClear(); break;
    }
}
