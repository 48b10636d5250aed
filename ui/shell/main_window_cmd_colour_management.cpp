// The View menu's colour management slots on the active document
// (colour_management_commands.h holds their work).
#include "ui/shell/main_window.h"

#include "ui/shell/colour_management_commands.h"

void MainWindow::onViewCMS()
{
    DocumentWindow* window = currentChild();
    // With no active window, or when the toggle returns false, nothing is refreshed.
    if (window && toggleDisplayConversion(*window))
        refreshAfterColorManagement();
}

void MainWindow::onViewCMSProof()
{
    DocumentWindow* window = currentChild();
    if (window && toggleSoftProof(*window))
        refreshAfterColorManagement();
}

void MainWindow::onViewCMSSettings()
{
    DocumentWindow* window = currentChild();
    if (!window || !hasColourManagement(*window))
        return;
    // The editor gets a local copy, so the program-wide option changes and is persisted only when
    // it returns true.
    bool useMonitorProfile = options.useMonitorProfile;
    if (editColourManagement(*window, *this, iccProfiles, paths.iccProfileFolder, useMonitorProfile)) {
        options.useMonitorProfile = useMonitorProfile;
        persistOptions();
    }
    // Runs even when the editor returned false, unlike the two toggles above, which refresh only
    // on true.
    refreshAfterColorManagement();
}

void MainWindow::refreshAfterColorManagement() { refreshAfterColourManagement(*this); }
