/*
 * Data-driven QtTest checks of the view arithmetic in vm. A View holds a left edge and a width in
 * x units, and scan s covers x from s - 1 to s. Each *_data slot declares columns and adds rows,
 * and QtTest then runs the slot of the same name once per row: QFETCH reads a column and QTEST
 * compares a value with a named one. The rows fix the clamping rules the functions share: left no
 * lower than -1, right edge no further than the end of the last scan, and width between 8 and the
 * scan count. QTEST_APPLESS_MAIN runs the tests without creating a QApplication.
 */
#include "vk7248fp_viewMath.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace vm = vk7248fp_viewMath;
using View = vm::View;

// Registers View with the meta-type system so that it can serve as a column type for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(vm::View)

namespace {

// Quiet NaN fed in as x, anchor or view fields; the rows expect scanAt to give -1 for it and
// clampView to give the whole capture.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The tolerance is absolute, not relative, so for x values in the millions it amounts to a nearly
// exact comparison.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

} // namespace

class tst_vk7248fp_viewMath : public QObject
{
    Q_OBJECT

private slots:
    void scanAt_data();
    void scanAt();
    void clampView_data();
    void clampView();
    void zoomKeepsAnchor_data();
    void zoomKeepsAnchor();
    void viewShowing_data();
    void viewShowing();
    void viewAround_data();
    void viewAround();
    void resizedAndKept_data();
    void resizedAndKept();
    void shownScans_data();
    void shownScans();
    void scroll_data();
    void scroll();
    void times_data();
    void times();
    void axisTimeUnit_data();
    void axisTimeUnit();
};

void tst_vk7248fp_viewMath::scanAt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("scan");

    // Scan s is drawn from x = s - 1 to s.
    QTest::newRow("left half of scan 10") << 9.2 << 100 << 10;
    QTest::newRow("right half of scan 10") << 9.8 << 100 << 10;
    // The interval is closed on the left: x = 9.0 starts scan 10, while 8.999 still falls in scan
    // 9.
    QTest::newRow("on the edge where 10 begins") << 9.0 << 100 << 10;
    QTest::newRow("just before that edge") << 8.999 << 100 << 9;
    QTest::newRow("scan 0 from x = -1") << -1.0 << 100 << 0;
    // An x below -1, or at or past the last edge, is held to scan 0 or to scans - 1.
    QTest::newRow("left of every scan") << -7.5 << 100 << 0;
    QTest::newRow("right of every scan") << 250.0 << 100 << 99;
    QTest::newRow("last scan") << 98.5 << 100 << 99;
    // With no scans, as with NaN, there is no scan to return, so the answer is -1.
    QTest::newRow("no scans") << 3.0 << 0 << -1;
    QTest::newRow("not a number") << notANumber << 100 << -1;
    // 16777214.5 lies in [16777214, 16777215), the unit of scan 16777215, which is the last of
    // 2^24 scans.
    QTest::newRow("16 M scans") << 16777214.5 << 16777216 << 16777215;
}

void tst_vk7248fp_viewMath::scanAt()
{
    QFETCH(double, x);
    QFETCH(int, scans);
    const int scan = vm::scanAt(x, scans);
    // The check below runs only for rows with scan above 0 and x within [0, scans - 1), which
    // skips the held rows. For x = 9.2 it needs lineX(10) in (8.2, 9.2], and the drawing rule
    // makes that 9.
    QTEST(scan, "scan");
    // The cursor line of the scan found stands on the edge at its left.
    if (scan > 0 && x >= 0 && x < scans - 1)
        QVERIFY(vm::lineX(scan) <= x && x < vm::lineX(scan) + 1);
}

void tst_vk7248fp_viewMath::clampView_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("scans");
    QTest::addColumn<View>("held");

    // The last scan 999 ends at x = 999, so a width of 20 allows a left of at most 979, and -1 is
    // the lowest left. For example, {990, 20} becomes {979, 20}.
    QTest::newRow("inside stays") << View{99, 20} << 1000 << View{99, 20};
    QTest::newRow("before the first scan") << View{-30, 20} << 1000 << View{-1, 20};
    QTest::newRow("beyond the last scan") << View{990, 20} << 1000 << View{979, 20};
    // Width has a floor of 8 and a ceiling of the scan count. With 5 scans the ceiling wins,
    // giving {-1, 5}; with no scans the result is {-1, 1}.
    QTest::newRow("narrower than 8 scans") << View{99, 2} << 1000 << View{99, 8};
    QTest::newRow("wider than the capture") << View{50, 5000} << 1000 << View{-1, 1000};
    QTest::newRow("fewer scans than 8") << View{0, 2} << 5 << View{-1, 5};
    QTest::newRow("no scans") << View{10, 10} << 0 << View{-1, 1};
    QTest::newRow("not a number") << View{notANumber, notANumber} << 1000 << View{-1, 1000};
}

void tst_vk7248fp_viewMath::clampView()
{
    QFETCH(View, view);
    QFETCH(int, scans);
    QFETCH(View, held);
    const View v = vm::clampView(view, scans);
    // On failure the message shows the left and width actually obtained.
    QVERIFY2(near(v.left, held.left) && near(v.width, held.width),
             qPrintable(QStringLiteral("%1 %2").arg(v.left).arg(v.width)));
}

void tst_vk7248fp_viewMath::zoomKeepsAnchor_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("anchor");
    QTest::addColumn<int>("scans");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("anchorKept");

    // The width is scaled by the factor, 40 * 0.5 = 20. The anchor at 209.3 was 515 px into the
    // canvas and must stay there, so left becomes about 204.15.
    QTest::newRow("in around a point") << View{199, 40} << 0.5 << 209.3 << 16384 << 20.0 << true;
    // 40 * 0.125 = 5 is raised to the 8-scan floor. The anchor keeps its share of 0.7925 of the
    // view, which puts left near 224.36.
    QTest::newRow("in three times") << View{199, 40} << 0.125 << 230.7 << 16384 << 8.0 << true;
    QTest::newRow("out around a point") << View{199, 40} << 2.0 << 205.0 << 16384 << 80.0 << true;
    QTest::newRow("in below 8 scans stops at 8")
        << View{199, 10} << 0.25 << 203.0 << 16384 << 8.0 << true;
    // The whole capture pins left at -1, so the anchor cannot keep its place and is not checked.
    QTest::newRow("out beyond the capture is the whole")
        << View{199, 40} << 1e6 << 205.0 << 16384 << 16384.0 << false;
    // Anchor 10 sits 0.275 of the way across {-1, 40}. Keeping that share at width 80 would put
    // left at -12, which is held to -1.
    QTest::newRow("out near the first scan is held")
        << View{-1, 40} << 2.0 << 10.0 << 16384 << 80.0 << false;
    // With a NaN anchor the width still halves, and only the width is checked.
    QTest::newRow("anchor not a number: the middle")
        << View{199, 40} << 0.5 << notANumber << 16384 << 20.0 << false;
    // 16777216 / 1048576 = 16 scans wide.
    QTest::newRow("16 M scans, deep in")
        << View{-1, 16777216} << 1.0 / 1048576 << 12345678.9 << 16777216 << 16.0 << true;
}

// The anchor stays at the same share of the canvas: within a pixel of a
// canvas 2000 pixels wide, whatever the zoom.
void tst_vk7248fp_viewMath::zoomKeepsAnchor()
{
    QFETCH(View, view);
    QFETCH(double, factor);
    QFETCH(double, anchor);
    QFETCH(int, scans);
    QFETCH(double, width);
    QFETCH(bool, anchorKept);

    // zoomView must return a view that clampView leaves alone, so its left must already be held.
    const View zoomed = vm::zoomView(view, factor, anchor, scans);
    QVERIFY2(near(zoomed.width, width), qPrintable(QString::number(zoomed.width)));
    const View held = vm::clampView(zoomed, scans);
    QVERIFY(near(held.left, zoomed.left));
    if (anchorKept) {
        // Pixel position of the anchor on the 2000 px canvas, before and after the zoom.
        const double before = (anchor - view.left) / view.width * 2000.0;
        const double after = (anchor - zoomed.left) / zoomed.width * 2000.0;
        QVERIFY2(std::fabs(before - after) < 1.0,
                 qPrintable(QStringLiteral("%1 px, then %2 px").arg(before).arg(after)));
    }
}

void tst_vk7248fp_viewMath::viewShowing_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("scan");
    QTest::addColumn<View>("shows");

    // These rows use 1000 scans. lineX(110) = 109 lies within 99 to 119, so nothing moves, and a
    // line exactly on the left edge also counts as inside.
    QTest::newRow("line in view: stays") << View{99, 20} << 110 << View{99, 20};
    QTest::newRow("line on the left edge: stays") << View{99, 20} << 100 << View{99, 20};
    // A line outside the view is centred: lineX(500) = 499, minus half the width (10), gives left
    // 489.
    QTest::newRow("after: centred") << View{99, 20} << 500 << View{489, 20};
    QTest::newRow("before: centred") << View{99, 20} << 50 << View{39, 20};
    // Centring lineX(3) = 2 would give left -8, which is held to -1. For scan 999 the centred left
    // of 988 is held to 979.
    QTest::newRow("near the first scan") << View{99, 20} << 3 << View{-1, 20};
    QTest::newRow("near the last scan") << View{99, 20} << 999 << View{979, 20};
}

void tst_vk7248fp_viewMath::viewShowing()
{
    QFETCH(View, view);
    QFETCH(int, scan);
    QFETCH(View, shows);
    const View v = vm::viewShowing(view, scan, 1000);
    QVERIFY2(near(v.left, shows.left) && near(v.width, shows.width),
             qPrintable(QStringLiteral("%1 %2").arg(v.left).arg(v.width)));
}

void tst_vk7248fp_viewMath::viewAround_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<View>("view");

    QTest::newRow("a tenth to spare") << 200 << 300 << View{189, 120};
    QTest::newRow("either order") << 300 << 200 << View{189, 120};
    QTest::newRow("close cursors: 8 scans") << 200 << 202 << View{196, 8};
    QTest::newRow("one scan") << 500 << 500 << View{495, 8};
    // lineX(0) = -1 minus 10 gives -11, which is held to -1 while the width stays 120.
    QTest::newRow("held at the first scan") << 0 << 100 << View{-1, 120};
    // Lines -1 and 998 would need 1197.6, more than the 1000 scans, so the whole capture is shown.
    QTest::newRow("both ends: the whole") << 0 << 999 << View{-1, 1000};
}

void tst_vk7248fp_viewMath::viewAround()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(View, view);
    // Both cursor lines must fall within the closed range from left to right().
    const View v = vm::viewAround(from, to, 1000);
    QVERIFY2(near(v.left, view.left) && near(v.width, view.width),
             qPrintable(QStringLiteral("%1 %2").arg(v.left).arg(v.width)));
    // Both cursor lines are in view.
    for (int scan : {from, to})
        QVERIFY(vm::lineX(scan) >= v.left && vm::lineX(scan) <= v.right());
}

void tst_vk7248fp_viewMath::resizedAndKept_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("oldPixels");
    QTest::addColumn<int>("newPixels");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<View>("result");

    // Scans per pixel stay fixed, so 15 * 1400 / 700 = 30 with the left kept. A value of -1 marks
    // an absent cursor.
    QTest::newRow("wider: same left, more scans")
        << View{201, 15} << 700 << 1400 << -1 << -1 << View{201, 30};
    QTest::newRow("narrower: same left")
        << View{201, 30} << 1400 << 700 << -1 << -1 << View{201, 15};
    // After halving to {201, 15} the view ends at 216, while cursor 225 draws at 224. Left moves
    // to 209.75, so the view ends at 224.75.
    QTest::newRow("narrower: a cursor pulls the view")
        << View{201, 30} << 1400 << 700 << 225 << -1 << View{209.75, 15};
    QTest::newRow("the second cursor wins")
        << View{201, 30} << 1400 << 700 << 205 << 229 << View{213.75, 15};
    QTest::newRow("cursors in view: nothing moves")
        << View{201, 30} << 1400 << 1400 << 205 << 210 << View{201, 30};
    // With an old canvas of 0 pixels the width is not rescaled.
    QTest::newRow("no pixels yet") << View{201, 30} << 0 << 700 << -1 << -1 << View{201, 30};
}

void tst_vk7248fp_viewMath::resizedAndKept()
{
    QFETCH(View, view);
    QFETCH(int, oldPixels);
    QFETCH(int, newPixels);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(View, result);
    View v = vm::resizedView(view, oldPixels, newPixels, 16384);
    v = vm::viewKeeping(v, a, b, 16384);
    QVERIFY2(near(v.left, result.left) && near(v.width, result.width),
             qPrintable(QStringLiteral("%1 %2").arg(v.left).arg(v.width)));
}

void tst_vk7248fp_viewMath::shownScans_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    // The view from 201 to 216 covers whole units of scans 202 (201 to 202) through 216, 15 in
    // all; start is a scan number.
    QTest::newRow("whole scans 202 to 216") << View{201, 15} << 16384 << 202 << 15;
    // The range 201.5 to 216.5 reaches into scan 202 and into scan 217 (216 to 217), so 16 scans
    // are shown.
    QTest::newRow("parts of scans at both ends") << View{201.5, 15} << 16384 << 202 << 16;
    QTest::newRow("fit") << vm::fitView(16384) << 16384 << 0 << 16384;
    // The range 16375 to 16383 covers scans 16376 to 16383, the last 8.
    QTest::newRow("end of the capture") << View{16375, 8} << 16384 << 16376 << 8;
    QTest::newRow("no scans") << View{-1, 1} << 0 << 0 << 0;
}

void tst_vk7248fp_viewMath::shownScans()
{
    QFETCH(View, view);
    QFETCH(int, scans);
    const vk7248fp_plotMath::PageSpan span = vm::shownScans(view, scans);
    QTEST(span.start, "first");
    QTEST(span.count, "count");
}

void tst_vk7248fp_viewMath::scroll_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("setTo");
    QTest::addColumn<double>("left");

    // In these rows the value is left + 2 for a whole left. So setTo 500 gives left 498, and
    // maximum 986 means left 984, whose right edge is 999.
    QTest::newRow("from scan 202") << View{201, 15} << 203 << 986 << 500 << 498.0;
    // With a fractional left and a width of 15.5, the value is 203 and the maximum 985. A value of
    // 1 means left -1, the lowest.
    QTest::newRow("part of a scan shown") << View{201.4, 15.5} << 203 << 985 << 1 << -1.0;
    // A setTo above the maximum is held, so 5000 acts as 986 and gives left 984.
    QTest::newRow("set beyond the maximum") << View{201, 15} << 203 << 986 << 5000 << 984.0;
    QTest::newRow("whole capture") << vm::fitView(1000) << 1 << 1 << 7 << -1.0;
}

void tst_vk7248fp_viewMath::scroll()
{
    QFETCH(View, view);
    QFETCH(int, setTo);
    QTEST(vm::scrollValue(view, 1000), "value");
    QTEST(vm::scrollMaximum(view, 1000), "maximum");
    const View v = vm::viewAtScroll(view, setTo, 1000);
    QTEST(v.left, "left");
    // Scrolling keeps the width that clamping would give. The round trip below holds for setTo
    // once it is clamped to [1, maximum].
    QCOMPARE(v.width, vm::clampView(view, 1000).width);
    // A view set from the scroll bar gives the same value back.
    QCOMPARE(vm::scrollValue(v, 1000), std::clamp(setTo, 1, vm::scrollMaximum(view, 1000)));
    // A huge scroll stops with the right edge on 999, the end of the last scan.
    QCOMPARE(vm::scrollView(view, 1e9, 1000).right(), 999.0);
}

void tst_vk7248fp_viewMath::times_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("seconds");

    // The rows give seconds = (x + 1) / rate. For example, x = 9 at rate 1e4 is 10 / 1e4 = 1 ms.
    QTest::newRow("scan 0 begins at 0 s") << -1.0 << 1e4 << 0.0;
    QTest::newRow("scan 10 at 1 ms") << 9.0 << 1e4 << 1e-3;
    QTest::newRow("top rate") << 16383.0 << 833333.333 << 16384 / 833333.333;
}

void tst_vk7248fp_viewMath::times()
{
    QFETCH(double, x);
    QFETCH(double, rate);
    QFETCH(double, seconds);
    // Both directions of the conversion are checked against the same row.
    QVERIFY(near(vm::timeAtX(x, rate), seconds));
    QVERIFY(near(vm::xAtTime(seconds, rate), x));
}

void tst_vk7248fp_viewMath::axisTimeUnit_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("tick");
    QTest::addColumn<QString>("label");

    // The unit follows largest and the decimals follow step: a step of 2.5 ms gives one decimal,
    // 0.25 ms gives two, and 5 us gives none.
    QTest::newRow("ms with a decimal") << 19.66e-3 << 2.5e-3 << 7.5e-3 << "7.5 ms";
    QTest::newRow("whole us") << 48e-6 << 5e-6 << 15e-6 << "15 us";
    QTest::newRow("two decimals") << 1.5e-3 << 0.25e-3 << 0.75e-3 << "0.75 ms";
    QTest::newRow("seconds") << 20.0 << 5.0 << 10.0 << "10 s";
    QTest::newRow("ns") << 500e-9 << 100e-9 << 300e-9 << "300 ns";
    // A tick a hair below zero prints as 0.0 ms, without a minus sign.
    QTest::newRow("zero is 0, never -0") << 1e-3 << 1e-4 << -1e-20 << "0.0 ms";
    // A largest value of exactly 1 s already uses seconds.
    QTest::newRow("1 s itself") << 1.0 << 0.2 << 0.6 << "0.6 s";
}

void tst_vk7248fp_viewMath::axisTimeUnit()
{
    QFETCH(double, largest);
    QFETCH(double, step);
    QFETCH(double, tick);
    QTEST(vm::axisTimeLabel(tick, vm::axisTimeUnit(largest, step)), "label");
}

QTEST_APPLESS_MAIN(tst_vk7248fp_viewMath)
#include "tst_vk7248fp_viewMath.moc"
