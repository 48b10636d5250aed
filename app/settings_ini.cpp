/*
 * Converts stored values to flags and finite numbers and builds the keys of numbered sections,
 * treating an absent value differently from an unreadable one.
 */
#include "app/settings_ini.h"

#include <QVariant>

#include <cmath>

namespace settings_ini {

bool toBool(const QVariant& value, bool fallback)
{
    if (!value.isValid())
        return fallback;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    // INI values usually arrive as text: " 2 " is trimmed, parsed as 2 and reads as true.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0.0;
}

double toNumber(const QVariant& value, double fallback)
{
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

QString key(int n, const char* name)
{
    return QString::number(n) + QLatin1Char('/') + QLatin1String(name);
}

} // namespace settings_ini
