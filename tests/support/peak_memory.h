#pragma once
// The process's peak resident memory so far (a high-water mark: it never
// falls), for tests that bound what an input may make the program hold.
#include <sys/resource.h>

namespace test_support {

inline long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace test_support
