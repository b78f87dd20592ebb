// "Auto Find" over 1000 network carriers that each take 20 ms to open, on the
// bench's real clock, with every call costing its interface's default time.
// Each carrier holds a 7248 card, so the tree is filled up to the 256
// selectable cards and the box about the rest appears (answered at once). The
// ideal is ceil(1000 / 128) x 20 ms, the time 128 parallel opens need; the
// figures are how close the search comes, from the click to the filled tree,
// and how long the GUI thread ever went without handling its events until the
// tree was filled.

#include "SimBench.h"
#include "vk5927fp_fcSelect.h"
#include "vk7248_fc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Answers the box about the cards beyond 256 as soon as it is shown.
class BoxAnswerer : public QObject
{
public:
    int boxes = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            ++boxes;
            QTimer::singleShot(0, box, [box] { box->buttons().value(0)->click(); });
        }
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const int resources = 1000;
    const int latencyMs = 20;
    std::string json = R"({"resources": [)";
    for (int i = 0; i < resources; ++i) {
        const std::string address =
            "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        if (i)
            json += ",";
        json += R"({"descriptor": "TCPIP0::)" + address +
                R"(::INSTR", "carrierModel": 4862, "cards": [{"position": 1}], "openLatencyMs": )" +
                std::to_string(latencyMs) + "}";
    }
    json += "]}";
    simbench::SimBench &bench = simbench::SimBench::instance();
    std::string error;
    if (!bench.loadJson(json, &error)) {
        std::fprintf(stderr, "bench refused: %s\n", error.c_str());
        return 1;
    }
    bench.useRealClock();

    vk7248_fc card;
    vk5927fp_fcSelect dialog(&card, 0);

    BoxAnswerer answerer;
    app.installEventFilter(&answerer);
    // A 5 ms timer: the longest gap between its ticks is how long the window
    // was not live.
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGapMs = qMax(longestGapMs, sinceTick.restart()); });

    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    const int found = dialog.findFC();
    const double elapsedMs = clock.nsecsElapsed() / 1e6;
    longestGapMs = qMax(longestGapMs, sinceTick.elapsed());
    ticker.stop();

    const double idealMs = std::ceil(resources / 128.0) * latencyMs;
    std::printf("discovery_1000x20ms %.1f ms\n", elapsedMs);
    std::printf("discovery_ideal %.1f ms\n", idealMs);
    std::printf("discovery_ratio %.2f x\n", elapsedMs / idealMs);
    std::printf("discovery_longest_gui_gap %lld ms\n", static_cast<long long>(longestGapMs));
    std::printf("discovery_selectable_cards %d cards\n", found);
    if (answerer.boxes != 1)
        std::fprintf(stderr, "expected one box about the cards beyond 256, saw %d\n",
                     answerer.boxes);
    return found == 256 && answerer.boxes == 1 ? 0 : 1;
}
