#pragma once
// The text lookups of the user interface (UiText::...). Sources of the widget
// library include this header instead of l10n/ui_text.h: the library's form
// compiler takes every include named "ui_<name>.h" for a form of its own.
#include "l10n/ui_text.h"
