// The pace of a pattern run: what an infinite generation starts with, how
// much a refill writes (the room the FIFO surely has, trusting the run's own
// count only where the card's level agrees), what the levels teach of a FIFO
// whose size the card did not tell (or told wrong), and how long the run
// waits between looks, including that a look kept away for four fifths of
// a full FIFO's time still finds scans playing.
#include "vk7248fp_runPacing.h"

#include <QtTest>

#include <optional>

namespace pace = vk7248fp_runPacing;

class tst_vk7248fp_runPacing : public QObject
{
    Q_OBJECT

private slots:
    void startScans_data();
    void startScans();
    void learnedBounds_data();
    void learnedBounds();
    void learningFillsAnyFifoAndNeverOverfills_data();
    void learningFillsAnyFifoAndNeverOverfills();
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
    void finitePollInterval_data();
    void finitePollInterval();
    void idleInterval_data();
    void idleInterval();
    void idleBackOffReachesItsCeiling();
};

void tst_vk7248fp_runPacing::startScans_data()
{
    QTest::addColumn<int>("reported"); // 0: the card did not say
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("start");
    QTest::newRow("half the FIFO, one pair") << 16384 << 1 << 20 << 8192;
    QTest::newRow("half the FIFO, three pairs") << 16384 << 3 << 20 << 2730;
    QTest::newRow("the pattern once when longer") << 16384 << 1 << 8192 << 8192;
    QTest::newRow("a pattern over half the FIFO") << 16384 << 3 << 4000 << 4000;
    QTest::newRow("a pattern beyond the FIFO: once, as asked") << 64 << 1 << 100 << 100;
    QTest::newRow("reported twice too large: still fits") << 32767 << 1 << 20 << 16383;
    QTest::newRow("unknown: the smallest FIFO's worth") << 0 << 1 << 20 << 64;
    QTest::newRow("unknown, three pairs") << 0 << 3 << 1 << 21;
    QTest::newRow("unknown, a long pattern") << 0 << 1 << 5000 << 5000;
    QTest::newRow("one word") << 1 << 1 << 1 << 1;
    QTest::newRow("no length counts as one") << 16384 << 1 << 0 << 8192;
}

void tst_vk7248fp_runPacing::startScans()
{
    QFETCH(int, reported);
    QFETCH(int, pairs);
    QFETCH(int, length);
    const std::optional<int> words = reported ? std::optional<int>(reported) : std::nullopt;
    QTEST(pace::startScans(words, pairs, length), "start");
}

void tst_vk7248fp_runPacing::learnedBounds_data()
{
    QTest::addColumn<int>("surely");
    QTest::addColumn<int>("atMost");
    QTest::addColumn<int>("told");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("held");
    QTest::addColumn<int>("learnedSurely");
    QTest::addColumn<int>("learnedAtMost");
    // 8000 words at level 2 (more than a quarter, at most a half): 16000
    // to 31999 words.
    QTest::newRow("half full, not told")
        << 8000 << 65536 << 0 << 1 << 2 << qint64(8000) << 16000 << 31999;
    QTest::newRow("half full, told and not contradicted")
        << 8000 << 16384 << 16384 << 1 << 2 << qint64(8000) << 16384 << 16384;
    QTest::newRow("told twice too much: the lie found")
        << 16383 << 32767 << 32767 << 1 << 4 << qint64(16383) << 16383 << 21843;
    QTest::newRow("three pairs") << 8190 << 65536 << 0 << 3 << 2 << qint64(2730) << 16380 << 32759;
    QTest::newRow("a quarter teaches four times")
        << 64 << 65536 << 0 << 1 << 1 << qint64(64) << 256 << 65536;
    QTest::newRow("never beyond the most")
        << 8192 << 10000 << 0 << 1 << 1 << qint64(8192) << 10000 << 10000;
    QTest::newRow("never less than before")
        << 16384 << 16384 << 16384 << 1 << 4 << qint64(100) << 16384 << 16384;
    QTest::newRow("an empty FIFO teaches nothing")
        << 64 << 65536 << 0 << 1 << 0 << qint64(0) << 64 << 65536;
    QTest::newRow("not a level") << 64 << 65536 << 0 << 1 << 5 << qint64(64) << 64 << 65536;
}

void tst_vk7248fp_runPacing::learnedBounds()
{
    QFETCH(int, surely);
    QFETCH(int, atMost);
    QFETCH(int, told);
    QFETCH(int, pairs);
    QFETCH(int, level);
    QFETCH(qint64, held);
    const pace::FifoBounds b = pace::learnedBounds({surely, atMost, told}, pairs, level, held);
    QTEST(b.surely, "learnedSurely");
    QTEST(b.atMost, "learnedAtMost");
}

void tst_vk7248fp_runPacing::learningFillsAnyFifoAndNeverOverfills_data()
{
    QTest::addColumn<int>("fifo");     // the card's real FIFO
    QTest::addColumn<int>("reported"); // what it said; 0: nothing
    QTest::addColumn<int>("pairs");
    for (int fifo : {64, 1000, 16384, 65536})
        for (int pairs = 1; pairs <= 3; ++pairs) {
            QTest::addRow("%d words, %d pairs, told", fifo, pairs) << fifo << fifo << pairs;
            QTest::addRow("%d words, %d pairs, not told", fifo, pairs) << fifo << 0 << pairs;
            if (2 * fifo - 1 <= 65536)
                QTest::addRow("%d words, %d pairs, told twice", fifo, pairs)
                    << fifo << 2 * fifo - 1 << pairs;
        }
}

// A run that starts as the rule says and tops the FIFO up at every look,
// the card playing a fifth of what it holds between looks (a hundredth
// before the first) and showing the level of its real FIFO: no write ever
// goes beyond the room the FIFO has; a FIFO the card told right is full
// from the first look on, and one it did not tell, or told too large, is
// kept at least three quarters full within a few looks.
void tst_vk7248fp_runPacing::learningFillsAnyFifoAndNeverOverfills()
{
    QFETCH(int, fifo);
    QFETCH(int, reported);
    QFETCH(int, pairs);
    const std::optional<int> told = reported ? std::optional<int>(reported) : std::nullopt;
    const int capacity = fifo / pairs;
    const int start = pace::startScans(told, pairs, 1);
    QVERIFY2(start <= capacity || capacity < 1, "the start does not fit");
    pace::FifoBounds bounds = pace::provenByStart(pace::initialBounds(told), pairs, start);
    int64_t written = start;
    int64_t played = 0;
    int fullAfter = -1;
    int64_t leastAfterwards = capacity;
    for (int look = 1; look <= 40; ++look) {
        played += (written - played) / (look == 1 ? 100 : 5);
        const int64_t held = written - played;
        const int level = held == 0 ? 0 : int((held * pairs * 4 + fifo - 1) / fifo);
        bool trusted = false;
        const int64_t known = pace::heldScans(bounds, pairs, level, written, played, &trusted);
        QVERIFY(trusted);
        QCOMPARE(known, held);
        bounds = pace::learnedBounds(bounds, pairs, level, known);
        QVERIFY2(bounds.surely <= fifo, qPrintable(QString::number(bounds.surely)));
        const int refill = pace::refillScans(bounds, pairs, level, written, played);
        QVERIFY2(held + refill <= capacity, qPrintable(QStringLiteral("look %1").arg(look)));
        written += refill;
        if (fullAfter < 0 && (written - played) * pairs > fifo - pairs)
            fullAfter = look;
        if (look >= 12)
            leastAfterwards = std::min(leastAfterwards, written - played);
    }
    if (reported == fifo)
        QCOMPARE(fullAfter, 1);
    else
        QVERIFY2(4 * leastAfterwards >= 3 * capacity,
                 qPrintable(QStringLiteral("%1 of %2").arg(leastAfterwards).arg(capacity)));
}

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
    QTEST(qint64(pace::heldScans({fifo, fifo, fifo}, pairs, level, written, played)), "held");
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
    QTEST(pace::refillScans({fifo, fifo, fifo}, pairs, level, written, played), "refill");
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
        const pace::FifoBounds known{fifo, fifo, fifo};
        QCOMPARE(pace::refillScans(known, pairs, level, written, written - held), capacity - held);
        for (int64_t off : offsets) {
            const int64_t claimed = held + off;
            // Claims the level allows cannot be told from the truth.
            if (claimed * 4 * pairs > (level - 1) * int64_t(fifo) &&
                claimed <= pace::heldScans(known, pairs, level, claimed, 0))
                continue;
            const int refill = pace::refillScans(known, pairs, level, written, written - claimed);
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
    QTest::newRow("top rate, one pair") << 16384 << 1 << 833333.333333 << qint64(3932160);
    QTest::newRow("top rate, three pairs") << 16384 << 3 << 833333.333333 << qint64(1310720);
    QTest::newRow("unknown rate: the top rate") << 16384 << 3 << 0.0 << qint64(1310720);
    QTest::newRow("not a rate: the top rate") << 16384 << 3 << qQNaN() << qint64(1310720);
    QTest::newRow("slow: a screen refresh") << 16384 << 1 << 10000.0 << qint64(16000000);
    QTest::newRow("tiny FIFO: no spinning") << 100 << 3 << 833333.333333 << qint64(100000);
    QTest::newRow("no pairs counts as one") << 16384 << 0 << 833333.333333 << qint64(3932160);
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

// Each look tops the FIFO up to full; the next look comes before a fifth of
// it has played, so a look kept away for four fifths of a full FIFO's time
// still finds scans to play. Whenever the FIFO lasts more than a few of the
// shortest waits, the wait is also no shorter than it need be.
void tst_vk7248fp_runPacing::neverWaitsThroughTheDrain()
{
    QFETCH(int, fifo);
    QFETCH(int, pairs);
    QFETCH(double, rate);
    const double fullDrainNs = double(fifo) / pairs / rate * 1e9;
    const int64_t wait = pace::infinitePollIntervalNs(fifo, pairs, rate);
    QVERIFY(wait >= pace::minPollIntervalNs);
    QVERIFY(wait <= pace::maxPollIntervalNs);
    QVERIFY(double(pace::looksPerFifo) * double(wait) <= fullDrainNs + 1.0);
    QVERIFY(1.0 - double(wait) / fullDrainNs >= 0.75);
    if (fullDrainNs <= pace::looksPerFifo * double(pace::maxPollIntervalNs))
        QVERIFY(double(pace::looksPerFifo) * double(wait) >= fullDrainNs - 5.0);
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
