#pragma once
// Benchmarks that compare thread counts hold the engine's worker pool to a
// number of threads for a scope.
#include "engine/support/parallel.h"

#include <algorithm>

namespace bench_support {

// Holds our worker pool to `threads` (the calling thread and threads - 1
// pool threads) until destroyed.
class CThreadLimit {
public:
    explicit CThreadLimit(int threads)
        : wasOn_(vorn::IsMultithreadingEnabled())
    {
        vorn::SetMultithreadingEnabled(threads > 1);
        vorn::SetParallelWorkerLimit(std::max(1, threads - 1));
    }
    ~CThreadLimit()
    {
        vorn::SetParallelWorkerLimit(0);
        vorn::SetMultithreadingEnabled(wasOn_);
    }
    CThreadLimit(const CThreadLimit&) = delete;
    CThreadLimit& operator=(const CThreadLimit&) = delete;

private:
    bool wasOn_;
};

} // namespace bench_support
