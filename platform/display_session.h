#pragma once
// Whether an X display answers: a connection is opened and closed at once.
// The name is an X display name such as ":0"; an empty name means the
// DISPLAY variable. Any thread, before or after the application object.
#include <string>

namespace vorn {

bool CanOpenXDisplay(const std::string& name);

} // namespace vorn
