#pragma once
// The peak resident size of this process (VmHWM), for tests that bound what
// one operation may take: reset it to what is resident now, run the
// operation, read it again.
#include <fstream>
#include <string>

namespace test {

// VmHWM in kB; -1 when it cannot be read.
inline long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Brings the peak down to what is resident now and gives it; -1 when the
// kernel does not allow the reset (the caller then checks nothing).
inline long resetPeakResidentKb()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return clear ? peakResidentKb() : -1;
}

} // namespace test
