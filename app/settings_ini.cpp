#include "app/settings_ini.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <cmath>
#include <cstdio>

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

Rewrite::Rewrite(const QString& path) : target_(path)
{
    // The new content is built in a file of its own, so the settings class
    // never parses the old file, whatever it holds.
    QTemporaryFile reserved(path + QStringLiteral(".XXXXXX"));
    reserved.setAutoRemove(false);
    if (reserved.open()) {
        temporary_ = reserved.fileName();
        reserved.close();
    }
    settings_ = open(temporary_.isEmpty() ? path + QStringLiteral(".unwritable") : temporary_);
}

Rewrite::~Rewrite()
{
    settings_.reset();
    if (!temporary_.isEmpty())
        QFile::remove(temporary_);
}

bool Rewrite::commit()
{
    bool written = false;
    if (!temporary_.isEmpty()) {
        settings_->sync();
        // POSIX rename replaces the target in one step.
        written = settings_->status() == QSettings::NoError
            && std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) == 0;
    }
    if (written)
        temporary_.clear();
    else
        qWarning("Settings file %s could not be written", qUtf8Printable(target_));
    return written;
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
