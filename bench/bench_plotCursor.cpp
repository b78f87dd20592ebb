// Cost of measuring on the pattern plot: a cursor moved by one scan with the
// Right key on the 8192-scan page (overlay, readout, measurements and every
// paint), and an edge jump with Ctrl+Right over 16000 scans on the 40-scan
// page (edge search, page turn, readout, measurements and every paint),
// beside the edge search alone. Prints "name value unit" lines.
#include "BenchTiming.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_measureMath.h"
#include "vk7248fp_patternPlot.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <qwt_plot.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int scans = 16384;

// A shown tab holding a plot over one group whose channel 1 is high from
// scan 100 to scan 16099: edges where scans 100 and 16100 begin, 16000
// scans apart.
struct Capture {
    Capture()
    {
        for (int i = 0; i < scans; ++i)
            buffer[size_t(i)] = uint16_t((i * 2) & 0xFE) | (i >= 100 && i < 16100 ? 1 : 0);
        auto *layout = new QVBoxLayout(&tab);
        plot = new vk7248fp_patternPlot(&tab, layout, "", vk7248fp_patternPlot::HelpAsIs,
                                        vk7248fp_patternPlot::LeaveScanPitch);
        plot->setBuffer(buffer.data(), int(buffer.size()));
        plot->setScanRate(833333.333);
        tab.resize(1000, 500);
        tab.show();
        if (!QTest::qWaitForWindowExposed(&tab))
            std::fprintf(stderr, "window not exposed\n");
    }
    void showPages(int perPage)
    {
        scansPerPage = perPage;
        plot->newData(1, scans, 0x01);
        QCoreApplication::processEvents();
    }
    // The key with everything it causes, the measurements included.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(plot->plot()->canvas(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
        plot->updateMeasurements();
    }

    std::vector<uint16_t> buffer = std::vector<uint16_t>(32768, 0);
    QWidget tab;
    vk7248fp_patternPlot *plot = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Capture capture;
    vk7248fp_patternPlot *plot = capture.plot;

    capture.showPages(8192);
    plot->setCursorScan(vk7248fp_patternPlot::CursorA, 4000);
    QCoreApplication::processEvents();
    const double move =
        medianMs(201, [&](int i) { capture.key(i % 2 ? Qt::Key_Left : Qt::Key_Right); });
    if (plot->cursorScan(vk7248fp_patternPlot::CursorA) != 4001)
        std::fprintf(stderr, "cursor at %d\n", plot->cursorScan(vk7248fp_patternPlot::CursorA));

    capture.showPages(40);
    plot->setCursorScan(vk7248fp_patternPlot::CursorA, 100);
    QCoreApplication::processEvents();
    const double jump = medianMs(201, [&](int i) {
        capture.key(i % 2 ? Qt::Key_Left : Qt::Key_Right, Qt::ControlModifier);
    });
    if (plot->cursorScan(vk7248fp_patternPlot::CursorA) != 16100)
        std::fprintf(stderr, "cursor at %d\n", plot->cursorScan(vk7248fp_patternPlot::CursorA));

    int edge = 0;
    const double search = medianMs(201, [&](int) {
        edge = vk7248fp_measureMath::nextEdge(capture.buffer.data(), int(capture.buffer.size()), 1,
                                              0, 0, scans, 99);
    });
    if (edge != 16099)
        std::fprintf(stderr, "edge at %d\n", edge);

    std::printf("cursor_move_8192_scans %.3f ms\n", move);
    std::printf("edge_jump_16384_scans %.3f ms\n", jump);
    std::printf("edge_search_16000_scans %.1f us\n", search * 1000.0);
    return 0;
}
