// Start-up to the first window, as the program entry runs it but in demo mode
// (no connection question to answer): splash, main window, shown and
// exposed. The time is counted from the process's own start, so loading the
// program and its libraries counts too. Also the peak memory at that point.
// Prints "name value unit" lines.

#include "vk5927fp_splashLabel.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_splashDescription.h"

#include <QApplication>
#include <QFile>
#include <QSplashScreen>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// Seconds since boot at which this process started (from /proc).
double processStartSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    return fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
}

double nowSinceBootSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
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
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window not exposed\n");
        return 1;
    }
    const double startedAt = processStartSeconds();
    const double shownAt = nowSinceBootSeconds();
    // The process start is known to a clock tick only (usually 10 ms).
    std::printf("startup_to_first_window %.0f ms\n", (shownAt - startedAt) * 1000.0);
    std::printf("startup_tick_resolution %.0f ms\n", 1000.0 / double(sysconf(_SC_CLK_TCK)));
    std::printf("peak_memory_first_window %.1f MiB\n", peakMemoryKiB() / 1024.0);
    return 0;
}
