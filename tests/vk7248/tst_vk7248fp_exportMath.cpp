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
    QTest::addColumn<int>("scans");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("periodUnits");
    QTest::addColumn<bool>("fromRate");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("10 kHz") << 10e3 << 100 << "100 us" << qint64(1) << true;
    QTest::newRow("card's top rate 833.333333 kHz")
        << 833.333333e3 << 100 << "100 ns" << qint64(12) << true;
    QTest::newRow("833.333 kHz, period within 0.5 ps of 1.2 us")
        << 833.333e3 << 100 << "100 ns" << qint64(12) << true;
    QTest::newRow("833 kHz") << 833e3 << 100 << "10 ps" << qint64(120048) << true;
    QTest::newRow("12.5 kHz") << 12.5e3 << 100 << "10 us" << qint64(8) << true;
    QTest::newRow("3 kHz, period not a whole ps")
        << 3e3 << 100 << "1 ps" << qint64(333333333) << true;
    QTest::newRow("1 Hz") << 1.0 << 100 << "1 s" << qint64(1) << true;
    QTest::newRow("1.0000000001 Hz")
        << 1.0000000001 << 100 << "100 ps" << qint64(9999999999) << true;
    QTest::newRow("0.5 Hz") << 0.5 << 100 << "1 s" << qint64(2) << true;
    QTest::newRow("0.01 Hz") << 0.01 << 100 << "100 s" << qint64(1) << true;
    QTest::newRow("250 kHz") << 250e3 << 100 << "1 us" << qint64(4) << true;
    QTest::newRow("2 THz rounds up to 1 ps") << 2e12 << 100 << "1 ps" << qint64(1) << true;
    QTest::newRow("external clock") << 0.0 << 100 << "1 us" << qint64(1) << false;
    QTest::newRow("negative") << -10e3 << 100 << "1 us" << qint64(1) << false;
    QTest::newRow("NaN") << std::nan("") << 100 << "1 us" << qint64(1) << false;
    QTest::newRow("infinite") << inf << 100 << "1 us" << qint64(1) << false;
    QTest::newRow("slower than a scan per 10^6 s") << 1e-7 << 100 << "1 us" << qint64(1) << false;
    QTest::newRow("10^6 s a scan") << 1e-6 << 100 << "100 s" << qint64(10000) << true;
    // 333333333333333312 ps a scan, timed in ps: 28 scans would pass the
    // largest 64-bit time.
    QTest::newRow("times just fit") << 3e-6 << 27 << "1 ps" << qint64(333333333333333312) << true;
    QTest::newRow("times would overflow") << 3e-6 << 28 << "1 us" << qint64(1) << false;
}

void tst_vk7248fp_exportMath::timescale()
{
    QFETCH(double, rate);
    QFETCH(int, scans);
    const em::Timescale ts = em::timescaleFor(rate, scans);
    QTEST(em::timescaleText(ts.multiplier, ts.exponent), "text");
    QTEST(qint64(ts.periodUnits), "periodUnits");
    QTEST(ts.fromRate, "fromRate");
    // Every scan lies on the stated period, rounded to the picosecond.
    if (ts.fromRate) {
        QVERIFY(em::periodPs(rate));
        const double unitPs = ts.multiplier * std::pow(10.0, 12 + ts.exponent);
        QCOMPARE(double(ts.periodUnits) * unitPs, double(*em::periodPs(rate)));
    }
}

void tst_vk7248fp_exportMath::groupSlots_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("stride");
    QTest::addColumn<QVector<int>>("slotOfGroup"); // groups 0..5

    QTest::newRow("none") << 0 << 0 << QVector<int>{-1, -1, -1, -1, -1, -1};
    QTest::newRow("group 1") << 0x01 << 1 << QVector<int>{0, -1, -1, -1, -1, -1};
    QTest::newRow("groups 1 3") << 0x05 << 2 << QVector<int>{0, -1, 1, -1, -1, -1};
    QTest::newRow("groups 2 5 6") << 0x32 << 3 << QVector<int>{-1, 0, -1, -1, 1, 2};
    QTest::newRow("all six") << 0x3F << 6 << QVector<int>{0, 1, 2, 3, 4, 5};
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
    QTest::newRow("negative first") << 100 << -5 << 10 << 0 << 10;
    QTest::newRow("negative count") << 100 << 5 << -1 << 5 << 0;
    QTest::newRow("empty capture") << 0 << 0 << 10 << 0 << 0;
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

    QTest::newRow("internal") << 1 << "Internal" << 0x3F << "1 2 3 4 5 6";
    QTest::newRow("motherboard") << 2 << "Motherboard" << 0x05 << "1 3";
    QTest::newRow("channel 1") << 3 << "Channel 1" << 0x20 << "6";
    QTest::newRow("channel 8") << 10 << "Channel 8" << 0 << "";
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
