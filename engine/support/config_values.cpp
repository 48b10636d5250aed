/*
 * Looks a key up in the settings and converts its value, telling a missing key, which keeps the
 * current value, from one that does not parse, which gives 0 or false.
 */
#include "engine/support/config_values.h"

#include <QSettings>
#include <QVariant>

#include <cmath>

namespace vorn {

bool ReadConfigBool(const QSettings& config, const QString& key, bool current)
{
    const QVariant value = config.value(key);
    if (!value.isValid())
        return current;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    // Case and outer blanks do not matter for the words; other text counts as true only as a
    // non-zero integer, so "2" is true and "yes" is false.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number != 0;
}

int ReadConfigInt(const QSettings& config, const QString& key, int current)
{
    const QVariant value = config.value(key);
    if (!value.isValid())
        return current;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

double ReadConfigDouble(const QSettings& config, const QString& key, double current)
{
    const QVariant value = config.value(key);
    if (!value.isValid())
        return current;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

} // namespace vorn
