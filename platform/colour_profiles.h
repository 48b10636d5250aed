#pragma once
// Where ICC profiles live on this system: the XDG colour folders, the
// user's own first ("~/.local/share/icc"), then "color/icc" under every XDG
// data folder ("/usr/share/color/icc", ...). Only existing folders are
// listed, each once. Re-entrant.
#include <string>
#include <vector>

namespace vorn {

std::vector<std::wstring> SystemColorDirectories();

// The first system-wide colour folder that exists, empty when there is none.
std::wstring GetSystemColorDirectory();

} // namespace vorn
