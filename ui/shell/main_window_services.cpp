// What the widgets below the main window reach of it (WindowServices) that
// is not one of its own commands already.
#include "ui/shell/main_window.h"

#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/widget_dnd_info_overlay.h"
#include "ui/toolbars/option_bar_controls.h"

#include <QCheckBox>
#include <QComboBox>

// Null while there is no central widget, so callers have to test the result.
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
    // Tested after the refresh, so it sees the bar as the refresh left it. While the mesh bar is
    // shown, a release locks its column and row counts.
    if (central && central->meshTransformBar && !central->meshTransformBar->isHidden()) {
        central->meshTransformBar->columnCombo->setEnabled(false);
        central->meshTransformBar->rowCombo->setEnabled(false);
    }
}

void MainWindow::addDropOverlay(WidgetFileDroppableBase* target)
{
    dropOverlays.append(new WidgetDnDInfoOverlay(target, this));
}

// Three answers: checked, unchecked, or no value when the text bar's check box does not exist,
// which a plain bool would confuse with unchecked.
std::optional<bool> MainWindow::textBarAntiAlias() const
{
    if (optionBars && optionBars->textAACheck)
        return optionBars->textAACheck->isChecked();
    return std::nullopt;
}

DocumentWindow* MainWindow::openDocumentFile(const QString& path, bool remember)
{
    return openDocument(path, remember);
}
