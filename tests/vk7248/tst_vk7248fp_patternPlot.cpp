/*
 * Exercises the pattern plot widget the way a tab drives it: setBuffer with an interleaved buffer
 * of 16-bit words, newData with a stride, scan count and group mask, then button clicks,
 * scroll-bar moves or selGrpToPlot to redraw. The globals scansPerPage and scanPitch are shared
 * state: init sets the page size to 40 before every test, and each test changes it before the
 * calls that should see it. Each test builds a fresh plot with makePlot over the member buffer.
 * The tests then read back curves and markers lane by lane to check levels, labels, paging, item
 * counts and array bounds.
 */
#include "vk7248fp_globals.h"
#include "vk7248fp_patternPlot.h"

#include <QtTest>

#include <QFontMetrics>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <memory>
#include <vector>

using Plot = vk7248fp_patternPlot;

// Qt Test's addColumn and QFETCH carry only registered metatypes, so these enum types must be
// declared to appear in data rows.
Q_DECLARE_METATYPE(Plot::HelpTexts)
Q_DECLARE_METATYPE(Plot::ScanPitchRole)

class tst_vk7248fp_patternPlot : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after every test function, once per data row, so each
    // row starts with a 40-scan page and a zeroed 32768-word buffer.
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void lanesAndLabels_data();
    void lanesAndLabels();
    void groupPlaceInBuffer_data();
    void groupPlaceInBuffer();
    void pages_data();
    void pages();
    void toggleRedrawsTwice();
    void newDataButtons_data();
    void newDataButtons();
    void newDataGoesBackToPageOne();
    void refitPagesFollowsPageSize();
    void emptyBufferDrawsLinesOnly();
    void oddValuesStayInsideArrays_data();
    void oddValuesStayInsideArrays();
    void updatesDoNotPileUpItems();
    void plotPaintsWithinUpdate();
    void plotWidgetDestroyedFirst();

private:
    // A tab holding a plot over `buffer`; built per test.
    void makePlot(Plot::HelpTexts texts = Plot::HelpAsIs,
                  Plot::ScanPitchRole role = Plot::LeaveScanPitch);
    // Label text of the marker in lane slot, or an empty string when that lane has no marker, so
    // "nothing drawn" compares as "".
    QString shownLabel(int slot) const;

    // Parent widget for the layout and the plot; owned here and destroyed in cleanup.
    std::unique_ptr<QWidget> tab;
    // Not owned; cleared in cleanup so a later test cannot use a pointer into a destroyed tab.
    Plot *plot = nullptr;
    // Handed to setBuffer by address, so it must outlive the plot; tests fill it before makePlot.
    std::vector<uint16_t> buffer;
};

void tst_vk7248fp_patternPlot::init()
{
    scansPerPage = 40;
    buffer.assign(32768, 0);
}

void tst_vk7248fp_patternPlot::cleanup()
{
    tab.reset();
    plot = nullptr;
}

void tst_vk7248fp_patternPlot::makePlot(Plot::HelpTexts texts, Plot::ScanPitchRole role)
{
    tab = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(tab.get());
    plot = new Plot(tab.get(), layout, "Displays the data acquired from the selected group", texts,
                    role);
    // The whole 32768 words go in; newData later says how many scans and which groups of them to
    // show.
    plot->setBuffer(buffer.data(), int(buffer.size()));
}

QString tst_vk7248fp_patternPlot::shownLabel(int slot) const
{
    const QwtPlotMarker *marker = plot->marker(slot);
    return marker ? marker->label().text() : QString();
}

void tst_vk7248fp_patternPlot::construction_data()
{
    QTest::addColumn<Plot::HelpTexts>("texts");
    QTest::addColumn<Plot::ScanPitchRole>("role");

    QTest::newRow("acquisition tab") << Plot::HelpAsIs << Plot::SetScanPitch;
    QTest::newRow("generation tab") << Plot::HelpTranslated << Plot::LeaveScanPitch;
}

void tst_vk7248fp_patternPlot::construction()
{
    QFETCH(Plot::HelpTexts, texts);
    QFETCH(Plot::ScanPitchRole, role);

    // -99 is a sentinel that survives only if the constructor leaves scanPitch alone.
    scanPitch = -99;
    makePlot(texts, role);

    const QFont font(QStringLiteral("arial"), 8);
    const int line = QFontMetrics(font).height();
    // With a 14-pixel font line, the pitch is int(21.0) = 21 and the fixed plot height int(280.0)
    // = 280, that is 2.5 lines for each of 8 lanes.
    QCOMPARE(scanPitch, role == Plot::SetScanPitch ? int(line * 1.5) : -99);
    QCOMPARE(plot->plot()->minimumHeight(), int(line * 2.5 * 8.0));
    QCOMPARE(plot->plot()->maximumHeight(), int(line * 2.5 * 8.0));
    QCOMPARE(plot->plot()->axisFont(QwtPlot::xBottom).family(), font.family());
    QCOMPARE(plot->plot()->axisFont(QwtPlot::xBottom).pointSize(), 8);
    QVERIFY(!plot->plot()->axisEnabled(QwtPlot::yLeft));
    QCOMPARE(plot->plot()->whatsThis(),
             QStringLiteral("Displays the data acquired from the selected group"));
    QCOMPARE(plot->plot()->toolTip(), plot->plot()->whatsThis());

    QScrollBar *bar = plot->scrollBar();
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 1);
    QCOMPARE(plot->currentPage(), 1);
    QCOMPARE(plot->pageCount(), 1);

    // Only group 1 starts enabled and checked; the others wait for a mask from newData.
    for (int g = 0; g < Plot::groupCount; ++g) {
        QRadioButton *button = plot->groupButton(g);
        QCOMPARE(button->text(), QStringLiteral("Group %1").arg(g + 1));
        QCOMPARE(button->isEnabled(), g == 0);
        QCOMPARE(button->isChecked(), g == 0);
        QCOMPARE(button->whatsThis(),
                 QStringLiteral("Selects the Group %1 to be displayed on the plot").arg(g + 1));
        QCOMPARE(button->toolTip(), button->whatsThis());
    }
    // Nothing is drawn until the tab asks.
    QVERIFY(!plot->curve(0));
    QVERIFY(!plot->marker(0));
}

void tst_vk7248fp_patternPlot::lanesAndLabels_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("channel"); // 0 to 7
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("line");

    // The label number is group*8+channel+1 (1*8+4+1 = 13); the dashed line sits at
    // 0.1+1.2*channel (4.9 for channel 4) and the high level 0.9 above it (5.8).
    QTest::newRow("group 1 channel 1") << 0 << 0 << "CH1" << 1.0 << 0.1;
    QTest::newRow("group 2 channel 5") << 1 << 4 << "CH13" << 5.8 << 4.9;
    QTest::newRow("group 6 channel 8") << 5 << 7 << "CH48" << 9.4 << 8.5;
}

// Every bit high, so each curve runs at its channel's high level.
void tst_vk7248fp_patternPlot::lanesAndLabels()
{
    QFETCH(int, group);
    QFETCH(int, channel);
    QFETCH(double, high);

    // The low byte holds the eight lanes' bits, so 0xFF sets every lane high.
    std::fill(buffer.begin(), buffer.end(), 0x00FF);
    makePlot();
    // Stride 6 with mask 0x3F: each of the 20 scans holds one word for every group.
    plot->newData(6, 20, 0x3F);
    plot->groupButton(group)->click();

    QTEST(shownLabel(channel), "label");
    const QwtPlotMarker *marker = plot->marker(channel);
    QCOMPARE(marker->lineStyle(), QwtPlotMarker::HLine);
    QCOMPARE(marker->linePen().style(), Qt::DashDotLine);
    QTEST(marker->yValue(), "line");

    const QwtPlotCurve *curve = plot->curve(channel);
    QCOMPARE(curve->title().text(), QStringLiteral("c1"));
    // Two points per scan, so 20 scans give 40 samples.
    QCOMPARE(int(curve->dataSize()), 40);
    for (size_t i = 0; i < curve->dataSize(); ++i)
        QCOMPARE(curve->sample(i).y(), high);
    // Only lanes 0 to 7 exist.
    QVERIFY(!plot->curve(8));
}

void tst_vk7248fp_patternPlot::groupPlaceInBuffer_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("bits"); // what the shown group's words hold

    // Groups 1, 3 and 5 in the buffer: words 0x01, 0x80, 0x0F in each scan.
    QTest::newRow("group 1, place 0") << 0 << 0x01;
    // Mask 0x15 enables groups 1, 3 and 5, so group 3 takes the second word of each 3-word scan.
    QTest::newRow("group 3, place 1") << 2 << 0x80;
    QTest::newRow("group 5, place 2") << 4 << 0x0F;
}

void tst_vk7248fp_patternPlot::groupPlaceInBuffer()
{
    QFETCH(int, group);
    QFETCH(int, bits);

    const uint16_t words[3] = {0x01, 0x80, 0x0F};
    for (int i = 0; i < 30; ++i)
        buffer[i] = words[i % 3];
    makePlot();
    plot->newData(3, 10, 0x15);
    plot->groupButton(group)->click();

    for (int c = 0; c < 8; ++c) {
        const double low = plot->marker(c)->yValue() + 0.1;
        // Low is 0.1 above the dashed line and high 0.8 above low; 0x0F, for example, puts lanes 0
        // to 3 high and 4 to 7 low.
        const double expected = (bits >> c) & 1 ? low + 0.8 : low;
        QCOMPARE(plot->curve(c)->sample(0).y(), expected);
        // Sample 19 is the last of the 20 points drawn for 10 scans.
        QCOMPARE(plot->curve(c)->sample(19).y(), expected);
    }
}

void tst_vk7248fp_patternPlot::pages_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("firstX");
    QTest::addColumn<int>("lastX");

    // The page count is scans/perPage+1, so 250/100 and 200/100 both give 3; a page running past
    // the end is pulled back to end on the last scan, so page 3 of 250 starts at 150, not 200.
    QTest::newRow("N20 G40") << 20 << 40 << 1 << 1 << 0 << 19;
    QTest::newRow("N250 G100 page 1") << 250 << 100 << 1 << 3 << 0 << 99;
    QTest::newRow("N250 G100 page 2") << 250 << 100 << 2 << 3 << 100 << 199;
    QTest::newRow("N250 G100 page 3") << 250 << 100 << 3 << 3 << 150 << 249;
    QTest::newRow("N200 G100 page 3") << 200 << 100 << 3 << 3 << 100 << 199;
}

// The scroll bar drives the page, as the user does.
void tst_vk7248fp_patternPlot::pages()
{
    QFETCH(int, scans);
    QFETCH(int, perPage);
    QFETCH(int, page);
    QFETCH(int, pageCount);

    scansPerPage = perPage;
    makePlot();
    plot->newData(1, scans, 0x01);
    QCOMPARE(plot->scrollBar()->maximum(), pageCount);
    QCOMPARE(plot->pageCount(), pageCount);

    // setValue emits the bar's valueChanged signal, which is the path a drag takes.
    plot->scrollBar()->setValue(page);
    QCOMPARE(plot->currentPage(), page);
    const QwtPlotCurve *curve = plot->curve(0);
    QTEST(int(curve->sample(0).x()), "firstX");
    QTEST(int(curve->sample(curve->dataSize() - 1).x()), "lastX");
}

void tst_vk7248fp_patternPlot::toggleRedrawsTwice()
{
    makePlot();
    plot->newData(2, 20, 0x05);
    QSignalSpy redraws(plot, &Plot::redrawn);

    plot->groupButton(2)->click();
    // Moving the check from group 1 to group 3 yields two redraws; CH17 is the first lane of group
    // 3 (2*8+1).
    QCOMPARE(redraws.count(), 2);
    QCOMPARE(shownLabel(0), QStringLiteral("CH17"));
    QVERIFY(plot->groupButton(2)->isChecked());
    QVERIFY(!plot->groupButton(0)->isChecked());
}

void tst_vk7248fp_patternPlot::newDataButtons_data()
{
    QTest::addColumn<int>("checkedBefore");
    QTest::addColumn<int>("firstMask"); // a step before, after the check was set
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("checkedAfter");
    QTest::addColumn<QString>("drawn"); // label of the first lane, "" for nothing

    // When the checked group leaves the mask the check goes to the lowest enabled group (0x30
    // gives group 5, CH33); with mask 0 it stays put and nothing is drawn, and only the next
    // non-empty mask moves it (0x02 gives group 2, CH9).
    QTest::newRow("checked group leaves: first enabled") << 1 << 0x3F << 0x05 << 0 << "CH1";
    QTest::newRow("first enabled counted from group 1") << 0 << 0x3F << 0x30 << 4 << "CH33";
    QTest::newRow("checked group stays") << 2 << 0x3F << 0x04 << 2 << "CH17";
    QTest::newRow("no group: nothing drawn") << 3 << 0x3F << 0x00 << 3 << "";
    QTest::newRow("after an empty step the check moves") << 3 << 0x00 << 0x02 << 1 << "CH9";
}

void tst_vk7248fp_patternPlot::newDataButtons()
{
    QFETCH(int, checkedBefore);
    QFETCH(int, firstMask);
    QFETCH(int, mask);

    makePlot();
    plot->newData(6, 20, 0x3F);
    // firstMask comes after the click, so in the last row the check sits on a disabled group when
    // mask arrives.
    plot->groupButton(checkedBefore)->click();
    plot->newData(6, 20, firstMask);
    plot->newData(6, 20, mask);

    int checked = -1;
    for (int g = 0; g < Plot::groupCount; ++g) {
        QCOMPARE(plot->groupButton(g)->isEnabled(), bool((mask >> g) & 1));
        if (plot->groupButton(g)->isChecked())
            checked = g;
    }
    QTEST(checked, "checkedAfter");
    QTEST(shownLabel(0), "drawn");
    QCOMPARE(plot->curve(0) != nullptr, mask != 0);
}

void tst_vk7248fp_patternPlot::newDataGoesBackToPageOne()
{
    makePlot();
    plot->newData(1, 250, 0x01);
    // 250/40+1 = 7 pages; the second load gives 100/40+1 = 3 and puts the bar back on page 1.
    QCOMPARE(plot->pageCount(), 7);
    plot->scrollBar()->setValue(5);
    QCOMPARE(plot->currentPage(), 5);

    plot->newData(1, 100, 0x01);
    QCOMPARE(plot->currentPage(), 1);
    QCOMPARE(plot->pageCount(), 3);
    QCOMPARE(plot->scrollBar()->value(), 1);
    QCOMPARE(plot->scrollBar()->maximum(), 3);
    QCOMPARE(plot->curve(0)->sample(0).x(), 0.0);
}

void tst_vk7248fp_patternPlot::refitPagesFollowsPageSize()
{
    makePlot();
    plot->newData(1, 250, 0x01);
    plot->scrollBar()->setValue(4);

    // Only the global changes; refitPages recounts from it, 250/100+1 = 3, and returns to page 1,
    // which ends at scan 99.
    scansPerPage = 100;
    plot->refitPages();
    QCOMPARE(plot->pageCount(), 3);
    QCOMPARE(plot->currentPage(), 1);
    QCOMPARE(plot->scrollBar()->maximum(), 3);
    const QwtPlotCurve *curve = plot->curve(0);
    QCOMPARE(curve->sample(curve->dataSize() - 1).x(), 99.0);
}

// A read-back of 0 scans: the lanes and labels stay, the curves are empty.
void tst_vk7248fp_patternPlot::emptyBufferDrawsLinesOnly()
{
    makePlot();
    plot->newData(1, 0, 0x01);
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(shownLabel(c), QStringLiteral("CH%1").arg(c + 1));
        QCOMPARE(int(plot->curve(c)->dataSize()), 0);
    }
}

void tst_vk7248fp_patternPlot::oddValuesStayInsideArrays_data()
{
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("perPageLater"); // changed without a refit
    QTest::addColumn<int>("maxPoints");

    // maxPoints is two points per scan, capped by 16384-point arrays; page size 0 still allows one
    // scan (2 points), and negative scans none.
    QTest::newRow("largest page") << 1 << 32768 << 8192 << 8192 << 16384;
    QTest::newRow("page size above the arrays") << 1 << 32768 << 100000 << 100000 << 16384;
    QTest::newRow("page size 0") << 1 << 100 << 0 << 0 << 2;
    QTest::newRow("more scans than the buffer") << 6 << 40000 << 8192 << 8192 << 16384;
    // The bar goes to the last page under 40 per page (5000/40+1 = 126), then the page size
    // changes without refitPages, so the redraw sees a page number that no longer fits.
    QTest::newRow("page grown under a stale count") << 1 << 5000 << 40 << 8192 << 16384;
    QTest::newRow("page shrunk under a stale count") << 1 << 5000 << 8192 << 1 << 2;
    QTest::newRow("negative scans") << 1 << -7 << 40 << 40 << 0;
    QTest::newRow("stride 0") << 0 << 20 << 40 << 40 << 40;
}

// Whatever the tab and the page size say, every point lies on an existing
// scan and no curve outgrows the point arrays.
void tst_vk7248fp_patternPlot::oddValuesStayInsideArrays()
{
    QFETCH(int, stride);
    QFETCH(int, scans);
    QFETCH(int, perPage);
    QFETCH(int, perPageLater);
    QFETCH(int, maxPoints);

    scansPerPage = perPage;
    makePlot();
    plot->newData(stride, scans, 0x01);
    plot->scrollBar()->setValue(plot->scrollBar()->maximum());
    scansPerPage = perPageLater;
    plot->selGrpToPlot();

    // Scans the buffer can hold: stride 6 over 32768 words keeps 5461 even when 40000 are claimed;
    // stride 0 counts as 1.
    const int held = std::min(std::max(scans, 0), 32768 / std::max(stride, 1));
    const QwtPlotCurve *curve = plot->curve(0);
    QVERIFY(int(curve->dataSize()) <= maxPoints);
    for (size_t i = 0; i < curve->dataSize(); ++i) {
        QVERIFY(curve->sample(i).x() >= 0);
        QVERIFY(curve->sample(i).x() < held);
    }
}

void tst_vk7248fp_patternPlot::updatesDoNotPileUpItems()
{
    makePlot();
    plot->newData(1, 100, 0x01);
    for (int i = 0; i < 20; ++i)
        plot->selGrpToPlot();
    // Eight curves plus eight markers after 21 redraws: each redraw replaces the items instead of
    // adding more.
    QCOMPARE(plot->plot()->itemList().size(), 16);
}

namespace {
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint reach the canvas; the filter only counts.
        return false;
    }
};
} // namespace

// The picture is on screen when the update returns, with no event loop pass
// in between (a run's polling loop and a benchmark rely on it).
void tst_vk7248fp_patternPlot::plotPaintsWithinUpdate()
{
    makePlot();
    plot->newData(1, 100, 0x01);
    tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    // Flushes paints queued by show, so only paints caused by selGrpToPlot are counted.
    QCoreApplication::processEvents();

    PaintCounter counter;
    plot->plot()->canvas()->installEventFilter(&counter);
    plot->selGrpToPlot();
    // No event loop runs between the filter's install and this check, so any counted paint
    // happened inside selGrpToPlot.
    QVERIFY(counter.paints > 0);
}

// The plot widget takes its items along when it goes; the plot object must
// not delete them again.
void tst_vk7248fp_patternPlot::plotWidgetDestroyedFirst()
{
    makePlot();
    plot->newData(1, 20, 0x01);
    // The plot widget goes first; plot() must then be null, and both the redraw and deleting the
    // plot object have to cope without it.
    delete plot->plot();
    QVERIFY(!plot->plot());
    plot->selGrpToPlot();
    delete plot;
}

QTEST_MAIN(tst_vk7248fp_patternPlot)
#include "tst_vk7248fp_patternPlot.moc"
