// Cost of the driver calls the panel's run loops poll: vk7248_checkAsyncIO and
// a read-back of a full 16384-word FIFO, first the bench's own work (the
// card's call time set to 0), then what a call takes with its interface's
// default call time, as the panel meets it.  Prints "name value unit" lines.
#include "SimBench.h"
#include "vk7248.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double nsSince(Clock::time_point t0, long n)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count()) /
           double(n);
}

ViSession openCard(const char *name)
{
    ViSession vi = 0;
    if (vk7248_init(name, 1, 1, 1, &vi) != VI_SUCCESS) {
        std::fprintf(stderr, "cannot open the card\n");
        return 0;
    }
    return vi;
}

// Polling a running acquisition as the panel does, on the real clock: each
// call also takes in the scans that arrived since the last one.
double checkCost(ViSession vi, double rate, long calls)
{
    vk7248_startPatternAcq(vi, 0x01, vk7248_CLK_INTERNAL, rate);
    ViInt16 state = 0, level = 0;
    ViInt32 scans = 0;
    ViUInt16 drain[16384];
    auto t0 = Clock::now();
    for (long i = 0; i < calls; ++i) {
        vk7248_checkAsyncIO(vi, &state, &level, &scans);
        // Keep the FIFO from filling, so that the run never ends.
        if ((i & 1023) == 0) {
            auto pause = Clock::now();
            ViInt32 read = 0;
            vk7248_readAsyncIO(vi, 16384, 1, &read, drain);
            t0 += Clock::now() - pause;
        }
    }
    double ns = nsSince(t0, calls);
    vk7248_stopAsyncIO(vi, 0);
    return ns;
}

// The mean time of a status query with the card's own call time.
double callTime(const char *name, long calls)
{
    ViSession vi = openCard(name);
    if (!vi)
        return -1;
    ViInt16 state = 0;
    auto t0 = Clock::now();
    for (long i = 0; i < calls; ++i)
        vk7248_checkAsyncIO(vi, &state, nullptr, nullptr);
    const double ns = nsSince(t0, calls);
    vk7248_close(vi);
    return ns;
}

} // namespace

int main()
{
    const char *lxi = "TCPIP::192.168.2.100::INSTR";
    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useRealClock();
    std::printf("call_time_vxi_default_20us %.1f us\n", callTime("VXI0::1::INSTR", 20000) / 1000.0);
    std::printf("call_time_tcpip_default_150us %.1f us\n", callTime(lxi, 4000) / 1000.0);

    bench.setCallLatency(lxi, 0);
    ViSession vi = openCard(lxi);
    if (!vi)
        return 1;

    std::printf("check_async_io_10khz %.0f ns\n", checkCost(vi, 10000.0, 200000));
    std::printf("check_async_io_833khz %.0f ns\n", checkCost(vi, 833333.0, 200000));

    // A full FIFO read back: groups 1 and 2 share one FIFO word per scan, so
    // 16384 scans fill the 16384-word FIFO and 32768 buffer words.
    bench.useManualClock(0);
    std::vector<ViUInt16> buffer(32768);
    const int runs = 200;
    double fillNs = 0, readNs = 0;
    for (int r = 0; r < runs; ++r) {
        vk7248_startPatternAcq(vi, 0x03, vk7248_CLK_INTERNAL, 833333.0);
        bench.advanceClock(40000000); // 40 ms: more than the FIFO holds
        ViInt16 state = 0;
        ViInt32 scans = 0, read = 0;
        auto t0 = Clock::now();
        vk7248_checkAsyncIO(vi, &state, nullptr, &scans);
        fillNs += nsSince(t0, 1);
        t0 = Clock::now();
        vk7248_readAsyncIO(vi, 16384, 1, &read, buffer.data());
        readNs += nsSince(t0, 1);
        if (read != 16384 || state != vk7248_STATE_END) {
            std::fprintf(stderr, "unexpected run: %d scans read, state %d\n", int(read),
                         int(state));
            return 1;
        }
    }
    std::printf("read_async_io_16384_words %.1f us\n", readNs / runs / 1000.0);
    std::printf("check_async_io_fifo_fill_16384_words %.1f us\n", fillNs / runs / 1000.0);
    vk7248_close(vi);
    return 0;
}
