/*
 * Gathers the bytes written to a stdio stream into 4 MiB buffers and has a second thread put full
 * ones on the disk past the page cache. The caller's thread fills one buffer at a time and swaps
 * it for a free one, so it waits when the disk falls behind. Writes that go back before the
 * current buffer are kept as patches. FinishUncached must run before the stream is closed: it
 * waits for the queue, then writes the partial buffer and the patches through the page cache.
 * Closing without it reports failure if data was held or queued.
 */
#include "engine/support/uncached_stream.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace vorn {
namespace {

// Large enough that the disk sees few requests, small enough that the
// buffers cost little fresh memory themselves.
constexpr std::size_t kChunk = std::size_t{4} << 20;
// One buffer is filled by the caller while the other three are queued, being written or free;
// together they take 16 MiB.
constexpr int kBuffers = 4;
// Direct writes need their memory, file offset and length aligned to the
// device's logical block; 4 KiB covers every device in use.
constexpr std::size_t kAlign = 4096;

// Writes all n bytes at offset at; false on a failed write.
bool WriteAt(int fd, const std::uint8_t* bytes, std::size_t n, std::int64_t at)
{
    while (n > 0) {
        const ssize_t written = ::pwrite(fd, bytes, n, static_cast<off_t>(at));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure too, since retrying it could loop forever.
        if (written <= 0)
            return false;
        bytes += written;
        n -= static_cast<std::size_t>(written);
        at += written;
    }
    return true;
}

bool SetDirect(int fd, bool direct)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, direct ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

} // namespace

// The position, current buffer and patches have no lock, so Write, Seek, Finish and Abandon must
// not run at the same time; the buffer lists and the flags under mutex_ are what the two threads
// exchange.
class CUncachedWriter {
public:
    explicit CUncachedWriter(int fd) : fd_(fd) {}
    ~CUncachedWriter() { StopThread(); }
    CUncachedWriter(const CUncachedWriter&) = delete;
    CUncachedWriter& operator=(const CUncachedWriter&) = delete;

    // The buffers and the writing thread; false when either cannot be had.
    bool Start()
    {
        try {
            // Reserved for all buffers, so handing one back in Run does not allocate and cannot
            // throw on the writing thread.
            free_.reserve(kBuffers);
            owned_.reserve(kBuffers);
            for (int i = 0; i < kBuffers; ++i) {
                TAlignedBytes bytes(static_cast<std::uint8_t*>(::operator new[](kChunk, std::align_val_t(kAlign),
                                                                                std::nothrow)));
                if (!bytes)
                    return false;
                free_.push_back(bytes.get());
                owned_.push_back(std::move(bytes));
            }
            thread_ = std::thread([this] { Run(); });
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::system_error&) {
            return false;
        }
        current_ = TakeBuffer();
        return current_ != nullptr;
    }

    ssize_t Write(const char* bytes, std::size_t n)
    {
        if (Failed())
            return -1;
        try {
            if (!Place(reinterpret_cast<const std::uint8_t*>(bytes), n)) {
                Fail();
                return -1;
            }
        } catch (...) {
            // Called from inside the C library: nothing may pass through it.
            Fail();
            return -1;
        }
        position_ += static_cast<std::int64_t>(n);
        end_ = std::max(end_, position_);
        return static_cast<ssize_t>(n);
    }

    int Seek(off64_t* offset, int whence)
    {
        // SEEK_END counts from the highest position written so far, not from the file's size on
        // disk, which lags behind the buffers. Seeking alone does not move end_.
        const std::int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : end_;
        if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || from + *offset < 0) {
            errno = EINVAL;
            return -1;
        }
        position_ = from + *offset;
        *offset = position_;
        return 0;
    }

    // The order matters: the thread must be gone before O_DIRECT is switched off for the tail,
    // whose length need not be aligned, and patches go last because they overwrite bytes of chunks
    // already written. A second call only repeats the result.
    bool Finish()
    {
        if (finished_)
            return !Failed();
        finished_ = true;
        WaitUntilWritten();
        StopThread();
        bool ok = !Failed() && SetDirect(fd_, false);
        if (ok && filled_ > 0)
            ok = WriteAt(fd_, current_, filled_, base_);
        for (const TPatch& patch : patches_)
            ok = ok && WriteAt(fd_, reinterpret_cast<const std::uint8_t*>(patch.bytes.data()), patch.bytes.size(),
                               patch.at);
        patches_.clear();
        patches_.shrink_to_fit();
        current_ = nullptr;
        filled_ = 0;
        free_.clear();
        owned_.clear();
        if (!ok)
            Fail();
        return ok;
    }

    // Ends the thread without writing what waits; whether bytes were lost.
    bool Abandon()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            abandon_ = true;
        }
        StopThread();
        // submitted_ counts even if the chunk reached the disk, because the thread may just as
        // well have dropped it.
        const bool lost = !finished_ && (filled_ > 0 || !patches_.empty() || submitted_);
        return lost || Failed();
    }

    int Descriptor() const { return fd_; }

private:
    struct TAlignedDelete {
        void operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, std::align_val_t(kAlign)); }
    };
    using TAlignedBytes = std::unique_ptr<std::uint8_t[], TAlignedDelete>;
    struct TChunk {
        std::uint8_t* bytes = nullptr;
        std::int64_t at = 0;
    };
    struct TPatch {
        std::int64_t at = 0;
        std::string bytes;
    };

    // Puts n bytes at position_: into the buffer being filled, behind it as
    // a patch, or after it once the buffer has gone to the disk.
    bool Place(const std::uint8_t* bytes, std::size_t n)
    {
        // After Finish the thread and buffers are gone, so late writes go straight to the
        // descriptor.
        if (finished_)
            return WriteAt(fd_, bytes, n, position_);
        std::size_t done = 0;
        while (done < n) {
            const std::int64_t at = position_ + static_cast<std::int64_t>(done);
            // A write across base_ is split: with base_ at 4 MiB, 100 bytes starting 40 before it
            // leave a 40-byte patch, and the other 60 go into the buffer.
            if (at < base_) {
                const auto length = static_cast<std::size_t>(std::min<std::int64_t>(n - done, base_ - at));
                patches_.push_back({at, std::string(reinterpret_cast<const char*>(bytes + done), length)});
                done += length;
                continue;
            }
            if (at >= base_ + static_cast<std::int64_t>(kChunk)) {
                if (!MoveTo(at))
                    return false;
                continue;
            }
            const auto offset = static_cast<std::size_t>(at - base_);
            const std::size_t length = std::min(n - done, kChunk - offset);
            // What a seek skipped reads as zeros, as in any file.
            if (offset > filled_)
                std::memset(current_ + filled_, 0, offset - filled_);
            std::memcpy(current_ + offset, bytes + done, length);
            filled_ = std::max(filled_, offset + length);
            done += length;
        }
        return true;
    }

    // Sends the buffer being filled to the disk and starts the one that
    // holds at.
    bool MoveTo(std::int64_t at)
    {
        // An empty buffer is kept and given a new base_ instead of being queued; chunks that a
        // seek skips entirely are not written here.
        if (filled_ > 0) {
            // A direct write covers the whole chunk, so the unused end is zeroed; otherwise it
            // could carry bytes from the buffer's earlier use.
            std::memset(current_ + filled_, 0, kChunk - filled_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                queue_.push_back({current_, base_});
                submitted_ = true;
            }
            changed_.notify_all();
            current_ = TakeBuffer();
        }
        // Rounding down keeps base_ aligned: an at of 9 MiB gives a base_ of 8 MiB, and the data
        // lands 1 MiB into the buffer.
        base_ = at - at % static_cast<std::int64_t>(kChunk);
        filled_ = 0;
        return current_ != nullptr;
    }

    std::uint8_t* TakeBuffer()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A failure ends the wait as well, and the null result then makes the caller's write fail.
        changed_.wait(lock, [this] { return !free_.empty() || failed_; });
        if (failed_)
            return nullptr;
        std::uint8_t* bytes = free_.back();
        free_.pop_back();
        return bytes;
    }

    void Run()
    {
        for (;;) {
            TChunk chunk;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Stopping takes effect only once the queue is empty, so chunks already queued are
                // still handled.
                changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
                if (queue_.empty())
                    return;
                chunk = queue_.front();
                queue_.pop_front();
                // Nothing more is written, but the buffers still go back so that WaitUntilWritten
                // can count all four.
                if (failed_ || abandon_) {
                    free_.push_back(chunk.bytes);
                    changed_.notify_all();
                    continue;
                }
            }
            const bool ok = WriteChunk(chunk);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                failed_ = failed_ || !ok;
                free_.push_back(chunk.bytes);
            }
            changed_.notify_all();
        }
    }

    bool WriteChunk(const TChunk& chunk)
    {
        if (direct_) {
            const ssize_t written = ::pwrite(fd_, chunk.bytes, kChunk, static_cast<off_t>(chunk.at));
            if (written == static_cast<ssize_t>(kChunk))
                return true;
            // A file system that takes the flag but not the write, or a
            // write cut short: the rest goes through the page cache.
            direct_ = false;
            if (!SetDirect(fd_, false))
                return false;
            const std::size_t done = written > 0 ? static_cast<std::size_t>(written) : 0;
            return WriteAt(fd_, chunk.bytes + done, kChunk - done, chunk.at + static_cast<std::int64_t>(done));
        }
        return WriteAt(fd_, chunk.bytes, kChunk, chunk.at);
    }

    // An empty queue is not enough, as the thread may still be writing the chunk it took. With
    // current_ held, three free buffers mean that it has none; after a failed TakeBuffer current_
    // is null and all four must be back.
    void WaitUntilWritten()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] {
            return queue_.empty() && static_cast<int>(free_.size()) + (current_ ? 1 : 0) == kBuffers;
        });
    }

    void StopThread()
    {
        // Finish, Abandon and the destructor may each come here; after the first join the later
        // calls return at once.
        if (!thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    bool Failed()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return failed_;
    }

    void Fail()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
        }
        changed_.notify_all();
    }

    const int fd_;
    // Owns the memory; free_, queue_ and current_ hold plain pointers into it, so Finish clears it
    // after them.
    std::vector<TAlignedBytes> owned_;
    std::thread thread_;

    // Shared with the writing thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t*> free_;
    std::deque<TChunk> queue_;
    bool stopping_ = false;
    bool abandon_ = false;
    bool failed_ = false;

    // The writing thread's alone while it runs.
    bool direct_ = true;

    // The caller's side.
    std::uint8_t* current_ = nullptr;
    std::int64_t base_ = 0;
    std::size_t filled_ = 0;
    std::int64_t position_ = 0;
    std::int64_t end_ = 0;
    bool submitted_ = false;
    bool finished_ = false;
    std::vector<TPatch> patches_;
};

namespace {

ssize_t CookieWrite(void* cookie, const char* bytes, std::size_t n)
{
    return static_cast<CUncachedWriter*>(cookie)->Write(bytes, n);
}

int CookieSeek(void* cookie, off64_t* offset, int whence)
{
    return static_cast<CUncachedWriter*>(cookie)->Seek(offset, whence);
}

int CookieClose(void* cookie)
{
    auto* writer = static_cast<CUncachedWriter*>(cookie);
    // Abandon joins the thread first, so the descriptor is not closed, nor the writer deleted,
    // during a write.
    const bool lost = writer->Abandon();
    const bool closed = ::close(writer->Descriptor()) == 0;
    delete writer;
    return closed && !lost ? 0 : -1;
}

} // namespace

std::FILE* OpenUncachedStream(int fd, CUncachedWriter*& writer)
{
    writer = nullptr;
    if (!SetDirect(fd, true))
        return nullptr;
    // The caller holds a new file it must still remove: nothing is thrown.
    std::unique_ptr<CUncachedWriter> made;
    try {
        made = std::make_unique<CUncachedWriter>(fd);
    } catch (const std::bad_alloc&) {
        made.reset();
    }
    std::FILE* stream = nullptr;
    if (made && made->Start()) {
        const cookie_io_functions_t io{nullptr, CookieWrite, CookieSeek, CookieClose};
        stream = ::fopencookie(made.get(), "wb", io);
    }
    if (!stream) {
        // Stops the thread before the flag is cleared; the descriptor stays open for the caller.
        if (made)
            (void)made->Abandon();
        (void)SetDirect(fd, false);
        return nullptr;
    }
    // Every write goes straight to the buffers: a stdio buffer would only
    // copy the bytes once more.
    (void)std::setvbuf(stream, nullptr, _IONBF, 0);
    // The stream owns the writer and the descriptor from here; closing it runs CookieClose, so the
    // caller's pointer must not be used after that.
    writer = made.release();
    return stream;
}

bool FinishUncached(CUncachedWriter& writer)
{
    return writer.Finish();
}

int UncachedDescriptor(const CUncachedWriter& writer)
{
    return writer.Descriptor();
}

} // namespace vorn
