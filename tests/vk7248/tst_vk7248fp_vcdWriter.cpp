/*
 * Checks vk7248fp_vcdWriter on captures built by capturetest::make. It compares one whole file
 * byte for byte, the change lines and time stamps at several rates, and the wire names and
 * identifiers. It also covers an external clock, a range from mid-capture, user channel names and
 * empty captures. The block-by-block Stream must give exactly the file that write() gives at once.
 * Finally the real sigrok-cli reads the files back at many rates. body and linesStartingWith split
 * the output into lines for these checks.
 */
#include "CaptureTestSupport.h"
#include "SigrokSupport.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_vcdWriter.h"

#include <QtTest>

namespace em = vk7248fp_exportMath;
using capturetest::make;

namespace {

// The lines after $enddefinitions.
QStringList body(const QByteArray &vcd)
{
    // The flag is set after the test, so the "$enddefinitions $end" line itself is left out, and
    // so are empty lines.
    const QList<QByteArray> all = vcd.split('\n');
    QStringList lines;
    bool after = false;
    for (const QByteArray &l : all) {
        if (after && !l.isEmpty())
            lines << QString::fromLatin1(l);
        after = after || l == "$enddefinitions $end";
    }
    return lines;
}

// Matching lines are kept in file order, header included.
QStringList linesStartingWith(const QByteArray &vcd, const char *prefix)
{
    QStringList lines;
    for (const QByteArray &l : vcd.split('\n'))
        if (l.startsWith(prefix))
            lines << QString::fromLatin1(l);
    return lines;
}

} // namespace

class tst_vk7248fp_vcdWriter : public QObject
{
    Q_OBJECT

private slots:
    void wholeFile();
    void changesOnly_data();
    void changesOnly();
    void wires_data();
    void wires();
    void externalClock();
    void rangeKeepsItsScans();
    void namesOfTheirOwn();
    void streamEqualsWhole();
    void emptyCapture_data();
    void emptyCapture();
    void sigrokReadsEveryRate_data();
    void sigrokReadsEveryRate();
};

// Every part of the format at once, on a capture small enough to read.
void tst_vk7248fp_vcdWriter::wholeFile()
{
    // Groups 1 and 3; scan 1 repeats scan 0; the upper bytes carry rubbish.
    const uint16_t words[] = {0x0001, 0xAB80, 0x0001, 0x0080, 0xFF03, 0x0000, 0x0002, 0x1200};
    // Mask 0x05 selects groups 1 and 3, so each scan is two words, and only each word's low byte
    // holds channels. Scan 2 is G1 03 and G3 00, giving the #2 changes. Scan 3 is G1 02, giving
    // "0!". At 10 kHz the 100 us timescale makes each stamp the scan number, and #4 ends the file.
    auto t = make(0x05, 0, 10e3);
    t->capture.buffer = words;
    t->capture.scans = 4;
    // Identifiers run from '!' by 8 per group index plus the channel index, so group 3 starts 16
    // past '!', at '1'.
    const QByteArray expected = R"($date
  2026-01-02T03:04:05
$end
$version
  Kestrion 7248 Soft Front Panel 4.3.3
$end
$comment
  Card: VXI0::1::INSTR FC 1 serial 0x72480001
  Groups: 1 3
  Clock: Internal, scan rate 10000 Hz
  Scans: 0 to 3 of 4
$end
$timescale 100 us $end
$scope module G1 $end
$var wire 1 ! G1_CH1 $end
$var wire 1 " G1_CH2 $end
$var wire 1 # G1_CH3 $end
$var wire 1 $ G1_CH4 $end
$var wire 1 % G1_CH5 $end
$var wire 1 & G1_CH6 $end
$var wire 1 ' G1_CH7 $end
$var wire 1 ( G1_CH8 $end
$upscope $end
$scope module G3 $end
$var wire 1 1 G3_CH1 $end
$var wire 1 2 G3_CH2 $end
$var wire 1 3 G3_CH3 $end
$var wire 1 4 G3_CH4 $end
$var wire 1 5 G3_CH5 $end
$var wire 1 6 G3_CH6 $end
$var wire 1 7 G3_CH7 $end
$var wire 1 8 G3_CH8 $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
1!
0"
0#
0$
0%
0&
0'
0(
01
02
03
04
05
06
07
18
$end
#2
1"
08
#3
0!
#4
)";
    QCOMPARE(vk7248fp_vcdWriter::write(t->capture, 0, 4), expected);
}

void tst_vk7248fp_vcdWriter::changesOnly_data()
{
    // Only group 2 is saved. The expected changes are written with group 1's identifiers and
    // shifted by 8 below.
    QTest::addColumn<QVector<quint16>>("words"); // group 2 alone
    QTest::addColumn<double>("rate");
    QTest::addColumn<QStringList>("changes"); // the lines after the initial values

    // A constant group writes no changes, only the closing stamp, which equals the scan count.
    QTest::newRow("constant: nothing but the end")
        << QVector<quint16>{0x5A, 0x5A, 0x5A} << 10e3 << QStringList{"#3"};
    QTest::newRow("upper byte changes are no changes")
        << QVector<quint16>{0x005A, 0x015A, 0xFF5A} << 10e3 << QStringList{"#3"};
    QTest::newRow("one channel toggles")
        << QVector<quint16>{0x00, 0x80, 0x00} << 10e3 << QStringList{"#1", "1(", "#2", "0(", "#3"};
    QTest::newRow("all flip once, in channel order")
        << QVector<quint16>{0x0F, 0xF0} << 10e3
        << QStringList{"#1", "0!", "0\"", "0#", "0$", "1%", "1&", "1'", "1(", "#2"};
    // 2.5 MHz / 3 is 1.2 us a scan, which is 12 units of 100 ns. So scans 1 and 3 fall at #12 and
    // #36, and #48 ends.
    QTest::newRow("2.5 MHz / 3, the card's top rate: 12 units a scan")
        << QVector<quint16>{0x00, 0x01, 0x01, 0x00} << 2.5e6 / 3
        << QStringList{"#12", "1!", "#36", "0!", "#48"};
    // 1 / 833.333333 kHz is 1200.0000005 ns, or 120.00000005 units of 10 ns, which rounds to 120.
    QTest::newRow("the rate box's 833.333333 kHz: 120.00000005 x 10 ns, rounded")
        << QVector<quint16>{0x00, 0x01, 0x01, 0x00} << 833.333333e3
        << QStringList{"#120", "1!", "#360", "0!", "#480"};
    // Each stamp is rounded from the scan's exact time, not built from a rounded period. Scan 2 is
    // 666.67 us, which becomes 667 rather than 2 × 333, and scan 3 is exactly 1000.
    QTest::newRow("3 kHz: 333.33 us a scan, rounded to the us")
        << QVector<quint16>{0x00, 0x00, 0x01} << 3e3 << QStringList{"#667", "1!", "#1000"};
    QTest::newRow("one scan") << QVector<quint16>{0xFF} << 10e3 << QStringList{"#1"};
}

void tst_vk7248fp_vcdWriter::changesOnly()
{
    QFETCH(QVector<quint16>, words);
    QFETCH(double, rate);
    QFETCH(QStringList, changes);
    auto t = make(0x02, 0, rate);
    t->capture.buffer = words.constData();
    t->capture.scans = words.size();
    const QStringList lines = body(vk7248fp_vcdWriter::write(t->capture, 0, words.size()));
    // #0, $dumpvars, 8 values, $end
    QCOMPARE(lines.mid(0, 2), (QStringList{"#0", "$dumpvars"}));
    // The initial value of channel c is bit c of scan 0, under identifier '!' + 8 + c.
    for (int c = 0; c < 8; ++c)
        QCOMPARE(lines[2 + c],
                 QStringLiteral("%1%2").arg((words[0] >> c) & 1).arg(QChar('!' + 8 + c)));
    QCOMPARE(lines[10], QStringLiteral("$end"));
    // The wires of group 2 are '!' + 8 onwards: shift the expected ids.
    QStringList shifted;
    for (const QString &l : changes)
        shifted << (l.startsWith('#') ? l : l.left(1) + QChar(l[1].unicode() + 8));
    QCOMPARE(lines.mid(11), shifted);
}

void tst_vk7248fp_vcdWriter::wires_data()
{
    QTest::addColumn<int>("mask");
    // The masks cover single groups, groups with gaps between them, and all six groups.
    for (int mask : {0x01, 0x20, 0x05, 0x32, 0x1E, 0x3E, 0x3F})
        QTest::addRow("groups %s", qPrintable(em::groupsText(mask))) << mask;
}

// One wire per channel of each saved group, named and scoped by group, each
// with its own identifier and its scan-0 value.
void tst_vk7248fp_vcdWriter::wires()
{
    QFETCH(int, mask);
    auto t = make(mask, 5, 10e3, uint32_t(mask));
    const QByteArray vcd = vk7248fp_vcdWriter::write(t->capture, 0, 5);

    QStringList scopes;
    QStringList names;
    QSet<QString> ids;
    for (const QString &l : linesStartingWith(vcd, "$scope"))
        scopes << l.section(' ', 2, 2);
    QHash<QString, QString> nameOfId;
    for (const QString &l : linesStartingWith(vcd, "$var")) {
        const QStringList f = l.split(' ');
        // A $var line has six fields: $var, wire, 1, identifier, name and $end.
        QCOMPARE(f.size(), 6);
        QCOMPARE(f.mid(0, 3), (QStringList{"$var", "wire", "1"}));
        ids << f[3];
        nameOfId[f[3]] = f[4];
        names << f[4];
    }
    QStringList wantScopes, wantNames;
    for (int g = 0; g < 6; ++g) {
        if (!((mask >> g) & 1))
            continue;
        wantScopes << QStringLiteral("G%1").arg(g + 1);
        for (int c = 1; c <= 8; ++c)
            wantNames << em::wireName(g + 1, c);
    }
    QCOMPARE(scopes, wantScopes);
    QCOMPARE(names, wantNames);
    // Identifiers are unique, one per wire.
    QCOMPARE(ids.size(), names.size());

    const QStringList lines = body(vcd);
    for (int i = 0; i < names.size(); ++i) {
        // The initial values follow "#0" and "$dumpvars" in wire order. A name such as G3_CH5
        // gives its group from character 1 and its channel from character 5 on.
        const QString &l = lines[2 + i];
        const QString name = nameOfId.value(l.mid(1));
        const int g = name.mid(1, 1).toInt() - 1;
        const int c = name.mid(5).toInt() - 1;
        QCOMPARE(l.left(1).toInt(), (capturetest::value(t->capture, 0, g) >> c) & 1);
    }
}

void tst_vk7248fp_vcdWriter::externalClock()
{
    auto t = make(0x01, 3, 0.0, 7, 5);
    const uint16_t words[] = {0x00, 0x01, 0x03};
    t->capture.buffer = words;
    const QByteArray vcd = vk7248fp_vcdWriter::write(t->capture, 0, 3);
    // With a rate of 0, the writer uses 1 us per scan and says the rate is unknown, so the stamps
    // count scans.
    QVERIFY(vcd.contains("\n  Clock: Channel 3, scan rate unknown\n"));
    QVERIFY(vcd.contains("\n  One scan per 1 us: the scan rate is unknown.\n"));
    QVERIFY(vcd.contains("\n$timescale 1 us $end\n"));
    // After #0, $dumpvars, the eight values and $end, come the changes: words 01 and 03 raise
    // channel 1 at scan 1 and channel 2 at scan 2.
    QCOMPARE(body(vcd).mid(11), (QStringList{"#1", "1!", "#2", "1\"", "#3"}));
}

// Scans saved from the middle of a capture keep their numbers and times.
void tst_vk7248fp_vcdWriter::rangeKeepsItsScans()
{
    auto t = make(0x01, 6, 10e3);
    const uint16_t words[] = {0x00, 0x01, 0x02, 0x03, 0x03, 0x04};
    t->capture.buffer = words;
    // This writes scans 2 to 4. Their values 02, 03 and 03 give initial CH1 0 and CH2 1, a rise of
    // CH1 at #3, and the end at #5, one past the last scan.
    const QByteArray vcd = vk7248fp_vcdWriter::write(t->capture, 2, 3);
    QVERIFY(vcd.contains("\n  Scans: 2 to 4 of 6\n"));
    const QStringList lines = body(vcd);
    QCOMPARE(lines.mid(0, 4), (QStringList{"#2", "$dumpvars", "0!", "1\""}));
    QCOMPARE(lines.mid(11), (QStringList{"#3", "1!", "#5"}));
}

// Channels with names of their own carry them, made safe for every reader;
// the others keep their wire names, and every wire stays in its group.
void tst_vk7248fp_vcdWriter::namesOfTheirOwn()
{
    auto t = make(0x05, 3, 10e3);
    // channelNames is indexed by 8 × group index + channel index. So 0 is G1_CH1, 3 is G1_CH4 and
    // 17 is G3_CH2, while 8 is G2_CH1, which this mask does not save.
    t->capture.channelNames[0] = QStringLiteral("CLK");
    t->capture.channelNames[17] = QStringLiteral(" data out ");
    t->capture.channelNames[3] = QStringLiteral("a,b;c=\"d\"");
    t->capture.channelNames[8] = QStringLiteral("G2 is not saved");
    QStringList names;
    for (const QString &l : linesStartingWith(vk7248fp_vcdWriter::write(t->capture, 0, 3), "$var"))
        names << l.section(' ', 4, 4);
    // Outer spaces are trimmed. Inner spaces, commas, semicolons, equals signs and quotes each
    // become '_'.
    QCOMPARE(names, (QStringList{"CLK", "G1_CH2", "G1_CH3", "a_b_c__d_", "G1_CH5", "G1_CH6",
                                 "G1_CH7", "G1_CH8", "G3_CH1", "data_out", "G3_CH3", "G3_CH4",
                                 "G3_CH5", "G3_CH6", "G3_CH7", "G3_CH8"}));
}

// Written in blocks, the file is the very file written at once.
void tst_vk7248fp_vcdWriter::streamEqualsWhole()
{
    for (double rate : {10e3, 37e3, 0.0}) {
        // Mask 0x29 is groups 1, 4 and 6, so a scan is three words, which is the stride.
        auto t = make(0x29, 1000, rate, 5);
        vk7248fp_vcdWriter::Stream stream(t->capture);
        QByteArray pieces = stream.header(100, em::scansText(100, 900, 1000));
        const int stride = em::groupsIn(0x29);
        // Blocks of 97 do not divide 900, so the last block is 27 scans long. Changes must also be
        // found across block edges.
        for (int first = 100; first < 1000; first += 97)
            pieces += stream.scans(t->capture.buffer + first * stride, std::min(97, 1000 - first));
        pieces += stream.end();
        QCOMPARE(pieces, vk7248fp_vcdWriter::write(t->capture, 100, 900));
    }
}

void tst_vk7248fp_vcdWriter::emptyCapture_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<int>("mask");

    // These rows cover five ways of having nothing to write: no scans, a count of 0, a range past
    // the end, no buffer and no groups.
    QTest::newRow("no scans") << 0 << 0 << 0 << true << 0x01;
    QTest::newRow("count 0") << 10 << 3 << 0 << true << 0x01;
    QTest::newRow("range past the end") << 10 << 10 << 5 << true << 0x01;
    QTest::newRow("no buffer") << 10 << 0 << 10 << false << 0x01;
    QTest::newRow("no groups") << 10 << 0 << 10 << true << 0x00;
}

// A header that says there are no scans, and no time stamps at all.
void tst_vk7248fp_vcdWriter::emptyCapture()
{
    QFETCH(int, scans);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(bool, buffer);
    QFETCH(int, mask);
    auto t = make(mask, scans, 10e3);
    if (!buffer)
        t->capture.buffer = nullptr;
    const QByteArray vcd = vk7248fp_vcdWriter::write(t->capture, first, count);
    // The file stops right after the declarations, with no time stamp at all, not even #0.
    QVERIFY(vcd.endsWith("$enddefinitions $end\n"));
    QVERIFY(vcd.contains("  Scans: none of"));
    QVERIFY(!vcd.contains("\n#"));
}

void tst_vk7248fp_vcdWriter::sigrokReadsEveryRate_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("clock");

    // The rates include periods that are no whole number of time units, such as 3 per 1000 s or 1
    // / 833.333333 kHz.
    for (double rate : {10.0, 37.0, 300.0, 33333.0, 37000.0, 100000.0, 833000.0, 833333.0,
                        833.333333e3, 2.5e6 / 3})
        QTest::addRow("%s Hz", qPrintable(QString::number(rate, 'g', 12))) << 0x3F << rate << 1;
    QTest::newRow("external clock") << 0x3F << 0.0 << 6;
    QTest::newRow("groups 2 5 at 37 kHz") << 0x12 << 37e3 << 1;
}

// The real peer, without any option: sigrok-cli takes the timescale as its
// sample rate and so meets a few samples a scan at every rate; the sample
// at each scan's time holds that scan's value on every channel, and no
// time stamp is more than 1 % of a scan period from the scan's true time.
void tst_vk7248fp_vcdWriter::sigrokReadsEveryRate()
{
    QFETCH(int, mask);
    QFETCH(double, rate);
    QFETCH(int, clock);
    // Saved from scan 1000 on, as "Save Shown Scans" would: times do not start at 0.
    const int total = 1600;
    const int first = 1000;
    const int scans = total - first;
    auto t = make(mask, total, rate, 11, clock);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("capture.vcd");
    QVERIFY(sigroktest::writeFile(path, vk7248fp_vcdWriter::write(t->capture, first, scans)));

    // A Timescale carries the unit (multiplier and exponent), the period in units and whether it
    // was derived from the rate. The period must stay within exactUnitsMax.
    const em::Timescale ts = em::timescaleFor(rate);
    QVERIFY(ts.periodUnits <= em::exactUnitsMax);
    std::vector<qint64> at;
    for (int k = 0; k < scans; ++k) {
        const qint64 time = em::scanTime(ts, first + k);
        if (ts.fromRate) {
            // The true time is the scan index divided by the rate and by the unit in seconds. For
            // example, scan 1001 at 3 kHz in 1 us units is 333666.67, written as 333667.
            const double trueUnits =
                (first + k) / rate / (ts.multiplier * std::pow(10.0, ts.exponent));
            QVERIFY2(std::fabs(time - trueUnits) <= 0.01 * ts.periodUnits,
                     qPrintable(
                         QStringLiteral("scan %1 at %2, true %3").arg(k).arg(time).arg(trueUnits)));
        }
        // sigrok-cli starts its samples at the first time stamp.
        at.push_back(time - em::scanTime(ts, first));
    }
    QByteArray out;
    QString why;
    // sigrok-cli reads the file and writes VCD again, with samples at its own timescale. valuesAt
    // then picks the sample at each scan's time.
    if (!sigroktest::run({"-i", path, "-O", "vcd"}, &out, &why))
        QFAIL(qPrintable(why));
    QVector<QVector<int>> rows;
    QVERIFY2(sigroktest::valuesAt(out, at, &rows, &why), qPrintable(why));
    // There are 8 columns per saved group, in group order and then channel order, matching the
    // loop below.
    const int channels = 8 * em::groupsIn(mask);
    QCOMPARE(rows.size(), scans);
    for (int k = 0; k < scans; ++k) {
        QCOMPARE(rows[k].size(), channels);
        int column = 0;
        for (int g = 0; g < 6; ++g) {
            if (!((mask >> g) & 1))
                continue;
            for (int c = 0; c < 8; ++c, ++column)
                if (rows[k][column] != ((capturetest::value(t->capture, first + k, g) >> c) & 1))
                    QFAIL(qPrintable(QStringLiteral("scan %1, G%2_CH%3 differs")
                                         .arg(first + k)
                                         .arg(g + 1)
                                         .arg(c + 1)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_vk7248fp_vcdWriter)
#include "tst_vk7248fp_vcdWriter.moc"
