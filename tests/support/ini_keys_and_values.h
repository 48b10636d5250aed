#pragma once
// A settings file's content as sweeps compare it before and after a write.
#include "engine/support/ini_rewrite.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace vorn::test {

// Every key of a settings file and its value, sorted, read outside any
// refusal.
inline QStringList KeysAndValues(const QString& path)
{
    QStringList out;
    if (const auto settings = vorn::OpenIniForReading(path)) {
        for (const QString& key : settings->allKeys())
            out << key + QLatin1Char('=') + settings->value(key).toString();
    }
    out.sort();
    return out;
}

} // namespace vorn::test
