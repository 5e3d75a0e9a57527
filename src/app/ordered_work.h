// Items 0..count-1 made on worker threads and taken on the calling thread in
// index order, with a bounded window of finished items waiting to be taken.
//
// Each result slot has two counters, each waited on by one thread only: the
// index the slot accepts next (its worker waits on it) and the index whose
// result it holds (the taker waits on it). A worker claims the next index from
// a shared counter and waits for the slot of that index alone, so a finished
// item wakes exactly the one thread that needs it, and no lock is shared.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/waitable_counter.h"

namespace pellion {

// Calls make(worker, i, result) for every i in 0..count-1, on one thread per
// element of workers (each thread keeps its own), and take(i, result) on the
// calling thread for i = 0, 1, ... in order. Results are reused: make must
// set every part of one. With one worker, or when no thread can be started,
// everything runs on the calling thread; without a worker nothing is made. An
// exception thrown by make or take stops the work and comes out of this call,
// on the calling thread.
template <typename Result, typename Worker, typename Make, typename Take>
void for_each_in_order(int count, std::span<Worker> workers, Make make, Take take) {
    if (count <= 0 || workers.empty()) return;
    const auto on_this_thread = [&] {
        Result result;
        for (int i = 0; i < count; ++i) {
            make(workers[0], i, result);
            take(i, result);
        }
    };
    const int threads = std::min(int(workers.size()), count);
    if (threads <= 1) return on_this_thread();

    // With at least as many slots as threads, a slot is only ever awaited by
    // one worker: the indices that wait for a slot are consecutive and each
    // is held by a thread of its own.
    const int window = 2 * threads;
    constexpr int Stopped = -1;
    struct alignas(64) Slot {
        WaitableCounter accepts;
        WaitableCounter holds{Stopped};
        std::exception_ptr failure;
        Result result;
    };
    const std::unique_ptr<Slot[]> slots(new Slot[std::size_t(window)]);
    for (int k = 0; k < window; ++k) slots[k].accepts.store(k);
    std::atomic<int> next{0};

    const auto work = [&](Worker& worker) {
        for (;;) {
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            Slot& slot = slots[i % window];
            for (int at = slot.accepts.load(); at != i; at = slot.accepts.load()) {
                if (at == Stopped) return;
                slot.accepts.wait(at);
            }
            try {
                make(worker, i, slot.result);
            } catch (...) {
                slot.failure = std::current_exception();
            }
            slot.holds.store(i);
        }
    };
    // Releases every waiting worker when the taking ends early.
    const auto stop = [&] {
        next.store(count, std::memory_order_relaxed);
        for (int k = 0; k < window; ++k) {
            slots[k].accepts.store(Stopped);
        }
    };

    std::vector<std::jthread> started;
    started.reserve(std::size_t(threads));
    try {
        for (int t = 0; t < threads; ++t) started.emplace_back(work, std::ref(workers[t]));
    } catch (const std::system_error&) {
        // Fewer threads than asked for still do the work.
    }
    if (started.empty()) return on_this_thread();

    try {
        for (int i = 0; i < count; ++i) {
            Slot& slot = slots[i % window];
            for (int at = slot.holds.load(); at != i; at = slot.holds.load()) slot.holds.wait(at);
            if (slot.failure) std::rethrow_exception(slot.failure);
            take(i, slot.result);
            slot.accepts.store(i + window);
        }
    } catch (...) {
        stop();
        started.clear();  // joins
        throw;
    }
}

}  // namespace pellion
