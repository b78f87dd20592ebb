// When log and wait read the card: fixed deadlines from the start, a late
// reading made at once, readings that fell due meanwhile skipped rather than
// made in a burst, and the readings due within a time.
#include "vk7248cli_readingSchedule.h"

#include <QtTest>

#include <limits>

namespace schedule = vk7248cli_readingSchedule;

// Each slot checks one function of the reading schedule. A data slot supplies the rows, and
// lateReadingMovesNoneAfterIt drives next in a loop with a simulated clock.
class tst_vk7248cli_readingSchedule : public QObject
{
    Q_OBJECT

private slots:
    void dueNs_data();
    void dueNs();
    void next_data();
    void next();
    void lateReadingMovesNoneAfterIt();
    void readingsWithin_data();
    void readingsWithin();
};

void tst_vk7248cli_readingSchedule::dueNs_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<qint64>("k");
    QTest::addColumn<qint64>("due");
    // The largest qint64 stands for "never", the value a deadline saturates to when it would
    // overflow.
    const qint64 most = std::numeric_limits<qint64>::max();
    QTest::newRow("first") << qint64(5000) << qint64(1'000'000) << qint64(0) << qint64(5000);
    // 5000 + 10 × 1'000'000 = 10'005'000 ns.
    QTest::newRow("tenth") << qint64(5000) << qint64(1'000'000) << qint64(10) << qint64(10'005'000);
    // A day of 1 ms readings: k x interval, not a sum of intervals.
    QTest::newRow("a day at 1 ms")
        << qint64(0) << qint64(1'000'000) << qint64(86'400'000) << qint64(86'400'000'000'000);
    // An interval of 0 is treated as 1 ns: 100 + 7 × 1 = 107.
    QTest::newRow("an interval of 0 counts as 1 ns")
        << qint64(100) << qint64(0) << qint64(7) << qint64(107);
    // A negative reading number is clamped to the first deadline, the start.
    QTest::newRow("before the first") << qint64(100) << qint64(10) << qint64(-3) << qint64(100);
    // (most / 2) × 1e9 overflows 64 bits, so the deadline saturates to most instead of wrapping.
    QTest::newRow("beyond 64 bits: never")
        << qint64(1) << qint64(1'000'000'000) << qint64(most / 2) << most;
    // most - 5 + 10 would wrap, so it too saturates to most.
    QTest::newRow("a late start near the top") << most - 5 << qint64(10) << qint64(1) << most;
}

void tst_vk7248cli_readingSchedule::dueNs()
{
    QFETCH(qint64, start);
    QFETCH(qint64, interval);
    QFETCH(qint64, k);
    // QTEST needs the value's type to be the column's, hence the cast to qint64.
    QTEST(qint64(schedule::dueNs(start, interval, k)), "due");
}

void tst_vk7248cli_readingSchedule::next_data()
{
    QTest::addColumn<qint64>("last"); // interval 10 ms from a start at 1 s
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("end"); // -1: none
    QTest::addColumn<qint64>("reading");
    QTest::addColumn<qint64>("due");
    QTest::addColumn<qint64>("skipped");
    const qint64 ms = 1'000'000;
    const qint64 s = 1000 * ms;
    const qint64 none = -1;
    // last -1 means nothing was read yet. Reading 0 is due at the start, 1 s.
    QTest::newRow("the first, at the start")
        << qint64(-1) << s << none << qint64(0) << s << qint64(0);
    // Asked 3 ms early, the first reading is still reading 0 at 1 s; the caller waits for it.
    QTest::newRow("the first, before the start")
        << qint64(-1) << s - 3 * ms << none << qint64(0) << s << qint64(0);
    // Reading 0 is done and now is 2 ms in, so reading 1 comes at its deadline of 1 s + 10 ms.
    QTest::newRow("on time: wait for the next deadline")
        << qint64(0) << s + 2 * ms << none << qint64(1) << s + 10 * ms << qint64(0);
    QTest::newRow("exactly at the next deadline")
        << qint64(4) << s + 50 * ms << none << qint64(5) << s + 50 * ms << qint64(0);
    // Reading 5 was due at 50 ms and reading 6 is not due until 60 ms, so 5 is made late, at once,
    // with nothing skipped.
    QTest::newRow("late, but the one after is not yet due: made at once")
        << qint64(4) << s + 57 * ms << none << qint64(5) << s + 50 * ms << qint64(0);
    // At 71 ms readings 5, 6 and 7 (due at 50, 60 and 70 ms) have all fallen due. Only the latest,
    // 7, is made, and 5 and 6 are skipped.
    QTest::newRow("so late that two more fell due: the latest, two skipped")
        << qint64(4) << s + 71 * ms << none << qint64(7) << s + 70 * ms << qint64(2);
    // 10 s is 1000 intervals of 10 ms. Reading 1000 is due at s + 10 s, so readings 1 to 999 are
    // skipped.
    QTest::newRow("a long stall") << qint64(0) << s + 10 * s + ms << none << qint64(1000)
                                  << s + 10 * s << qint64(999);
    // With now before the start, the next reading keeps its own deadline (10 at 100 ms) and none
    // is skipped.
    QTest::newRow("the clock went back: the next in turn")
        << qint64(9) << s - s / 2 << none << qint64(10) << s + 100 * ms << qint64(0);
    // end is a count of readings, so the last is 7. At 95 ms the latest due below the end is 7, at
    // 70 ms, and 5 and 6 are skipped.
    QTest::newRow("late past the end: the last one before it")
        << qint64(4) << s + 95 * ms << qint64(8) << qint64(7) << s + 70 * ms << qint64(2);
    // A returned reading equal to end means the run is over; no reading 8 is made.
    QTest::newRow("the last one made: over")
        << qint64(7) << s + 95 * ms << qint64(8) << qint64(8) << s + 80 * ms << qint64(0);
    // Reading 3 at 30 ms is below the end, so it is waited for as usual.
    QTest::newRow("on time before the end")
        << qint64(2) << s + 25 * ms << qint64(8) << qint64(3) << s + 30 * ms << qint64(0);
}

void tst_vk7248cli_readingSchedule::next()
{
    QFETCH(qint64, last);
    QFETCH(qint64, now);
    QFETCH(qint64, end);
    // The overload without an end schedules without bound.
    const schedule::Next n = end < 0 ? schedule::next(1'000'000'000, 10'000'000, last, now)
                                     : schedule::next(1'000'000'000, 10'000'000, last, now, end);
    QTEST(qint64(n.reading), "reading");
    QTEST(qint64(n.dueNs), "due");
    QTEST(qint64(n.skipped), "skipped");
}

// A run of readings where one is held up: the ones after it keep their
// deadlines, so the schedule is where it would have been.
void tst_vk7248cli_readingSchedule::lateReadingMovesNoneAfterIt()
{
    const qint64 start = 123;
    const qint64 interval = 1'000'000;
    qint64 now = start;
    qint64 last = -1;
    QList<qint64> readings;
    QList<qint64> times;
    // The clock is simulated: now only moves by the waits and the work below.
    while (readings.size() < 8) {
        const schedule::Next n = schedule::next(start, interval, last, now);
        // Early, the loop waits until the deadline; late, it reads at once at now.
        now = std::max<qint64>(now, n.dueNs);
        readings << n.reading;
        times << now;
        // Each reading takes 0.1 ms; reading 2 is held 2.5 ms.
        now += n.reading == 2 ? 2'500'000 : 100'000;
        last = n.reading;
    }
    // After reading 2 is held to 4.5 ms, readings 3 and 4 are both due, so 3 is skipped and 4
    // made.
    QCOMPARE(readings, (QList<qint64>{0, 1, 2, 4, 5, 6, 7, 8}));
    // 123 + 2 ms for reading 2's deadline + 2.5 ms held = start + 4 ms + 0.5 ms.
    QCOMPARE(times[3], start + 4 * interval + 500'000); // late, at once
    // Reading 4 ends at 4.6 ms, so reading 5 waits for its own deadline at 5 ms.
    QCOMPARE(times[4], start + 5 * interval);           // back on time
    QCOMPARE(times[7], start + 8 * interval);
}

void tst_vk7248cli_readingSchedule::readingsWithin_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<qint64>("readings");
    QTest::newRow("a second at 100 ms")
        << qint64(1'000'000'000) << qint64(100'000'000) << qint64(10);
    // Readings fall at 0, 100, … 1000 ms, all within 1.05 s, which makes 11: the count rounds up.
    QTest::newRow("not a whole number of intervals")
        << qint64(1'050'000'000) << qint64(100'000'000) << qint64(11);
    // A reading at time 0 is within any time that is longer than 0.
    QTest::newRow("shorter than one interval") << qint64(5) << qint64(100) << qint64(1);
    // A duration of 0 holds no reading, not even the one at the start.
    QTest::newRow("no time") << qint64(0) << qint64(100) << qint64(0);
    // 60 s / 1 ms = 60000 readings.
    QTest::newRow("a minute at 1 ms")
        << qint64(60'000'000'000) << qint64(1'000'000) << qint64(60'000);
}

void tst_vk7248cli_readingSchedule::readingsWithin()
{
    QFETCH(qint64, duration);
    QFETCH(qint64, interval);
    QTEST(qint64(schedule::readingsWithin(duration, interval)), "readings");
}

QTEST_GUILESS_MAIN(tst_vk7248cli_readingSchedule)
#include "tst_vk7248cli_readingSchedule.moc"
