#pragma once
#include <QString>

// The menu-table texts end their captions in an accelerator suffix: "(&",
// one character and ")" ("File(&F)", "Open(&O)..."). Returns the text without
// its last such suffix; a text whose last ")" does not close the last "(&"
// three characters later comes back unchanged. What stands around the suffix
// (a space before it, an ellipsis after it) stays.
QString stripAccelerator(const QString& text);
