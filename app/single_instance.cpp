#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

QString singleInstanceLockPath(const QString& key)
{
    QString name;
    for (const QChar c : key)
        name += c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')
                    ? c
                    : QLatin1Char('_');
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstanceLock::SingleInstanceLock(const QString& key) : lockPath(singleInstanceLockPath(key))
{
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryAcquire()
{
    if (lock && lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    lock = std::make_unique<QLockFile>(lockPath);
    // A running copy may hold the lock for days: only a holder that is gone
    // (or a different program under a reused process id) makes it stale.
    lock->setStaleLockTime(0);
    return lock->tryLock(0);
}
