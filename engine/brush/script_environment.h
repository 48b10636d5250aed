#pragma once
// Process-wide facts the brush scripts see, set once by the start-up of the
// application and read by the script host on the application thread.
#include "engine/support/lua_sandbox.h"

#include <string>

namespace vorn {

// UTF-8 code of the interface language ("en", "ja", ...); empty until the
// language choice at start-up sets it (scripts then read "en").
extern std::string g_languageCode;

// The user's brush-script folder, ending in "/"; empty until the settings
// folder is set up. Script file names of brushes resolve against it.
extern std::wstring g_brushScriptFolder;

// The limits of brush scripts: one call, one stroke (the total), memory. A
// renderer may carry its own instead. Tests shorten them.
extern TLuaLimits g_brushScriptLimits;

// g_brushScriptLimits with the total cut to one call's budget: for the work
// of choosing a brush (reading its settings, drawing its preview), which a
// slow script must not stretch to a stroke's budget.
TLuaLimits BrushScriptChoiceLimits();

} // namespace vorn
