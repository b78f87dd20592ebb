/*
 * Checks vk7248fp_vcdReader::read on VCD text, mostly through the shared patterntest helpers.
 * Accepted files are compared with their expected group values, scan rate, format name, notes and
 * signal mapping, and broken files with their exact refusal message. Files from vk7248fp_vcdWriter
 * are read back in a round trip, and a writer-made file also drives the cancel and progress
 * checks. Over-long files are cut at the scan limit, and files saved by sigrok-cli's demo device
 * must load to the values sigrok-cli itself lists.
 */
#include "CaptureTestSupport.h"
#include "PatternTestSupport.h"
#include "SigrokSupport.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_vcdReader.h"
#include "vk7248fp_vcdWriter.h"

#include <QtTest>

namespace em = vk7248fp_exportMath;
using patterntest::valuesText;

namespace {

// Builds a file of 48 one-bit wires whose identifiers are 48 consecutive characters from '!', each
// named s<i>. All of them are set to 1 at time 0. It serves as a loadable file and, with one more
// wire added, as the 49-signal refusal.
QByteArray fortyEightWires()
{
    QByteArray vcd;
    for (int i = 0; i < 48; ++i)
        vcd += "$var wire 1 " + QByteArray(1, char('!' + i)) + " s" + QByteArray::number(i) +
               " $end\n";
    // The stamp #1 with no changes closes the values set at #0, which make the single scan.
    vcd += "$enddefinitions $end\n#0\n";
    for (int i = 0; i < 48; ++i)
        vcd += QByteArray("1") + char('!' + i) + '\n';
    return vcd + "#1\n";
}

} // namespace

class tst_vk7248fp_vcdReader : public QObject
{
    Q_OBJECT

private slots:
    void dialects_data();
    void dialects();
    void brokenFiles_data();
    void brokenFiles();
    void roundTrip_data();
    void roundTrip();
    void longFileIsCut();
    void cancelAndProgress();
    void sigrokDemoFiles_data();
    void sigrokDemoFiles();
};

// The columns after vcd come from patterntest::loadsColumns. Going by the rows, they are the
// expected values text, the scan rate (0 for files without a $timescale), the format name, the
// notes and the signal mapping.
void tst_vk7248fp_vcdReader::dialects_data()
{
    QTest::addColumn<QByteArray>("vcd");
    patterntest::loadsColumns();

    // A sigrok file is sampled at the rate its comment states, not at the greatest common divisor
    // of its steps. At 3 MHz a scan is 333.3 ns, and the last stamp, 4000 ns, ends scan 12. Scan 2
    // falls at 666.7 ns, between #333 and #1000, so it repeats 02. Scan 3 at 1000 ns sees D0 rise,
    // giving 03.
    QTest::newRow("sigrok at 3 MHz: times rounded to ns, sampled at the stated rate")
        << QByteArray("$date Sun Dec 13 00:32:20 2026 $end\n"
                      "$version libsigrok 0.5.2 $end\n"
                      "$comment\n  Acquisition with 2/2 channels at 3 MHz\n$end\n"
                      "$timescale 1 ns $end\n"
                      "$scope module libsigrok $end\n"
                      "$var wire 1 ! D0 $end\n$var wire 1 \" D1 $end\n"
                      "$upscope $end\n$enddefinitions $end\n"
                      "#0 1! 0\"\n#333 0! 1\"\n#1000 1!\n#1333 0\"\n#1667 0!\n#4000\n")
        << "G1: 01 02 02 03 01 00 00 00 00 00 00 00" << 3e6 << "VCD (sigrok)" << QStringList{}
        << QStringList{"D0: group 1, channel 1", "D1: group 1, channel 2"};
    // The steps are all 20 units of 10 ns, so a scan lasts 200 ns (5 MHz) and #80 ends four scans.
    // The 4-bit vector takes group 2 rather than sharing group 1 with clk. b0101 gives 05, and b1
    // later gives 01.
    QTest::newRow("simulator dump: nested scopes, vector, long identifiers, $dumpvars")
        << QByteArray("$timescale 10 ns $end\n"
                      "$scope module top $end\n$var wire 1 !! clk $end\n"
                      "$scope module core $end\n$var reg 4 a# nibble [3:0] $end\n"
                      "$upscope $end\n$upscope $end\n$enddefinitions $end\n"
                      "$comment written for a test $end\n"
                      "#0\n$dumpvars\n0!!\nb0101 a#\n$end\n"
                      "#20\n1!!\n#40\n0!!\nb1 a#\n#60\n1!!\n#80\n")
        << "G1: 00 01 00 01 | G2: 05 05 01 01" << 5e6 << "VCD"
        << QStringList{"One scan every 20 x 10 ns (5 MHz): the greatest common divisor of the "
                       "file's time steps."}
        << QStringList{"clk: group 1, channel 1", "nibble[3:0]: group 2, channels 1 to 4"};
    // x and z read as 0 in scalars and inside vectors: bz1 becomes 01, and b1X becomes binary 10,
    // which is 02.
    QTest::newRow("x and z read as 0")
        << QByteArray("$timescale 1 us $end\n$var wire 1 ! a $end\n$var wire 2 \" b $end\n"
                      "$enddefinitions $end\n#0 x! bz1 \"\n#1 1! b1X \"\n#2\n")
        << "G1: 00 01 | G2: 01 02" << 1e6 << "VCD" << QStringList{"Values x and z were read as 0."}
        << QStringList{};
    // Steps may be as large as the largest unsigned 64-bit value. With no $timescale the rate
    // stays 0, but the two stamps still make two scans.
    QTest::newRow("huge time stamps")
        << QByteArray("$var wire 1 ! a $end\n$enddefinitions $end\n"
                      "#0 1!\n#18446744073709551615 0!\n")
        << "G1: 01 00" << 0.0 << "VCD" << QStringList{} << QStringList{};
    // Scans count from the first stamp, not from time 0. Stamps 1000, 1010 and 1030 share the step
    // 10, so they make four scans. A last stamp that carries changes is itself a scan.
    QTest::newRow("starts late, last stamp with changes is a scan")
        << QByteArray("$var wire 1 ! a $end\n$enddefinitions $end\n#1000 1!\n#1010 0!\n#1030 1!\n")
        << "G1: 01 00 00 01" << 0.0 << "VCD" << QStringList{} << QStringList{};
    // The panel's own comment sets 10 kHz, which is 100 us or 10000 units of 10 ns a scan. The
    // file ends at 20 ns, inside that first period, yet still yields its one scan.
    QTest::newRow("ends within the first scan period")
        << QByteArray("$comment\n  Clock: Internal, scan rate 10000 Hz\n$end\n"
                      "$timescale 10 ns $end\n$var wire 1 ! a $end\n$enddefinitions $end\n"
                      "#0 1!\n#2\n")
        << "G1: 01" << 10e3 << "VCD (this panel)" << QStringList{} << QStringList{};
    // A value set in $dumpvars before #0 carries into scan 0. Stamps 0 and 5 then make two scans,
    // and #10 only ends them.
    QTest::newRow("values before the first time stamp")
        << QByteArray("$var wire 1 ! a $end\n$enddefinitions $end\n$dumpvars 1! $end\n"
                      "#0\n#5 0!\n#10\n")
        << "G1: 01 00" << 0.0 << "VCD" << QStringList{} << QStringList{};
    // Two wires share the identifier '!', so a single change drives both a and b (03). The real
    // variable is skipped and noted. The repeated #3 is accepted. The x inside $dumpoff counts as
    // an x read as 0. A 3 ms step gives 1000/3 Hz.
    QTest::newRow("aliases, a real variable, repeated stamps, body comment, $dumpoff, CR LF")
        << QByteArray("$timescale 1 ms $end\r\n$var wire 1 ! a $end\r\n$var wire 1 ! b $end\r\n"
                      "$var real 64 % level $end\r\n$enddefinitions $end\r\n"
                      "#0\r\n1!\r\nr1.5 %\r\n#3\r\n#3\r\n0!\r\n$comment half way $end\r\n"
                      "#6\r\n$dumpoff\r\nx!\r\n$end\r\n#9\r\n")
        << "G1: 03 00 00" << 1e3 / 3 << "VCD"
        << QStringList{"1 real, event or string variables were skipped.",
                       "Values x and z were read as 0."}
        << QStringList{"a: group 1, channel 1", "b: group 1, channel 2"};
    // Names in the panel's G<n>_CH<m> form, and an 8-bit vector named G<n>, go to that group.
    // Other signals take the lowest free place, so "other" lands on group 1, channel 1. The
    // vector's b10000001 fills group 4 as 81.
    QTest::newRow("this panel's names go to their place, others fill around them")
        << QByteArray("$scope module G2 $end\n$var wire 1 ! G2_CH3 $end\n$upscope $end\n"
                      "$var wire 1 \" other $end\n$var wire 8 # G4 $end\n$enddefinitions $end\n"
                      "#0 1! 1\" b10000001 #\n#7 0!\n#14\n")
        << "G1: 01 01 | G2: 04 00 | G4: 81 81" << 0.0 << "VCD" << QStringList{}
        << QStringList{"G2_CH3: group 2, channel 3", "other: group 1, channel 1", "G4: group 4"};
    // With no rate in a comment, the rate comes from the common step (10 us, so 100 kHz), and a
    // note says so.
    QTest::newRow("hand-made, stepping every 10 us: its own rate")
        << QByteArray("$timescale 1 us $end\n$var wire 1 ! a $end\n$enddefinitions $end\n"
                      "#0 1!\n#10 0!\n#30 1!\n#40\n")
        << "G1: 01 00 00 01" << 100e3 << "VCD"
        << QStringList{"One scan every 10 x 1 us (100 kHz): the greatest common divisor of the "
                       "file's time steps."}
        << QStringList{};
    QTest::newRow("a byte order mark")
        << QByteArray("\xEF\xBB\xBF$timescale 1 ms $end\n$var wire 1 ! a $end\n"
                      "$enddefinitions $end\n#0 1!\n#1 0!\n#2\n")
        << "G1: 01 00" << 1e3 << "VCD" << QStringList{} << QStringList{};
    // The eight wires of a scope named G3 fill group 3 in declaration order. CLK, the eighth, is
    // bit 7, so 1! with 1( gives 81, and 0! then leaves 80.
    QTest::newRow("a scope G3 of eight wires is group 3, whatever their names")
        << QByteArray("$timescale 1 us $end\n$scope module G3 $end\n"
                      "$var wire 1 ! D0 $end\n$var wire 1 \" D1 $end\n$var wire 1 # D2 $end\n"
                      "$var wire 1 $ D3 $end\n$var wire 1 % D4 $end\n$var wire 1 & D5 $end\n"
                      "$var wire 1 ' D6 $end\n$var wire 1 ( CLK $end\n$upscope $end\n"
                      "$enddefinitions $end\n#0 1! 1(\n#1 0!\n#2\n")
        << "G3: 81 80" << 1e6 << "VCD" << QStringList{}
        << QStringList{"D0: group 3, channel 1", "D1: group 3, channel 2", "D2: group 3, channel 3",
                       "D3: group 3, channel 4", "D4: group 3, channel 5", "D5: group 3, channel 6",
                       "D6: group 3, channel 7", "CLK: group 3, channel 8"};
    // Identifiers may be digits or begin with '#' or '$'. "10" is the value 1 for identifier "0",
    // and "0$$" the value 0 for "$$". Scan 0 sets a, b, c and e, which gives 0x17. Scan 1 leaves b
    // and d set, which gives 0x0A.
    QTest::newRow("identifiers of any printable characters")
        << QByteArray("$var wire 1 ~ a $end\n$var wire 1 #x b $end\n$var wire 1 0 c $end\n"
                      "$var wire 1 $$ d $end\n$var wire 1 $ e $end\n$enddefinitions $end\n"
                      "#0 1~ 1#x 10 0$$ b1 $\n#1 0~ 00 1$$ 0$\n#2\n")
        << "G1: 17 0A" << 0.0 << "VCD" << QStringList{} << QStringList{};
    QTest::newRow("48 channels fill every group")
        << fortyEightWires() << "G1: FF | G2: FF | G3: FF | G4: FF | G5: FF | G6: FF" << 0.0
        << "VCD" << QStringList{} << QStringList{};
}

void tst_vk7248fp_vcdReader::dialects()
{
    QFETCH(QByteArray, vcd);
    patterntest::loads(vk7248fp_vcdReader::read, vcd);
}

// Each row pairs a file with its exact refusal. The line number is the 1-based line where reading
// stopped. Whole-file checks (signal count, nothing loadable, no scans) name no line.
void tst_vk7248fp_vcdReader::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("vcd");
    QTest::addColumn<QString>("message");

    const QByteArray wire = "$var wire 1 ! a $end\n";
    const QByteArray defs = wire + "$enddefinitions $end\n";
    QTest::newRow("not a VCD") << QByteArray("scan,time_s,G1\n0,0,0x00\n")
                               << "Line 1: \"scan,time_s,G1\" stands outside a declaration.";
    QTest::newRow("no $enddefinitions") << wire << "Line 2: The file ends before $enddefinitions.";
    QTest::newRow("$var without $end")
        << QByteArray("$var wire 1 ! a\n$enddefinitions $end\n") << "Line 1: $var has no $end.";
    QTest::newRow("$var too short") << QByteArray("\n$var wire 1 ! $end\n")
                                    << "Line 2: $var needs a kind, a width, an identifier and a "
                                       "name.";
    QTest::newRow("bad width") << QByteArray("$var wire x ! a $end\n")
                               << "Line 1: \"x\" is not a width.";
    QTest::newRow("zero width") << QByteArray("$var wire 0 ! a $end\n")
                                << "Line 1: \"0\" is not a width.";
    QTest::newRow("vector wider than the card") << QByteArray("$var wire 64 ! bus $end\n")
                                                << "Line 1: bus has 64 bits; the card has 48 "
                                                   "channels.";
    // VCD timescales use a multiplier of 1, 10 or 100, so 7 is refused.
    QTest::newRow("bad timescale")
        << QByteArray("$timescale 7 ns $end\n") << "Line 1: \"7 ns\" is not a timescale.";
    QTest::newRow("comment without $end")
        << QByteArray("$comment\n  abc\n") << "Line 1: $comment has no $end.";
    QTest::newRow("unknown identifier") << defs + "#0 1!\n#1 1?\n"
                                        << "Line 4: No signal has the identifier \"?\".";
    QTest::newRow("bad time") << defs + "#0 1!\n#12a\n"
                              << "Line 4: \"#12a\" is not a time.";
    QTest::newRow("bare #") << defs + "#\n"
                            << "Line 3: \"#\" is not a time.";
    // This is one past the largest stamp that the huge-stamps row accepts.
    QTest::newRow("time too large") << defs + "#0 1!\n#18446744073709551616 0!\n"
                                    << "Line 4: The time 18446744073709551616 is too large.";
    QTest::newRow("time going back") << defs + "#10 1!\n#5 0!\n"
                                     << "Line 4: The time 5 is earlier than the time 10 before it.";
    QTest::newRow("bad vector value") << defs + "#0 b10a2 !\n"
                                      << "Line 3: \"10a2\" is not a value.";
    QTest::newRow("vector value without identifier") << defs + "#0\nb101"
                                                     << "Line 4: \"b101\" names no signal.";
    QTest::newRow("scalar without identifier") << defs + "#0\n1\n"
                                               << "Line 4: \"1\" names no signal.";
    QTest::newRow("garbage among the changes") << defs + "#0 1!\nhello\n"
                                               << "Line 4: \"hello\" is not a value change.";
    // The 49th wire reuses the identifier '!', yet still counts as a signal of its own, as aliases
    // do when loaded.
    QTest::newRow("49 signals") << QByteArray(fortyEightWires())
                                       .replace("$enddefinitions",
                                                "$var wire 1 ! more $end\n$enddefinitions")
                                << "The file has 49 signals; the card has 48 channels.";
    QTest::newRow("no signals") << QByteArray("$enddefinitions $end\n#0\n")
                                << "The file has no signal that can be loaded.";
    QTest::newRow("only a real signal")
        << QByteArray("$var real 64 ! r $end\n$enddefinitions $end\n#0 r1.0 !\n")
        << "The file has no signal that can be loaded.";
    // Declarations alone, or stamps that change nothing, give no scans.
    QTest::newRow("no values") << defs << "The file holds no scans.";
    QTest::newRow("time stamps without values") << defs + "#0\n#10\n"
                                                << "The file holds no scans.";
}

void tst_vk7248fp_vcdReader::brokenFiles()
{
    QFETCH(QByteArray, vcd);
    patterntest::refused(vk7248fp_vcdReader::read, vcd);
}

void tst_vk7248fp_vcdReader::roundTrip_data()
{
    patterntest::roundTripData();
}

// The writer's output must be recognised as the panel's own dialect, not as plain VCD.
void tst_vk7248fp_vcdReader::roundTrip()
{
    patterntest::roundTrip(vk7248fp_vcdWriter::write, vk7248fp_vcdReader::read,
                           QStringLiteral("VCD (this panel)"));
}

// Stamps 0, 1 and 2 set a step of 1, so #100000 makes a file of 100000 scans. Only maxScans of
// them are kept, while fileScans records the full count. Scan 1 is 0 and the last kept scan is 1.
void tst_vk7248fp_vcdReader::longFileIsCut()
{
    const QByteArray vcd = "$var wire 1 ! a $end\n$enddefinitions $end\n#0 1!\n#1 0!\n#2 1!\n"
                           "#100000\n";
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(vk7248fp_vcdReader::read(vcd, &p, &error), qPrintable(error));
    QCOMPARE(p.scans, vk7248fp_loadedPattern::maxScans);
    QCOMPARE(p.fileScans, qint64(100000));
    QCOMPARE(int(p.values[0].size()), vk7248fp_loadedPattern::maxScans);
    QCOMPARE(p.values[0][1], uint8_t(0));
    QCOMPARE(p.values[0].back(), uint8_t(1));
    QVERIFY(p.notes.contains("The file holds 100000 scans; only the first 65536 were read."));

    // A span no 64-bit count of scans holds.
    const QByteArray huge = "$var wire 1 ! a $end\n$enddefinitions $end\n#0 1!\n#1 0!\n"
                            "#18446744073709551615\n";
    // The same p and error are read into again. The note gives 18446744073709551615 scans: the
    // span from 0 to that stamp would be one more, which no 64-bit count holds.
    QVERIFY2(vk7248fp_vcdReader::read(huge, &p, &error), qPrintable(error));
    QCOMPARE(p.scans, vk7248fp_loadedPattern::maxScans);
    QVERIFY(p.notes.contains("The file holds 18446744073709551615 scans; only the first 65536 "
                             "were read."));
}

void tst_vk7248fp_vcdReader::cancelAndProgress()
{
    // This is a capture of all six groups, 20000 scans at 10 kHz, written out by the writer so
    // that progress and cancelling run over a large file.
    auto t = capturetest::make(0x3F, 20000, 10e3);
    const QByteArray vcd = vk7248fp_vcdWriter::write(t->capture, 0, 20000);
    patterntest::cancelAndProgress(vk7248fp_vcdReader::read, vcd);
}

// Each row gives a demo device spec, extra sigrok-cli options, the sample count and the channel
// count. 12 channels need two groups.
void tst_vk7248fp_vcdReader::sigrokDemoFiles_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("channels");

    QTest::newRow("8 channels, default pattern, 200 kHz")
        << "demo:analog_channels=0" << QStringList{} << 100 << 8;
    QTest::newRow("16 channels at 3 MHz: times rounded to ns")
        << "demo:analog_channels=0:logic_channels=16" << QStringList{"--config", "samplerate=3MHz"}
        << 300 << 16;
    QTest::newRow("12 channels at 1 kHz") << "demo:analog_channels=0:logic_channels=12"
                                          << QStringList{"--config", "samplerate=1kHz"} << 50 << 12;
    QTest::newRow("48 random channels")
        << "demo:analog_channels=0:logic_channels=48"
        << QStringList{"-g", "Logic", "--config", "pattern=random"} << 1000 << 48;
}

// Files nobody here wrote: sigrok-cli's demo device, saved as VCD, loads to
// the values sigrok-cli itself lists for the same data as CSV.
void tst_vk7248fp_vcdReader::sigrokDemoFiles()
{
    QFETCH(QString, device);
    QFETCH(QStringList, config);
    QFETCH(int, samples);
    QFETCH(int, channels);
    QByteArray vcd;
    QVector<QVector<int>> rows;
    QString why;
    // demo returns both the VCD file and sigrok-cli's own value rows for the same samples. When it
    // fails, why holds the reason and the test fails with it.
    if (!sigroktest::demo(device, config, samples, "vcd", &vcd, &rows, &why))
        QFAIL(qPrintable(why));

    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(vk7248fp_vcdReader::read(vcd, &p, &error), qPrintable(error));
    QCOMPARE(p.format, QStringLiteral("VCD (sigrok)"));
    QCOMPARE(p.scans, samples);
    // The group mask covers ceil(channels / 8) groups from group 1: 12 channels give 2 groups and
    // mask 0x03, and 48 give 0x3F.
    QCOMPARE(p.groupMask, (1 << ((channels + 7) / 8)) - 1);
    QCOMPARE(p.mapping.first(), QStringLiteral("D0: group 1, channel 1"));
    QVERIFY(p.scanRateHz);
    // -1 means no sample differs on any of the channels.
    QCOMPARE(sigroktest::firstDifference(p, rows, channels), -1);
}

QTEST_GUILESS_MAIN(tst_vk7248fp_vcdReader)
#include "tst_vk7248fp_vcdReader.moc"
