// Discovery's load on the bench: 128 threads at once open instruments, attach
// carriers, read their tables, registers and attributes, and close again,
// while other threads open cards, run them and search.  Built on its own under
// ThreadSanitizer by scripts/tsan-platform.sh; any race report fails it there.
#include "../common/StressCheck.h"
#include "SimBench.h"
#include "visa.h"
#include "vk5927.h"
#include "vk7248.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// One hundred and twenty-eight threads run at once. Threads 0 to 3 run cards, threads 4 and 5
// search, and all the rest do discovery.
constexpr int kThreads = 128;
// The number of TCPIP carriers in the bench. Together with the VXI and serial resources, the
// search expects kCarriers + 2 = 50 matches.
constexpr int kCarriers = 48;
constexpr int kRounds = 12;

// Prefixes each failure with its thread number; main passes -1 for the check it makes after all
// threads have joined.
void expect(bool ok, const char *what, int thread)
{
    const std::string where = "thread " + std::to_string(thread);
    stresscheck::expect(ok, what, where.c_str());
}

std::string lxi(int i)
{
    return "TCPIP0::10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1) +
           "::INSTR";
}

std::string benchDescription()
{
    // Each carrier has four positions with cards at 1, 2 and 4, and a three-millisecond open
    // latency. The card at position 2 carries register252 0x4142, which queryCarrier reads back.
    std::string json = R"({"resources": [)";
    for (int i = 0; i < kCarriers; ++i) {
        json += R"({"descriptor": ")" + lxi(i) +
                R"(", "carrierModel": 4862, "positions": 4, "openLatencyMs": 3,
                  "cards": [{"position": 1}, {"position": 2, "id": "0x8532", "register252": "0x4142"},
                            {"position": 4, "id": "0x9010"}]},)";
    }
    json +=
        R"({"descriptor": "VXI0::1::INSTR", "slot": 4, "carrierModel": 4862, "cards": [{"position": 1}]},
              {"descriptor": "ASRL1::INSTR"}]})";
    return json;
}

// What one discovery worker does with one resource.
void queryCarrier(ViSession rm, const std::string &name, int t)
{
    ViSession vi = 0;
    if (viOpen(rm, name.c_str(), VI_NO_LOCK, 0, &vi) != VI_SUCCESS) {
        expect(false, "viOpen", t);
        return;
    }
    vk5927_carrierContext ctx{};
    ctx.rmSession = rm;
    ViStatus st = vk5927_attachCarrier(vi, &ctx);
    expect(st == VI_SUCCESS, "attach", t);
    if (st == VI_SUCCESS) {
        // The attached handle is used as a carrier record, and its lookup function takes the
        // handle back as its first argument.
        auto *record = static_cast<const vk5927_carrierRecord *>(ctx.handle);
        const vk5927_interfaceTable *t0 = record->lookup(ctx.handle, 0, 1);
        const vk5927_interfaceTable *t1 = record->lookup(ctx.handle, 1, 1);
        expect(t0 && t1, "lookup", t);
        expect(record->info->positionCount == 4 && record->info->carrierModel == 4862, "info", t);
        expect(record->info->cardId[0] == 0x7070, "card id", t);
        ViUInt16 reg = 0;
        if (t1)
            expect(t1->readRegister(ctx.handle, 2, VK5927_CARD_ID_REGISTER, &reg) == VI_SUCCESS &&
                       reg == 0x4142,
                   "register 252", t);
        ViUInt16 intf = 0;
        expect(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &intf) == VI_SUCCESS && intf == VI_INTF_TCPIP,
               "interface type", t);
        ViChar addr[256] = {};
        // Every carrier address begins "10.0.", so the first character must be '1'.
        expect(viGetAttribute(vi, VI_ATTR_TCPIP_ADDR, addr) == VI_SUCCESS && addr[0] == '1',
               "address", t);
        ViInt16 slot = 0;
        // A TCPIP resource has no slot, so the attribute must be refused rather than answered.
        expect(viGetAttribute(vi, VI_ATTR_SLOT, &slot) == VI_ERROR_NSUP_ATTR, "no slot", t);
        expect(vk5927_releaseCarrier(&ctx) == VI_SUCCESS, "release", t);
    }
    expect(viClose(vi) == VI_SUCCESS, "viClose", t);
}

void discoveryWorker(ViSession sharedRm, int t)
{
    for (int round = 0; round < kRounds; ++round) {
        // Stepping by 7 per round spreads the workers over the carriers. For example, thread 10 in
        // round 2 queries carrier (10 + 14) % 48 = 24.
        queryCarrier(sharedRm, lxi((t + round * 7) % kCarriers), t);
        // Some workers also bring a resource manager of their own.
        if (t % 8 == 0) {
            ViSession rm = 0;
            expect(viOpenDefaultRM(&rm) == VI_SUCCESS, "own manager", t);
            queryCarrier(rm, lxi((t * 3 + round) % kCarriers), t);
            expect(viClose(rm) == VI_SUCCESS, "close own manager", t);
        }
        ViChar text[VK5927_STATUS_BUFLEN];
        expect(vk5927_statusText(VI_ERROR_TMO, text) == VI_SUCCESS, "status text", t);
    }
}

// A card run beside the discovery, on a card nobody else opens.
void cardWorker(int t, int carrier)
{
    ViSession vi = 0;
    if (vk7248_init(lxi(carrier).c_str(), 1, 1, 1, &vi) != VI_SUCCESS) {
        expect(false, "vk7248_init", t);
        return;
    }
    expect(vk7248_startPatternAcq(vi, 0x03, vk7248_CLK_INTERNAL, 100000.0) == VI_SUCCESS, "start",
           t);
    // The buffer holds twice the 64 scans asked for in each read.
    ViUInt16 buf[2 * 64];
    // Two hundred check-and-read passes keep this card busy while discovery and search run on
    // other threads.
    for (int i = 0; i < 200; ++i) {
        ViInt16 state = 0, level = 0;
        ViInt32 scans = 0, read = 0;
        expect(vk7248_checkAsyncIO(vi, &state, &level, &scans) == VI_SUCCESS, "check", t);
        expect(vk7248_readAsyncIO(vi, 64, 1, &read, buf) == VI_SUCCESS, "read", t);
    }
    expect(vk7248_stopAsyncIO(vi, 0) == VI_SUCCESS, "stop", t);
    expect(vk7248_close(vi) == VI_SUCCESS, "close", t);
}

void searchWorker(ViSession rm, int t)
{
    for (int round = 0; round < kRounds; ++round) {
        ViFindList list = 0;
        ViUInt32 count = 0;
        ViChar desc[VI_FIND_BUFLEN];
        expect(viFindRsrc(rm, "?*INSTR", &list, &count, desc) == VI_SUCCESS &&
                   count == kCarriers + 2,
               "search", t);
        // Starts at 1 because viFindRsrc already put the first match into desc; each viFindNext
        // adds one more.
        int seen = 1;
        while (viFindNext(list, desc) == VI_SUCCESS)
            ++seen;
        expect(seen == kCarriers + 2, "search list", t);
        viClose(list);
    }
}

} // namespace

int main()
{
    simbench::SimBench &bench = simbench::SimBench::instance();
    std::string error;
    if (!bench.loadJson(benchDescription(), &error)) {
        std::fprintf(stderr, "bench description refused: %s\n", error.c_str());
        return 1;
    }
    // Open latencies step the manual clock from many threads at once.
    bench.useManualClock(0);

    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS)
        return 1;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The four card workers take the last carriers, 47 down to 44.
        if (t < 4)
            threads.emplace_back(cardWorker, t, kCarriers - 1 - t);
        else if (t < 6)
            threads.emplace_back(searchWorker, rm, t);
        else
            threads.emplace_back(discoveryWorker, rm, t);
    }
    // Joining first ensures every thread's closes and releases are done before the open-object
    // count is checked.
    for (std::thread &th : threads)
        th.join();
    viClose(rm);
    // The bench counts 0 open objects only if every session, find list, manager and attached
    // carrier above was closed or released.
    expect(bench.openObjects() == 0, "everything closed and released", -1);

    // The exit status is 0 only if no check failed on any thread.
    return stresscheck::finish("stress_discovery");
}
