// The panel's own discovery under load: findFC() with its QtConcurrent
// workers over 200 network carriers on the bench's real clock, each with
// its interface's call time, searched several times in a row while other
// threads run cards of the same bench, each search begun while the pool's
// threads are still being made ahead for it. Every search must find the same
// tree and close all it opened. A plain program, so that scripts/run-tsan.sh
// can build it with ThreadSanitizer together with the common library.
#include "../common/StressCheck.h"
#include "FakeCard.h"
#include "SimBench.h"
#include "visa.h"
#include "vk5927fp_fcSelect.h"
#include "vk5927fp_searchThreads.h"
#include "vk7248.h"

#include <QApplication>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kCarriers = 200;
constexpr int kSearches = 4;
constexpr int kCardThreads = 2;

using stresscheck::expect;

std::string address(int i)
{
    return "10.2." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
}

// Network carriers with a 7248 card in position 1 and a card whose register
// names its model in position 2 (read by the workers), the first one also
// under a second name (merged into one row); a VXI carrier and a serial
// instrument, queried on the GUI thread.
std::string benchDescription()
{
    std::string json = R"({"resources": [)";
    for (int i = 0; i < kCarriers; ++i) {
        const std::string a = address(i);
        json += R"({"descriptors": ["TCPIP0::)" + a + R"(::INSTR")" +
                (i == 0 ? R"(, "TCPIP0::)" + a + R"(::hislip0::INSTR")" : std::string()) +
                R"(], "carrierModel": 4862, "openLatencyMs": 1,
                   "cards": [{"position": 1},
                             {"position": 2, "id": "0x8532", "register252": "0x4142"}]},)";
    }
    json += R"({"descriptor": "VXI0::1::INSTR", "slot": 4, "carrierModel": 4862,
                 "cards": [{"position": 1}]},
                {"descriptor": "ASRL1::INSTR"}]})";
    return json;
}

// A card run beside the searches, on a carrier's card that stays selectable.
void runCard(int carrier, const std::atomic<bool> &stop)
{
    const std::string name = "TCPIP0::" + address(carrier) + "::INSTR";
    while (!stop) {
        ViSession vi = 0;
        if (vk7248_init(name.c_str(), 1, 0, 0, &vi) != VI_SUCCESS)
            continue;
        ViInt16 value = 0, state = 0;
        vk7248_readGroup(vi, 1, &value);
        vk7248_startPatternAcq(vi, 0x01, vk7248_CLK_INTERNAL, 100000.0);
        vk7248_checkAsyncIO(vi, &state, nullptr, nullptr);
        vk7248_stopAsyncIO(vi, 0);
        vk7248_close(vi);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    simbench::SimBench &bench = simbench::SimBench::instance();
    std::string error;
    if (!bench.loadJson(benchDescription(), &error)) {
        std::fprintf(stderr, "bench description refused: %s\n", error.c_str());
        return 1;
    }
    bench.useRealClock();

    std::atomic<bool> stop{false};
    std::vector<std::thread> cards;
    for (int t = 0; t < kCardThreads; ++t)
        cards.emplace_back(runCard, kCarriers - 1 - t, std::cref(stop));

    FakeCard card;
    for (int search = 0; search < kSearches; ++search) {
        // Threads made ahead, as the connection question does, still being
        // made when the search begins.
        vk5927fp_searchThreads threads;
        threads.prepare(128);
        vk5927fp_fcSelect dialog(&card, 0);
        expect(dialog.findFC() == kCarriers + 1, "every 7248 card found");
        QTreeWidget *tree = dialog.tree;
        expect(tree->topLevelItemCount() == 3, "three interfaces");
        QTreeWidgetItem *network = tree->topLevelItem(1);
        expect(network && network->text(0) == "TCPIP0" && network->childCount() == kCarriers,
               "one row per network carrier");
        expect(network && network->child(0)->text(0) == "10.2.0.1 - 4871 LXI",
               "carriers in address order");
        expect(network && network->child(0)->child(1)->text(1) == "8532-AB",
               "model named by its register");
    }
    stop = true;
    for (std::thread &t : cards)
        t.join();
    expect(bench.openObjects() == 0, "everything closed and released");

    return stresscheck::finish("stress_findFC");
}
