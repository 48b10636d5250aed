#pragma once
// Memory that runs out (ulimit -d) for a scope of this process: mappings of
// data past the limit fail, so allocations of large blocks give null or
// throw as on a machine short of memory, while the small ones a window and a
// message box need still fit in what is left.
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace test {

class TDataMemoryLimit {
public:
    // The process may take `more` bytes of data beyond what it holds now.
    explicit TDataMemoryLimit(rlim_t more)
    {
        const rlim_t held = dataKb();
        if (held == 0 || ::getrlimit(RLIMIT_DATA, &old_) != 0)
            return;
        rlimit limited = old_;
        limited.rlim_cur = held * 1024 + more;
        active_ = ::setrlimit(RLIMIT_DATA, &limited) == 0;
    }
    ~TDataMemoryLimit()
    {
        if (active_)
            (void)::setrlimit(RLIMIT_DATA, &old_);
    }
    TDataMemoryLimit(const TDataMemoryLimit&) = delete;
    TDataMemoryLimit& operator=(const TDataMemoryLimit&) = delete;
    bool active() const { return active_; }

private:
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
    bool active_ = false;
};

} // namespace test
