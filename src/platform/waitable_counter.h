// A counter one thread waits on until another changes it: std::atomic's own
// wait where it rests on the system's futex, a mutex and a condition variable
// elsewhere. GCC 12's atomic wait on Windows keeps its waiters in a shared pool
// that can miss a notification, and a missed one leaves its waiter asleep for
// good.
#pragma once

#include <atomic>

#ifdef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace pellion {

class WaitableCounter {
  public:
    explicit WaitableCounter(int value = 0) : value_(value) {}
    WaitableCounter(const WaitableCounter&) = delete;
    WaitableCounter& operator=(const WaitableCounter&) = delete;

    int load() const { return value_.load(std::memory_order_acquire); }

#ifdef _WIN32
    void store(int value) {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            value_.store(value, std::memory_order_release);
        }
        changed_.notify_one();
    }
    // Returns once the value is no longer old.
    void wait(int old) {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [&] { return value_.load(std::memory_order_acquire) != old; });
    }
#else
    void store(int value) {
        value_.store(value, std::memory_order_release);
        value_.notify_one();
    }
    void wait(int old) {
        value_.wait(old, std::memory_order_acquire);
    }
#endif

  private:
    std::atomic<int> value_;
#ifdef _WIN32
    std::mutex mutex_;
    std::condition_variable changed_;
#endif
};

}  // namespace pellion
