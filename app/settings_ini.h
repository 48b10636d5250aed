#pragma once
// The common handling of the settings files that hold a list (brushes, brush
// groups, brush sizes, palette, shortcuts): INI format in UTF-8, one section
// per entry named by its position from "0", read up to the first section
// without its leading key, and rewritten as a whole.
//
// Each is read through vorn::OpenIniForReading, which refuses a file too
// large to hold, and rewritten whole through vorn::RewriteIni. Every writer
// commits at once and reports the outcome, memory running out included, so
// a change reaches the disk when it is made, not only at a normal close.
#include <QString>

class QVariant;

namespace settings_ini {

// A stored flag: `fallback` when absent; "true" and "false" (in any case) and
// numbers (non-zero is true) as they say; any other text is false, as a value
// that does not convert reads as false.
bool toBool(const QVariant& value, bool fallback);

// A stored number: `fallback` when absent; 0 when it does not convert,
// "nan" and "inf" included, so no reader hands on a value that is not finite.
double toNumber(const QVariant& value, double fallback);

// The key `name` of section n ("3/name").
QString key(int n, const char* name);

} // namespace settings_ini
