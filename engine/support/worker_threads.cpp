#include "engine/support/worker_threads.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace vorn {

class CWorkerThreads::CState {
public:
    explicit CState(int most) : most_(most) {}

    bool Post(std::function<void()>& job)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        try {
            jobs_.push_back(std::move(job));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (static_cast<int>(jobs_.size()) <= idle_ || made_ >= most_) {
            ready_.notify_one();
            if (made_ > 0)
                return true;
        }
        if (made_ < most_) {
            // With no thread to be had (no memory, or the system's limit)
            // the job waits for a worker there is, or goes back.
            try {
                std::thread(&CState::Work, this).detach();
                ++made_;
            } catch (const std::bad_alloc&) {
            } catch (const std::system_error&) {
            }
        }
        if (made_ > 0)
            return true;
        job = std::move(jobs_.back());
        jobs_.pop_back();
        return false;
    }

    int Busy()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return busy_;
    }

    void SetMost(int most)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            most_ = std::max(1, most);
        }
        ready_.notify_all();
    }

    void BeforeFork() { mutex_.lock(); }
    void AfterForkInParent() { mutex_.unlock(); }
    void AfterForkInChild()
    {
        made_ = 0;
        idle_ = 0;
        busy_ = 0;
        // The parent's waiters are counted in the condition: the child's
        // workers wait on a fresh one (the old one is abandoned, not torn
        // down, as its waiters never return). Jobs left for the parent's
        // workers are dropped with them.
        new (&ready_) std::condition_variable;
        std::deque<std::function<void()>> dropped;
        dropped.swap(jobs_);
        mutex_.unlock();
    }

    // The records made, for the fork handlers; a record is never freed.
    static std::mutex allMutex;
    static std::deque<CState*> all;

private:
    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !jobs_.empty() && busy_ < most_; });
            --idle_;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
            lock.unlock();
            try {
                job();
            } catch (...) {
            }
            job = nullptr;
            lock.lock();
            --busy_;
            // A worker held back by the most may take the next job now.
            if (!jobs_.empty())
                ready_.notify_one();
        }
    }

    int most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    int made_ = 0;
    int idle_ = 0;
    int busy_ = 0;
};

std::mutex CWorkerThreads::CState::allMutex;
std::deque<CWorkerThreads::CState*> CWorkerThreads::CState::all;

CWorkerThreads* CWorkerThreads::Make(int most)
{
    static const bool handlers = [] {
        // Every record's lock is held over a fork, so the child's copies are
        // whole. Without the handlers (no memory for them) a child's jobs
        // still run: its callers run what no worker takes.
        return ::pthread_atfork(
                   [] {
                       CState::allMutex.lock();
                       for (CState* state : CState::all)
                           state->BeforeFork();
                   },
                   [] {
                       for (CState* state : CState::all)
                           state->AfterForkInParent();
                       CState::allMutex.unlock();
                   },
                   [] {
                       for (CState* state : CState::all)
                           state->AfterForkInChild();
                       CState::allMutex.unlock();
                   }) == 0;
    }();
    (void)handlers;
    CState* const state = new (std::nothrow) CState(most);
    CWorkerThreads* const workers = state ? new (std::nothrow) CWorkerThreads(state) : nullptr;
    if (!workers) {
        delete state;
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(CState::allMutex);
    try {
        CState::all.push_back(state);
    } catch (const std::bad_alloc&) {
        delete workers;
        delete state;
        return nullptr;
    }
    return workers;
}

bool CWorkerThreads::Post(std::function<void()>& job)
{
    return state_->Post(job);
}

int CWorkerThreads::Busy()
{
    return state_->Busy();
}

void CWorkerThreads::SetMost(int most)
{
    state_->SetMost(most);
}

} // namespace vorn
