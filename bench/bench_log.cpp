// The card tool's log on the real clock, the command itself run in this
// process on the built-in bench's VXI card (20 us a call): at 1 ms for a few
// seconds, how late each reading came after its deadline (the 99th
// percentile and the worst, in microseconds, a skipped reading counting as
// late as the one made in its place) and how many were skipped; then
// at 10 ms for a minute (LOG_SECONDS shortens it), how far the last reading
// stood from where the schedule put it: with each reading due at start + k x
// interval, lateness never adds up, so this is no more than one reading's
// lateness, where a loop that sleeps an interval after each reading would
// lose the reading's own time and the system's oversleep at every step.
// Beside the first, the same deadlines slept to by a bare loop with no card
// and no output: what the machine itself allows. Prints "name value unit" lines.
#include "vk7248cli_logCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Reading {
    long long k = 0;
    double seconds = 0.0; // since the first reading
};

struct Log {
    std::vector<Reading> readings;
    int status = -1;
    double cpuPercent = 0.0;
};

Log runLog(const QString &interval, const QString &seconds)
{
    Log log;
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    vk7248cli_logCommands command(out, err);
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    log.status = command.log({"vk7248-cli", "log", "-a", "VXI0::1::INSTR", "-c", "1", "1",
                              "--interval", interval, "--seconds", seconds});
    log.cpuPercent = 100.0 * (cpuSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9);
    std::rewind(out);
    char line[256];
    bool header = true;
    while (std::fgets(line, sizeof line, out)) {
        if (header) {
            header = false;
            continue;
        }
        Reading r;
        if (std::sscanf(line, "%lld,%lf,", &r.k, &r.seconds) == 2)
            log.readings.push_back(r);
    }
    std::fclose(out);
    std::fclose(err);
    return log;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // 1 ms for 5 s. A reading that was skipped counts as late as the one
    // made in its place: its value is that one's.
    const Log fast = runLog(QStringLiteral("1ms"), QStringLiteral("5"));
    const long long due = 5000;
    if (fast.status != 0 || fast.readings.empty()) {
        std::fprintf(stderr, "the 1 ms log failed (status %d)\n", fast.status);
        return 1;
    }
    std::vector<double> lateUs;
    size_t made = 0;
    for (long long k = 0; k < due && made < fast.readings.size(); ++k) {
        while (made < fast.readings.size() && fast.readings[made].k < k)
            ++made;
        if (made < fast.readings.size())
            lateUs.push_back((fast.readings[made].seconds - double(k) * 1e-3) * 1e6);
    }
    std::sort(lateUs.begin(), lateUs.end());
    std::printf("log_interval_jitter_p99_1ms %.0f us\n",
                lateUs[std::min(lateUs.size() - 1, lateUs.size() * 99 / 100)]);
    std::printf("log_interval_jitter_median_1ms %.0f us\n", lateUs[lateUs.size() / 2]);
    std::printf("log_interval_jitter_max_1ms %.0f us\n", lateUs.back());
    std::printf("log_skipped_1ms %lld count\n", due - (long long)fast.readings.size());
    std::printf("log_cpu_1ms %.1f %%core\n", fast.cpuPercent);
    // The machine alone, for comparison: the same deadlines slept to, with
    // no card call and no line written.
    std::vector<double> bareUs;
    {
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const auto ns = [](const timespec &t) {
            return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
        };
        const int64_t t0 = ns(start);
        for (long long k = 1; k < due; ++k) {
            const int64_t at = t0 + k * 1'000'000;
            const timespec until{time_t(at / 1'000'000'000), long(at % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            bareUs.push_back(double(ns(now) - at) / 1e3);
        }
    }
    std::sort(bareUs.begin(), bareUs.end());
    std::printf("log_bare_sleep_jitter_p99_1ms %.0f us\n", bareUs[bareUs.size() * 99 / 100]);
    std::printf("log_bare_sleep_jitter_max_1ms %.0f us\n", bareUs.back());

    // 10 ms for a minute.
    const char *env = std::getenv("LOG_SECONDS");
    const int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 60;
    const Log slow = runLog(QStringLiteral("10ms"), QString::number(seconds));
    if (slow.status != 0 || slow.readings.empty()) {
        std::fprintf(stderr, "the 10 ms log failed (status %d)\n", slow.status);
        return 1;
    }
    const Reading &last = slow.readings.back();
    std::printf("log_drift_60s %.3f ms\n", (last.seconds - double(last.k) * 1e-2) * 1e3);
    std::printf("log_drift_seconds %d s\n", seconds);
    std::printf("log_drift_last_reading %lld of %lld\n", last.k, (long long)seconds * 100 - 1);
    return 0;
}
