#pragma once
// The words the document XML stores for a layer's blend mode (attribute
// "mode") and anti-aliasing setting (attribute "aa"). The blend-mode names
// themselves live with the blend modes (engine/compose/blend_modes.h); this
// is the file side of them, where whatever a file holds must read as some
// valid value. Comparisons are exact and case-sensitive. Names carry no
// check of the layer kind: "through" reads as 0 for any layer.
#include <string>

namespace vorn {

// The name of ids 0..18; any other id is written as "normal".
const char* StoredBlendModeName(int id);
// The id of one of the 19 names; any other text reads as 1 (normal).
int ParseBlendMode(const std::string& name);

enum ETriState : int { kTriStateEach = 0, kTriStateOn = 1, kTriStateOff = 2 };

// 1 "on", 2 "off", any other value "each".
const char* TriStateName(int value);
// "each" 0, "on" 1, "off" 2, any other text 0.
int ParseTriState(const std::string& name);

} // namespace vorn
