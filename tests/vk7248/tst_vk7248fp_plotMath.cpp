/*
 * Qt Test cases for the paging, lane and step-curve helpers in vk7248fp_plotMath. Each test slot
 * reads the rows of its matching _data slot. pageSpan and pageOfScan take the result of pageCount
 * as their page total, so paging is checked as a chain of calls. The lane tests fix the y bands of
 * eight channels. The channelPoints tests check the step curve built from one bit of a strided
 * word buffer, and that writes stay within the caller's arrays.
 */
#include "vk7248fp_plotMath.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace pm = vk7248fp_plotMath;

using Points = QVector<QPointF>;
using Words = QVector<quint16>;

// QtTest runs each slot once per row added by its _data slot, and it runs the _data slot first.
class tst_vk7248fp_plotMath : public QObject
{
    Q_OBJECT

private slots:
    void pageSpan_data();
    void pageSpan();
    void pageCount_data();
    void pageCount();
    void pageOfScan_data();
    void pageOfScan();
    void lanes_data();
    void lanes();
    void laneAt_data();
    void laneAt();
    void channelPoints_data();
    void channelPoints();
    void channelPointsStayInsideArrays_data();
    void channelPointsStayInsideArrays();
};

void tst_vk7248fp_plotMath::pageSpan_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");

    // With 20 scans and 40 per page, the count is cut down to the 20 scans that exist.
    QTest::newRow("N20 G40 one page") << 20 << 40 << 1 << 0 << 20;
    QTest::newRow("N250 G100 page 1") << 250 << 100 << 1 << 0 << 100;
    QTest::newRow("N250 G100 page 2") << 250 << 100 << 2 << 100 << 100;
    // The last page is not short. 250/100+1 gives 3 pages, and page 3 starts at 250-100=150 so it
    // still holds 100 scans, sharing scans 150..199 with page 2.
    QTest::newRow("N250 G100 last page overlaps") << 250 << 100 << 3 << 150 << 100;
    QTest::newRow("N200 G100 page 2") << 200 << 100 << 2 << 100 << 100;
    // 200/100+1 makes a third page even though 200 divides evenly; it ends at scan 200, so it
    // starts at 100, the same as page 2.
    QTest::newRow("N200 G100 page 3 repeats page 2") << 200 << 100 << 3 << 100 << 100;
    // Page 2 must end at scan 40, so it starts at 0 and shows all 40 scans.
    QTest::newRow("N40 G40 page 2 is all") << 40 << 40 << 2 << 0 << 40;
    QTest::newRow("no scans") << 0 << 40 << 1 << 0 << 0;
    QTest::newRow("one scan") << 1 << 40 << 1 << 0 << 1;
    // 32768/8192+1 gives 5 pages, and page 5 starts at 32768-8192=24576.
    QTest::newRow("largest page") << 32768 << 8192 << 5 << 24576 << 8192;
}

// Page count as the plot keeps it: N / G + 1.
void tst_vk7248fp_plotMath::pageSpan()
{
    QFETCH(int, scans);
    QFETCH(int, perPage);
    QFETCH(int, page);
    // pageCount's result is passed in, so each row checks the span for the page total that
    // pageCount itself gives.
    const pm::PageSpan span = pm::pageSpan(page, pm::pageCount(scans, perPage), perPage, scans);
    QTEST(span.start, "start");
    QTEST(span.count, "count");
}

void tst_vk7248fp_plotMath::pageCount_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");

    QTest::newRow("N20 G40") << 20 << 40 << 1;
    QTest::newRow("N250 G100") << 250 << 100 << 3;
    QTest::newRow("N200 G100") << 200 << 100 << 3;
    QTest::newRow("no scans") << 0 << 40 << 1;
    QTest::newRow("negative scans") << -5 << 40 << 1;
    // A page size of 0 counts as 1, so 20/1+1 gives 21 pages.
    QTest::newRow("page size 0 taken as 1") << 20 << 0 << 21;
    // 100000 is cut down to 8192, so 16384/8192+1 gives 3 pages.
    QTest::newRow("page size above 8192 taken as 8192") << 16384 << 100000 << 3;
}

void tst_vk7248fp_plotMath::pageCount()
{
    QFETCH(int, scans);
    QFETCH(int, perPage);
    QTEST(pm::pageCount(scans, perPage), "pages");
}

void tst_vk7248fp_plotMath::pageOfScan_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("scan");
    QTest::addColumn<int>("page");

    QTest::newRow("first scan") << 250 << 100 << 0 << 1;
    QTest::newRow("last scan of page 1") << 250 << 100 << 99 << 1;
    QTest::newRow("first scan of page 2") << 250 << 100 << 100 << 2;
    // Scan 150 lies on page 2 (100..199) and on page 3 (150..249); the earlier page is returned.
    QTest::newRow("overlap of the last page: page 2 first") << 250 << 100 << 150 << 2;
    QTest::newRow("only on the last page") << 250 << 100 << 200 << 3;
    QTest::newRow("last scan") << 250 << 100 << 249 << 3;
    // Page 3 repeats page 2's span 100..199, so scan 199 belongs to page 2.
    QTest::newRow("N200 G100: last page repeats page 2") << 200 << 100 << 199 << 2;
    QTest::newRow("one page") << 20 << 40 << 19 << 1;
    // A scan past the end is taken as scan 249, which only page 3 holds.
    QTest::newRow("scan past the end: last scan") << 250 << 100 << 100000 << 3;
    QTest::newRow("negative scan: first scan") << 250 << 100 << -4 << 1;
    QTest::newRow("no scans") << 0 << 40 << 5 << 1;
    // Scan 32767 lies in page 4's span 24576..32767, which page 5 repeats, so page 4 is returned.
    QTest::newRow("largest page") << 32768 << 8192 << 32767 << 4;
}

// The page found holds the scan, and no page before it does.
void tst_vk7248fp_plotMath::pageOfScan()
{
    QFETCH(int, scans);
    QFETCH(int, perPage);
    QFETCH(int, scan);
    const int pages = pm::pageCount(scans, perPage);
    const int page = pm::pageOfScan(scan, pages, perPage, scans);
    QTEST(page, "page");
    // Only scans inside 0..scans-1 get the span check; clamped rows and empty rows check the page
    // number alone.
    if (scans > 0 && scan >= 0 && scan < scans) {
        for (int p = 1; p <= page; ++p) {
            const pm::PageSpan span = pm::pageSpan(p, pages, perPage, scans);
            // Every earlier page must miss the scan, and the page returned must hold it.
            QCOMPARE(scan >= span.start && scan < span.start + span.count, p == page);
        }
    }
}

void tst_vk7248fp_plotMath::lanes_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("line");

    // Each row gives the low level, high level and dashed line. Lanes step up by 1.2, each is 0.8
    // tall, and its line sits 0.1 below its low level.
    const double table[8][3] = {{0.2, 1.0, 0.1}, {1.4, 2.2, 1.3}, {2.6, 3.4, 2.5}, {3.8, 4.6, 3.7},
                                {5.0, 5.8, 4.9}, {6.2, 7.0, 6.1}, {7.4, 8.2, 7.3}, {8.6, 9.4, 8.5}};
    for (int c = 0; c < 8; ++c)
        QTest::addRow("channel %d", c + 1) << c << table[c][0] << table[c][1] << table[c][2];
}

void tst_vk7248fp_plotMath::lanes()
{
    QFETCH(int, channel);
    QTEST(pm::laneLow(channel), "low");
    QTEST(pm::laneHigh(channel), "high");
    QTEST(pm::laneLine(channel), "line");
}

void tst_vk7248fp_plotMath::laneAt_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("channel");

    QTest::newRow("channel 1 high level") << 1.0 << 0;
    // The boundary between lanes is the upper lane's dashed line: 1.3 maps to channel 2 (index 1),
    // while 1.29 still maps to channel 1.
    QTest::newRow("on channel 2's dashed line") << 1.3 << 1;
    QTest::newRow("just under channel 2's line") << 1.29 << 0;
    QTest::newRow("channel 5 low level") << 5.0 << 4;
    QTest::newRow("channel 8 high level") << 9.4 << 7;
    // Values below the first lane give index 0 and values above the last give index 7; NaN also
    // gives 0.
    QTest::newRow("below the first lane") << -3.0 << 0;
    QTest::newRow("above the last lane") << 10.0 << 7;
    QTest::newRow("not a number") << std::nan("") << 0;
}

void tst_vk7248fp_plotMath::laneAt()
{
    QFETCH(double, y);
    QTEST(pm::laneAt(y), "channel");
}

void tst_vk7248fp_plotMath::channelPoints_data()
{
    QTest::addColumn<Words>("buffer");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("scans");
    QTest::addColumn<double>("y0");
    QTest::addColumn<Points>("points");

    // Each scan gives two points at x equal to the scan: first its own level, then the next scan's
    // level, so the curve rises or falls straight up at x. Level 1 draws at y0+0.8 and level 0 at
    // y0. The last scan repeats its own level.
    QTest::newRow("levels 0 1 1 0")
        << Words{0, 1, 1, 0} << 1 << 0 << 0 << 0 << 4 << 0.2
        << Points{{0, 0.2}, {0, 1.0}, {1, 1.0}, {1, 1.0}, {2, 1.0}, {2, 0.2}, {3, 0.2}, {3, 0.2}};
    QTest::newRow("one scan is a dot")
        << Words{1} << 1 << 0 << 0 << 0 << 1 << 0.2 << Points{{0, 1.0}, {0, 1.0}};
    QTest::newRow("two scans") << Words{1, 0} << 1 << 0 << 0 << 0 << 2 << 0.2
                               << Points{{0, 1.0}, {0, 0.2}, {1, 0.2}, {1, 0.2}};
    // Zero scans write no points, even though the buffer has words.
    QTest::newRow("no scans") << Words{1, 0} << 1 << 0 << 0 << 0 << 0 << 0.2 << Points{};
    // Channel 5 of the second of three groups in the buffer, from scan 2: only
    // bit 4 of the words at 2*3+1, 3*3+1, 4*3+1 counts.
    QTest::newRow("bit, place and start pick the words")
        << Words{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x10,
                 0x00, 0xFF, 0xEF, 0xFF, 0x00, 0x10, 0x00}
        << 3 << 1 << 4 << 2 << 3 << 5.0
        << Points{{2, 5.8}, {2, 5.0}, {3, 5.0}, {3, 5.8}, {4, 5.8}, {4, 5.8}};
    // With stride 2, the 4-word buffer holds only 2 whole scans, at words 1 and 3, so a request
    // for 10 scans draws 4 points.
    QTest::newRow("scans beyond the buffer are cut")
        << Words{0, 1, 0, 1} << 2 << 1 << 0 << 0 << 10 << 0.2
        << Points{{0, 1.0}, {0, 1.0}, {1, 1.0}, {1, 1.0}};
    // Place 1 is not below stride 1, so no word is read.
    QTest::newRow("place outside the stride draws nothing")
        << Words{1, 1} << 1 << 1 << 0 << 0 << 2 << 0.2 << Points{};
}

void tst_vk7248fp_plotMath::channelPoints()
{
    QFETCH(Words, buffer);
    QFETCH(int, stride);
    QFETCH(int, place);
    QFETCH(int, bit);
    QFETCH(int, start);
    QFETCH(int, scans);
    QFETCH(double, y0);
    QFETCH(Points, points);

    // The -1.0 fill marks slots that the call left untouched.
    std::vector<double> x(pm::pointCapacity, -1.0), y(pm::pointCapacity, -1.0);
    // The return value is the number of points written to both x and y.
    const int written = pm::channelPoints(buffer.constData(), buffer.size(), stride, place, bit,
                                          start, scans, y0, x.data(), y.data(), pm::pointCapacity);
    Points got;
    for (int i = 0; i < written; ++i)
        got << QPointF(x[i], y[i]);
    QCOMPARE(got, points);
    QCOMPARE(x[written], -1.0); // nothing written past the points returned
}

void tst_vk7248fp_plotMath::channelPointsStayInsideArrays_data()
{
    QTest::addColumn<int>("bufferWords");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("points");

    // Two points per scan: 8192 scans fill exactly 16384 slots.
    QTest::newRow("largest page fills the arrays") << 32768 << 1 << 8192 << 16384 << 16384;
    // Output stops at the capacity, so 20000 scans still give 16384 points.
    QTest::newRow("more scans than the arrays take") << 32768 << 1 << 20000 << 16384 << 16384;
    // Capacity 11 holds only 5 whole scans, so 10 points come back and the odd slot stays unused.
    QTest::newRow("small arrays") << 32768 << 1 << 100 << 11 << 10;
    // 600 words at stride 6 hold 100 scans, which give 200 points.
    QTest::newRow("more scans than the buffer holds") << 600 << 6 << 8192 << 16384 << 200;
}

// Guard words on both sides catch a write or read outside the caller's arrays.
void tst_vk7248fp_plotMath::channelPointsStayInsideArrays()
{
    QFETCH(int, bufferWords);
    QFETCH(int, stride);
    QFETCH(int, scans);
    QFETCH(int, capacity);

    // 0x5555 has bit 0 set, and place stride-1 is the last word of each scan, so every scan reads
    // level 1.
    std::vector<uint16_t> buffer(bufferWords, 0x5555);
    // The call gets the arrays from index 1 onward, so index 0 and the final slot stay as -7.0
    // guards.
    std::vector<double> x(capacity + 2, -7.0), y(capacity + 2, -7.0);
    const int written = pm::channelPoints(buffer.data(), bufferWords, stride, stride - 1, 0, 0,
                                          scans, 0.2, x.data() + 1, y.data() + 1, capacity);
    QTEST(written, "points");
    QCOMPARE(x.front(), -7.0);
    QCOMPARE(x.back(), -7.0);
    QCOMPARE(y.back(), -7.0);
    // In the padded vector, x[written] is the caller's slot written-1, the last point. Its x is
    // the last scan: 10 points end at scan 10/2-1=4.
    QCOMPARE(x[written], double(written / 2 - 1)); // the last point ends the curve
}

// Builds main() to run the slots without creating a QApplication.
QTEST_APPLESS_MAIN(tst_vk7248fp_plotMath)
#include "tst_vk7248fp_plotMath.moc"
