// The card tool's measure command through the real executable: capture
// files the panel writes, measured channel by channel as the panel's table
// measures them, as text and as JSON, and the statuses of what it refuses.
#include "CliTestSupport.h"
#include "vk7248fp_capture.h"
#include "vk7248fp_captureFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

using namespace clitest;

namespace {

// Groups 2 and 5, 200 scans: channel 1 of group 2 is a clock of 8 scans at
// 1 for 3 (rising where scans 8, 16, ... begin), channel 8 of group 5 one
// pulse from scan 50 to 59, every other channel 0.
QByteArray captureFile(vk7248fp_captureFile::Format format, double rate)
{
    // Two words per scan, groups in mask order: word 2s is group 2 and word 2s+1 is group 5 for
    // scan s, so 200 scans need 400 words.
    std::vector<uint16_t> words(400);
    for (int s = 0; s < 200; ++s) {
        // Scans 0 to 2 of every 8 are high. That gives rising edges at 8, 16, ... 192 (24 of them;
        // scan 0 starts high and is no edge) and falling edges at 3, 11, ... 195 (25 of them).
        words[size_t(2 * s)] = s % 8 < 3 ? 0x01 : 0x00;
        // Bit 7 is channel 8, high for scans 50 to 59. At 10 kHz those 10 scans are the 1.000 ms
        // width the pulse row expects.
        words[size_t(2 * s + 1)] = s >= 50 && s < 60 ? 0x80 : 0x00;
    }
    vk7248fp_capture capture;
    capture.buffer = words.data();
    capture.scans = 200;
    // Bits 1 and 4 select groups 2 and 5, as in parse::groupList, where group n is bit n-1.
    capture.groupMask = 0x12;
    capture.scanRateHz = rate;
    // With no rate, code 3 is used, the code parse::clockSource gives "channel1". The measure
    // command then reports times in scans rather than seconds.
    capture.clockSource = rate > 0.0 ? 1 : 3;
    capture.demo = true;
    capture.software = QStringLiteral("test");
    // The whole capture is written, scans 0 to 199, which the header line of every text row
    // repeats.
    return vk7248fp_captureFile::write(format, capture, 0, 200);
}

// If the file cannot be opened, nothing is written but the path is still returned. The run that
// follows then fails on a missing file instead of the test stopping here.
QString writeFile(Tool &tool, const QString &name, const QByteArray &bytes)
{
    const QString path = tool.path(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

class tst_vk7248cli_measureCommand : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void json();
    void everyChannel();
    void refuses_data();
    void refuses();
};

void tst_vk7248cli_measureCommand::text_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QStringList>("lines");

    // At 10 kHz a scan is 100 us. The period of 8 scans is 800 us, or 1.250 kHz; the high of 3
    // scans is 300 us, the low of 5 scans 500 us, and duty 3/8 = 37.5 %.
    QTest::newRow("a clock in a VCD at 10 kHz")
        << "clock.vcd" << 1e4 << "G2_CH1"
        << QStringList{"G2_CH1, scans 0 to 199",
                       "Quantity        Mean            Min             Max",
                       "Rising edges    24",
                       "Falling edges   25",
                       "Period          800.0 us        800.0 us        800.0 us",
                       "Frequency       1.250 kHz       1.250 kHz       1.250 kHz",
                       "Positive width  300.0 us        300.0 us        300.0 us",
                       "Negative width  500.0 us        500.0 us        500.0 us",
                       "Duty cycle      37.5 %"};
    // A single pulse has one rising and one falling edge but no full period, so period, frequency,
    // negative width and duty are shown as "-". The lower-case channel is printed upper-cased.
    QTest::newRow("a pulse in a CSV, channel in lower case")
        << "pulse.csv" << 1e4 << "g5_ch8"
        << QStringList{"G5_CH8, scans 0 to 199",
                       "Quantity        Mean            Min             Max",
                       "Rising edges    1",
                       "Falling edges   1",
                       "Period          -               -               -",
                       "Frequency       -               -               -",
                       "Positive width  1.000 ms        1.000 ms        1.000 ms",
                       "Negative width  -               -               -",
                       "Duty cycle      -"};
    // With rate 0 the same clock is reported in scans, and frequency has no unit to be given in,
    // so it stays "-". Duty is a ratio of scans and still shows.
    QTest::newRow("an external clock: scans")
        << "external.vcd" << 0.0 << "G2_CH1"
        << QStringList{"G2_CH1, scans 0 to 199",
                       "Quantity        Mean            Min             Max",
                       "Rising edges    24",
                       "Falling edges   25",
                       "Period          8 scans         8 scans         8 scans",
                       "Frequency       -               -               -",
                       "Positive width  3 scans         3 scans         3 scans",
                       "Negative width  5 scans         5 scans         5 scans",
                       "Duty cycle      37.5 %"};
}

// The same rows, in the same words, as the panel's table.
void tst_vk7248cli_measureCommand::text()
{
    QFETCH(QString, name);
    QFETCH(double, rate);
    QFETCH(QString, channel);
    Tool tool;
    // The writer's format follows the row's extension, so each row also checks that the command
    // reads that format back.
    const auto format = name.endsWith(".vcd") ? vk7248fp_captureFile::Format::Vcd
                                              : vk7248fp_captureFile::Format::Csv;
    const QString path = writeFile(tool, name, captureFile(format, rate));
    const Outcome o = tool.run({"measure", path, "--channel", channel});
    QCOMPARE(o.status, 0);
    QCOMPARE(o.err, QByteArray());
    // Empty parts are skipped so that a trailing newline or blank line in the output does not
    // break the comparison.
    QTEST(QString::fromUtf8(o.out).split('\n', Qt::SkipEmptyParts), "lines");
}

void tst_vk7248cli_measureCommand::json()
{
    Tool tool;
    const QString path =
        writeFile(tool, "clock.csv", captureFile(vk7248fp_captureFile::Format::Csv, 1e4));
    const Outcome o = tool.run({"measure", path, "--channel", "G2_CH1", "--json"});
    QCOMPARE(o.status, 0);
    QJsonParseError error;
    // The whole of standard output must be one JSON object; any extra text would set the parse
    // error checked next.
    const QJsonObject doc = QJsonDocument::fromJson(o.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.value("file").toString(), path);
    QCOMPARE(doc.value("scans").toInt(), 200);
    QCOMPARE(doc.value("scanRateHz").toDouble(), 1e4);
    const QJsonArray channels = doc.value("channels").toArray();
    QCOMPARE(channels.size(), 1);
    const QJsonObject c = channels[0].toObject();
    QCOMPARE(c.value("channel").toString(), QString("G2_CH1"));
    QCOMPARE(c.value("risingEdges").toInt(), 24);
    QCOMPARE(c.value("fallingEdges").toInt(), 25);
    QCOMPARE(c.value("periodScans").toObject().value("mean").toDouble(), 8.0);
    // Periods are measured between rising edges, so 24 rising edges give 23 periods of 8 scans
    // each.
    QCOMPARE(c.value("periodScans").toObject().value("count").toInt(), 23);
    // 8 scans at 10 kHz are 8e-4 s, and the inverse is the 1250 Hz checked next.
    QCOMPARE(c.value("periodSeconds").toObject().value("min").toDouble(), 8e-4);
    QCOMPARE(c.value("frequencyHz").toObject().value("max").toDouble(), 1250.0);
    QCOMPARE(c.value("positiveWidthSeconds").toObject().value("max").toDouble(), 3e-4);
    QCOMPARE(c.value("dutyCycle").toDouble(), 0.375);

    // Nothing measurable is null, not a number.
    const Outcome pulse = tool.run({"measure", path, "--channel", "G5_CH1", "--json"});
    // G5_CH1 is 0 in every scan of the test capture, so it has no edges at all.
    const QJsonObject none =
        QJsonDocument::fromJson(pulse.out).object().value("channels").toArray()[0].toObject();
    QCOMPARE(none.value("risingEdges").toInt(), 0);
    QVERIFY(none.value("periodScans").isNull());
    QVERIFY(none.value("frequencyHz").isNull());
    QVERIFY(none.value("dutyCycle").isNull());
}

// Without --channel, every channel of the file in group order.
void tst_vk7248cli_measureCommand::everyChannel()
{
    Tool tool;
    const QString path =
        writeFile(tool, "all.vcd", captureFile(vk7248fp_captureFile::Format::Vcd, 1e4));
    const Outcome o = tool.run({"measure", path});
    QCOMPARE(o.status, 0);
    QStringList names;
    // Only channel header lines start with 'G'; the text before the first comma is the channel
    // name.
    for (const QString &line : QString::fromUtf8(o.out).split('\n')) {
        if (line.startsWith('G'))
            names << line.section(',', 0, 0);
    }
    // Two groups of 8 channels give 16 headers, G2_CH1 through G5_CH8.
    QCOMPARE(names.size(), 16);
    QCOMPARE(names.first(), QString("G2_CH1"));
    QCOMPARE(names.last(), QString("G5_CH8"));
}

void tst_vk7248cli_measureCommand::refuses_data()
{
    // Each "FILE" word is replaced in refuses() by the path of a real capture that holds groups 2
    // and 5.
    QTest::addColumn<QStringList>("arguments"); // "FILE" stands for a capture file
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // the start of standard error

    QTest::newRow("no file") << QStringList{"measure"} << 1
                             << "vk7248-cli: measure needs one capture file";
    QTest::newRow("two files") << QStringList{"measure", "FILE", "FILE"} << 1
                               << "vk7248-cli: measure needs one capture file";
    QTest::newRow("a file that is not there")
        << QStringList{"measure", "missing.vcd"} << 1 << "vk7248-cli: Cannot load \"";
    // There is no group 7, so the name itself is refused before the file is consulted.
    QTest::newRow("no such channel") << QStringList{"measure", "FILE", "--channel", "G7_CH1"} << 1
                                     << "vk7248-cli: --channel needs a channel such as G1_CH3";
    // G1_CH1 is a valid name, but the capture holds only groups 2 and 5.
    QTest::newRow("a channel the file does not hold")
        << QStringList{"measure", "FILE", "--channel", "G1_CH1"} << 1
        << "vk7248-cli: G1_CH1 is not in \"";
}

void tst_vk7248cli_measureCommand::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Tool tool;
    const QString path =
        writeFile(tool, "capture.csv", captureFile(vk7248fp_captureFile::Format::Csv, 1e4));
    // Only whole-word "FILE" is replaced. "missing.vcd" gets the tool's folder prefixed, so it
    // names a file that was never written.
    arguments.replaceInStrings(QRegularExpression("^FILE$"), path);
    arguments.replaceInStrings(QRegularExpression("^missing"), tool.path("missing"));
    const Outcome o = tool.run(arguments);
    QTEST(o.status, "status");
    QVERIFY2(QString::fromUtf8(o.err).startsWith(message), o.err.constData());
    // A refusal writes only to standard error and nothing to standard output.
    QCOMPARE(o.out, QByteArray());
}

QTEST_GUILESS_MAIN(tst_vk7248cli_measureCommand)
#include "tst_vk7248cli_measureCommand.moc"
