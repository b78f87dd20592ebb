// The pace of a pattern run: when a refill is due and how much it writes, and
// how long the run waits between looks, including that it never waits
// through the time the FIFO needs to drain from the refill level.
#include "vk7248fp_runPacing.h"

#include <QtTest>

namespace pace = vk7248fp_runPacing;

class tst_vk7248fp_runPacing : public QObject
{
    Q_OBJECT

private slots:
    void refillNeeded_data();
    void refillNeeded();
    void freeScans_data();
    void freeScans();
    void refillRepetitions_data();
    void refillRepetitions();
    void refillAlwaysFits_data();
    void refillAlwaysFits();
    void infinitePollInterval_data();
    void infinitePollInterval();
    void neverWaitsThroughTheDrain_data();
    void neverWaitsThroughTheDrain();
    void finitePollInterval_data();
    void finitePollInterval();
    void idleInterval_data();
    void idleInterval();
    void idleBackOffReachesItsCeiling();
};

void tst_vk7248fp_runPacing::refillNeeded_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("needed");
    QTest::newRow("empty: an underrun, not a refill") << 16384 << 1 << 20 << 0 << false;
    QTest::newRow("a quarter") << 16384 << 1 << 20 << 1 << true;
    QTest::newRow("half") << 16384 << 1 << 20 << 2 << true;
    QTest::newRow("half, longest pattern") << 16384 << 1 << 8192 << 2 << true;
    QTest::newRow("three quarters, short pattern") << 16384 << 3 << 20 << 3 << true;
    // Level 3 leaves a quarter of the words: 4096 scans, or 1365 on three pairs.
    QTest::newRow("three quarters, a quarter's pattern") << 16384 << 1 << 4096 << 3 << true;
    QTest::newRow("three quarters, pattern too long") << 16384 << 1 << 4097 << 3 << false;
    QTest::newRow("three quarters, three pairs, too long") << 16384 << 3 << 1366 << 3 << false;
    QTest::newRow("three quarters, no length") << 16384 << 1 << 0 << 3 << true;
    QTest::newRow("full") << 16384 << 1 << 1 << 4 << false;
    QTest::newRow("below the scale") << 16384 << 1 << 20 << -1 << false;
    QTest::newRow("above the scale") << 16384 << 1 << 20 << 5 << false;
    QTest::newRow("no FIFO, three quarters") << 0 << 1 << 1 << 3 << false;
}

void tst_vk7248fp_runPacing::refillNeeded()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(int, length);
    QFETCH(int, level);
    QTEST(pace::refillNeeded(fifo, pairs, length, level), "needed");
}

void tst_vk7248fp_runPacing::freeScans_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("free");
    QTest::newRow("one pair, a quarter") << 16384 << 1 << 1 << 12288;
    QTest::newRow("one pair, half") << 16384 << 1 << 2 << 8192;
    QTest::newRow("two pairs, a quarter") << 16384 << 2 << 1 << 6144;
    // 5461 scans fit; half the words are at most 2730 of them.
    QTest::newRow("three pairs, half") << 16384 << 3 << 2 << 2731;
    QTest::newRow("empty") << 16384 << 1 << 0 << 16384;
    QTest::newRow("full") << 16384 << 1 << 4 << 0;
    QTest::newRow("odd FIFO") << 1001 << 3 << 1 << 250; // 333 fit, 83 may be held
    QTest::newRow("no FIFO") << 0 << 1 << 1 << 0;
    QTest::newRow("no pairs") << 16384 << 0 << 1 << 0;
}

void tst_vk7248fp_runPacing::freeScans()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(int, level);
    QTEST(pace::freeScans(fifo, pairs, level), "free");
}

void tst_vk7248fp_runPacing::refillRepetitions_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("repetitions");
    QTest::newRow("20 scans at half") << 16384 << 1 << 20 << 2 << 409;
    QTest::newRow("20 scans at a quarter") << 16384 << 1 << 20 << 1 << 614;
    QTest::newRow("one scan") << 16384 << 1 << 1 << 1 << 12288;
    QTest::newRow("longest pattern, one pair") << 16384 << 1 << 8192 << 2 << 1;
    QTest::newRow("longest pattern, three pairs") << 16384 << 3 << 2730 << 2 << 1;
    QTest::newRow("three pairs, 100 scans") << 16384 << 3 << 100 << 1 << 40;
    QTest::newRow("longer than the room: still one") << 16384 << 1 << 9000 << 2 << 1;
    QTest::newRow("no length") << 16384 << 1 << 0 << 2 << 1;
    QTest::newRow("start: fills the FIFO") << 16384 << 1 << 20 << 0 << 819;
    QTest::newRow("start, three pairs") << 16384 << 3 << 2730 << 0 << 2;
}

void tst_vk7248fp_runPacing::refillRepetitions()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(int, length);
    QFETCH(int, level);
    QTEST(pace::refillRepetitions(fifo, pairs, length, level), "repetitions");
}

void tst_vk7248fp_runPacing::refillAlwaysFits_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::newRow("16384, one pair") << 16384 << 1;
    QTest::newRow("16384, two pairs") << 16384 << 2;
    QTest::newRow("16384, three pairs") << 16384 << 3;
    QTest::newRow("32767, three pairs") << 32767 << 3;
    QTest::newRow("1001, three pairs") << 1001 << 3;
    QTest::newRow("7, two pairs") << 7 << 2;
}

// For every pattern length the set-up allows (up to half of what the FIFO
// holds) and every level that gets a refill, what a refill writes fits the room the
// level leaves, so the card takes it at once.
void tst_vk7248fp_runPacing::refillAlwaysFits()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    const int capacity = fifo / pairs;
    const int longest = std::max(fifo / (2 * pairs), 1);
    for (int level = 1; level <= 3; ++level) {
        // The most scans the level allows in the FIFO.
        const int held = level * fifo / (4 * pairs);
        for (int length = 1; length <= longest; ++length) {
            if (!pace::refillNeeded(fifo, pairs, length, level))
                continue;
            const int written = pace::refillRepetitions(fifo, pairs, length, level) * length;
            QVERIFY2(written + held <= capacity,
                     qPrintable(QStringLiteral("length %1, level %2").arg(length).arg(level)));
        }
    }
}

void tst_vk7248fp_runPacing::infinitePollInterval_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("ns");
    // Half the FIFO, 8192 scans, drains in 9.8304 ms.
    QTest::newRow("top rate, one pair") << 16384 << 1 << 833333.333333 << 4 << qint64(2457600);
    QTest::newRow("top rate, three pairs") << 16384 << 3 << 833333.333333 << 4 << qint64(819200);
    QTest::newRow("just refilled") << 16384 << 3 << 833333.333333 << 2 << qint64(819200);
    QTest::newRow("level 3: four times sooner")
        << 16384 << 3 << 833333.333333 << 3 << qint64(204800);
    QTest::newRow("unknown rate: the top rate") << 16384 << 3 << 0.0 << 4 << qint64(819200);
    QTest::newRow("slow: a screen refresh") << 16384 << 1 << 10000.0 << 4 << qint64(16000000);
    QTest::newRow("slow, level 3") << 16384 << 1 << 10000.0 << 3 << qint64(16000000);
    QTest::newRow("tiny FIFO: no spinning") << 100 << 3 << 833333.333333 << 3 << qint64(100000);
    QTest::newRow("no pairs counts as one") << 16384 << 0 << 833333.333333 << 4 << qint64(2457600);
}

void tst_vk7248fp_runPacing::infinitePollInterval()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(double, rate);
    QFETCH(int, level);
    QFETCH(qint64, ns);
    QVERIFY(qAbs(pace::infinitePollIntervalNs(fifo, pairs, rate, level) - ns) <= 1);
}

void tst_vk7248fp_runPacing::neverWaitsThroughTheDrain_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<double>("rate");
    for (int fifo : {4096, 16384, 32767})
        for (int pairs = 1; pairs <= 3; ++pairs)
            for (double rate : {10000.0, 100000.0, 500000.0, 833333.333333})
                QTest::addRow("%d words, %d pairs, %.0f Hz", fifo, pairs, rate)
                    << fifo << pairs << rate;
}

// A look that finds the FIFO at level 3 (over half full) writes nothing; the
// next look must come while the FIFO is still above the refill level, so
// two waits must pass before that can happen, and the refill written at
// level 2 must come before half the FIFO has drained.
void tst_vk7248fp_runPacing::neverWaitsThroughTheDrain()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(double, rate);
    const double halfDrainNs = double(fifo) / pairs / 2.0 / rate * 1e9;
    for (int level = 1; level <= 4; ++level) {
        const int64_t wait = pace::infinitePollIntervalNs(fifo, pairs, rate, level);
        QVERIFY(wait >= pace::minPollIntervalNs);
        QVERIFY(wait <= pace::maxPollIntervalNs);
        QVERIFY(4.0 * double(wait) <= halfDrainNs + 1.0);
    }
    // Found at level 3, the FIFO may be at the refill level already: the
    // next look leaves most of the drain time for a late wake-up.
    if (halfDrainNs >= 16.0 * double(pace::minPollIntervalNs))
        QVERIFY(16.0 * double(pace::infinitePollIntervalNs(fifo, pairs, rate, 3)) <=
                halfDrainNs + 1.0);
}

void tst_vk7248fp_runPacing::finitePollInterval_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("done");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("ns");
    QTest::newRow("1000 scans at 100 kHz") << 1000 << 0 << 100000.0 << qint64(10000000);
    QTest::newRow("rest of 100 at 100 kHz") << 1000 << 900 << 100000.0 << qint64(1000000);
    QTest::newRow("longer than a screen refresh")
        << 16384 << 0 << 833333.333333 << qint64(16000000);
    QTest::newRow("all done") << 20 << 20 << 100000.0 << qint64(100000);
    QTest::newRow("more than asked") << 20 << 25 << 100000.0 << qint64(100000);
    QTest::newRow("external clock") << 1000 << 0 << 0.0 << qint64(16000000);
    QTest::newRow("not a rate") << 1000 << 0 << qQNaN() << qint64(16000000);
}

void tst_vk7248fp_runPacing::finitePollInterval()
{
    QFETCH(int, target);
    QFETCH(int, done);
    QFETCH(double, rate);
    QFETCH(qint64, ns);
    QCOMPARE(pace::finitePollIntervalNs(target, done, rate), ns);
}

void tst_vk7248fp_runPacing::idleInterval_data()
{
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("paced");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<qint64>("ns");
    const qint64 ceiling = pace::maxIdleIntervalNs;
    QTest::newRow("first look") << qint64(0) << qint64(16000000) << false << qint64(16000000);
    QTest::newRow("nothing changed doubles")
        << qint64(16000000) << qint64(16000000) << false << qint64(32000000);
    QTest::newRow("a change returns to the pace")
        << qint64(64000000) << qint64(16000000) << true << qint64(16000000);
    QTest::newRow("held at the ceiling") << ceiling << qint64(16000000) << false << ceiling;
    QTest::newRow("just under the ceiling") << ceiling - 1 << qint64(16000000) << false << ceiling;
    QTest::newRow("pace above the doubled wait")
        << qint64(1000000) << qint64(10000000) << false << qint64(10000000);
    QTest::newRow("pace above the ceiling") << ceiling << 2 * ceiling << false << 2 * ceiling;
}

void tst_vk7248fp_runPacing::idleInterval()
{
    QFETCH(qint64, last);
    QFETCH(qint64, paced);
    QFETCH(bool, changed);
    QFETCH(qint64, ns);
    QCOMPARE(pace::idleIntervalNs(last, paced, changed), ns);
}

// A clock that never ticks: the waits grow to the ceiling and stay there,
// so an idle acquisition looks about eight times a second.
void tst_vk7248fp_runPacing::idleBackOffReachesItsCeiling()
{
    const int64_t paced = pace::finitePollIntervalNs(1000, 0, 0.0);
    int64_t wait = 0;
    int looks = 0;
    while (wait < pace::maxIdleIntervalNs && looks < 64) {
        const int64_t next = pace::idleIntervalNs(wait, paced, false);
        QVERIFY(next >= wait);
        wait = next;
        ++looks;
    }
    QCOMPARE(wait, pace::maxIdleIntervalNs);
    QVERIFY(looks <= 8);
    QCOMPARE(pace::idleIntervalNs(wait, paced, false), pace::maxIdleIntervalNs);
}

QTEST_MAIN(tst_vk7248fp_runPacing)
#include "tst_vk7248fp_runPacing.moc"
