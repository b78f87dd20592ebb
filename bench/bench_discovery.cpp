// "Auto Find" over 1000 network carriers that each take 20 ms to open, on the
// bench's real clock, with every call costing its interface's default time.
// Each carrier holds a 7248 card, so the tree is filled up to the 256
// selectable cards and the box about the rest appears (answered at once).
// The connection question is answered as a user does, half a second after
// it shows; the time runs from that click to the selection dialog showing
// the filled tree. The ideal is ceil(1000 / 128) x 20 ms, the time 128
// parallel opens need. Also the longest time the GUI thread went without
// handling its events until the tree was filled.

#include "SimBench.h"
#include "vk5927fp_fcSelect.h"
#include "vk7248_fc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {
// Plays the user: clicks "Auto Find", answers the box about the cards beyond
// 256, and closes the selection dialog once it shows the tree.
class User : public QObject
{
public:
    QElapsedTimer sinceClick;
    double clickToTreeMs = -1;
    int boxes = 0;
    std::function<void()> clicked;
    std::function<void()> treeShown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *select = qobject_cast<vk5927fp_fcSelect *>(watched)) {
            clickToTreeMs = sinceClick.nsecsElapsed() / 1e6;
            treeShown();
            QTimer::singleShot(0, select, &QDialog::reject);
        } else if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            if (box->objectName() == QLatin1String("connectionQuestion")) {
                QTimer::singleShot(500, box, [this, box] {
                    for (QAbstractButton *b : box->buttons())
                        if (b->text() == QLatin1String("Auto Find")) {
                            sinceClick.start();
                            clicked();
                            b->click();
                        }
                });
            } else {
                ++boxes;
                QTimer::singleShot(0, box, [box] { box->buttons().value(0)->click(); });
            }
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

    // A 5 ms timer from the click on: the longest gap between its ticks is
    // how long the window was not live.
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGapMs = qMax(longestGapMs, sinceTick.restart()); });
    User user;
    user.clicked = [&] {
        sinceTick.start();
        ticker.start();
    };
    user.treeShown = [&] {
        longestGapMs = qMax(longestGapMs, sinceTick.elapsed());
        ticker.stop();
    };
    app.installEventFilter(&user);

    dialog.connectFC();
    int selectable = 0;
    for (QTreeWidgetItem *item :
         dialog.tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive, 0))
        selectable += (item->flags() & Qt::ItemIsSelectable) ? 1 : 0;

    const double idealMs = std::ceil(resources / 128.0) * latencyMs;
    std::printf("discovery_1000x20ms %.1f ms\n", user.clickToTreeMs);
    std::printf("discovery_ideal %.1f ms\n", idealMs);
    std::printf("discovery_ratio %.2f x\n", user.clickToTreeMs / idealMs);
    std::printf("discovery_longest_gui_gap %lld ms\n", static_cast<long long>(longestGapMs));
    std::printf("discovery_selectable_cards %d cards\n", selectable);
    if (user.boxes != 1)
        std::fprintf(stderr, "expected one box about the cards beyond 256, saw %d\n", user.boxes);
    return selectable == 256 && user.boxes == 1 && user.clickToTreeMs > 0 ? 0 : 1;
}
