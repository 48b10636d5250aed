#pragma once
// Readers of configuration values kept in INI files. Values come back as
// text; a missing key keeps the current value, whatever does not parse counts
// as 0 or false, and non-finite numbers count as unparsed (a NaN would slip
// through the limits callers apply afterwards).
#include <QString>

class QSettings;

namespace vorn {

bool ReadConfigBool(const QSettings& config, const QString& key, bool current);
int ReadConfigInt(const QSettings& config, const QString& key, int current);
double ReadConfigDouble(const QSettings& config, const QString& key, double current);

} // namespace vorn
