// A card whose every call takes 300 ms (a carrier far away on a busy
// network): the main window on it, an infinite generation at 10 kHz (a FIFO
// that plays for 1.6 s, longer than a look's two calls) started, stopped
// after a second, started again and the window closed while it runs. The
// longest time the window went without handling events from the first click
// to the window gone (slow_card_longest_gui_gap, goal at most 50 ms), and
// how long the close took until the card was stopped and the session closed
// (slow_card_close_to_exit: the run's call in progress, its stop and the
// close, one after the other on the one session). Prints "name value unit"
// lines.
#include "SimBench.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_genSetup.h"
#include "vk7248fp_patternRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int64_t callNs = 300'000'000;

// The longest time between two passes of the event loop while it runs.
class GapWatch : public QObject
{
public:
    GapWatch()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longestNs = std::max(m_longestNs, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = -1;
        m_longestNs = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return double(m_longestNs) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longestNs = 0;
};

// Waits, handling events, for `ms`.
void pass(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useRealClock();
    bench.setCallLatency("VXI0::1::INSTR", callNs);

    vk7248_fc fc;
    // Opening and building the window on such a card takes seconds of
    // calls; the figures start once it is up.
    auto window = std::make_unique<vk7248fp_App>(&fc, false, QStringLiteral("VXI0::1::INSTR"), 1);
    window->show();
    vk7248fp_genPatTab *tab = window->generationTab();
    window->tabs()->setCurrentIndex(2);
    tab->setupDialog()->infiniteBox()->setChecked(true);
    // A FIFO that lasts longer than a look's two calls: 1.6 s at 10 kHz.
    tab->setupDialog()->scanRateBox()->setValue(10.0);
    pass(100);

    // Boxes (none expected but the exit question) are answered at once.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            const bool exitQuestion =
                box->text().startsWith(QLatin1String("Do you really want to exit"));
            if (!exitQuestion)
                std::fprintf(stderr, "report: %s\n", qPrintable(box->text()));
            if (QAbstractButton *b = box->button(exitQuestion ? QMessageBox::Yes : QMessageBox::No))
                b->click();
            else
                box->reject();
        }
    });
    answer.start();

    GapWatch gaps;
    gaps.start();
    tab->generateButton()->click();
    pass(1500);
    tab->generateButton()->click();
    while (tab->isRunning())
        pass(10);
    tab->generateButton()->click();
    pass(1500);
    QElapsedTimer closing;
    closing.start();
    window->close();
    pass(100);
    gaps.stop();
    const double gapMs = gaps.longestMs();
    const bool closed = !window->isVisible();
    window.reset(); // the run's stop, then the session's close
    const double closeMs = double(closing.nsecsElapsed()) / 1e6;

    std::printf("slow_card_call_time %.0f ms\n", double(callNs) / 1e6);
    std::printf("slow_card_longest_gui_gap %.1f ms\n", gapMs);
    std::printf("slow_card_close_to_exit %.0f ms\n", closeMs);
    std::printf("slow_card_window_closed %d count\n", closed ? 1 : 0);
    std::printf("slow_card_open_objects %zu count\n", bench.openObjects());
    return gapMs <= 50.0 && closed && bench.openObjects() == 0 ? 0 : 2;
}
