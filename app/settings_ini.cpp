#include "app/settings_ini.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <QtGlobal>

namespace settings_ini {

namespace {

std::unique_ptr<QSettings> open(const QString& path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

} // namespace

std::unique_ptr<QSettings> openForReading(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && info.size() > kMaxFileBytes) {
        qWarning("Settings file %s is too large to be read; its defaults are used", qUtf8Printable(path));
        return nullptr;
    }
    return open(path);
}

std::unique_ptr<QSettings> openForRewriting(const QString& path)
{
    auto settings = open(path);
    settings->clear();
    return settings;
}

bool finishWriting(QSettings& settings)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qWarning("Settings file %s could not be written", qUtf8Printable(settings.fileName()));
    return false;
}

bool toBool(const QVariant& value, bool fallback)
{
    if (!value.isValid())
        return fallback;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0.0;
}

QString key(int n, const char* name)
{
    return QString::number(n) + QLatin1Char('/') + QLatin1String(name);
}

} // namespace settings_ini
