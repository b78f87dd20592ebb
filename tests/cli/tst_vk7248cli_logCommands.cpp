// log and wait: in this process on the bench's manual clock, where every
// line's time and value is known (a reading held up, readings skipped, the
// end of --seconds, a match, a timeout), and through the real executable
// (lines on the real clock never before their deadline, Ctrl+C, a reader
// that goes away, wait matching and timing out).
#include "CliTestSupport.h"
#include "SimBench.h"
#include "vk7248cli_logCommands.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>

using namespace clitest;
using simbench::SimBench;

namespace {
constexpr int64_t ms = 1'000'000;
// 2023-11-14T22:13:20Z on the calendar, for the utc column.
constexpr int64_t wallStart = 1'700'000'000LL * 1'000'000'000LL;

QByteArray readAll(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, int(n));
    return bytes;
}

// Group 5 of cardBench() counts once every 10 us of the bench's clock.
QString counterAt(int64_t ns)
{
    return QStringLiteral("0x%1").arg(QString::number((ns / 10'000) & 0xFF, 16).toUpper(), 2,
                                      QLatin1Char('0'));
}

// Runs a log or wait command in this process on cardBench(), its clock the
// bench's manual clock: every wait steps the clock to its deadline, and
// `late` may make it oversleep (ns more, given the deadline), as a busy
// machine would.
struct InProcess {
    int status = -1;
    QByteArray out;
    QByteArray err;

    InProcess(const QString &command, const QStringList &words,
              const std::function<int64_t(int64_t)> &late = {})
    {
        SimBench &bench = SimBench::instance();
        std::string error;
        if (!bench.loadJson(cardBench().toStdString(), &error))
            qFatal("bench: %s", error.c_str());
        bench.useManualClock(0);
        FILE *o = std::tmpfile();
        FILE *e = std::tmpfile();
        vk7248cli_logCommands c(o, e);
        vk7248cli_command::Clock clock;
        clock.nowNs = [] { return SimBench::instance().now(); };
        clock.sleepUntil = [late](int64_t due) {
            SimBench &b = SimBench::instance();
            const int64_t until = due + (late ? late(due) : 0);
            if (until > b.now())
                b.advanceClock(until - b.now());
        };
        clock.wallNs = [] { return wallStart + SimBench::instance().now(); };
        c.setClock(clock);
        const QStringList arguments = QStringList{"vk7248-cli", command} + card(words);
        status = command == "log" ? c.log(arguments) : c.wait(arguments);
        out = readAll(o);
        err = readAll(e);
        std::fclose(o);
        std::fclose(e);
        bench.useRealClock();
    }
};
} // namespace

class tst_vk7248cli_logCommands : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void logLinesOnTheManualClock();
    void logAsJson();
    void logForSeconds_data();
    void logForSeconds();
    void logUsage_data();
    void logUsage();
    void waitMatches_data();
    void waitMatches();
    void waitTimesOut();
    void waitUsage_data();
    void waitUsage();
    void logThroughTheTool();
    void logEndsOnCtrlC();
    void logReaderGoesAway();
    void waitThroughTheTool_data();
    void waitThroughTheTool();
};

void tst_vk7248cli_logCommands::cleanupTestCase()
{
    SimBench::instance().useRealClock();
}

// Every 10 ms; the wait for reading 3 oversleeps by 25 ms: the reading made
// then is number 5 (3 and 4 skipped, told at the end), and 6 onwards are on
// their deadlines again.
void tst_vk7248cli_logCommands::logLinesOnTheManualClock()
{
    const InProcess log("log", {"1", "3", "5", "--interval", "10ms", "--count", "8"},
                        [](int64_t due) { return due == 30 * ms ? 25 * ms : 0; });
    QCOMPARE(log.status, 0);
    QStringList expected{"reading,time_s,utc,G1,G3,G5"};
    const QList<std::pair<int, int64_t>> readings = {{0, 0},       {1, 10 * ms}, {2, 20 * ms},
                                                     {5, 55 * ms}, {6, 60 * ms}, {7, 70 * ms},
                                                     {8, 80 * ms}, {9, 90 * ms}};
    for (const auto &[k, t] : readings)
        expected << QStringLiteral("%1,%2,2023-11-14T22:13:20.%3Z,0x3C,0xA5,%4")
                        .arg(k)
                        .arg(QString::number(double(t) / 1e9, 'f', 6))
                        .arg(QString::number(t / 1000).rightJustified(6, '0'))
                        .arg(counterAt(t));
    QCOMPARE(QString::fromUtf8(log.out).split('\n', Qt::SkipEmptyParts), expected);
    QCOMPARE(log.err, QByteArray("vk7248-cli: 2 of 10 readings were skipped: the card or the "
                                 "machine was late by more than the interval\n"));
}

void tst_vk7248cli_logCommands::logAsJson()
{
    const InProcess log("log", {"--json", "2", "--interval", "1ms", "--count", "3"});
    QCOMPARE(log.status, 0);
    QCOMPARE(log.err, QByteArray());
    const QList<QByteArray> lines = log.out.split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[3].isEmpty());
    for (int k = 0; k < 3; ++k) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(lines[k], &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o.value("reading").toInt(), k);
        QCOMPARE(o.value("time_s").toDouble(), k / 1000.0);
        QCOMPARE(o.value("utc").toString(), "2023-11-14T22:13:20.00" + QString::number(k) + "000Z");
        QCOMPARE(o.value("groups").toObject(), (QJsonObject{{"2", 0}}));
    }
}

void tst_vk7248cli_logCommands::logForSeconds_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QList<int>>("readings");
    QTest::newRow("the readings due within the time")
        << QStringList{"1", "--interval", "100ms", "--seconds", "0.5"} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("not a whole number of intervals")
        << QStringList{"1", "--interval", "100ms", "--seconds", "0.45"}
        << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("count first") << QStringList{"1",  "--interval", "0.1", "--seconds",
                                                "10", "--count",    "2"}
                                 << QList<int>{0, 1};
    QTest::newRow("time first") << QStringList{"1", "--interval", "1s", "--seconds",
                                               "2", "--count",    "100"}
                                << QList<int>{0, 1};
}

void tst_vk7248cli_logCommands::logForSeconds()
{
    QFETCH(QStringList, words);
    QFETCH(QList<int>, readings);
    const InProcess log("log", words);
    QCOMPARE(log.status, 0);
    QList<int> seen;
    for (const QByteArray &line : log.out.split('\n').mid(1))
        if (!line.isEmpty())
            seen << line.split(',').first().toInt();
    QCOMPARE(seen, readings);
}

void tst_vk7248cli_logCommands::logUsage_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("interval below 1 ms") << QStringList{"--interval", "500us"}
                                         << QByteArray("vk7248-cli: --interval needs a time of "
                                                       "1ms or more");
    QTest::newRow("interval not a time")
        << QStringList{"--interval", "often"} << QByteArray("vk7248-cli: --interval needs");
    QTest::newRow("count of 0") << QStringList{"--count", "0"}
                                << QByteArray("vk7248-cli: --count needs a whole number");
    QTest::newRow("group 7") << QStringList{"7"}
                             << QByteArray("vk7248-cli: \"7\" is not a group (1 to 6)");
    QTest::newRow("bad timeout") << QStringList{"--timeout", "-1s"}
                                 << QByteArray("vk7248-cli: --timeout needs a time above 0");
}

void tst_vk7248cli_logCommands::logUsage()
{
    QFETCH(QStringList, words);
    QFETCH(QByteArray, err);
    const InProcess log("log", words);
    QCOMPARE(log.status, 1);
    QCOMPARE(log.out, QByteArray());
    QVERIFY2(log.err.startsWith(err), log.err.constData());
    QVERIFY(log.err.endsWith("Try 'vk7248-cli log --help' for more information.\n"));
}

void tst_vk7248cli_logCommands::waitMatches_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("out");
    // Group 5's counter sets its top bit after 1.28 ms: the reading at 2 ms
    // sees it (value 200).
    QTest::newRow("a bit of a counter") << QStringList{"G5=0x80/0x80", "--interval", "1ms"}
                                        << QByteArray("G5=0xC8 after 0.002 s\n");
    QTest::newRow("every term, at once") << QStringList{"G1=0x3C", "g3=0b10100101", "G4=0xF0/0xF0"}
                                         << QByteArray("G1=0x3C G3=0xA5 G4=0xFF after 0.000 s\n");
    // 0x00, 0x64, 0xC8, 0x2C, ... 0x14 at 13 ms: the first whose top half is 1.
    QTest::newRow("a later match") << QStringList{"G5=0x10/0xF0", "--interval", "1ms"}
                                   << QByteArray("G5=0x14 after 0.013 s\n");
    QTest::newRow("as JSON") << QStringList{"--json", "G5=0x20/0xF0", "--interval", "1ms"}
                             << QByteArray(R"({"groups":{"5":44},"time_s":0.003})"
                                           "\n");
}

void tst_vk7248cli_logCommands::waitMatches()
{
    QFETCH(QStringList, words);
    QFETCH(QByteArray, out);
    const InProcess wait("wait", words);
    QCOMPARE(wait.err, QByteArray());
    QCOMPARE(wait.status, 0);
    QCOMPARE(wait.out, out);
}

// A value that never comes: status 5 at the limit, with what was read and
// what was waited for.
void tst_vk7248cli_logCommands::waitTimesOut()
{
    int waits = 0;
    int64_t lastWait = 0;
    const InProcess wait("wait", {"G1=0x00", "G5=0x01/0x01", "--timeout", "50ms"},
                         [&](int64_t due) {
                             ++waits;
                             lastWait = due;
                             return 0;
                         });
    QCOMPARE(wait.status, 5);
    QCOMPARE(wait.out, QByteArray());
    QVERIFY2(wait.err.startsWith("vk7248-cli: timed out after 50 ms: G1=0x3C G5=0x"),
             wait.err.constData());
    QVERIFY2(wait.err.endsWith(" (waiting for G1=0x00 G5=0x01/0x01)\n"), wait.err.constData());
    // Readings at 0 (no wait), 10, 20, 30 and 40 ms; the wait for the one
    // at 50 ends at the limit.
    QCOMPARE(waits, 5);
    QCOMPARE(lastWait, 50 * ms);
}

void tst_vk7248cli_logCommands::waitUsage_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("no term") << QStringList{} << QByteArray("vk7248-cli: wait needs at least one");
    QTest::newRow("value outside the mask")
        << QStringList{"G1=0x31/0xF0"}
        << QByteArray("vk7248-cli: \"G1=0x31/0xF0\" is not G<group>=VALUE[/MASK]");
    QTest::newRow("a group twice")
        << QStringList{"G1=1", "G1=2"} << QByteArray("vk7248-cli: group 1 is given twice");
    QTest::newRow("no G") << QStringList{"1=5"}
                          << QByteArray("vk7248-cli: \"1=5\" is not G<group>=VALUE[/MASK]");
}

void tst_vk7248cli_logCommands::waitUsage()
{
    QFETCH(QStringList, words);
    QFETCH(QByteArray, err);
    const InProcess wait("wait", words);
    QCOMPARE(wait.status, 1);
    QVERIFY2(wait.err.startsWith(err), wait.err.constData());
}

// The real program on the real clock: each reading's time is at or after
// its deadline, however loaded the machine, and the numbers rise.
void tst_vk7248cli_logCommands::logThroughTheTool()
{
    Tool tool;
    const Outcome o =
        tool.run(QStringList{"log"} + card({"1", "6", "--interval", "2ms", "--count", "20"}));
    QCOMPARE(o.status, 0);
    const QList<QByteArray> lines = o.out.split('\n');
    QCOMPARE(lines.first(), QByteArray("reading,time_s,utc,G1,G6"));
    QCOMPARE(lines.size(), 22);
    int last = -1;
    for (int i = 1; i <= 20; ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        QCOMPARE(cells.size(), 5);
        const int k = cells[0].toInt();
        QVERIFY(k > last);
        last = k;
        QVERIFY2(cells[1].toDouble() >= k * 0.002, lines[i].constData());
        QVERIFY(QDateTime::fromString(QString::fromLatin1(cells[2]), Qt::ISODateWithMs).isValid());
        QCOMPARE(cells[3], QByteArray("0x3C"));
    }
    // Skipped readings, on a busy machine, are told.
    QCOMPARE(o.err.isEmpty(), last == 19);
    const QStringList trace = tool.trace();
    QCOMPARE(trace.size(), 2);
    QVERIFY(trace[1].startsWith("vk7248_close session "));
}

// Until Ctrl+C: the session is closed and the tool ends by the signal.
void tst_vk7248cli_logCommands::logEndsOnCtrlC()
{
    Tool tool;
    QProcess *p = tool.start(QStringList{"log"} + card({"--interval", "5ms"}));
    QVERIFY(p->waitForStarted(30000));
    // The header and a few readings are out.
    QTRY_VERIFY_WITH_TIMEOUT(p->bytesAvailable() > 200, 20000);
    QCOMPARE(::kill(pid_t(tool.pid()), SIGINT), 0);
    const Outcome o = tool.finish();
    QCOMPARE(o.status, 130);
    // Nothing, or on a busy machine how many readings were skipped.
    QVERIFY2(o.err.isEmpty() || o.err.contains(" readings were skipped: "), o.err.constData());
    QVERIFY(o.out.startsWith("reading,time_s,utc,G1,G2,G3,G4,G5,G6\n0,"));
    const QStringList trace = tool.trace();
    QCOMPARE(trace.size(), 2);
    QVERIFY(trace[1].startsWith("vk7248_close session "));
}

// `log | head`: when the reader has what it wanted, the tool closes the
// session and ends by SIGPIPE, saying nothing, as tools do.
void tst_vk7248cli_logCommands::logReaderGoesAway()
{
    Tool tool;
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SFP_BENCH_FILE", tool.path("bench.json"));
    env.insert("SFP_BENCH_TRACE", tool.path("trace.txt"));
    env.insert("SFP_BENCH_STATE", "none");
    bash.setProcessEnvironment(env);
    bash.start("bash", QStringList{"-c", "\"$0\" \"$@\" | head -n 3; echo \"${PIPESTATUS[0]}\"",
                                   VK7248CLI_PATH, "log"} +
                           card({"--interval", "1ms"}));
    QVERIFY(bash.waitForFinished(30000));
    const QList<QByteArray> lines = bash.readAllStandardOutput().split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[3], QByteArray::number(128 + SIGPIPE));
    QCOMPARE(bash.readAllStandardError(), QByteArray());
    const QStringList trace = tool.trace();
    QCOMPARE(trace.size(), 2);
    QVERIFY(trace[1].startsWith("vk7248_close session "));
}

void tst_vk7248cli_logCommands::waitThroughTheTool_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("matches at once")
        << QStringList{"G1=0x3C", "G4=0xFF"} << 0 << QByteArray("G1=0x3C G4=0xFF after 0.000 s\n");
    QTest::newRow("never matches: times out")
        << QStringList{"G2=0x01", "--timeout", "300ms"} << 5 << QByteArray();
}

void tst_vk7248cli_logCommands::waitThroughTheTool()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    Tool tool;
    QElapsedTimer clock;
    clock.start();
    const Outcome o = tool.run(QStringList{"wait"} + card(words));
    QCOMPARE(o.status, status);
    QCOMPARE(o.out, out);
    if (status == 5) {
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(o.err, QByteArray("vk7248-cli: timed out after 300 ms: G2=0x00 (waiting for "
                                   "G2=0x01)\n"));
    }
    QVERIFY(tool.trace().last().startsWith("vk7248_close session "));
}

QTEST_GUILESS_MAIN(tst_vk7248cli_logCommands)
#include "tst_vk7248cli_logCommands.moc"
