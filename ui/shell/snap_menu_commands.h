#pragma once
// The work of the Snap menu's commands and the snap buttons on the engine's
// drawing guide (its snap settings, global like the brush) and on the active
// canvas window, once the main window's guard has let them through; the
// window keeps the buttons' checks in step.
#include <string>

class DocumentWindow;
class WindowServices;

// The guide kinds of the menu and buttons are numbered from 1 (off) to 8
// (3D); the engine counts them from 0.
constexpr int kSnapGuideKinds = 8;
constexpr int kParallelGuideId = 2;

// The engine's guide becomes that of `id`; an unknown id leaves the kind.
// True when the chosen guide has no shape yet and is to be placed at once.
bool chooseSnapGuide(int id);
// The current guide's kind accepts a new placement (the setting button).
bool snapGuidePlaceable();
// Starts placing the current guide anew on the window's view: the parallel
// guide from the view's centre, the vanishing points and the curve from none.
void placeSnapGuide(DocumentWindow& window);
// The parallel guide's direction handle shown or hidden.
void toggleSnapGuideEditing(DocumentWindow& window);
// One brush stroke along the curve guide, as one undo step.
void strokeAlongSnapCurve(DocumentWindow& window, WindowServices& services, bool fade);
// The current guide kept first in the document's named guides, under the
// name as typed (empty and repeated names too); false for a guide without a
// stored form.
bool keepSnapGuide(DocumentWindow& window, const std::wstring& name);
// Entry `index` of the document's named guides becomes the current guide
// and moves to the front; false when there is no such entry.
bool useKeptSnapGuide(DocumentWindow& window, int index);
