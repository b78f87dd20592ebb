// The progress line of a run: its words, the time left, and the bytes that
// draw it over an older, longer line or clear it without a character left.
#include "vk7248cli_progress.h"

#include <QtTest>

namespace progress = vk7248cli_progress;

// Three table-driven checks of the progress helpers. text builds a Facts from each row and
// compares the words. secondsLeft compares the estimate of the time left. drawnOverALongerLine
// plays the bytes of redraw and clear on a small model of a terminal line.
class tst_vk7248cli_progress : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void secondsLeft_data();
    void secondsLeft();
    void drawnOverALongerLine_data();
    void drawnOverALongerLine();
};

void tst_vk7248cli_progress::text_data()
{
    QTest::addColumn<qint64>("scans");
    QTest::addColumn<qint64>("total"); // -1: not known
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("left"); // -1: not known
    QTest::addColumn<QString>("text");
    // The time left is rounded up to the next tenth, not to the nearest: 1.23 s shows as 1.3 s.
    QTest::newRow("acquisition") << qint64(1200) << qint64(16384) << "Post-Trig" << 1.23
                                 << "1200 of 16384 scans, Post-Trig, 1.3 s left";
    QTest::newRow("no total, no time")
        << qint64(52) << qint64(-1) << "Post-Trig" << -1.0 << "52 scans, Post-Trig";
    // Rounding up means only an exact 0 shows 0.0 s: 0.0001 s becomes 0.1 s.
    QTest::newRow("almost over: never 0.0 before the end")
        << qint64(99) << qint64(100) << "Post-Trig" << 0.0001
        << "99 of 100 scans, Post-Trig, "
           "0.1 s left";
    QTest::newRow("over") << qint64(100) << qint64(100) << "End" << 0.0
                          << "100 of 100 scans, End, 0.0 s left";
    // 59.97 s rounds up to 60 s, which is shown as 1 min 0 s and never as 60 s.
    QTest::newRow("just under a minute")
        << qint64(0) << qint64(-1) << "Armed" << 59.97 << "0 scans, Armed, 1 min 0 s left";
    // 125.2 s rounds up to 126 s, that is 2 min 6 s; from a minute on, only whole seconds show.
    QTest::newRow("minutes") << qint64(0) << qint64(50000000) << "Armed" << 125.2
                             << "0 of 50000000 scans, Armed, 2 min 6 s left";
    // 7325 s is 2 h 2 min 5 s; once hours show, the seconds are dropped.
    QTest::newRow("hours") << qint64(7) << qint64(-1) << "Post-Trig" << 7325.0
                           << "7 scans, Post-Trig, 2 h 2 min left";
}

void tst_vk7248cli_progress::text()
{
    QFETCH(qint64, scans);
    QFETCH(qint64, total);
    QFETCH(QString, state);
    QFETCH(double, left);
    progress::Facts f;
    f.scans = scans;
    // A table value of -1 leaves total empty, so the text has no "of N" part.
    if (total >= 0)
        f.total = total;
    f.state = state;
    // A negative value leaves secondsLeft empty, so the text ends after the state.
    if (left >= 0.0)
        f.secondsLeft = left;
    QTEST(progress::text(f), "text");
}

void tst_vk7248cli_progress::secondsLeft_data()
{
    QTest::addColumn<qint64>("scans");
    QTest::addColumn<qint64>("total");    // -1: not known
    QTest::addColumn<double>("rate");     // 0: not known
    QTest::addColumn<double>("untilEnd"); // -1: none
    QTest::addColumn<double>("untilLimit");
    QTest::addColumn<double>("left"); // -1: not known
    // 12000 - 2000 = 10000 scans to go, at 10000 scans a second: 1.0 s.
    QTest::newRow("scans to go at the rate")
        << qint64(2000) << qint64(12000) << 10000.0 << -1.0 << -1.0 << 1.0;
    // A rate of 0 gives no estimate from the scans, and with no end and no limit nothing is known.
    QTest::newRow("an external clock: not known")
        << qint64(2000) << qint64(12000) << 0.0 << -1.0 << -1.0 << -1.0;
    // 100 scans at 10 a second take 10 s, but the 2.5 s limit is sooner, so the smaller wins.
    QTest::newRow("the time limit comes first")
        << qint64(0) << qint64(100) << 10.0 << -1.0 << 2.5 << 2.5;
    QTest::newRow("a clock that never ticks: the limit alone")
        << qint64(0) << qint64(100) << 0.0 << -1.0 << 4.0 << 4.0;
    // With no total the scans give no estimate; the end in 7.5 s beats the 30 s limit.
    QTest::newRow("a generation for a time")
        << qint64(5) << qint64(-1) << 833333.0 << 7.5 << 30.0 << 7.5;
    // More scans than the total do not give a negative time; the result is clamped to 0.
    QTest::newRow("more scans than the total: none left")
        << qint64(150) << qint64(100) << 10.0 << -1.0 << -1.0 << 0.0;
    // An end already 0.2 s past is clamped to 0, not reported as unknown.
    QTest::newRow("a time already past") << qint64(0) << qint64(-1) << 10.0 << -0.2 << -1.0 << 0.0;
}

void tst_vk7248cli_progress::secondsLeft()
{
    QFETCH(qint64, scans);
    QFETCH(qint64, total);
    QFETCH(double, rate);
    QFETCH(double, untilEnd);
    QFETCH(double, untilLimit);
    QFETCH(double, left);
    // untilEnd is tested with != -1.0, not >= 0, so a negative time such as -0.2 still reaches the
    // function. Only -1 stands for "none".
    const std::optional<double> l = progress::secondsLeft(
        scans, total >= 0 ? std::optional<int64_t>(total) : std::nullopt, rate,
        untilEnd != -1.0 ? std::optional<double>(untilEnd) : std::nullopt,
        untilLimit >= 0.0 ? std::optional<double>(untilLimit) : std::nullopt);
    // value_or(-1.0) turns "not known" into the table's -1, so one column covers both cases.
    QCOMPARE(l.value_or(-1.0), left);
}

void tst_vk7248cli_progress::drawnOverALongerLine_data()
{
    QTest::addColumn<QStringList>("lines");
    // Each line is shorter than the one before, so redraw must blank the old line's tail.
    QTest::newRow("shorter each time") << QStringList{"16384 of 16384 scans, Post-Trig, 0.1 s left",
                                                      "16384 of 16384 scans, End", "9 scans"};
    QTest::newRow("longer each time") << QStringList{"1", "12 scans", "123 scans, Armed"};
    QTest::newRow("the same length") << QStringList{"10 scans", "20 scans"};
}

// A terminal's line after each drawing holds the new text and nothing of an
// older one; after clearing, nothing at all.
void tst_vk7248cli_progress::drawnOverALongerLine()
{
    QFETCH(QStringList, lines);
    QString screen;
    int column = 0;
    // The model terminal: a carriage return goes back to column 0. Any other byte overwrites the
    // character at the cursor, or appends when the cursor is at the end.
    const auto show = [&](const QByteArray &bytes) {
        for (char c : bytes) {
            if (c == '\r') {
                column = 0;
                continue;
            }
            // A newline or a backspace would leave this one-line model, so redraw and clear may
            // use only carriage returns and overwriting.
            QVERIFY(c != '\n' && c != '\b');
            if (column == screen.size())
                screen += QLatin1Char(c);
            else
                screen[column] = QLatin1Char(c);
            ++column;
        }
    };
    int shown = 0;
    for (const QString &line : lines) {
        show(progress::redraw(line, shown));
        // The width now on screen goes to the next redraw and to clear, which use it to know how
        // much to blank.
        shown = line.size();
        // trimmed() drops the spaces that blank an older, longer text, so only the new text must
        // remain.
        QCOMPARE(screen.trimmed(), line);
    }
    show(progress::clear(shown));
    QCOMPARE(screen.trimmed(), QString());
    // Clearing must leave the cursor at column 0, so the next output starts at the line's
    // beginning.
    QCOMPARE(column, 0);
    // When nothing was shown, clear has nothing to erase and writes no bytes.
    QCOMPARE(progress::clear(0), QByteArray());
}

QTEST_GUILESS_MAIN(tst_vk7248cli_progress)
#include "tst_vk7248cli_progress.moc"
