#pragma once
// A named pipe that a thread of this process keeps full for as long as the
// object lives: a reader that opens it gets bytes without end, as from a
// program that writes a settings file for ever.
#include "support/running_thread.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

class TFedPipe {
public:
    TFedPipe(const QString& path, const QByteArray& line)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0)
            return;
        // Open for reading too, so that neither this open nor a reader's
        // waits, and a write never meets a pipe without a reader.
        fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0)
            feeder_ = RunningThread([this, line] {
                while (!stop_) {
                    if (::write(fd_, line.constData(), static_cast<std::size_t>(line.size())) < 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~TFedPipe()
    {
        stop_ = true;
        if (feeder_.joinable())
            feeder_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFedPipe(const TFedPipe&) = delete;
    TFedPipe& operator=(const TFedPipe&) = delete;
    bool feeding() const { return feeder_.joinable(); }

private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

} // namespace test
