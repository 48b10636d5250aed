#pragma once
// The View menu's commands that ask a dialog, once the main window's guard
// and busy test have let them through. A cancelled dialog changes nothing.
class DocumentWindow;
class WindowServices;

// The document's solid background colour, previewed while the picker is
// open; an accepted colour is one undo step.
void chooseBackgroundColourByDialog(DocumentWindow& window);
// The comic guide (outer and inner frame, bleed, spine) as one undo step.
void editComicGuideByDialog(DocumentWindow& window, WindowServices& services);
// The onion-skin playback rate, kept in Config.ini.
void chooseOnionPlaybackRate(WindowServices& services);
