#pragma once
// The work of the View menu's commands once the main window's guard has
// chosen the canvas window: zoom, the global display flags, the comic
// guide, the transparent background and the onion skin. Only the background
// toggle records an undo step; the rest change how a document is shown.
#include <functional>

class ConfigFile;
class DocumentWindow;
class WindowServices;

namespace vorn {
class CEngineSettings;
class CViewCommands;
} // namespace vorn

// One zoom step of the window's view, then its scroll bars, its canvas and
// the panels that show the zoom.
void zoomDocumentView(DocumentWindow& window, WindowServices& services,
                      const std::function<void(vorn::CViewCommands&)>& zoom);
// Negates one of the engine's display flags, which hold for every document
// (also with none open), and redraws the active one when there is one.
void toggleDisplayFlag(DocumentWindow* active, bool vorn::CEngineSettings::*flag);
void toggleComicGuide(DocumentWindow& window);
// One undo step that switches the checkered background on or off.
void toggleTransparentBackground(DocumentWindow& window, WindowServices& services);

// View > Grid Settings: on OK the grid (global, like the display flags) is
// kept in Config.ini at once, as the preferences are, and the active
// window is laid out anew.
void editGridSettings(ConfigFile* config, DocumentWindow* active);

enum class OnionSkinOption { Shown, BaseFrame, Neighbours };
// Made on first use; the neighbour frames' inks are rebuilt for the change.
void toggleOnionSkinOption(DocumentWindow& window, WindowServices& services, OnionSkinOption option);
// The next (or previous) frame of the onion skin becomes the active layer,
// wrapping round at both ends; nothing while the skin is off or has fewer
// than two frames.
void stepOnionSkinFrame(DocumentWindow& window, WindowServices& services, bool forward);
