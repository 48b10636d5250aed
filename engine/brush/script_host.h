#pragma once
// Entry points of the brush-script host that live outside the renderer: the
// registration of the bs_ functions into a state, and the reading of a
// script brush's user parameters from its script.
#include "engine/support/lua_sandbox.h"

#include <memory>
#include <string>

struct lua_State;

namespace vorn {

class CBrushInfo;
class CBrushRenderer;

// Sets the 60 bs_ functions as globals of the state.
void RegisterBrushScriptFunctions(lua_State* L);

// For a script brush (type 9): names and ranges of its options from the
// script's "param1".."param10", the use-base flag from "use_base" and, when
// resetValues is set, the option values, size and minimum-size ratio from
// the script's defaults. The script is the brush's file in the script
// folder, or `scriptText` when given (a script not written there yet).
// Returns the first error of the script's loads and readings (empty when
// none); any other type is left alone. Each reading runs the script in a
// fresh state, and all of them share one call's budget. With keepLoaded, a
// script that loaded and read without error leaves one more fresh state
// there, its top level run and nothing else, for the brush's preview stroke
// to run on (CBrushRenderer::scriptAdopted).
std::string LoadScriptBrushParams(CBrushInfo& brush, bool resetValues,
                                  std::unique_ptr<CLuaSandbox>* keepLoaded = nullptr,
                                  const std::string* scriptText = nullptr);

// The bytes the host holds for the script of the renderer (its polygon and
// path), with room for morePoints and moreSegments more. They count against
// the script's memory cap.
std::size_t ScriptListBytes(const CBrushRenderer& r, std::size_t morePoints = 0, std::size_t moreSegments = 0);

// The bytes one fill of outlines of `points` points in all works with over
// a target `width` pixels wide (its edge list, a row's active edges and
// crossings, a row of coverage), beyond the outlines themselves.
std::size_t ScriptFillWorkBytes(std::size_t points, int width);

// The largest script file the host reads.
constexpr long long kMaxScriptFileBytes = static_cast<long long>(kMaxLuaChunkBytes);

} // namespace vorn
