/*
 * Defines the script globals and derives, on a copy, limits whose total equals one call's budget.
 */
#include "engine/brush/script_environment.h"

namespace vorn {

std::string g_languageCode;
std::wstring g_brushScriptFolder;
TLuaLimits g_brushScriptLimits;

TLuaLimits BrushScriptChoiceLimits()
{
    TLuaLimits limits = g_brushScriptLimits;
    limits.totalBudgetMs = limits.timeBudgetMs;
    return limits;
}

} // namespace vorn
