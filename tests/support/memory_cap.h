#pragma once
// Memory that runs out for a scope of this process: the kernel's limit on
// data (RLIMIT_DATA, ulimit -d) or on the whole address space (RLIMIT_AS,
// ulimit -v) is set to what the process holds now plus an allowance, so
// that large allocations give null or throw as on a machine short of
// memory, while the small ones a window or a message box need still fit.
//
// A limit alone is not enough in a process that has done other work (a test
// program that ran other tests, or a child forked from it): the heap keeps
// blocks that work freed within what the process holds, and a large
// allocation is served from those without any new mapping. So, with no room
// for new mappings, the cap first takes every free heap block of 64 KiB or
// more and holds it for its life; what is left for large blocks is then the
// allowance, whatever ran before.
//
// No new mapping at all is allowed while the free blocks are taken, so no
// other thread may be allocating then: the cap first waits until no engine
// worker runs a job (a loop returns once its caller has run the items no
// worker took, while a worker may still be letting go of its job). The idle
// workers stay, for the work under the cap to use. A child forked from the
// test program has no worker but makes its own as its loops ask.
#include "engine/support/parallel.h"

#include <chrono>
#include <thread>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace test {

// The test program's own process, taken as it starts.
inline const pid_t kProgramPid = ::getpid();

class TMemoryCap {
public:
    // `resource` is RLIMIT_DATA or RLIMIT_AS; the process may take `more`
    // bytes of it beyond what it holds now.
    TMemoryCap(int resource, rlim_t more)
        : resource_(resource)
    {
        while (vorn::ParallelWorkersBusy() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (::getrlimit(resource_, &old_) != 0)
            return;
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer maps its own bookkeeping as it goes and dies
        // when a mapping fails, so no cap is set under it.
        (void)more;
#else
        set_ = true;
        ballast_.reserve(kMostBallastBlocks);
        if (!limitTo(0))
            return;
        for (std::size_t size = kLargestBallast; size >= kSmallestBallast; size /= 2)
            while (ballast_.size() < ballast_.capacity()) {
                void* block = std::malloc(size);
                if (!block)
                    break;
                ballast_.push_back(block);
            }
        active_ = limitTo(more);
        // Never leave the process with no room at all, even for a caller
        // that goes on without the cap.
        if (!active_)
            (void)::setrlimit(resource_, &old_);
#endif
    }
    ~TMemoryCap()
    {
        if (set_)
            (void)::setrlimit(resource_, &old_);
        for (void* block : ballast_)
            std::free(block);
    }
    TMemoryCap(const TMemoryCap&) = delete;
    TMemoryCap& operator=(const TMemoryCap&) = delete;
    bool active() const { return active_; }

private:
    static constexpr std::size_t kLargestBallast = std::size_t{64} << 20;
    static constexpr std::size_t kSmallestBallast = std::size_t{64} << 10;
    static constexpr std::size_t kMostBallastBlocks = 1 << 16;

    // Allows `more` bytes beyond what is held now.
    bool limitTo(rlim_t more) const
    {
        const rlim_t held = heldKb();
        if (held == 0)
            return false;
        rlimit limited = old_;
        limited.rlim_cur = held * 1024 + more;
        return limited.rlim_cur <= old_.rlim_max && ::setrlimit(resource_, &limited) == 0;
    }

    // What the limited resource holds now, in kB; 0 when it cannot be read.
    // Read without the heap, which has no room left while the cap is set.
    rlim_t heldKb() const
    {
        const char* key = resource_ == RLIMIT_DATA ? "\nVmData:" : "\nVmSize:";
        char status[8192];
        const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return 0;
        const ssize_t length = ::read(file, status, sizeof status - 1);
        ::close(file);
        if (length <= 0)
            return 0;
        status[length] = '\0';
        const char* line = std::strstr(status, key);
        return line ? static_cast<rlim_t>(std::strtoull(line + std::strlen(key), nullptr, 10)) : 0;
    }

    int resource_;
    rlimit old_ {};
    bool set_ = false;
    std::vector<void*> ballast_;
    bool active_ = false;
};

// The engine's work on the calling thread only while it lives. Made before
// a TMemoryCap: a pool thread the engine starts under the cap (the pool lets
// idle threads go, so whether a loop starts new ones depends on what ran
// before) allocates as it starts, inside Qt's thread start, and a failure
// there ends the whole program instead of the call under test.
class TOneThreadScope {
public:
    TOneThreadScope() { vorn::SetMultithreadingEnabled(false); }
    ~TOneThreadScope() { vorn::SetMultithreadingEnabled(true); }
    TOneThreadScope(const TOneThreadScope&) = delete;
    TOneThreadScope& operator=(const TOneThreadScope&) = delete;
};

} // namespace test
