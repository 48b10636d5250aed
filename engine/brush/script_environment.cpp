#include "engine/brush/script_environment.h"

namespace vorn {

std::string g_languageCode;
std::wstring g_brushScriptFolder;
TLuaLimits g_brushScriptLimits;

} // namespace vorn
