#pragma once
// A named pipe that nobody writes to, for tests of readers that run in the
// test's own process (widgets): the open of such a pipe waits for a writer.
// When a reader still waits on it after a grace period, a watching thread
// opens the writer's end and closes it again, which lets that open go (the
// reader then meets the pipe's end), and counts it; the test asserts that it
// never had to, and ends either way.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

class TWatchedPipe {
public:
    explicit TWatchedPipe(const QString& path, std::chrono::milliseconds grace = std::chrono::seconds(20))
        : name_(QFile::encodeName(path))
    {
        if (::mkfifo(name_.constData(), 0600) != 0)
            return;
        made_ = true;
        watch_ = std::thread([this, grace] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (stopped_.wait_for(lock, grace, [this] { return stop_; }))
                return;
            // Without a reader the non-blocking open of the writer's end
            // fails; with one waiting, it succeeds and the reader goes on.
            while (!stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; })) {
                const int fd = ::open(name_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    ++released_;
                }
            }
        });
    }
    ~TWatchedPipe()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        if (watch_.joinable())
            watch_.join();
    }
    TWatchedPipe(const TWatchedPipe&) = delete;
    TWatchedPipe& operator=(const TWatchedPipe&) = delete;

    bool made() const { return made_; }
    // How many times a reader waiting on the pipe had to be let go.
    int released() const { return released_; }

private:
    QByteArray name_;
    bool made_ = false;
    std::atomic<int> released_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread watch_;
};

} // namespace test
