// Every command-line example of the README runs as written, in order, on the
// built-in bench (a state of its own, in a folder of its own), and does what
// its comment says. The examples are read from the README itself, so the two
// cannot drift apart: an example without a claim here, or a claim without
// its example, fails.
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

struct Result {
    int status = -1; // 128 + signal when a signal ended it
    QByteArray out;
    QByteArray err;
    qint64 ms = 0;
    QString folder;
};

// A shell of its own process group, so that Ctrl+C reaches the whole line,
// as a terminal's does.
class LineProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

// The README's section on the tool: its indented lines that start with the
// tool's name, as a shell would read them (the comment included).
QStringList examples()
{
    QFile readme(QStringLiteral(VK7248CLI_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    bool inSection = false;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split('\n')) {
        if (line.startsWith('#')) {
            inSection = line.startsWith(QStringLiteral("### `vk7248-cli`"));
            continue;
        }
        if (inSection && line.startsWith(QStringLiteral("    vk7248-cli ")))
            found << line.mid(4);
    }
    return found;
}

// The example without its comment.
QString commandOf(const QString &example)
{
    return example.section(QRegularExpression(QStringLiteral("\\s#(\\s|$)")), 0, 0).trimmed();
}

QList<QList<QByteArray>> csvRows(const QByteArray &out)
{
    QList<QList<QByteArray>> rows;
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            rows << line.split(',');
    return rows;
}

QStringList traceLines(const QString &folder)
{
    QFile f(folder + QStringLiteral("/trace.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// What each example's comment says, as a check of its result. A pattern
// matches the example's command (without its comment).
struct Claim {
    QString pattern;
    std::function<void(const Result &)> check;
};

void checkList(const Result &r)
{
    QCOMPARE(r.status, 0);
    const QStringList rows = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.first(), QString("descriptor\tcarrier\tposition\tmodel\tselectable"));
    QCOMPARE(rows.filter(QRegularExpression("\tyes$")).size(), 3);
    QCOMPARE(rows.filter(QRegularExpression("\tno$")).size(), 1);
}

const QList<Claim> claims = {
    {"^vk7248-cli list$", checkList},
    {"^vk7248-cli list --json$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         const QJsonArray cards = QJsonDocument::fromJson(r.out).array();
         QCOMPARE(cards.size(), 4);
         int selectable = 0;
         for (const QJsonValue &c : cards)
             selectable += c.toObject().value("selectable").toBool() ? 1 : 0;
         QCOMPARE(selectable, 3);
     }},
    {"^vk7248-cli info ",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         for (const char *row : {"serial number    ", "revision         ", "model            ",
                                 "driver revision  ", "FIFO size        16384 words"})
             QVERIFY2(r.out.contains(row), row);
     }},
    {"^vk7248-cli dir .* 2 out$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.out, QByteArray());
     }},
    {"^vk7248-cli dir -a \\S+ -c 1$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.out, QByteArray("1 in\n2 out\n3 in\n4 in\n5 in\n6 in\n"));
     }},
    {"^vk7248-cli write .* 2=0x81$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.err, QByteArray());
     }},
    {"^vk7248-cli write .*--set-output",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.err, QByteArray());
     }},
    {"^vk7248-cli read .* 2 4 5$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.out, QByteArray("0x81\n0xFF\n0x0A\n"));
     }},
    {"^vk7248-cli read .*--json$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         const QJsonObject o = QJsonDocument::fromJson(r.out).object();
         QCOMPARE(o.size(), 6);
         QCOMPARE(o.value("2").toInt(), 0x81);
         QCOMPARE(o.value("5").toInt(), 10);
         // Wired to group 5, group 6 reads what group 5 drives.
         QCOMPARE(o.value("6").toInt(), 10);
     }},
    {"^vk7248-cli log ",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         const QList<QList<QByteArray>> rows = csvRows(r.out);
         QCOMPARE(rows.size(), 6);
         QCOMPARE(rows[0].join(','), QByteArray("reading,time_s,utc,G1,G6"));
         for (int i = 1; i < rows.size(); ++i)
             QVERIFY(rows[i][1].toDouble() >= rows[i][0].toInt() * 0.001);
     }},
    {"^vk7248-cli wait .*G1=0x80/0x80",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         const QRegularExpressionMatch m =
             QRegularExpression("^G1=0x([0-9A-F]{2}) after (\\S+) s\n$")
                 .match(QString::fromLatin1(r.out));
         QVERIFY2(m.hasMatch(), r.out.constData());
         QVERIFY(m.captured(1).toInt(nullptr, 16) >= 0x80);
     }},
    {"^vk7248-cli wait .*G3=0x00",
     [](const Result &r) {
         QCOMPARE(r.status, 5);
         QVERIFY2(r.err.startsWith("vk7248-cli: timed out after 500 ms: G3=0x"), r.err.constData());
     }},
    {"^vk7248-cli acquire .*-o capture.vcd$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QFile f(r.folder + "/capture.vcd");
         QVERIFY(f.open(QIODevice::ReadOnly));
         // 1.2000005 us a scan: 120 units of 10 ns, each scan's time rounded.
         QVERIFY(f.readAll().contains("$timescale 10 ns $end"));
         vk7248fp_loadedPattern loaded;
         QString error;
         QVERIFY2(vk7248fp_patternFile::load(f.fileName(), &loaded, &error), qPrintable(error));
         QCOMPARE(loaded.scans, 4096);
         QCOMPARE(loaded.groupMask, 0x05);
     }},
    {"^vk7248-cli acquire .*--groups 5,6 .*-o -$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         const QList<QList<QByteArray>> rows = csvRows(r.out);
         QCOMPARE(rows.size(), 21);
         QCOMPARE(rows[0].join(','), QByteArray("scan,time_s,G5,G6"));
         for (int i = 1; i < rows.size(); ++i)
             QCOMPARE(rows[i][3], rows[i][2]);
     }},
    {"^vk7248-cli acquire .*--clock channel2 --timeout 2s",
     [](const Result &r) {
         QCOMPARE(r.status, 5);
         QCOMPARE(r.out, QByteArray());
         QVERIFY2(r.err.startsWith("vk7248-cli: timed out after 2 s with 0 of 100 scans"),
                  r.err.constData());
         QVERIFY(r.ms >= 2000);
     }},
    {"^vk7248-cli acquire .*--format vcd -o - \\| gzip > capture.vcd.gz$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QProcess gunzip;
         gunzip.start("gzip", {"-dc", r.folder + "/capture.vcd.gz"});
         QVERIFY(gunzip.waitForFinished(30000));
         QVERIFY(gunzip.readAllStandardOutput().startsWith("$date"));
     }},
    {"^vk7248-cli generate .*--file capture.vcd --once$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.err, QByteArray("vk7248-cli: playing the file at 833.333 kHz, its own rate\n"));
         const QStringList trace = traceLines(r.folder);
         QVERIFY(trace[trace.size() - 2].startsWith("vk7248_startPatternGen session "));
     }},
    {"^vk7248-cli generate .* --seconds 2$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.err, QByteArray());
         QVERIFY(r.ms >= 2000);
     }},
    {"^vk7248-cli acquire .*-o capture.sr$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         vk7248fp_loadedPattern p;
         QString error;
         QVERIFY2(vk7248fp_patternFile::load(r.folder + "/capture.sr", &p, &error),
                  qPrintable(error));
         QCOMPARE(p.scans, 1000);
         QCOMPARE(p.scanRateHz.value_or(0), 37000.0);
     }},
    {"^vk7248-cli generate .*--file capture.sr .*--fill hold",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QVERIFY2(r.err.contains("playing the file at 37 kHz, its own rate"), r.err.constData());
         QVERIFY2(r.err.contains("scans 1000 to 3999 hold its last value"), r.err.constData());
     }},
    {"^vk7248-cli measure capture.vcd",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         // Group 1 counts every 100 us: channel 3 has a period of 800 us.
         QVERIFY2(r.out.startsWith("G1_CH3, scans 0 to 4095\n"), r.out.constData());
         for (const char *row :
              {"Rising edges    ", "Period          ", "Frequency       1.2", "Duty cycle      "})
             QVERIFY2(r.out.contains(row), r.out.constData());
     }},
    {"^vk7248-cli record .*--seconds 2 -o recording.vcd$",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         QCOMPARE(r.err, QByteArray());
         QFile f(r.folder + "/recording.vcd");
         QVERIFY(f.open(QIODevice::ReadOnly));
         // 2 s at 100 kHz: the last time stamp, where the next scan would
         // begin, is 2 s in (units of 10 us).
         QVERIFY(f.readAll().trimmed().endsWith("#200000"));
     }},
    {"^vk7248-cli record .*--trigger",
     [](const Result &r) {
         QCOMPARE(r.status, 0);
         vk7248fp_loadedPattern p;
         QString error;
         QVERIFY2(vk7248fp_patternFile::load(r.folder + "/triggered.csv", &p, &error),
                  qPrintable(error));
         // Group 1 counts every 100 us: bit 7 rises at most 25.6 ms in.
         QVERIFY(p.scans > 1000 && p.scans <= 1101);
         QFile f(r.folder + "/triggered.csv");
         QVERIFY(f.open(QIODevice::ReadOnly));
         QVERIFY(f.readAll().contains("# Trigger: scan "));
     }},
    {"^vk7248-cli generate .*--forever$",
     [](const Result &r) {
         // Stopped by Ctrl+C, as its comment says: the run stopped on the
         // card, the session closed, the tool ended by the signal.
         QCOMPARE(r.status, 130);
         const QStringList trace = traceLines(r.folder);
         QVERIFY(trace.size() >= 4);
         QVERIFY(trace[trace.size() - 2].startsWith("vk7248_stopAsyncIO session "));
         QVERIFY(trace.last().startsWith("vk7248_close session "));
     }},
};

} // namespace

class tst_vk7248cli_readmeExamples : public QObject
{
    Q_OBJECT

private slots:
    void everyExampleHasItsClaim();
    void examplesRunAsWritten();
};

void tst_vk7248cli_readmeExamples::everyExampleHasItsClaim()
{
    const QStringList lines = examples();
    QVERIFY(lines.size() >= 10);
    QSet<int> used;
    for (const QString &line : lines) {
        QList<int> matching;
        for (int c = 0; c < claims.size(); ++c)
            if (QRegularExpression(claims[c].pattern).match(commandOf(line)).hasMatch())
                matching << c;
        QVERIFY2(matching.size() == 1,
                 qPrintable(QStringLiteral("%1 claims for: %2").arg(matching.size()).arg(line)));
        used << matching.first();
    }
    for (int c = 0; c < claims.size(); ++c)
        QVERIFY2(used.contains(c), qPrintable("no example for " + claims[c].pattern));
}

void tst_vk7248cli_readmeExamples::examplesRunAsWritten()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH",
               QFileInfo(QStringLiteral(VK7248CLI_PATH)).absolutePath() + ':' + env.value("PATH"));
    // The built-in bench, with cards that remember from one example to the
    // next, as a user's would, in a state of this test's own.
    env.remove("SFP_BENCH_FILE");
    env.insert("SFP_BENCH_STATE", folder.filePath("state.json"));
    env.insert("SFP_BENCH_TRACE", folder.filePath("trace.txt"));

    for (const QString &line : examples()) {
        const QString command = commandOf(line);
        LineProcess shell;
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(folder.path());
        const int traced = traceLines(folder.path()).size();
        QElapsedTimer clock;
        clock.start();
        // As a user's shell runs it (bash runs a lone command in its own
        // place, so Ctrl+C reaches the tool as from a terminal).
        shell.start("bash", {"-c", line});
        QVERIFY2(shell.waitForStarted(30000), qPrintable(line));
        if (line.contains("until Ctrl+C")) {
            // Once the card plays, the user presses Ctrl+C.
            QTRY_VERIFY_WITH_TIMEOUT(
                traceLines(folder.path()).mid(traced).join('\n').contains("vk7248_start"), 30000);
            QCOMPARE(::kill(-pid_t(shell.processId()), SIGINT), 0);
        }
        QVERIFY2(shell.waitForFinished(60000), qPrintable(line));
        Result r;
        r.status =
            shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : 128 + shell.exitCode();
        r.out = shell.readAllStandardOutput();
        r.err = shell.readAllStandardError();
        r.ms = clock.elapsed();
        r.folder = folder.path();
        for (const Claim &claim : claims) {
            if (!QRegularExpression(claim.pattern).match(command).hasMatch())
                continue;
            claim.check(r);
            if (QTest::currentTestFailed()) {
                qWarning("%s\nstatus %d\nout: %s\nerr: %s", qPrintable(line), r.status,
                         r.out.left(600).constData(), r.err.constData());
                return;
            }
        }
    }
}

QTEST_GUILESS_MAIN(tst_vk7248cli_readmeExamples)
#include "tst_vk7248cli_readmeExamples.moc"
