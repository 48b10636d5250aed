#pragma once
// The View menu's colour management of a document: its display conversion
// and CMYK soft proof switched on and off, and the settings dialog, which
// edits the document's colour manager live and puts it back on Cancel. None
// records an undo step; the dialog's OK marks the document changed, since
// the profiles travel with it.
#include <QString>

class DocumentWindow;
class WindowServices;

namespace vorn {
class CIccProfileList;
}

// The window's document has a colour manager; the commands below change
// nothing without one and answer false.
bool hasColourManagement(DocumentWindow& window);
bool toggleDisplayConversion(DocumentWindow& window);
bool toggleSoftProof(DocumentWindow& window);

// Runs the settings dialog on the window's document; after OK answers true
// and `outUseMonitorProfile` holds the document's choice of the monitor
// profile, which the program keeps as its own.
bool editColourManagement(DocumentWindow& window, WindowServices& services, const vorn::CIccProfileList& profiles,
                          const QString& profileFolder, bool& outUseMonitorProfile);

// The canvas, navigator, colour and palette panels and the active window's
// title after any of the above.
void refreshAfterColourManagement(WindowServices& services);
