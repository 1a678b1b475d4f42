// Work spread over threads: thread t takes the indices t, t + threads, ..., so which thread
// does an item never depends on timing, and seeded work gives the same result every run.
#pragma once

#include <thread>
#include <vector>

namespace lumigrab::trainer {

// Runs work(t, i) for every i in [0, count) on `threads` threads; t is the thread's number.
template <typename Work>
void Parallel(int count, int threads, Work work) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([=, &work] {
            for (int i = t; i < count; i += threads)
                work(t, i);
        });
    }
    for (std::thread& thread : pool)
        thread.join();
}

}  // namespace lumigrab::trainer
