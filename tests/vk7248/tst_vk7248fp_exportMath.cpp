/*
 * Tests the pure helpers that the exporters share. timescaleFor turns a scan rate into a time unit
 * (multiplier and power of ten), a period in those units, and flags for whether that period is
 * whole and whether it came from the rate; scanTime then stamps scan k in that unit. The other
 * helpers make names file-safe, write a rate for sigrok, map a group mask to column slots, clip a
 * scan range, write a rate that reads back exactly, and name clock sources and groups.
 */
#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace em = vk7248fp_exportMath;

class tst_vk7248fp_exportMath : public QObject
{
    Q_OBJECT

private slots:
    void timescale_data();
    void timescale();
    void everyCardRateTimedWithinOnePercent();
    void fileSafeNames_data();
    void fileSafeNames();
    void sigrokRates_data();
    void sigrokRates();
    void groupSlots_data();
    void groupSlots();
    void scanRange_data();
    void scanRange();
    void rateTextReadsBack_data();
    void rateTextReadsBack();
    void texts_data();
    void texts();
};

void tst_vk7248fp_exportMath::timescale_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("periodUnits");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("fromRate");

    const double inf = std::numeric_limits<double>::infinity();
    // 10 kHz is a 100 us period, which is one whole unit of 100 us.
    QTest::newRow("10 kHz") << 10e3 << "100 us" << 1.0 << true << true;
    QTest::newRow("10 Hz") << 10.0 << "100 ms" << 1.0 << true << true;
    // 12.5 kHz is an 80 us period, 8 whole units of 10 us.
    QTest::newRow("12.5 kHz") << 12.5e3 << "10 us" << 8.0 << true << true;
    QTest::newRow("250 kHz") << 250e3 << "1 us" << 4.0 << true << true;
    // 2.5 MHz / 3 is a 1.2 us period, 12 units of 100 ns.
    QTest::newRow("2.5 MHz / 3, the card's top rate")
        << 2.5e6 / 3 << "100 ns" << 12.0 << true << true;
    QTest::newRow("1.6 kHz: 625 us, within 1000 units") << 1.6e3 << "1 us" << 625.0 << true << true;
    // 976.5625 us is no whole number of units of any listed size, so it is flagged inexact and
    // kept as 97.65625 units of 10 us.
    QTest::newRow("1.024 kHz: 976.5625 us, no power of ten within 1000")
        << 1.024e3 << "10 us" << 97.65625 << false << true;
    // 1 / 37 kHz = 27.027 us, which is 270.27 units of 100 ns; inexact.
    QTest::newRow("37 kHz: rounded to 100 ns") << 37e3 << "100 ns" << 1e7 / 37e3 << false << true;
    QTest::newRow("37 Hz: rounded to 100 us") << 37.0 << "100 us" << 1e4 / 37 << false << true;
    QTest::newRow("3 kHz") << 3e3 << "1 us" << 1e3 / 3 << false << true;
    QTest::newRow("833 kHz") << 833e3 << "10 ns" << 1e8 / 833e3 << false << true;
    QTest::newRow("833333 Hz") << 833333.0 << "10 ns" << 1e8 / 833333.0 << false << true;
    QTest::newRow("the rate box's 833.333333 kHz: no whole number of any unit")
        << 833.333333e3 << "10 ns" << 1e8 / 833.333333e3 << false << true;
    QTest::newRow("1 Hz") << 1.0 << "1 s" << 1.0 << true << true;
    QTest::newRow("0.5 Hz") << 0.5 << "1 s" << 2.0 << true << true;
    QTest::newRow("0.01 Hz") << 0.01 << "100 s" << 1.0 << true << true;
    // 10^6 s a scan is 10000 units of 100 s, the largest unit in these rows.
    QTest::newRow("10^6 s a scan") << 1e-6 << "100 s" << 10000.0 << true << true;
    QTest::newRow("2 THz: 500 fs") << 2e12 << "100 fs" << 5.0 << true << true;
    // 1 / 3e14 Hz = 3.33 fs, below the 5 fs of the 2 THz row, so the unit drops to 1 fs and the
    // period is rounded.
    QTest::newRow("3 x 10^14 Hz: faster than 50 fs a scan")
        << 3e14 << "1 fs" << 1e15 / 3e14 << false << true;
    // Any rate that is zero, negative, NaN, infinite or slower than 10^6 s a scan gives the same
    // fallback: 1 us per scan, exact, and not from the rate.
    QTest::newRow("external clock") << 0.0 << "1 us" << 1.0 << true << false;
    QTest::newRow("negative") << -10e3 << "1 us" << 1.0 << true << false;
    QTest::newRow("NaN") << std::nan("") << "1 us" << 1.0 << true << false;
    QTest::newRow("infinite") << inf << "1 us" << 1.0 << true << false;
    QTest::newRow("slower than a scan per 10^6 s") << 1e-7 << "1 us" << 1.0 << true << false;
}

void tst_vk7248fp_exportMath::timescale()
{
    QFETCH(double, rate);
    QFETCH(double, periodUnits);
    const em::Timescale ts = em::timescaleFor(rate);
    QTEST(em::timescaleText(ts.multiplier, ts.exponent), "text");
    QVERIFY2(std::fabs(ts.periodUnits - periodUnits) <= 1e-9 * periodUnits,
             qPrintable(QString::number(ts.periodUnits, 'g', 17)));
    QTEST(ts.exact, "exact");
    QTEST(ts.fromRate, "fromRate");
    // Exact: every time a whole multiple; else each rounded to its unit.
    QCOMPARE(em::scanTime(ts, 0), qint64(0));
    // An exact timescale multiplies whole units; otherwise the product is rounded once, so error
    // does not pile up, e.g. at 37 kHz scan 16383 is llround(4427837.84) = 4427838, where a period
    // rounded to 270 would give 4423410.
    if (ts.exact)
        QCOMPARE(em::scanTime(ts, 16383), qint64(16383 * qint64(ts.periodUnits)));
    else
        QCOMPARE(em::scanTime(ts, 16383), qint64(std::llround(16383 * ts.periodUnits)));
}

// Every rate the panel's box and the tool can set, and more between: a VCD
// reader meets at most 1000 units a scan, and each scan's time stamp lies
// within 1 % of a scan period of its true time, over a long recording too.
void tst_vk7248fp_exportMath::everyCardRateTimedWithinOnePercent()
{
    std::vector<double> rates;
    // The rates are every whole kHz from 10 to 833, a sweep from 1 Hz in steps of 1.37 %, and the
    // card's top rate.
    for (int kHz = 10; kHz <= 833; ++kHz)
        rates.push_back(kHz * 1e3);
    for (double hz = 1; hz < 833334; hz *= 1.0137)
        rates.push_back(hz);
    rates.push_back(2.5e6 / 3);
    for (double rate : rates) {
        const em::Timescale ts = em::timescaleFor(rate);
        QVERIFY(ts.fromRate);
        QVERIFY2(ts.periodUnits <= em::exactUnitsMax, qPrintable(QString::number(rate)));
        QVERIFY2(ts.exact || ts.periodUnits >= em::roundedUnitsMin,
                 qPrintable(QString::number(rate)));
        // The unit is converted to seconds, so k / rate / unit is scan k's true time counted in
        // units.
        const double unit = ts.multiplier * std::pow(10.0, ts.exponent);
        for (qint64 k :
             {qint64(1), qint64(7), qint64(16383), qint64(999999937), qint64(50000000000)}) {
            const double trueUnits = double(k) / rate / unit;
            const double error = std::fabs(double(em::scanTime(ts, k)) - trueUnits);
            if (error > 0.01 * ts.periodUnits)
                QFAIL(qPrintable(QStringLiteral("%1 Hz, scan %2: %3 units off")
                                     .arg(rate, 0, 'g', 12)
                                     .arg(k)
                                     .arg(error)));
        }
    }
}

void tst_vk7248fp_exportMath::fileSafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");

    QTest::newRow("plain") << "D0"
                           << "D0";
    QTest::newRow("blanks around go, inside become _") << "  data out "
                                                       << "data_out";
    // Comma, semicolon, equals sign, double quote and backslash each become "_", so `="` gives
    // "__".
    QTest::newRow("separators of the formats") << "a,b;c=\"d\"\\e"
                                               << "a_b_c__d__e";
    QTest::newRow("control characters") << QStringLiteral("x\ty\u0001") << "x_y_";
    QTest::newRow("letters of any script stay")
        << QStringLiteral("Takt\u00e4") << QStringLiteral("Takt\u00e4");
    // A name of blanks alone trims down to an empty string.
    QTest::newRow("only blanks") << "   "
                                 << "";
    QTest::newRow("cut to 64") << QString(70, 'x') << QString(64, 'x');
}

void tst_vk7248fp_exportMath::fileSafeNames()
{
    QFETCH(QString, name);
    QTEST(em::fileSafeName(name), "safe");
}

void tst_vk7248fp_exportMath::sigrokRates_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");

    QTest::newRow("kHz") << 200e3 << "200 kHz";
    QTest::newRow("MHz") << 1e6 << "1 MHz";
    QTest::newRow("GHz") << 2e9 << "2 GHz";
    // 37500 Hz is not a whole number of kHz, so it stays in Hz.
    QTest::newRow("not a whole kHz") << 37500.0 << "37500 Hz";
    // 833333.33 Hz is not whole, so it is rounded to 833333 Hz.
    QTest::newRow("a fraction, rounded") << 2.5e6 / 3 << "833333 Hz";
    QTest::newRow("10 Hz") << 10.0 << "10 Hz";
    // Zero, 0.25 Hz and NaN all fall back to "1 MHz".
    QTest::newRow("unknown: one scan per 1 us") << 0.0 << "1 MHz";
    QTest::newRow("below half a hertz") << 0.25 << "1 MHz";
    QTest::newRow("NaN") << std::nan("") << "1 MHz";
}

void tst_vk7248fp_exportMath::sigrokRates()
{
    QFETCH(double, rate);
    QTEST(em::sigrokRateText(rate), "text");
}

void tst_vk7248fp_exportMath::groupSlots_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("stride");
    QTest::addColumn<QVector<int>>("slotOfGroup"); // groups 0..5

    QTest::newRow("none") << 0 << 0 << QVector<int>{-1, -1, -1, -1, -1, -1};
    QTest::newRow("group 1") << 0x01 << 1 << QVector<int>{0, -1, -1, -1, -1, -1};
    QTest::newRow("groups 1 3") << 0x05 << 2 << QVector<int>{0, -1, 1, -1, -1, -1};
    // Mask 0x32 sets bits 1, 4 and 5, so groups 2, 5 and 6 take slots 0, 1 and 2 and the stride is
    // 3.
    QTest::newRow("groups 2 5 6") << 0x32 << 3 << QVector<int>{-1, 0, -1, -1, 1, 2};
    QTest::newRow("all six") << 0x3F << 6 << QVector<int>{0, 1, 2, 3, 4, 5};
    // 0xFC1 sets bit 0 and bits 6 to 11; only bits 0 to 5 are read, so only group 1 counts.
    QTest::newRow("stray bits above group 6 ignored")
        << 0xFC1 << 1 << QVector<int>{0, -1, -1, -1, -1, -1};
}

void tst_vk7248fp_exportMath::groupSlots()
{
    QFETCH(int, mask);
    QFETCH(QVector<int>, slotOfGroup);
    QTEST(em::groupsIn(mask), "stride");
    for (int g = 0; g < 6; ++g)
        QCOMPARE(em::slotOf(mask, g), slotOfGroup[g]);
    // Group indices outside 0 to 5 have no slot.
    QCOMPARE(em::slotOf(mask, -1), -1);
    QCOMPARE(em::slotOf(mask, 6), -1);
}

void tst_vk7248fp_exportMath::scanRange_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("wantFirst");
    QTest::addColumn<int>("wantCount");

    QTest::newRow("whole") << 100 << 0 << 100 << 0 << 100;
    QTest::newRow("a page") << 100 << 40 << 20 << 40 << 20;
    QTest::newRow("past the end") << 100 << 90 << 20 << 90 << 10;
    QTest::newRow("first past the end") << 100 << 150 << 20 << 100 << 0;
    // A negative first is raised to 0, and the count stays 10 rather than shrinking by 5.
    QTest::newRow("negative first") << 100 << -5 << 10 << 0 << 10;
    QTest::newRow("negative count") << 100 << 5 << -1 << 5 << 0;
    QTest::newRow("empty capture") << 0 << 0 << 10 << 0 << 0;
    // The count is cut to the 99 scans after scan 1, so first + count never passes the end.
    QTest::newRow("huge count") << 100 << 1 << std::numeric_limits<int>::max() << 1 << 99;
}

void tst_vk7248fp_exportMath::scanRange()
{
    QFETCH(int, scans);
    QFETCH(int, first);
    QFETCH(int, count);
    const em::ScanRange r = em::scanRange(scans, first, count);
    QTEST(r.first, "wantFirst");
    QTEST(r.count, "wantCount");
}

void tst_vk7248fp_exportMath::rateTextReadsBack_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");

    QTest::newRow("10 kHz") << 10e3 << "10000";
    QTest::newRow("top rate") << 833.333333e3 << "833333.333";
    // One third needs 16 digits to read back the same double; whole rates such as 10000 get no
    // fraction.
    QTest::newRow("one third") << 1.0 / 3 << "0.3333333333333333";
    QTest::newRow("12.5 kHz") << 12.5e3 << "12500";
}

// The files state the rate so that a reader gets the very same double back.
void tst_vk7248fp_exportMath::rateTextReadsBack()
{
    QFETCH(double, rate);
    const QString text = em::rateText(rate);
    QTEST(text, "text");
    QCOMPARE(text.toDouble(), rate);
}

void tst_vk7248fp_exportMath::texts_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("groups");

    // Codes 1 and 2 are Internal and Motherboard, codes 3 to 10 are Channel 1 to 8, and any other
    // code is "Source" with its number.
    QTest::newRow("internal") << 1 << "Internal" << 0x3F << "1 2 3 4 5 6";
    QTest::newRow("motherboard") << 2 << "Motherboard" << 0x05 << "1 3";
    QTest::newRow("channel 1") << 3 << "Channel 1" << 0x20 << "6";
    QTest::newRow("channel 8") << 10 << "Channel 8" << 0 << "";
    // Bit 6 (0x40) is beyond group 6, so the mask lists no group.
    QTest::newRow("unknown code") << 11 << "Source 11" << 0x40 << "";
}

void tst_vk7248fp_exportMath::texts()
{
    QFETCH(int, source);
    QFETCH(int, mask);
    QTEST(em::clockSourceName(source), "clock");
    QTEST(em::groupsText(mask), "groups");
}

QTEST_APPLESS_MAIN(tst_vk7248fp_exportMath)
#include "tst_vk7248fp_exportMath.moc"
