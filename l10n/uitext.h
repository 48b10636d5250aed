#pragma once
// The UiText lookups under a name the widget library can include: CMake's
// AUTOUIC takes every include of a "ui_<name>.h" file for a generated form
// and fails when no "<name>.ui" exists, so sources of the widget library
// include this header instead of ui_text.h.
#include "l10n/ui_text.h"
