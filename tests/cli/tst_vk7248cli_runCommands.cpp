// The card tool's runs through the real executable: acquisitions into CSV,
// VCD and sigrok sessions equal to what the bench drives, generations once,
// for a time and from a file (the rate it plays said in every case), and
// the exit statuses of a run that fails or underruns.
#include "CliTestSupport.h"
#include "SimBench.h"
#include "vk7248cli_runCommands.h"
#include "vk7248cli_signals.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace clitest;

namespace {
// The CSV rows' values: group columns from the third on, one list per group.
QList<QList<int>> csvGroups(const QByteArray &csv)
{
    // Groups are appended as the first row with that many cells needs them, and cell i goes to
    // group i - 2.
    QList<QList<int>> groups;
    for (const QByteArray &line : csv.split('\n')) {
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("scan"))
            continue;
        const QList<QByteArray> cells = line.split(',');
        for (int i = 2; i < cells.size(); ++i) {
            if (groups.size() < i - 1)
                groups.append(QList<int>());
            // mid(2) drops the "0x" before the hexadecimal parse; a cell that does not parse gives
            // 0.
            groups[i - 2] << cells[i].mid(2).toInt(nullptr, 16);
        }
    }
    return groups;
}
} // namespace

// Each slot runs the real executable through Tool with a bench description, then checks the exit
// status, the standard streams, the files written and the driver calls in the bench's trace.
// secondsCountFromTheCardsStart runs the commands in this process instead.
class tst_vk7248cli_runCommands : public QObject
{
    Q_OBJECT

private slots:
    void acquireToStandardOutput();
    void acquireToFiles_data();
    void acquireToFiles();
    void acquireUsage_data();
    void acquireUsage();
    void generate_data();
    void generate();
    void generateFromAcquiredFile();
    void generateFromFiles_data();
    void generateFromFiles();
    void signalStopsTheRun_data();
    void signalStopsTheRun();
    void refusedStopStillEnds_data();
    void refusedStopStillEnds();
    void signalDuringASlowOpen_data();
    void signalDuringASlowOpen();
    void unreadCaptureKeepsTheFile();
    void failingCallsOfTheSessionAreReported_data();
    void failingCallsOfTheSessionAreReported();
    void outputTargets_data();
    void outputTargets();
    void timeouts_data();
    void timeouts();
    void progressOnATerminal();
    void secondsCountFromTheCardsStart();
    void record_data();
    void record();
    void recordUntilCtrlC();
    void recordUsage_data();
    void recordUsage();
};

// Group 1 reads 0x3C throughout; group 5 counts once every 10 us, so at
// 100 kHz each scan is one more than the last.
void tst_vk7248cli_runCommands::acquireToStandardOutput()
{
    Tool tool;
    // -o - sends the CSV to standard output, so all of it arrives in o.out.
    const Outcome o = tool.run(QStringList{"acquire"} + card({"--groups", "1,5", "--scans", "500",
                                                              "--rate", "100k", "-o", "-"}));
    QCOMPARE(o.status, 0);
    QCOMPARE(o.err, QByteArray());
    const QList<QByteArray> lines = o.out.split('\n');
    // The first line is a comment naming the tool, the card's address and its position on the
    // carrier.
    QVERIFY(lines[0].startsWith("# vk7248-cli"));
    QVERIFY(lines[0].contains("VXI0::3::INSTR FC 1"));
    QCOMPARE(lines[1], QByteArray("scan,time_s,G1,G5"));
    // Scan 0 is at time 0; scan 1 at 100 kHz is 1e-05 s later.
    QCOMPARE(lines[2].left(4), QByteArray("0,0,"));
    QCOMPARE(lines[3].left(8), QByteArray("1,1e-05,"));
    const QList<QList<int>> groups = csvGroups(o.out);
    // Two groups were asked for, 1 and 5, so the CSV has two value columns.
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].size(), 500);
    for (int i = 0; i < 500; ++i) {
        QCOMPARE(groups[0][i], 0x3C);
        // Group 5 wraps from 0xFF to 0x00, hence the & 0xFF.
        if (i > 0)
            QCOMPARE(groups[1][i], (groups[1][i - 1] + 1) & 0xFF);
    }
}

void tst_vk7248cli_runCommands::acquireToFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clock");
    QTest::newRow("VCD, internal clock") << "capture.vcd"
                                         << "internal";
    QTest::newRow("CSV, internal clock") << "capture.CSV"
                                         << "internal";
    // channel2 is an external clock; the bench below gives the acquisition ticks to run on.
    QTest::newRow("VCD, external clock") << "external.vcd"
                                         << "channel2";
    QTest::newRow("sigrok session, internal clock") << "capture.sr"
                                                    << "internal";
}

// The file read back holds the groups and their values; the rate goes with
// it when the clock was the internal one.
void tst_vk7248cli_runCommands::acquireToFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, clock);
    // The bench description gets an externalClocks member, spliced in after the revision field, so
    // an external clock ticks at 50000 Hz.
    Tool tool(cardBench().replace(R"("revision": "1.2.3.4",)",
                                  R"("revision": "1.2.3.4", "externalClocks": {"4": 50000},)"));
    const QString path = tool.path(name);
    QStringList args = card({"--groups", "1,3,5", "--scans", "300", "--clock", clock, "-o", path});
    // --rate is added only for the internal clock; with an external one it is a usage error
    // (acquireUsage).
    if (clock == "internal")
        args << "--rate"
             << "50000";
    const Outcome o = tool.run(QStringList{"acquire"} + args);
    QCOMPARE(o.err, QByteArray());
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, QByteArray());
    vk7248fp_loadedPattern loaded;
    QString error;
    QVERIFY2(vk7248fp_patternFile::load(path, &loaded, &error), qPrintable(error));
    // 0x15 sets bits 0, 2 and 4: groups 1, 3 and 5.
    QCOMPARE(loaded.groupMask, 0x15);
    QCOMPARE(loaded.scans, 300);
    for (int i = 0; i < 300; ++i) {
        // values is indexed by group number - 1: [0] is group 1 (0x3C), [2] is group 3 (0xA5).
        QCOMPARE(int(loaded.values[0][size_t(i)]), 0x3C);
        QCOMPARE(int(loaded.values[2][size_t(i)]), 0xA5);
    }
    // A file states its rate only when the internal clock set it; an external clock's rate is not
    // known to the tool.
    QCOMPARE(loaded.scanRateHz.has_value(), clock == "internal");
    if (loaded.scanRateHz)
        QCOMPARE(*loaded.scanRateHz, 50000.0);
}

void tst_vk7248cli_runCommands::acquireUsage_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("no groups") << QStringList{"--scans", "10", "-o", "-"} << 1
                               << QByteArray("vk7248-cli: --groups needs groups");
    // With groups 1 and 3 each scan takes two words, so a FIFO of 16384 words holds 8192 scans;
    // 8193 is one too many.
    QTest::newRow("too many scans: two pairs")
        << QStringList{"--groups", "1,3", "--scans", "8193", "-o", "-"} << 1
        << QByteArray("vk7248-cli: --scans needs 1 to 8192 scans");
    QTest::newRow("rate with an external clock")
        << QStringList{"--groups", "1",      "--scans", "10", "--clock",
                       "channel1", "--rate", "10k",     "-o", "-"}
        << 1 << QByteArray("vk7248-cli: --rate is for the internal clock only");
    QTest::newRow("unknown format")
        << QStringList{"--groups", "1", "--scans", "10", "-o", "x.txt"} << 1
        << QByteArray("vk7248-cli: the output's format is not "
                      "known: a name ending in .vcd, .csv or .sr, or "
                      "--format vcd|csv|sr\n");
    QTest::newRow("missing folder")
        << QStringList{"--groups", "1", "--scans", "10", "-o", "/nonexistent-folder/x.csv"} << 1
        << QByteArray("vk7248-cli: cannot write \"/nonexistent-folder/x.csv\"");
}

void tst_vk7248cli_runCommands::acquireUsage()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    Tool tool;
    const Outcome o = tool.run(QStringList{"acquire"} + card(words));
    QCOMPARE(o.status, status);
    // Only the start is compared, so any text the tool adds after it is accepted.
    QVERIFY2(o.err.startsWith(err), o.err.constData());
    QCOMPARE(o.out, QByteArray());
}

void tst_vk7248cli_runCommands::generate_data()
{
    // Extra JSON members appended to the bench description, here the faults the bench injects.
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err"); // the start of standard error
    QTest::newRow("once") << QByteArray() << QStringList{"1=incremental", "--pattern", "3=aa55"}
                          << 0 << QByteArray();
    QTest::newRow("for a time") << QByteArray() << QStringList{"2=flying1", "6=random", "--seconds",
                                                               "0.3",       "--rate",   "100k"}
                                << 0 << QByteArray();
    // Whether the refusal is told before the underrun depends on whether a
    // look comes between them (the run's tests step that); the underrun is.
    QTest::newRow("refills fail: underrun")
        << QByteArray(R"(, "faults": [{"call": "vk7248_writeAsyncIO", "status": "VI_ERROR_TMO",
                       "times": "always"}])")
        << QStringList{"1=incremental", "--forever", "--rate", "833.333k"} << 4
        << QByteArray("vk7248-cli: ");
    QTest::newRow("start refused")
        << QByteArray(
               R"(, "faults": [{"call": "vk7248_startPatternGen", "status": "VI_ERROR_TMO"}])")
        << QStringList{"1=incremental"} << 3
        << QByteArray("vk7248-cli: vk7248_startPatternGen (d_vi, groupMask, clkSrc, scanRate, "
                      "scansCollected, daqBuffer) failed due to [");
    // Statuses of 1 are usage errors, found before any card work.
    QTest::newRow("unknown code") << QByteArray() << QStringList{"1=sine"} << 1
                                  << QByteArray("vk7248-cli: \"1=sine\" is not GROUP=CODE");
    QTest::newRow("two modes") << QByteArray() << QStringList{"1=random", "--once", "--forever"}
                               << 1 << QByteArray("vk7248-cli: choose one of");
    QTest::newRow("too long") << QByteArray() << QStringList{"1=random", "--length", "8193"} << 1
                              << QByteArray("vk7248-cli: --length needs 1 to 8192 scans");
    QTest::newRow("missing file") << QByteArray() << QStringList{"--file", "/nonexistent.vcd"} << 1
                                  << QByteArray("vk7248-cli: ");
}

void tst_vk7248cli_runCommands::generate()
{
    QFETCH(QByteArray, faults);
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    Tool tool(cardBench(faults));
    const Outcome o = tool.run(QStringList{"generate"} + card(words));
    QCOMPARE(o.status, status);
    QVERIFY2(o.err.startsWith(err), o.err.constData());
    // Whatever was reported first, an underrun run's standard error ends with the underrun's line.
    if (status == 4)
        QVERIFY(o.err.endsWith("vk7248-cli: FIFO underrun happend. Pattern Generation is "
                               "stopped.\n"));
    QCOMPARE(o.out, QByteArray());
}

// A capture of the tool's own, played back: its groups and rate are the
// file's.
void tst_vk7248cli_runCommands::generateFromAcquiredFile()
{
    Tool tool;
    const QString path = tool.path("loop.csv");
    // The capture must succeed first, because its file is what generate plays.
    QCOMPARE(tool.run(QStringList{"acquire"} +
                      card({"--groups", "1,5", "--scans", "100", "--rate", "20k", "-o", path}))
                 .status,
             0);
    const Outcome o = tool.run(QStringList{"generate"} + card({"--file", path}));
    // The 20 kHz rate written into the CSV by the acquisition is the one played.
    QCOMPARE(o.err, QByteArray("vk7248-cli: playing the file at 20 kHz, its own rate\n"));
    QCOMPARE(o.status, 0);
}

void tst_vk7248cli_runCommands::generateFromFiles_data()
{
    QTest::addColumn<QByteArray>("file"); // "<sr>": a sigrok session of group 2 at 37 kHz
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err"); // all of standard error (its start for a usage error)

    // Three rows of group 1 with no times and no rate: the default rate applies.
    const QByteArray hand = "G1\n1\n2\n3\n";
    QTest::newRow("no rate stated: the default, said")
        << hand << "hand.csv" << QStringList{} << 0
        << QByteArray("vk7248-cli: playing the file at 10 kHz: it states no rate (--rate sets "
                      "one)\n");
    QTest::newRow("a rate typed")
        << hand << "hand.csv" << QStringList{"--rate", "50k"} << 0
        << QByteArray("vk7248-cli: playing the file at 50 kHz, as --rate says\n");
    QTest::newRow("an external clock")
        << hand << "hand.csv" << QStringList{"--clock", "channel3"} << 0
        << QByteArray("vk7248-cli: playing the file on the clock of channel3\n");
    // Rows 80 us apart give one scan every 8e-05 s, that is 12.5 kHz.
    QTest::newRow("the times of a hand-made file: 12.5 kHz")
        << QByteArray("time (us),G2\n0,1\n80,2\n") << "timed.csv" << QStringList{} << 0
        << QByteArray("vk7248-cli: Rows were placed by the times of column \"time (us)\": one "
                      "scan every 8e-05 s (12.5 kHz), their greatest common step.\n"
                      "vk7248-cli: playing the file at 12.5 kHz, its own rate\n");
    // 500 ns is 2 MHz, beyond the card, so the nearest settable rate, 833.334 kHz, is named with
    // the file's.
    QTest::newRow("faster than the card: the nearest, both named")
        << QByteArray("time (ns),G2\n0,1\n500,2\n") << "fast.csv" << QStringList{} << 0
        << QByteArray("vk7248-cli: Rows were placed by the times of column \"time (ns)\": one "
                      "scan every 5e-07 s (2 MHz), their greatest common step.\n"
                      "vk7248-cli: The file's rate of 2 MHz cannot be set; the nearest, 833.334 "
                      "kHz, is used.\nvk7248-cli: playing the file at 833.334 kHz\n");
    // Without --fill, --length 7 does not stretch the 3-scan file, and nothing more is said.
    QTest::newRow("longer than the file, no fill: the file's length")
        << hand << "hand.csv" << QStringList{"--length", "7"} << 0
        << QByteArray("vk7248-cli: playing the file at 10 kHz: it states no rate (--rate sets "
                      "one)\n");
    // 7 scans from a file of 3: scans 3 to 6 are the repeated part.
    QTest::newRow("longer than the file: repeated, said")
        << hand << "hand.csv" << QStringList{"--length", "7", "--fill", "repeat"} << 0
        << QByteArray("vk7248-cli: playing the file at 10 kHz: it states no rate (--rate sets "
                      "one)\nvk7248-cli: The pattern is 7 scans long, the file 3: scans 3 to 6 "
                      "repeat the file.\n");
    // 5 scans from a file of 3: scans 3 and 4 hold the last value.
    QTest::newRow("longer, its last value held")
        << hand << "hand.csv" << QStringList{"--length", "5", "--fill", "hold"} << 0
        << QByteArray("vk7248-cli: playing the file at 10 kHz: it states no rate (--rate sets "
                      "one)\nvk7248-cli: The pattern is 5 scans long, the file 3: scans 3 to 4 "
                      "hold its last value.\n");
    QTest::newRow("an unknown fill")
        << hand << "hand.csv" << QStringList{"--fill", "pad"} << 1
        << QByteArray("vk7248-cli: --fill takes repeat, hold or zeros\n");
    QTest::newRow("a sigrok session") << QByteArray("<sr>") << "pattern.sr" << QStringList{} << 0
                                      << QByteArray("vk7248-cli: playing the file at 37 kHz, its "
                                                    "own rate\n");
    // 70000 rows of group 1, each value i & 0xFF.
    QByteArray longFile = "G1\n";
    for (int i = 0; i < 70000; ++i)
        longFile += QByteArray::number(i & 0xFF) + '\n';
    // Reading stops at 65536 rows, yet the message still gives the file's full count of 70000.
    // Group 1 alone can play at most 8192 scans, so the pattern is cut to that.
    QTest::newRow("cut to the FIFO: the file's count")
        << longFile << "long.csv" << QStringList{} << 0
        << QByteArray("vk7248-cli: The file holds 70000 scans; only the first 65536 were "
                      "read.\nvk7248-cli: playing the file at 10 kHz: it states no rate (--rate "
                      "sets one)\nvk7248-cli: The file holds 70000 scans; groups 1 can play at "
                      "most 8192, so the pattern is cut to 8192 scans.\n");
}

// A file plays at its own rate or the card's nearest, past its end as
// --fill says, and the tool says which in every case.
void tst_vk7248cli_runCommands::generateFromFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    // Channel 3 (clock source 5) ticks at 10 kHz.
    Tool tool(cardBench().replace(R"("revision": "1.2.3.4",)",
                                  R"("revision": "1.2.3.4", "externalClocks": {"5": 10000},)"));
    const QString path = tool.path(name);
    // The sigrok row's file is made by the tool itself: 50 scans of group 2 at 37 kHz.
    if (file == "<sr>") {
        QCOMPARE(tool.run(QStringList{"acquire"} +
                          card({"--groups", "2", "--scans", "50", "--rate", "37k", "-o", path}))
                     .status,
                 0);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    const Outcome o = tool.run(QStringList{"generate"} + card(QStringList{"--file", path} + words));
    // Usage errors are checked by their start; otherwise all of standard error must match.
    if (status == 1)
        QVERIFY2(o.err.startsWith(err), o.err.constData());
    else
        QCOMPARE(o.err, err);
    QCOMPARE(o.status, status);
}

void tst_vk7248cli_runCommands::signalStopsTheRun_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("Ctrl+C, infinite generation")
        << int(SIGINT) << QStringList{"generate", "1=incremental", "--forever", "--rate", "100k"};
    QTest::newRow("SIGTERM, infinite generation")
        << int(SIGTERM) << QStringList{"generate", "2=aa55", "--forever"};
    // The motherboard clock never ticks here, so the acquisition would not end on its own.
    QTest::newRow("Ctrl+C, acquisition on a silent clock")
        << int(SIGINT) << QStringList{"acquire", "--groups",    "1",  "--scans", "100",
                                      "--clock", "motherboard", "-o", "-"};
    QTest::newRow("SIGHUP (a dropped ssh), infinite generation")
        << int(SIGHUP) << QStringList{"generate", "3=flying1", "--forever"};
}

// Interrupted in the middle of a run: the run is stopped on the card, the
// session closed, and the tool ends by the signal.
void tst_vk7248cli_runCommands::signalStopsTheRun()
{
    QFETCH(int, signalNumber);
    QFETCH(QStringList, words);
    Tool tool;
    // The address and position go right after the command word, ahead of its own options.
    QStringList arguments = words;
    arguments.insert(1, "-a");
    arguments.insert(2, "VXI0::3::INSTR");
    arguments.insert(3, "-c");
    arguments.insert(4, "1");
    tool.start(arguments);
    // The run is on the card once the bench has seen its start.
    QTRY_VERIFY_WITH_TIMEOUT(tool.trace().size() >= 2, 20000);
    // The second traced call, the start, returned 0, so the run is on the card.
    QVERIFY(tool.trace().at(1).contains(" -> 0"));
    QCOMPARE(::kill(pid_t(tool.pid()), signalNumber), 0);
    const Outcome o = tool.finish();
    // Ending by a signal shows as 128 plus its number, for example 130 for SIGINT.
    QCOMPARE(o.status, 128 + signalNumber);
    // A run stopped by a signal prints nothing on standard error.
    QCOMPARE(o.err, QByteArray());

    const QStringList trace = tool.trace();
    // Exactly the open, the start, the stop and the close.
    QCOMPARE(trace.size(), 4);
    QVERIFY(trace[0].startsWith("vk7248_init VXI0::3::INSTR 1 -> session "));
    // The session id is the last word of the init line; the stop and the close must name the same
    // one.
    const QString session = trace[0].section(' ', -1);
    QCOMPARE(trace[2], "vk7248_stopAsyncIO session " + session + " -> 0");
    QCOMPARE(trace[3], "vk7248_close session " + session);
}

void tst_vk7248cli_runCommands::refusedStopStillEnds_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("signalNumber"); // 0: the run ends by its own time
    QTest::addColumn<bool>("twice");       // a second signal soon after the first
    QTest::addColumn<int>("status");
    const QStringList endless{"generate", "1=incremental", "--forever", "--rate", "100k"};
    // 130 is 128 + SIGINT (2); 143 below is 128 + SIGTERM (15).
    QTest::newRow("Ctrl+C, infinite generation") << endless << int(SIGINT) << false << 130;
    QTest::newRow("Ctrl+C twice, infinite generation") << endless << int(SIGINT) << true << 130;
    QTest::newRow("SIGTERM, acquisition on a silent clock")
        << QStringList{"acquire", "--groups",    "1",  "--scans", "100",
                       "--clock", "motherboard", "-o", "-"}
        << int(SIGTERM) << false << 143;
    // A run that ends on its own time still fails at the refused stop: status 3.
    QTest::newRow("the time is up")
        << QStringList{"generate", "2=aa55", "--seconds", "0.2"} << 0 << false << 3;
}

// A card that refuses every stop cannot keep the tool: the stop is tried
// again at every look, and a second later (or at the next signal) the tool
// says the card did not confirm the stop, closes the session and ends:
// status 3, or by the signal that asked.
void tst_vk7248cli_runCommands::refusedStopStillEnds()
{
    QFETCH(QStringList, words);
    QFETCH(int, signalNumber);
    QFETCH(bool, twice);
    QFETCH(int, status);
    // "times": "always" makes every stop fail, however often it is tried.
    Tool tool(cardBench(R"(, "faults": [{"call": "vk7248_stopAsyncIO", "status": "VI_ERROR_TMO",
                                          "times": "always"}])"));
    QStringList arguments = words;
    arguments.insert(1, "-a");
    arguments.insert(2, "VXI0::3::INSTR");
    arguments.insert(3, "-c");
    arguments.insert(4, "1");
    tool.start(arguments);
    QTRY_VERIFY_WITH_TIMEOUT(tool.trace().size() >= 2, 20000);
    if (signalNumber) {
        QCOMPARE(::kill(pid_t(tool.pid()), signalNumber), 0);
        if (twice) {
            QTRY_VERIFY(tool.trace().size() >= 3); // the first stop was refused
            QCOMPARE(::kill(pid_t(tool.pid()), signalNumber), 0);
        }
    }
    const Outcome o = tool.finish();
    QCOMPARE(o.status, status);
    // The refusal is reported once (checked just below), though the stop is tried many times.
    QVERIFY2(o.err.contains("vk7248_stopAsyncIO (d_vi, 0) failed due to"), o.err.constData());
    QVERIFY2(o.err.contains("the card did not confirm the stop"), o.err.constData());
    QCOMPARE(o.err.count("vk7248_stopAsyncIO"), 1);
    const QStringList trace = tool.trace();
    QVERIFY(trace.last().startsWith("vk7248_close session "));
    // The trace counts every try, each of which the bench refused.
    const int stops = trace.filter("vk7248_stopAsyncIO").size();
    // Tried again at every look (one a 16 ms at 100 kHz): a second's worth,
    // or a few when the second signal ended it.
    if (twice)
        QVERIFY2(stops >= 2 && stops < 30, qPrintable(QString::number(stops)));
    else
        QVERIFY2(stops >= 5, qPrintable(QString::number(stops)));
}

void tst_vk7248cli_runCommands::signalDuringASlowOpen_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("info, SIGTERM") << QStringList{"info"} << int(SIGTERM);
    QTest::newRow("read, Ctrl+C") << QStringList{"read"} << int(SIGINT);
    QTest::newRow("generate, SIGHUP")
        << QStringList{"generate", "1=aa55", "--forever"} << int(SIGHUP);
    QTest::newRow("list, Ctrl+C") << QStringList{"list"} << int(SIGINT);
}

// A carrier that takes a minute to open: a signal ends the tool at once, by
// that signal, before the open ever comes back (nothing was opened, so
// nothing is left to close).
void tst_vk7248cli_runCommands::signalDuringASlowOpen()
{
    QFETCH(QStringList, words);
    QFETCH(int, signalNumber);
    // The bench description gets openLatencyMs, so opening the carrier takes 60 s.
    Tool tool(
        cardBench().replace(R"("positions": 2,)", R"("positions": 2, "openLatencyMs": 60000,)"));
    QStringList arguments = words;
    // list looks for cards and takes no address.
    if (words.first() != "list")
        arguments += card();
    tool.start(arguments);
    // The signal is sent only once the tool reports that it handles signals, so the test sees the
    // tool's own handling.
    QTRY_VERIFY_WITH_TIMEOUT(tool.catchesSignals(), 20000);
    QCOMPARE(::kill(pid_t(tool.pid()), signalNumber), 0);
    // 20 s is far below the minute the open would take, so the tool must end without waiting for
    // it.
    const Outcome o = tool.finish(20000);
    QCOMPARE(o.status, 128 + signalNumber);
    // The open never came back, so nothing was traced, not even a close.
    QCOMPARE(tool.trace(), QStringList{});
}

// An acquisition whose read-back the card refuses has no capture to write:
// the file that was there stays as it was, and the tool says why (3).
void tst_vk7248cli_runCommands::unreadCaptureKeepsTheFile()
{
    // The read-back is refused, so the acquisition has no data to write.
    Tool tool(
        cardBench(R"(, "faults": [{"call": "vk7248_readAsyncIO", "status": "VI_ERROR_TMO"}])"));
    const QString path = tool.path("kept.csv");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier capture\n");
    }
    // The earlier file is at the output path before the run.
    const Outcome o = tool.run(QStringList{"acquire"} + card({"--groups", "1", "--scans", "100",
                                                              "--rate", "100k", "-o", path}));
    // Status 3: a driver call failed.
    QCOMPARE(o.status, 3);
    QVERIFY2(o.err.contains("vk7248_readAsyncIO (d_vi, nScans, 1, &nScans, daqBuffer) failed"),
             o.err.constData());
    QVERIFY2(o.err.contains("nothing was written"), o.err.constData());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("an earlier capture\n"));
}

void tst_vk7248cli_runCommands::failingCallsOfTheSessionAreReported_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("callText");
    // A refused close after a read of group 1 still prints the value read (0x3C, checked below).
    QTest::newRow("a close the driver refuses")
        << "vk7248_close" << QStringList{"read", "1"} << "vk7248_close (d_vi)";
    QTest::newRow("a close after a run")
        << "vk7248_close" << QStringList{"generate", "1=aa55", "--once", "--rate", "100k"}
        << "vk7248_close (d_vi)";
    QTest::newRow("the FIFO size of an acquisition")
        << "vk7248_getFifoSize"
        << QStringList{"acquire", "--groups", "1", "--scans", "50", "--rate", "100k", "-o", "-"}
        << "vk7248_getFifoSize(d_vi, &fifoSize)";
    QTest::newRow("the FIFO size of a generation")
        << "vk7248_getFifoSize" << QStringList{"generate", "1=aa55", "--once", "--rate", "100k"}
        << "vk7248_getFifoSize(d_vi, &fifoSize)";
}

// Calls around the work fail too: each is reported with the call and the
// driver's words, and the tool ends with 3 even when the work itself was
// done (its output is still given).
void tst_vk7248cli_runCommands::failingCallsOfTheSessionAreReported()
{
    QFETCH(QString, call);
    QFETCH(QStringList, words);
    QFETCH(QString, callText);
    // The named call is given a VI_ERROR_TMO fault through the bench description.
    Tool tool(cardBench(QStringLiteral(R"(, "faults": [{"call": "%1", "status": "VI_ERROR_TMO"}])")
                            .arg(call)
                            .toLatin1()));
    QStringList arguments = words;
    arguments.insert(1, "-a");
    arguments.insert(2, "VXI0::3::INSTR");
    arguments.insert(3, "-c");
    arguments.insert(4, "1");
    const Outcome o = tool.run(arguments);
    QCOMPARE(o.status, 3);
    QVERIFY2(o.err.contains((callText + " failed due to [").toLatin1()), o.err.constData());
    // Group 1 reads 0x3C, printed before the close failed.
    if (words.first() == "read")
        QCOMPARE(o.out, QByteArray("0x3C\n"));
    // The CSV written before the close still reaches standard output.
    if (words.first() == "acquire")
        QVERIFY(o.out.contains("scan,time_s,G1"));
}

void tst_vk7248cli_runCommands::outputTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::newRow("a file, replaced whole") << "file" << QStringList{"-o", "out.csv"} << 0;
    QTest::newRow("a link: its target replaced, the link kept")
        << "link" << QStringList{"-o", "link.csv"} << 0;
    QTest::newRow("a link to a name not there yet: the name made")
        << "dangling link" << QStringList{"-o", "dangling.vcd"} << 0;
    QTest::newRow("a named pipe: written in place, as the reader reads")
        << "pipe" << QStringList{"-o", "pipe", "--format", "csv"} << 0;
    QTest::newRow("a character device: written in place")
        << "device" << QStringList{"-o", "/dev/null", "--format", "vcd"} << 0;
    QTest::newRow("/dev/stdout: the very descriptor, appending where the shell appends")
        << "appended" << QStringList{"-o", "/dev/stdout", "--format", "csv"} << 0;
    QTest::newRow("standard output as VCD")
        << "stdout" << QStringList{"-o", "-", "--format", "vcd"} << 0;
    QTest::newRow("a folder: refused") << "folder" << QStringList{"-o", "folder.csv"} << 1;
    QTest::newRow("a pipe without a format: refused") << "pipe" << QStringList{"-o", "pipe"} << 1;
    QTest::newRow("an unknown format")
        << "file" << QStringList{"-o", "out.csv", "--format", "txt"} << 1;
}

// -o as the tools people know: files are replaced whole (a new file in the
// old one's place), links followed, pipes and devices written in place and
// left what they are.
void tst_vk7248cli_runCommands::outputTargets()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, words);
    QFETCH(int, status);
    Tool tool;
    // The tool's folder as bytes, for the POSIX calls below; at joins a name to it.
    const QByteArray folder = QFile::encodeName(tool.path(QString()));
    const auto at = [&](const char *name) { return folder + '/' + name; };
    // The old file's inode; a different one afterwards shows that a new file took the name.
    ino_t before = 0;
    struct stat st = {};
    if (kind == "file" || kind == "link") {
        QFile f(tool.path("out.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier capture\n");
        f.close();
        QCOMPARE(::stat(at("out.csv"), &st), 0);
        before = st.st_ino;
        // The link is relative, to out.csv in the same folder.
        if (kind == "link")
            QCOMPARE(::symlink("out.csv", at("link.csv")), 0);
    }
    // The link's target, made.vcd, does not exist yet.
    if (kind == "dangling link")
        QCOMPARE(::symlink("made.vcd", at("dangling.vcd")), 0);
    if (kind == "folder")
        QCOMPARE(::mkdir(at("folder.csv"), 0700), 0);
    if (kind == "appended") {
        QFile f(tool.path("all.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier capture\n");
        f.close();
        // The shell appends standard output to all.csv, so /dev/stdout names a descriptor in
        // append mode.
        tool.redirect = QStringLiteral(">>'%1'").arg(tool.path("all.csv"));
    }
    QByteArray piped;
    std::thread reader;
    if (kind == "pipe") {
        QCOMPARE(::mkfifo(at("pipe"), 0600), 0);
        // The reader is started only when the run should succeed. Its open blocks until a writer
        // opens, so for a refused run join would wait forever.
        if (status == 0)
            reader = std::thread([&piped, path = at("pipe")] {
                // Blocks until the tool opens its end, then reads to the end.
                const int fd = ::open(path.constData(), O_RDONLY);
                char buffer[4096];
                ssize_t n = 0;
                while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                    piped.append(buffer, int(n));
                if (fd >= 0)
                    ::close(fd);
            });
    }
    QStringList arguments =
        QStringList{"acquire"} + card({"--groups", "1", "--scans", "50", "--rate", "100k"}) + words;
    // Relative -o names resolve in the tool's folder.
    tool.workingDirectory = tool.path(QString());
    const Outcome o = tool.run(arguments);
    if (reader.joinable())
        reader.join();
    QVERIFY2(o.status == status, o.err.constData());
    if (status != 0) {
        QVERIFY2(o.err.startsWith("vk7248-cli: "), o.err.constData());
        // The pipe and unknown-format refusals are two lines, the others one.
        QCOMPARE(o.err.count('\n'), kind == "pipe" || words.contains("txt") ? 2 : 1);
        QVERIFY(tool.trace().isEmpty()); // refused before the card was opened
        if (kind == "pipe") {
            QCOMPARE(::lstat(at("pipe"), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        }
        return;
    }
    QCOMPARE(o.err, QByteArray());
    // True only when the file reads back with the 50 scans asked for.
    const auto loads = [](const QString &path) {
        vk7248fp_loadedPattern loaded;
        QString error;
        return vk7248fp_patternFile::load(path, &loaded, &error) && loaded.scans == 50;
    };
    if (kind == "file" || kind == "link") {
        QVERIFY(loads(tool.path("out.csv")));
        QCOMPARE(::stat(at("out.csv"), &st), 0);
        QVERIFY(st.st_ino != before); // a new file took the old one's name
        if (kind == "link") {
            QCOMPARE(::lstat(at("link.csv"), &st), 0);
            QVERIFY(S_ISLNK(st.st_mode));
        }
        // filter matches any name containing "out.csv", so a leftover temporary beside it would
        // make this 2.
        QCOMPARE(QDir(tool.path(QString())).entryList(QDir::Files).filter("out.csv").size(), 1);
    } else if (kind == "dangling link") {
        QVERIFY(loads(tool.path("made.vcd")));
        QCOMPARE(::lstat(at("dangling.vcd"), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
    } else if (kind == "pipe") {
        // The comment line, then the header, then scan 0 of group 1.
        QVERIFY(piped.contains("\nscan,time_s,G1\n0,0,0x3C\n"));
        // 52 lines: the comment, the header and the 50 scans.
        QCOMPARE(piped.count('\n'), 52);
        QCOMPARE(::lstat(at("pipe"), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    } else if (kind == "device") {
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    } else if (kind == "appended") {
        QFile f(tool.path("all.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QVERIFY(all.startsWith("an earlier capture\n# vk7248-cli"));
        // The earlier line plus the 52 of the capture: appended, not replaced.
        QCOMPARE(all.count('\n'), 53);
    } else if (kind == "stdout") {
        QVERIFY(o.out.startsWith("$date"));
        QVERIFY(o.out.contains("$var wire 1 "));
    }
}

void tst_vk7248cli_runCommands::timeouts_data()
{
    QTest::addColumn<QByteArray>("bench");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("calls"); // what the trace shows, in order
    // The open of the carrier takes a minute, far past the 400 ms limits.
    const QByteArray slowOpen =
        cardBench().replace(R"("positions": 2,)", R"("positions": 2, "openLatencyMs": 60000,)");
    QTest::newRow("an acquisition on a clock that never ticks")
        << cardBench()
        << QStringList{"acquire",  "--groups",  "1",     "--scans", "100",     "--clock",
                       "channel2", "--timeout", "400ms", "-o",      "kept.csv"}
        << QByteArray("vk7248-cli: timed out after 400 ms with 0 of 100 scans acquired; the "
                      "run was stopped and nothing was written\n")
        << QStringList{"vk7248_init", "vk7248_startPatternAcq", "vk7248_stopAsyncIO",
                       "vk7248_close"};
    QTest::newRow("a generation once on a clock that never ticks")
        << cardBench()
        << QStringList{"generate", "2=aa55", "--once", "--clock", "motherboard", "--timeout", "0.4"}
        << QByteArray("vk7248-cli: timed out after 400 ms with 0 of 20 scans played; the run "
                      "was stopped\n")
        << QStringList{"vk7248_init", "vk7248_startPatternGen", "vk7248_stopAsyncIO",
                       "vk7248_close"};
    QTest::newRow("a generation longer than the limit")
        << cardBench() << QStringList{"generate", "2=aa55", "--seconds", "30", "--timeout", "400ms"}
        << QByteArray("vk7248-cli: timed out after 400 ms with ")
        << QStringList{"vk7248_init", "vk7248_startPatternGen", "vk7248_stopAsyncIO",
                       "vk7248_close"};
    QTest::newRow("an open that takes longer: ends at once")
        << slowOpen << QStringList{"read", "--timeout", "400ms"}
        << QByteArray("vk7248-cli: timed out after 400 ms while FC 1 on VXI0::3::INSTR was "
                      "opening\n")
        << QStringList{};
    QTest::newRow("a search that takes longer: ends at once")
        << slowOpen << QStringList{"list", "--timeout", "400ms"}
        << QByteArray("vk7248-cli: timed out after 400 ms while searching for cards\n")
        << QStringList{};
    // pipe.csv is a named pipe with no reader, so the tool times out waiting to open it, before
    // the card.
    QTest::newRow("a pipe nobody reads: the card is never opened")
        << cardBench() << QStringList{"acquire",   "--groups", "1",  "--scans", "10",
                                      "--timeout", "400ms",    "-o", "pipe.csv"}
        << QByteArray("vk7248-cli: timed out after 400 ms waiting for a reader of \"")
        << QStringList{};
}

// Nothing waits forever: at the limit a run is stopped on the card and the
// session closed (an open or a search in the driver's hands ends the tool
// at once), and the tool ends with 5, in plain words or as JSON.
void tst_vk7248cli_runCommands::timeouts()
{
    QFETCH(QByteArray, bench);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, calls);
    // Each row runs twice, once in plain words and once with --json, each in a fresh folder.
    for (const bool json : {false, true}) {
        Tool tool(bench);
        QFile kept(tool.path("kept.csv"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("an earlier capture\n");
        kept.close();
        // The named pipe is made in every folder; only the row that writes to pipe.csv uses it.
        QCOMPARE(::mkfifo(QFile::encodeName(tool.path("pipe.csv")).constData(), 0600), 0);
        QStringList words = arguments;
        // Relative .csv names become paths in this run's folder.
        for (QString &w : words)
            if (w.endsWith(".csv"))
                w = tool.path(w);
        if (words.first() != "list")
            words += card();
        if (json)
            words << "--json";
        QElapsedTimer clock;
        clock.start();
        const Outcome o = tool.run(words);
        const qint64 ms = clock.elapsed();
        QCOMPARE(o.status, 5);
        // At least the 400 ms limit. The 20 s bound also shows that the minute-long open was not
        // waited out.
        QVERIFY2(ms >= 400 && ms < 20000, qPrintable(QString::number(ms)));
        QCOMPARE(o.out, QByteArray());
        if (json) {
            // With --json the error is an object whose text lacks the prefix and the newline, so
            // they are added before comparing.
            const QJsonObject e = QJsonDocument::fromJson(o.err).object().value("error").toObject();
            QCOMPARE(e.value("exit").toInt(), 5);
            QVERIFY(("vk7248-cli: " + e.value("text").toString().toUtf8() + "\n").startsWith(err));
        } else {
            QVERIFY2(o.err.startsWith(err), o.err.constData());
        }
        QStringList seen;
        // Only the call names, the first word of each traced line, are compared.
        for (const QString &line : tool.trace())
            seen << line.section(' ', 0, 0);
        QCOMPARE(seen, calls);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // A timed-out run leaves the earlier file as it was.
        QCOMPARE(kept.readAll(), QByteArray("an earlier capture\n"));
        kept.close();
    }
}

// On a terminal the run's progress is one line drawn over itself, with the
// scans of the total and the time left, never leaving a character of a
// longer line behind, and cleared before each message and at the end.
void tst_vk7248cli_runCommands::progressOnATerminal()
{
    // A pseudo-terminal: the tool's standard error goes to its slave side, so the tool sees a
    // terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString terminal = QString::fromLatin1(::ptsname(master));
    // Non-blocking, so drain returns as soon as nothing is pending.
    QVERIFY(::fcntl(master, F_SETFL, O_NONBLOCK) == 0);
    QByteArray screenBytes;
    const auto drain = [&] {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            screenBytes.append(buffer, int(n));
    };

    // A card that refuses the stop: its reports come while the line shows.
    Tool tool(cardBench(R"(, "faults": [{"call": "vk7248_stopAsyncIO", "status": "VI_ERROR_TMO",
                                          "times": "always"}])"));
    tool.standardErrorFile = terminal;
    QProcess *p =
        tool.start(QStringList{"generate"} + card({"1=aa55", "--seconds", "1", "--rate", "10k"}));
    QVERIFY(p->waitForStarted(30000));
    // Draining while the tool runs keeps it from blocking on a full terminal buffer.
    while (!p->waitForFinished(50))
        drain();
    drain();
    ::close(master);
    // 3: the refused stop.
    QCOMPARE(p->exitCode(), 3);

    // What a terminal shows, line by line.
    QStringList finished;
    QString line;
    int column = 0;
    // The text of each redraw, in order.
    QStringList drawn;
    QString segment;
    // Only text after a carriage return is a redraw; text started after a newline is not checked.
    bool checkSegment = false;
    // At each carriage return, the text since the last one must be all the line shows.
    const auto endSegment = [&] {
        // Each redraw leaves exactly its own text on the line.
        if (checkSegment && !segment.trimmed().isEmpty())
            drawn << segment.trimmed();
        if (checkSegment && !segment.trimmed().isEmpty())
            QCOMPARE(line.trimmed(), segment.trimmed());
        segment.clear();
    };
    for (const char c : screenBytes) {
        if (c == '\r') {
            endSegment();
            checkSegment = true;
            column = 0;
            continue;
        }
        // A newline ends the line as it stands; it is kept as a finished line.
        if (c == '\n') {
            checkSegment = false;
            segment.clear();
            finished << line;
            line.clear();
            column = 0;
            continue;
        }
        segment += QLatin1Char(c);
        if (column == line.size())
            line += QLatin1Char(c);
        else
            line[column] = QLatin1Char(c);
        ++column;
    }
    endSegment();
    // clear blanked the last drawing, so the line is empty at the end.
    QVERIFY2(line.trimmed().isEmpty(), qPrintable(line)); // cleared at the end
    // At least three drawings over the one-second run.
    QVERIFY2(drawn.size() >= 3, qPrintable(QString::fromLatin1(screenBytes)));
    // 1 s at 10 kHz is 10000 scans, with a state word and a time in tenths.
    QVERIFY2(drawn.first().contains(
                 QRegularExpression("^\\d+ of 10000 scans, [A-Za-z-]+, \\d\\.\\d s left$")),
             qPrintable(drawn.first()));
    // The messages, whole, on lines of their own.
    QCOMPARE(finished.size(), 2);
    // The refusal first, then the note that the stop was not confirmed.
    QVERIFY2(finished[0].startsWith("vk7248-cli: vk7248_stopAsyncIO (d_vi, 0) failed due to"),
             qPrintable(finished[0]));
    QVERIFY2(finished[1].startsWith("vk7248-cli: the card did not confirm the stop"),
             qPrintable(finished[1]));
}

// --seconds counts from the card's start: a card whose every call takes
// 100 ms starts playing three calls after the run begins, and still plays
// for the whole time asked.
void tst_vk7248cli_runCommands::secondsCountFromTheCardsStart()
{
    // The bench in this process, driven directly, with the commands run here instead of through
    // the executable.
    simbench::SimBench &bench = simbench::SimBench::instance();
    std::string error;
    // callLatencyUs of 100000 makes every call take 100 ms.
    QVERIFY2(bench.loadJson(
                 cardBench()
                     .replace(R"("positions": 2,)", R"("positions": 2, "callLatencyUs": 100000,)")
                     .toStdString(),
                 &error),
             error.c_str());
    bench.useRealClock();
    vk7248cli_signals interrupts;
    // Temporary files take the command's output and messages.
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    vk7248cli_runCommands runs(out, err, &interrupts);
    // An argument list with the program's name first, as the executable would get it.
    const int status = runs.generate(QStringList{"vk7248-cli", "generate"} +
                                     card({"1=aa55", "--seconds", "0.3", "--rate", "10k"}));
    std::fclose(out);
    std::fclose(err);
    QCOMPARE(status, 0);
    const size_t played = bench.recordedOutput("VXI0::3::INSTR", 1, 1).size();
    // 0.3 s at 10 kHz is 3000 scans. Counting from the run's start, the 300 ms of the first three
    // calls would leave fewer.
    QVERIFY2(played >= 3000, qPrintable(QString::number(played)));
}

void tst_vk7248cli_runCommands::record_data()
{
    QTest::addColumn<QByteArray>("bench"); // extra members of the bench file
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("scans");    // in the file, after the trigger scan with one
    QTest::addColumn<int>("trigger");  // group 5's value at the trigger; -1: none
    QTest::addColumn<QString>("said"); // in the file's last lines; empty: nothing
    // Exactly 50000 scans, with no trigger.
    QTest::newRow("50000 scans to VCD")
        << QByteArray() << QStringList{"--scans", "50000", "-o", "rec.vcd"} << 0 << 50000 << -1
        << QString();
    // 0.5 s at 100 kHz is 50000 scans.
    QTest::newRow("half a second of the card's time to CSV")
        << QByteArray() << QStringList{"--seconds", "0.5", "-o", "rec.csv"} << 0 << 50000 << -1
        << QString();
    // 201 scans: the trigger scan and the 200 after it, plus up to 100 before.
    QTest::newRow("a trigger, 100 scans before and 200 after")
        << QByteArray() << QStringList{"--trigger",     "G5=0x80", "--pretrigger", "100",
                                       "--posttrigger", "200",     "-o",           "rec.vcd"}
        << 0 << 201 << 0x80 << "Trigger: scan ";
    // Group 5's bit 7 first rises when the count reaches 0x80. The trigger is scan 0, and nothing
    // is kept before it.
    QTest::newRow("an edge, nothing before it")
        << QByteArray()
        << QStringList{"--trigger", "rising G5_CH8", "--posttrigger", "10", "-o", "rec.csv"} << 0
        << 11 << 0x80 << "Trigger: scan 0.";
    // A FIFO of 1024 words, 512 scans of two pairs (5 ms at 100 kHz), and
    // 300 ms a call: the card fills it before the first look.
    QTest::newRow("an overrun keeps what came")
        << QByteArray(R"("callLatencyUs": 300000, )")
        << QStringList{"--seconds", "5", "-o", "rec.vcd"} << 4 << 512 << -1 << "FIFO overrun";
}

// Recordings through the real tool, at 100 kHz of groups 1 and 5 (group 5
// counts once a scan): the file holds exactly the scans asked for, each one
// more than the last, the trigger and an overrun said at its end.
void tst_vk7248cli_runCommands::record()
{
    QFETCH(QByteArray, bench);
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(int, scans);
    QFETCH(int, trigger);
    QFETCH(QString, said);
    QByteArray description = cardBench();
    if (!bench.isEmpty())
        description.replace(R"("positions": 2,)", R"("positions": 2, )" + bench);
    // Only the overrun row gets the small FIFO of 1024 words.
    if (status == 4)
        description.replace(R"("revision": "1.2.3.4",)",
                            R"("revision": "1.2.3.4", "fifoSize": 1024,)");
    Tool tool(description);
    QStringList arguments = QStringList{"record"} + card({"--groups", "1,5", "--rate", "100k"});
    // rec.* names become paths in the tool's folder.
    for (QString w : words)
        arguments << (w.startsWith("rec.") ? tool.path(w) : w);
    const Outcome o = tool.run(arguments);
    QCOMPARE(o.status, status);
    if (status == 4)
        QVERIFY2(o.err.contains("vk7248-cli: FIFO overrun"), o.err.constData());
    else
        QCOMPARE(o.err, QByteArray());
    // The last word of the row is always the file's name.
    const QString path = tool.path(words.last());
    vk7248fp_loadedPattern loaded;
    QString error;
    QVERIFY2(vk7248fp_patternFile::load(path, &loaded, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    if (!said.isEmpty())
        QVERIFY2(text.right(400).contains(said.toLatin1()), text.right(400).constData());
    // Where the trigger fired: at most the pre-trigger scans into the file.
    int at = 0;
    if (trigger >= 0) {
        const int i = text.lastIndexOf("Trigger: scan ");
        // After "Trigger: scan " (14 characters), the integer part before the dot is the trigger's
        // scan.
        at = text.mid(i + 14, 12).split('.').first().toInt();
        QVERIFY(at <= 100);
    }
    // The scans before the trigger plus those the row expects from it on.
    QCOMPARE(loaded.scans, at + scans);
    // 0x11: groups 1 and 5.
    QCOMPARE(loaded.groupMask, 0x11);
    QCOMPARE(loaded.scanRateHz.value_or(0), 100000.0);
    // values[4] is group 5.
    const std::vector<uint8_t> &g5 = loaded.values[4];
    if (trigger >= 0)
        QCOMPARE(int(g5[size_t(at)]), trigger);
    // Each scan one more than the last: a single lost or repeated scan fails.
    for (int i = 1; i < loaded.scans; ++i)
        QCOMPARE(int(g5[size_t(i)]), (g5[size_t(i) - 1] + 1) & 0xFF);
    const QStringList trace = tool.trace();
    QVERIFY(trace.last().startsWith("vk7248_close session "));
}

// Until Ctrl+C: the run stops, the file is complete (its last time stamp
// says where the next scan would begin), the session closed, and the tool
// ends by the signal.
void tst_vk7248cli_runCommands::recordUntilCtrlC()
{
    Tool tool;
    const QString path = tool.path("long.vcd");
    tool.start(QStringList{"record"} + card({"--groups", "1,3,5", "--rate", "100k", "-o", path}));
    QTRY_VERIFY_WITH_TIMEOUT(tool.trace().size() >= 2, 20000);
    // Group 5 changes in every scan, some 20 bytes each: well past a FIFO.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 300000, 20000);
    QCOMPARE(::kill(pid_t(tool.pid()), SIGINT), 0);
    const Outcome o = tool.finish();
    QCOMPARE(o.status, 130);
    QCOMPARE(o.err, QByteArray());
    vk7248fp_loadedPattern loaded;
    QString error;
    QVERIFY2(vk7248fp_patternFile::load(path, &loaded, &error), qPrintable(error));
    // More than a third of the 16384 words of the FIFO: the run went on past one FIFO.
    QVERIFY(loaded.fileScans > 16384 / 3);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The last line is a time stamp, where the next scan would begin.
    QVERIFY(f.readAll().trimmed().split('\n').last().startsWith('#'));
    const QStringList trace = tool.trace();
    QVERIFY(trace[trace.size() - 2].startsWith("vk7248_stopAsyncIO session "));
    QVERIFY(trace.last().startsWith("vk7248_close session "));
}

void tst_vk7248cli_runCommands::recordUsage_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("a sigrok session") << QStringList{"--groups", "1", "-o", "x.sr"}
                                      << QByteArray("vk7248-cli: a recording is written as it "
                                                    "comes, as VCD or CSV");
    QTest::newRow("a trigger on a group not recorded")
        << QStringList{"--groups", "1", "--trigger", "G2=1", "-o", "-"}
        << QByteArray("vk7248-cli: --trigger looks at groups the recording does not hold");
    // 0x300 does not fit in a byte, so there is no value to wait for.
    QTest::newRow("a trigger that is none")
        << QStringList{"--groups", "1", "--trigger", "G1=0x300", "-o", "-"}
        << QByteArray("vk7248-cli: --trigger: ");
    QTest::newRow("pre-trigger scans without a trigger")
        << QStringList{"--groups", "1", "--pretrigger", "10", "-o", "-"}
        << QByteArray("vk7248-cli: --pretrigger and --posttrigger need --trigger");
    // Two pairs allow at most 8192 scans in the FIFO, fewer than 9000.
    QTest::newRow("more before the trigger than the FIFO holds")
        << QStringList{"--groups", "1,3", "--trigger", "G1=1", "--pretrigger", "9000", "-o", "-"}
        << QByteArray("vk7248-cli: --pretrigger needs at most 8192 scans");
}

void tst_vk7248cli_runCommands::recordUsage()
{
    QFETCH(QStringList, words);
    QFETCH(QByteArray, err);
    Tool tool;
    const Outcome o = tool.run(QStringList{"record"} + card(words));
    // Status 1, with nothing on standard output.
    QCOMPARE(o.status, 1);
    QVERIFY2(o.err.startsWith(err), o.err.constData());
    QCOMPARE(o.out, QByteArray());
}

QTEST_GUILESS_MAIN(tst_vk7248cli_runCommands)
#include "tst_vk7248cli_runCommands.moc"
