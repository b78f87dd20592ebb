#ifndef PAUSEWATCH_H
#define PAUSEWATCH_H

// What the machine itself does to a run's threads: the process's CPU, and
// bare threads, one pinned to each core, that note how long the machine
// kept a core from running them. Shared by the run benchmarks.

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double threadCpuSeconds(std::thread &thread)
{
    clockid_t clock;
    timespec t{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return 0.0;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Bare threads, one pinned to each core, sleeping half a millisecond at a
// time, noting the longest any of them overslept since the last reset(): how
// long the machine kept a core from running its threads (a hold of one core
// stops only the threads on it, so one unpinned watcher misses some). Their
// own CPU is left out of the runs' figures.
class PauseWatch
{
public:
    PauseWatch()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned core = 0; core < cores; ++core)
            m_threads.emplace_back([this, core] { watch(core); });
    }
    ~PauseWatch()
    {
        m_done = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    void reset() { m_longestUs = 0; }
    double longestMs() const { return double(m_longestUs.load()) / 1000.0; }
    double cpuSeconds()
    {
        double sum = 0.0;
        for (std::thread &t : m_threads)
            sum += threadCpuSeconds(t);
        return sum;
    }

private:
    void watch(unsigned core)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        // Unpinned when the core is not ours to use: it still sees whole-machine holds.
        pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
        using Clock = std::chrono::steady_clock;
        const auto slice = std::chrono::microseconds(500);
        while (!m_done) {
            const auto before = Clock::now();
            std::this_thread::sleep_for(slice);
            const int64_t over =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before - slice)
                    .count();
            int64_t seen = m_longestUs.load();
            while (over > seen && !m_longestUs.compare_exchange_weak(seen, over)) {
            }
        }
    }

    std::atomic<bool> m_done{false};
    std::atomic<int64_t> m_longestUs{0};
    std::vector<std::thread> m_threads;
};

#endif
