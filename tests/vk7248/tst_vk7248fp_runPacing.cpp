// The pace of a pattern run: how much a refill writes (the room the FIFO
// surely has, trusting the run's own count only where the card's level
// agrees), and how long the run waits between looks, including that it
// never waits through the time a full FIFO needs to drain.
#include "vk7248fp_runPacing.h"

#include <QtTest>

namespace pace = vk7248fp_runPacing;

class tst_vk7248fp_runPacing : public QObject
{
    Q_OBJECT

private slots:
    void heldScans_data();
    void heldScans();
    void refillScans_data();
    void refillScans();
    void refillNeverOverfills_data();
    void refillNeverOverfills();
    void scansBetween_data();
    void scansBetween();
    void infinitePollInterval_data();
    void infinitePollInterval();
    void neverWaitsThroughTheDrain_data();
    void neverWaitsThroughTheDrain();
    void standbyDue_data();
    void standbyDue();
    void finitePollInterval_data();
    void finitePollInterval();
    void idleInterval_data();
    void idleInterval();
    void idleBackOffReachesItsCeiling();
};

void tst_vk7248fp_runPacing::heldScans_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("played");
    QTest::addColumn<qint64>("held");
    // Level 4 of one pair: more than 12288 and at most 16384 scans.
    QTest::newRow("count agrees") << 16384 << 1 << 4 << qint64(20000) << qint64(5000)
                                  << qint64(15000);
    // Level 3 of three pairs: more than 2730 and at most 4096 scans.
    QTest::newRow("count agrees, three pairs")
        << 16384 << 3 << 3 << qint64(10000) << qint64(6000) << qint64(4000);
    QTest::newRow("count at the level's top")
        << 16384 << 3 << 3 << qint64(4096) << qint64(0) << qint64(4096);
    QTest::newRow("count above the level: its most")
        << 16384 << 1 << 2 << qint64(10000) << qint64(0) << qint64(8192);
    QTest::newRow("count below the level: its most")
        << 16384 << 1 << 3 << qint64(100) << qint64(0) << qint64(12288);
    QTest::newRow("a count that stopped")
        << 16384 << 1 << 4 << qint64(3000000000) << qint64(INT32_MAX) << qint64(16384);
    QTest::newRow("a count that went back")
        << 16384 << 1 << 2 << qint64(20000) << qint64(4294967295) << qint64(8192);
    QTest::newRow("odd FIFO, three pairs")
        << 1001 << 3 << 1 << qint64(50) << qint64(0) << qint64(50);
    QTest::newRow("odd FIFO, count beyond a quarter")
        << 1001 << 3 << 1 << qint64(90) << qint64(0) << qint64(84);
    QTest::newRow("empty") << 16384 << 1 << 0 << qint64(100) << qint64(0) << qint64(0);
    QTest::newRow("above the scale: may be full")
        << 16384 << 1 << 5 << qint64(100) << qint64(0) << qint64(16384);
    QTest::newRow("no FIFO") << 0 << 1 << 2 << qint64(100) << qint64(0) << qint64(0);
    QTest::newRow("no pairs") << 16384 << 0 << 2 << qint64(100) << qint64(0) << qint64(0);
}

void tst_vk7248fp_runPacing::heldScans()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(int, level);
    QFETCH(qint64, written);
    QFETCH(qint64, played);
    QTEST(qint64(pace::heldScans(fifo, pairs, level, written, played)), "held");
}

void tst_vk7248fp_runPacing::refillScans_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("played");
    QTest::addColumn<int>("refill");
    QTest::newRow("tops up what was played")
        << 16384 << 1 << 4 << qint64(16384) << qint64(2048) << 2048;
    // Three pairs' FIFO holds 5461 scans; 683 play between two looks.
    QTest::newRow("three pairs") << 16384 << 3 << 4 << qint64(5461) << qint64(683) << 683;
    QTest::newRow("full") << 16384 << 1 << 4 << qint64(16384) << qint64(0) << 0;
    QTest::newRow("count past 2^31")
        << 16384 << 1 << 4 << qint64(2147483648LL + 16384) << qint64(2147483648LL + 1000) << 1000;
    QTest::newRow("count refused at level 4: nothing")
        << 16384 << 1 << 4 << qint64(1) << qint64(0) << 0;
    QTest::newRow("count refused at level 3: a quarter")
        << 16384 << 1 << 3 << qint64(1) << qint64(0) << 4096;
    QTest::newRow("count refused, three pairs at level 3")
        << 16384 << 3 << 3 << qint64(1) << qint64(0) << 1365;
    QTest::newRow("count refused at level 1")
        << 16384 << 1 << 1 << qint64(1000000) << qint64(0) << 12288;
    QTest::newRow("underrun: nothing") << 16384 << 1 << 0 << qint64(16384) << qint64(16384) << 0;
    QTest::newRow("below the scale: nothing") << 16384 << 1 << -1 << qint64(0) << qint64(0) << 0;
    QTest::newRow("no FIFO") << 0 << 1 << 2 << qint64(0) << qint64(0) << 0;
}

void tst_vk7248fp_runPacing::refillScans()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(int, level);
    QFETCH(qint64, written);
    QFETCH(qint64, played);
    QTEST(pace::refillScans(fifo, pairs, level, written, played), "refill");
}

void tst_vk7248fp_runPacing::refillNeverOverfills_data()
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

// For every fill the FIFO can have, with the level the card shows for it: a
// count that agrees tops the FIFO up to exactly full, and a count the level
// gives the lie to never makes a refill larger than the room there is.
void tst_vk7248fp_runPacing::refillNeverOverfills()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    const int capacity = fifo / pairs;
    const int64_t offsets[] = {-4000000000LL, -capacity - 1, -capacity / 2, -1, 1,
                               capacity / 2,  capacity + 1,  4000000000LL};
    for (int held = 1; held <= capacity; ++held) {
        // The card's level: the quarters of the words, rounded up.
        const int words = held * pairs;
        const int level = std::min((words * 4 + fifo - 1) / fifo, 4);
        const int64_t written = 5000000000LL;
        QCOMPARE(pace::refillScans(fifo, pairs, level, written, written - held), capacity - held);
        for (int64_t off : offsets) {
            const int64_t claimed = held + off;
            // Claims the level allows cannot be told from the truth.
            if (claimed * 4 * pairs > (level - 1) * int64_t(fifo) &&
                claimed <= pace::heldScans(fifo, pairs, level, claimed, 0))
                continue;
            const int refill = pace::refillScans(fifo, pairs, level, written, written - claimed);
            QVERIFY2(refill <= capacity - held,
                     qPrintable(QStringLiteral("held %1, claimed %2").arg(held).arg(claimed)));
        }
    }
}

void tst_vk7248fp_runPacing::scansBetween_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<qint64>("scans");
    QTest::newRow("counting") << 100 << 900 << qint64(800);
    QTest::newRow("passing the top") << INT32_MAX - 10 << INT32_MIN + 5 << qint64(16);
    QTest::newRow("a count that stopped") << INT32_MAX << INT32_MAX << qint64(0);
    QTest::newRow("a count that went back") << 1000 << 999 << qint64(4294967295LL);
}

void tst_vk7248fp_runPacing::scansBetween()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTEST(qint64(pace::scansBetween(before, after)), "scans");
}

void tst_vk7248fp_runPacing::infinitePollInterval_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("ns");
    // The full FIFO of one pair, 16384 scans, drains in 19.6608 ms.
    QTest::newRow("top rate, one pair") << 16384 << 1 << 833333.333333 << qint64(6553600);
    QTest::newRow("top rate, three pairs") << 16384 << 3 << 833333.333333 << qint64(2184533);
    QTest::newRow("unknown rate: the top rate") << 16384 << 3 << 0.0 << qint64(2184533);
    QTest::newRow("not a rate: the top rate") << 16384 << 3 << qQNaN() << qint64(2184533);
    QTest::newRow("slow: a screen refresh") << 16384 << 1 << 10000.0 << qint64(16000000);
    QTest::newRow("tiny FIFO: no spinning") << 100 << 3 << 833333.333333 << qint64(100000);
    QTest::newRow("no pairs counts as one") << 16384 << 0 << 833333.333333 << qint64(6553600);
}

void tst_vk7248fp_runPacing::infinitePollInterval()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(double, rate);
    QFETCH(qint64, ns);
    QVERIFY(qAbs(pace::infinitePollIntervalNs(fifo, pairs, rate) - ns) <= 1);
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

// Each look tops the FIFO up to full; the next look comes before a third of
// it has played, so a wake-up late by two thirds of a full FIFO's time
// still finds scans to play. Whenever the FIFO lasts more than a few of the
// shortest waits, the wait is also no shorter than it need be. A look missed
// on a held core, taken by the standby, still comes before half the FIFO
// has played.
void tst_vk7248fp_runPacing::neverWaitsThroughTheDrain()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(double, rate);
    const double fullDrainNs = double(fifo) / pairs / rate * 1e9;
    const int64_t wait = pace::infinitePollIntervalNs(fifo, pairs, rate);
    QVERIFY(wait >= pace::minPollIntervalNs);
    QVERIFY(wait <= pace::maxPollIntervalNs);
    QVERIFY(3.0 * double(wait) <= fullDrainNs + 1.0);
    QVERIFY(2.0 * double(pace::standbyDueNs(wait, wait)) <= fullDrainNs + 1.0);
    if (fullDrainNs <= 3.0 * double(pace::maxPollIntervalNs))
        QVERIFY(3.0 * double(wait) >= fullDrainNs - 3.0);
}

void tst_vk7248fp_runPacing::standbyDue_data()
{
    QTest::addColumn<qint64>("next");
    QTest::addColumn<qint64>("wait");
    QTest::addColumn<qint64>("due");
    QTest::newRow("half a wait after the first's") << qint64(5000) << qint64(1600) << qint64(5800);
    QTest::newRow("look again at once: both may take it")
        << qint64(5000) << qint64(0) << qint64(5000);
    QTest::newRow("no wait known yet") << qint64(5000) << qint64(-1) << qint64(5000);
}

void tst_vk7248fp_runPacing::standbyDue()
{
    QFETCH(qint64, next);
    QFETCH(qint64, wait);
    QTEST(qint64(pace::standbyDueNs(next, wait)), "due");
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
