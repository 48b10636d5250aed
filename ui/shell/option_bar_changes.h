#pragma once
// The tool option bars' controls do not write the engine themselves; this
// joins every control's change (a box checked, an entry chosen or typed, a
// slider or spin box moved) to one step that copies the bars into the
// engine's tool settings, so a value is in force as soon as it is shown.
#include <functional>

class QObject;
struct OptionBarControls;

// `apply` runs in `context` after each change of any control of the bars,
// those on no bar included.
void followOptionBarChanges(const OptionBarControls& bars, QObject* context, const std::function<void()>& apply);
