#include "engine/support/ini_rewrite.h"

#include "engine/support/file_bytes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

// A settings object on the file, in INI format with the UTF-8 codec, for a
// file the program itself is about to write.
std::unique_ptr<QSettings> OpenIniSettings(const QString& path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

// An in-memory file holding bytes that nobody can change any more; -1 when
// none could be made.
int SealedCopy(const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::memfd_create("settings", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // The settings class keeps what it read from a file under the file's
    // name for as long as its size and modification time stay the same; a
    // later copy under the same descriptor number must never pass for an
    // earlier one, so each copy is dated a second after the one before.
    static std::atomic<long long> copies{0};
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(++copies), 0}};
    if (written != bytes.size() || ::futimens(fd, times) != 0 ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Holds the descriptor of a sealed copy until the settings object that
// reads it, a later base of CIniSnapshot, is gone.
class CSealedCopy {
protected:
    explicit CSealedCopy(int fd) : fd_(fd) {}
    ~CSealedCopy() { ::close(fd_); }
    CSealedCopy(const CSealedCopy&) = delete;
    CSealedCopy& operator=(const CSealedCopy&) = delete;

    int fd_;
};

// A settings object on a sealed copy of a file's bytes, reached by its
// descriptor's name in /proc, which the settings class opens as any file.
class CIniSnapshot final : private CSealedCopy, public QSettings {
public:
    explicit CIniSnapshot(int fd)
        : CSealedCopy(fd), QSettings(QStringLiteral("/proc/self/fd/%1").arg(fd), QSettings::IniFormat)
    {
        setIniCodec("UTF-8");
    }
};

// A settings object on the bytes; null (with a warning naming path) when no
// copy of them could be made.
std::unique_ptr<QSettings> SnapshotOf(const std::vector<std::uint8_t>& bytes, const QString& path)
{
    const int fd = SealedCopy(bytes);
    if (fd < 0) {
        qWarning("Settings file %s could not be held in memory; its defaults are used", qUtf8Printable(path));
        return nullptr;
    }
    try {
        return std::make_unique<CIniSnapshot>(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
}

// Qt's settings class writes its file through a buffer whose last flush, at
// the close, may fail unseen (a full disk), and then reports the short file
// as written. A whole file holds every key and ends its last line.
bool WrittenWhole(const QSettings& written, const QString& path)
{
    std::vector<std::uint8_t> bytes;
    if (ReadWholeNativeFile(QFile::encodeName(path).constData(), kMaxIniFileBytes, bytes) != EWholeFileRead::kRead)
        return false;
    const QStringList keys = written.allKeys();
    if (keys.isEmpty())
        return true;
    if (bytes.empty() || bytes.back() != '\n')
        return false;
    const auto back = SnapshotOf(bytes, path);
    return back && back->status() == QSettings::NoError && back->allKeys() == keys;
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

// A name that holds what the reader refuses: a file beyond the limit, or a
// pipe or a device. (A folder it does not open.)
bool Unreadable(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && (!info.isFile() || info.size() > kMaxIniFileBytes);
}

bool Rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

std::unique_ptr<QSettings> OpenIniForReading(const QString& path)
{
    std::vector<std::uint8_t> bytes;
    bool outOfMemory = false;
    if (ReadWholeNativeFile(QFile::encodeName(path).constData(), kMaxIniFileBytes, bytes, &outOfMemory) ==
        EWholeFileRead::kRefused) {
        // A file that memory ran out for holds keys nobody knows: read as
        // none, they would be lost at the next rewrite, and a list read
        // from it would pass for empty.
        if (outOfMemory)
            throw std::bad_alloc();
        qWarning("Settings file %s is too large or not a plain file; its defaults are used", qUtf8Printable(path));
        return nullptr;
    }
    std::unique_ptr<QSettings> snapshot = SnapshotOf(bytes, path);
    if (!snapshot)
        throw std::bad_alloc();
    return snapshot;
}

QString IniSetAsidePath(const QString& path)
{
    return path + QStringLiteral(".too-large");
}

CIniRewrite::CIniRewrite(const QString& path) : target_(path)
{
    // The new content is built in a file of its own, so the settings class
    // never parses the old file, whatever it holds.
    // The file removes itself until both names are held: memory running
    // out for them would otherwise leave it behind.
    QTemporaryFile reserved(path + QStringLiteral(".XXXXXX"));
    if (reserved.open()) {
        std::string temporary = QFile::encodeName(reserved.fileName()).toStdString();
        temporaryLock_ = temporary + ".lock";
        temporary_ = std::move(temporary);
        reserved.setAutoRemove(false);
        reserved.close();
    }
    try {
        // Without a file of its own the content goes to a copy of nothing,
        // which is never written anywhere.
        settings_ = temporary_.empty() ? SnapshotOf({}, path) : OpenIniSettings(reserved.fileName());
    } catch (...) {
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
        throw;
    }
    if (!settings_)
        throw std::bad_alloc();
}

CIniRewrite::~CIniRewrite()
{
    // A lock left by a write that memory stopped would hold the next sync
    // until it counts as stale, half a minute later.
    if (!temporaryLock_.empty())
        ::unlink(temporaryLock_.c_str());
    // The settings class writes what it holds when it is destroyed, where
    // nothing can catch what that throws. Content never synced is dropped
    // first: with no keys the sync finds nothing to write, and it runs here,
    // inside a catch.
    if (!synced_) {
        try {
            settings_->clear();
            settings_->sync();
        } catch (...) {
        }
    }
    settings_.reset();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        ::unlink(temporaryLock_.c_str());
    }
}

bool CIniRewrite::WriteAndReplace()
{
    if (temporary_.empty())
        return false;
    // What the sync throws reaches Commit, except where the settings class
    // ends the program itself: memory failing again as its own write
    // releases its lock (a destructor of Qt's that allocates).
    settings_->sync();
    synced_ = true;
    const QString temporary = QFile::decodeName(temporary_.c_str());
    if (settings_->status() != QSettings::NoError || !WrittenWhole(*settings_, temporary) ||
        !DatedAfter(temporary, target_))
        return false;
    // A previous file the reader refuses leaves the target's name for the
    // new content but stays on disk: it may be the user's only copy of
    // their settings.
    const QString aside = IniSetAsidePath(target_);
    const bool setAside = Unreadable(target_);
    if (setAside && !Rename(target_, aside))
        return false;
    // POSIX rename replaces the target in one step.
    if (!Rename(temporary, target_)) {
        if (setAside)
            (void)Rename(aside, target_);
        return false;
    }
    if (setAside)
        qWarning("Settings file %s could not be read; it is kept as %s", qUtf8Printable(target_),
                 qUtf8Printable(aside));
    return true;
}

bool CIniRewrite::Commit() noexcept
{
    try {
        if (WriteAndReplace()) {
            temporary_.clear();
            temporaryLock_.clear();
            return true;
        }
        qWarning("Settings file %s could not be written", qUtf8Printable(target_));
    } catch (...) {
    }
    return false;
}

} // namespace vorn
