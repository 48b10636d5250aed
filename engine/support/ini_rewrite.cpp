#include "engine/support/ini_rewrite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

namespace vorn {

namespace {

// A settings object on the file, in INI format with the UTF-8 codec, for a
// file the program itself has just written or is about to write.
std::unique_ptr<QSettings> OpenIniSettings(const QString& path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

// Qt's settings class writes its file through a buffer whose last flush, at
// the close, may fail unseen (a full disk), and then reports the short file
// as written. A whole file holds every key and ends its last line.
bool WrittenWhole(const QSettings& written, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const QStringList keys = written.allKeys();
    if (keys.isEmpty())
        return true;
    if (!bytes.endsWith('\n'))
        return false;
    const auto back = OpenIniSettings(path);
    return back->status() == QSettings::NoError && back->allKeys() == keys;
}

// The settings class keeps the keys it read from a file for as long as the
// file's size and modification time, in milliseconds, stay the same, for
// every settings object on that file in the process; a new content written
// within the same clock tick as an older one of its size would go unseen.
// Each new content is therefore dated after the one it replaces: a
// millisecond later, or two seconds on a file system that keeps no finer
// time.
bool DatedAfter(const QString& fresh, const QString& old)
{
    const QFileInfo before(old);
    if (!before.exists())
        return true;
    const QDateTime oldTime = before.lastModified();
    QFile file(fresh);
    for (const qint64 step : {qint64{1}, qint64{2000}}) {
        if (QFileInfo(fresh).lastModified() > oldTime)
            return true;
        if (!(file.isOpen() || file.open(QIODevice::ReadOnly)) ||
            !file.setFileTime(oldTime.addMSecs(step), QFileDevice::FileModificationTime))
            return false;
    }
    return QFileInfo(fresh).lastModified() > oldTime;
}

// A name that holds what the settings class should not read: a file beyond
// the limit, or a pipe or a device, whose read might not end. (A folder it
// does not open.)
bool Unreadable(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && (!info.isFile() || info.size() > kMaxIniFileBytes);
}

// The unreadable previous file leaves the target's name for the new content
// but stays on disk: it may be the user's only copy of their settings.
bool SetAsideUnreadable(const QString& path)
{
    if (!Unreadable(path))
        return true;
    const QString kept = IniSetAsidePath(path);
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0)
        return false;
    qWarning("Settings file %s could not be read; it is kept as %s", qUtf8Printable(path), qUtf8Printable(kept));
    return true;
}

} // namespace

std::unique_ptr<QSettings> OpenIniForReading(const QString& path)
{
    if (Unreadable(path)) {
        qWarning("Settings file %s is too large or not a plain file; its defaults are used", qUtf8Printable(path));
        return nullptr;
    }
    return OpenIniSettings(path);
}

QString IniSetAsidePath(const QString& path)
{
    return path + QStringLiteral(".too-large");
}

CIniRewrite::CIniRewrite(const QString& path) : target_(path)
{
    // The new content is built in a file of its own, so the settings class
    // never parses the old file, whatever it holds.
    QTemporaryFile reserved(path + QStringLiteral(".XXXXXX"));
    reserved.setAutoRemove(false);
    if (reserved.open()) {
        temporary_ = reserved.fileName();
        reserved.close();
    }
    settings_ = OpenIniSettings(temporary_.isEmpty() ? path + QStringLiteral(".unwritable") : temporary_);
}

CIniRewrite::~CIniRewrite()
{
    settings_.reset();
    if (!temporary_.isEmpty())
        QFile::remove(temporary_);
}

bool CIniRewrite::Commit()
{
    bool written = false;
    if (!temporary_.isEmpty()) {
        settings_->sync();
        // POSIX rename replaces the target in one step.
        written = settings_->status() == QSettings::NoError && WrittenWhole(*settings_, temporary_) &&
                  DatedAfter(temporary_, target_) && SetAsideUnreadable(target_) &&
                  std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) == 0;
    }
    if (written)
        temporary_.clear();
    else
        qWarning("Settings file %s could not be written", qUtf8Printable(target_));
    return written;
}

} // namespace vorn
