#pragma once
// A file that another program changes whenever something opens it, from a
// thread of the test's own for as long as the object lives. The thread
// hears every open and close of the file (from any process, so a reader in
// a forked child too), changes the file while it is open, and puts the
// sound content back once the last reader closed it.
//
// Growing: once a reader has read from the open file, its length grows
// without end, a gigabyte at a time (sparse, so it costs no disk): a reader
// that reads to the end never gets there, and one that trusts the length it
// sees now is handed terabytes. The growth waits for the first read so that
// the length the reader takes as it opens the file is the file's own.
//
// Cut short: once the file is open it is cut to its first cutAt bytes: a
// reader that opened the whole file sees it end early partway.
//
// A reader that reads it again first calls AwaitSound(), which returns once
// the thread has heard every close before the call and the file holds its
// sound content again; it may be called from a child forked after the
// object was made.
//
// Flipping: whether open or not, the file's length flips between its own
// and a gigabyte (sparse) every few hundred microseconds: a reader may open
// it short and find it long, or open it long and find it cut back.
#include "support/running_thread.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <new>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace test {

class TChangingFile {
public:
    enum class EChange { kGrows, kCutShort, kFlips };

    // content is what the file at path holds and what it gets back.
    TChangingFile(const QString& path, const QByteArray& content, EChange change, qint64 cutAt = 0)
        : content_(content), change_(change), cutAt_(cutAt), name_(QFile::encodeName(path)),
          sentinel_(name_ + ".await"), fresh_(name_ + ".fresh")
    {
        void* shared = ::mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        shared_ = new (shared) TShared;
        fd_ = ::open(name_.constData(), O_WRONLY | O_CLOEXEC);
        const int sentinel = ::open(sentinel_.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (sentinel >= 0)
            ::close(sentinel);
        watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || sentinel < 0 || watch_ < 0)
            return;
        fileWatch_ = ::inotify_add_watch(watch_, name_.constData(), kFileEvents);
        sentinelWatch_ = ::inotify_add_watch(watch_, sentinel_.constData(), IN_OPEN);
        if (fileWatch_ < 0 || sentinelWatch_ < 0)
            return;
        // Once it runs, the thread allocates nothing.
        thread_ = RunningThread([this] { Run(); });
    }
    ~TChangingFile()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        Restore();
        if (watch_ >= 0)
            ::close(watch_);
        if (fd_ >= 0)
            ::close(fd_);
        ::unlink(sentinel_.constData());
        if (shared_)
            ::munmap(shared_, sizeof(TShared));
    }
    TChangingFile(const TChangingFile&) = delete;
    TChangingFile& operator=(const TChangingFile&) = delete;

    bool changing() const { return thread_.joinable(); }

    // For a reader that has closed the file.
    void AwaitSound() const
    {
        if (!shared_ || change_ == EChange::kFlips)
            return;
        const int ticket = ++shared_->asked;
        const int sentinel = ::open(sentinel_.constData(), O_RDONLY | O_CLOEXEC);
        if (sentinel >= 0)
            ::close(sentinel);
        while (shared_->answered.load() < ticket)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

private:
    struct TShared {
        std::atomic<int> asked{0};
        std::atomic<int> answered{0};
    };

    // ext4 takes no file longer than 16 TiB.
    static constexpr off_t kLongest = off_t{8} << 40;
    static constexpr std::uint32_t kFileEvents = IN_OPEN | IN_ACCESS | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE;

    // A new file with the sound content takes the name, so that no reader
    // ever sees it half written; a reader that still holds the changed one
    // keeps it, unheard.
    void Restore()
    {
        if (fd_ < 0)
            return;
        if (change_ == EChange::kFlips) {
            (void)::ftruncate(fd_, content_.size());
            return;
        }
        const int out = ::open(fresh_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written =
            out >= 0 && ::write(out, content_.constData(), static_cast<std::size_t>(content_.size())) == content_.size();
        if (out >= 0)
            ::close(out);
        if (!written || ::rename(fresh_.constData(), name_.constData()) != 0)
            return;
        ::close(fd_);
        fd_ = ::open(name_.constData(), O_WRONLY | O_CLOEXEC);
        (void)::inotify_rm_watch(watch_, fileWatch_);
        fileWatch_ = ::inotify_add_watch(watch_, name_.constData(), kFileEvents);
    }

    // Waits up to waitMs for the first event, then takes all there are:
    // opens minus closes of the file to open_, a read to read_, and an open
    // of the sentinel to asked, the number of AwaitSound calls it answers.
    void Hear(int waitMs, int& asked)
    {
        pollfd events = {watch_, POLLIN, 0};
        if (::poll(&events, 1, waitMs) != 1)
            return;
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(watch_, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->wd == sentinelWatch_)
                    asked = shared_->asked.load();
                if (event->wd != fileWatch_)
                    continue;
                open_ += (event->mask & IN_OPEN) ? 1 : (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) ? -1 : 0;
                read_ = read_ || (event->mask & IN_ACCESS) != 0;
            }
    }

    void Flip()
    {
        using std::chrono::microseconds;
        while (!stop_) {
            (void)::ftruncate(fd_, content_.size());
            std::this_thread::sleep_for(microseconds(300));
            (void)::ftruncate(fd_, off_t{1} << 30);
            std::this_thread::sleep_for(microseconds(100));
        }
    }

    void Run()
    {
        if (change_ == EChange::kFlips) {
            Flip();
            return;
        }
        off_t length = content_.size();
        bool changed = false;
        while (!stop_) {
            const bool growing = change_ == EChange::kGrows && open_ > 0 && read_ && length < kLongest;
            int asked = -1;
            Hear(growing ? 0 : open_ > 0 ? 1 : 20, asked);
            // The caller of AwaitSound has closed what it opened.
            if (asked >= 0)
                open_ = 0;
            if (open_ <= 0) {
                if (changed)
                    Restore();
                open_ = 0;
                read_ = false;
                changed = false;
                length = content_.size();
                if (asked >= 0)
                    shared_->answered.store(asked);
                continue;
            }
            if (change_ == EChange::kCutShort && !changed) {
                (void)::ftruncate(fd_, cutAt_);
                changed = true;
            } else if (change_ == EChange::kGrows && read_ && length < kLongest) {
                length += off_t{1} << 30;
                (void)::ftruncate(fd_, length);
                changed = true;
            }
        }
    }

    QByteArray content_;
    EChange change_;
    off_t cutAt_;
    QByteArray name_;
    QByteArray sentinel_;
    // Named ahead: the thread allocates nothing while a child may be forked.
    QByteArray fresh_;
    // Shared with forked children.
    TShared* shared_ = nullptr;
    int fd_ = -1;
    int watch_ = -1;
    int fileWatch_ = -1;
    int sentinelWatch_ = -1;
    int open_ = 0;
    bool read_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace test
