// Start-up to the first window, as the program entry runs it but in demo mode
// (no connection question to answer): splash, main window, shown and exposed;
// against a bare Qt + Qwt window (a QwtPlot in a QWidget) measured in the same
// run. The program runs itself as a child in each mode, several times in
// turn; a child reports the moment its window is exposed on the system's
// monotonic clock, so each time counts from before the process is started,
// loading the program and its libraries included. Medians are printed, with
// the panel's peak memory at its first window, as "name value unit" lines.

#include "vk5927fp_splashLabel.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_splashDescription.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSplashScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <qwt_plot.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const char *const kPanel = "--panel";
const char *const kBare = "--bare";

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

long peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A child: its window up, then "shown <monotonic ns> <peak KiB>".
int child(int argc, char **argv, bool panel)
{
    QApplication app(argc, argv);
    if (panel) {
        vk7248_fc fc(0x7248);
        const vk5927fp_splashLabel splashImage(1.0f, 20, fc.modelCode, true, fc.copyright(),
                                               vk7248fp_splashDescription(fc.description()));
        QSplashScreen splash(splashImage);
        splash.show();
        app.processEvents();
        vk7248fp_App window(&fc, true);
        window.adjustSize();
        window.centerOnScreen();
        window.show();
        splash.finish(&window);
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        std::printf("shown %lld %ld\n", static_cast<long long>(monotonicNs()), peakMemoryKiB());
        return 0;
    }
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QwtPlot(&window));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    std::printf("shown %lld %ld\n", static_cast<long long>(monotonicNs()), peakMemoryKiB());
    return 0;
}

struct Run {
    double ms = -1;
    long peakKiB = -1;
};

Run runChild(const char *mode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return Run();
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3 || fields[0] != "shown")
        return Run();
    return Run{(fields[1].toLongLong() - start) / 1e6, fields[2].toLong()};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && (qstrcmp(argv[1], kPanel) == 0 || qstrcmp(argv[1], kBare) == 0))
        return child(argc, argv, qstrcmp(argv[1], kPanel) == 0);

    QCoreApplication app(argc, argv);
    const int runs = 7;
    std::vector<double> panel, bare;
    long peakKiB = 0;
    // In turn, so that whatever else the machine does weighs on both alike.
    for (int i = 0; i < runs; ++i) {
        const Run p = runChild(kPanel);
        const Run b = runChild(kBare);
        if (p.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "a child did not show its window\n");
            return 1;
        }
        panel.push_back(p.ms);
        bare.push_back(b.ms);
        peakKiB = std::max(peakKiB, p.peakKiB);
    }
    const double panelMs = median(panel);
    const double bareMs = median(bare);
    std::printf("startup_to_first_window %.1f ms\n", panelMs);
    std::printf("startup_bare_qwt_window %.1f ms\n", bareMs);
    std::printf("startup_ratio %.2f x\n", panelMs / bareMs);
    std::printf("peak_memory_first_window %.1f MiB\n", peakKiB / 1024.0);
    return 0;
}
