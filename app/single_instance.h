#pragma once
// Keeps a second copy of the program from starting. The running copy holds a
// lock file named after its window title in the user's runtime folder
// (XDG_RUNTIME_DIR); a second copy finds it held and ends. A lock left behind
// by a copy that was killed names a process that no longer exists and is
// taken over, so it never blocks the next start.
//
// Needs the application object: the lock records the program's name, which
// the stale-lock test compares with the process that holds it.
#include <QString>

#include <memory>

class QLockFile;

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& key);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock (and keeps it until the
    // object is destroyed); false while another live copy holds it.
    bool tryAcquire();
    QString path() const { return lockPath; }

private:
    QString lockPath;
    std::unique_ptr<QLockFile> lock;
};

// "<runtime folder>/<key>.lock", the key's characters other than letters,
// digits, '.', '-' and '_' replaced by '_'.
QString singleInstanceLockPath(const QString& key);
