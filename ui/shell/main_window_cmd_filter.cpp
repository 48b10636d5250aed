// The Filter menu's commands. Every one takes the same road: the Filter
// menu's guard (so a shortcut on a locked or wrong-depth layer does what the
// menu would allow, nothing), the common checks on the active document, the
// filter's own work registered by its dialog, then the common post step.
#include "ui/shell/main_window.h"

#include "ui/kit/document_window.h"
#include "ui_main_window.h"

// Keeps one runner for each menu action in filterRunners, keyed by the action's pointer, and lets
// one shared function, filterCommand, look it up and run it. The slots hold no filter work: they
// only name their action, so a filter's behaviour is changed where its runner is registered.
// Registration has to come before the command is used, because an action without an entry ends
// quietly after the guard. The document window is found anew on each run and handed to the runner.
void MainWindow::registerFilterCommand(QAction* action, FilterRunner runner)
{
    // A null action must not become a key.
    if (!action)
        return;
    // Registering an action again replaces its earlier runner, and an empty runner takes the entry
    // out, so filterCommand never calls an empty function.
    if (runner)
        filterRunners.insert(action, std::move(runner));
    else
        filterRunners.remove(action);
}

void MainWindow::filterCommand(QAction* own)
{
    // The slots call this directly, so sender() still gives the object whose signal started the
    // slot.
    if (!guardSlot(sender(), own, &MainWindow::onFilterMenu))
        return;
    // The iterator is used again after the checks below, so nothing on the way, the runner
    // included, may change filterRunners.
    const auto runner = filterRunners.constFind(own);
    if (runner == filterRunners.constEnd())
        return;
    DocumentWindow* window = nullptr;
    // Fills in window when it succeeds; on failure neither the runner nor the post step runs.
    if (!prepareFilterCommand(window))
        return;
    (*runner)(*window);
    // Runs after a cancelled dialog too, since the runner's outcome is not looked at here.
    finishFilterCommand(window);
}

void MainWindow::onFilterLevel()
{
    filterCommand(ui->action_FilterLevel);
}

void MainWindow::onFilterHue()
{
    filterCommand(ui->action_FilterHue);
}

void MainWindow::onFilterToneCurve()
{
    filterCommand(ui->action_FilterToneCurve);
}

void MainWindow::onFilterColorBalance()
{
    filterCommand(ui->action_FilterColorBalance);
}

void MainWindow::onFilterChannelOp()
{
    filterCommand(ui->action_FilterChannelOp);
}

void MainWindow::onFilterChromaticAberration()
{
    filterCommand(ui->action_FilterChromaticAberration);
}

void MainWindow::onFilterGradMap()
{
    filterCommand(ui->action_FilterGradMap);
}

void MainWindow::onFilterPosterize()
{
    filterCommand(ui->action_FilterPosterize);
}

void MainWindow::onFilterInverse()
{
    filterCommand(ui->action_FilterInverse);
}

void MainWindow::onFilterOpacityUniform()
{
    filterCommand(ui->action_FilterOpacityUniform);
}

void MainWindow::onFilterOpacityGrading()
{
    filterCommand(ui->action_FilterOpacityGrading);
}

void MainWindow::onFilterOpacityLowCut()
{
    filterCommand(ui->action_FilterOpacityLowCut);
}

void MainWindow::onFilterTransparent()
{
    filterCommand(ui->action_FilterTransparent);
}

void MainWindow::onFilterOpaque()
{
    filterCommand(ui->action_FilterOpaque);
}

void MainWindow::onFilterUnsharpMask()
{
    filterCommand(ui->action_FilterUnsharpMask);
}

void MainWindow::onFilterGauss()
{
    filterCommand(ui->action_FilterGauss);
}

void MainWindow::onFilterMotionBlur()
{
    filterCommand(ui->action_FilterMotionBlur);
}

void MainWindow::onFilterRadialBlur()
{
    filterCommand(ui->action_FilterRadialBlur);
}

void MainWindow::onFilterLensBlur()
{
    filterCommand(ui->action_FilterLensBlur);
}

void MainWindow::onFilterBilateral()
{
    filterCommand(ui->action_FilterBilateral);
}

void MainWindow::onFilterMosaic()
{
    filterCommand(ui->action_FilterMosaic);
}

void MainWindow::onFilterExtract()
{
    filterCommand(ui->action_FilterExtract);
}

void MainWindow::onFilterPerlinNoise()
{
    filterCommand(ui->action_FilterPerlinNoise);
}

void MainWindow::onFilterCloud()
{
    filterCommand(ui->action_FilterCloud);
}

void MainWindow::onFilterSand()
{
    filterCommand(ui->action_FilterSand);
}

void MainWindow::onFilterWagara()
{
    filterCommand(ui->action_FilterWagara);
}

void MainWindow::onFilterLineConcent()
{
    filterCommand(ui->action_FilterLineConcent);
}

void MainWindow::onFilterLineRyusen()
{
    filterCommand(ui->action_FilterLineRyusen);
}

void MainWindow::onFilterLineUrchin()
{
    filterCommand(ui->action_FilterLineUrchin);
}

void MainWindow::onFilterScript()
{
    filterCommand(ui->action_FilterScript);
}
