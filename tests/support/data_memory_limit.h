#pragma once
// Memory that runs out (ulimit -d) for a scope of this process: mappings of
// data past the limit fail, so allocations of large blocks give null or
// throw as on a machine short of memory, while the small ones a window and a
// message box need still fit in what is left.
//
// A limit alone is not enough inside a test program that has already run
// other tests: the heap keeps blocks they freed within what the process
// holds, and a large allocation is served from those without any new
// mapping. So, with no room for new mappings, the scope first takes every
// free block of the heap of 64 KiB or more and holds it; what is left for
// large blocks is then `more` bytes whatever ran before.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace test {

class TDataMemoryLimit {
public:
    // The process may take `more` bytes of data beyond what it holds now.
    explicit TDataMemoryLimit(rlim_t more)
    {
        if (::getrlimit(RLIMIT_DATA, &old_) != 0)
            return;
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
    }
    ~TDataMemoryLimit()
    {
        (void)::setrlimit(RLIMIT_DATA, &old_);
        for (void* block : ballast_)
            std::free(block);
    }
    TDataMemoryLimit(const TDataMemoryLimit&) = delete;
    TDataMemoryLimit& operator=(const TDataMemoryLimit&) = delete;
    bool active() const { return active_; }

private:
    static constexpr std::size_t kLargestBallast = std::size_t{64} << 20;
    static constexpr std::size_t kSmallestBallast = std::size_t{64} << 10;
    static constexpr std::size_t kMostBallastBlocks = 1 << 16;

    // Allows `more` bytes of data beyond what is held now.
    bool limitTo(rlim_t more)
    {
        const rlim_t held = dataKb();
        if (held == 0)
            return false;
        rlimit limited = old_;
        limited.rlim_cur = held * 1024 + more;
        return limited.rlim_cur <= old_.rlim_max && ::setrlimit(RLIMIT_DATA, &limited) == 0;
    }

    // VmData in kB; 0 when it cannot be read.
    static rlim_t dataKb()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmData:", 0) == 0)
                return static_cast<rlim_t>(std::stoull(line.substr(7)));
        return 0;
    }

    rlimit old_ {};
    std::vector<void*> ballast_;
    bool active_ = false;
};

} // namespace test
