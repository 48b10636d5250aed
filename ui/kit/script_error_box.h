#pragma once
// The warning that shows a brush script's error: "Script Error", a blank
// line, and the message as the script host gave it (Lua's
// [string "..."]:n: form). GUI thread only.
#include <string>

class QWidget;

void showScriptError(QWidget* parent, const std::string& message);
