#pragma once
// Benchmarks that compare thread counts hold the engine's worker pool to a
// number of threads for a scope.
#include "engine/support/parallel.h"

#include <QThreadPool>

#include <algorithm>

namespace bench_support {

// Holds our worker pool to `threads` (the calling thread and threads - 1
// pool threads) until destroyed.
class CThreadLimit {
public:
    explicit CThreadLimit(int threads)
        : was_(QThreadPool::globalInstance()->maxThreadCount()), wasOn_(vorn::IsMultithreadingEnabled())
    {
        vorn::SetMultithreadingEnabled(threads > 1);
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, threads - 1));
    }
    ~CThreadLimit()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(was_);
        vorn::SetMultithreadingEnabled(wasOn_);
    }
    CThreadLimit(const CThreadLimit&) = delete;
    CThreadLimit& operator=(const CThreadLimit&) = delete;

private:
    int was_;
    bool wasOn_;
};

} // namespace bench_support
