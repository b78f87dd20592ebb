/*
 * Tests the widget-free helpers that turn a recorded logic file into card settings. placeSignals
 * assigns each signal's bits to the 48 channels, six groups of eight, and reports the groups used
 * and a mapping text. The parsers read a stated scan rate, trigger scan, VCD timescale, sigrok
 * rate, time-column unit and plain or decimal numbers. Signals are written in a compact text form
 * that signalsOf expands, and placesOf turns a Placement back into group.channel text. Channels
 * are zero-based as group*8 + channel and shown one-based as group.channel.
 */
#include "vk7248fp_importMath.h"

#include <QtTest>

#include <cstring>

namespace im = vk7248fp_importMath;

namespace {

// "name:width" items, e.g. "D0:1 bus:8", with "@group.channel" for the
// place a file states: "D0:1@3.2".
std::vector<im::Signal> signalsOf(const QString &text)
{
    // A stated place g.c becomes (g-1)*8 + c-1, so 3.2 gives 17, and no place gives -1. The width
    // is the text between ':' and '@', and a non-number there becomes 0 through toInt().
    std::vector<im::Signal> list;
    for (const QString &item : text.split(' ', Qt::SkipEmptyParts)) {
        const QString place = item.section('@', 1, 1);
        list.push_back({item.section(':', 0, 0), item.section('@', 0, 0).section(':', 1, 1).toInt(),
                        place.isEmpty() ? -1
                                        : (place.section('.', 0, 0).toInt() - 1) * 8 +
                                              place.section('.', 1, 1).toInt() - 1});
    }
    return list;
}

// Each signal's channels as "1.1" (group.channel), bits separated by ",",
// signals by " ".
QString placesOf(const im::Placement &p)
{
    QStringList signalPlaces;
    for (const std::vector<int> &bits : p.channels) {
        QStringList places;
        for (int c : bits)
            places << QStringLiteral("%1.%2").arg(c / 8 + 1).arg(c % 8 + 1);
        signalPlaces << places.join(',');
    }
    return signalPlaces.join(' ');
}

} // namespace

class tst_vk7248fp_importMath : public QObject
{
    Q_OBJECT

private slots:
    void placeSignals_data();
    void placeSignals();
    void placeSignalsRefuses_data();
    void placeSignalsRefuses();
    void names_data();
    void names();
    void statedRate_data();
    void statedRate();
    void statedTrigger_data();
    void statedTrigger();
    void timescale_data();
    void timescale();
    void parseUnsigned_data();
    void parseUnsigned();
    void periodUnits_data();
    void periodUnits();
    void bitNames_data();
    void bitNames();
    void sigrokRate_data();
    void sigrokRate();
    void timeUnit_data();
    void timeUnit();
    void parseDecimal_data();
    void parseDecimal();
};

// mask has bit g-1 set for each group g that receives a channel, e.g. 0x05 for groups 1 and 3; an
// empty places or mapping skips that comparison. As the rows expect, stated and named places are
// taken first, other one-bit signals follow in file order, and vectors start at the next whole
// free group.
void tst_vk7248fp_importMath::placeSignals_data()
{
    QTest::addColumn<QString>("signalList");
    QTest::addColumn<QString>("places");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("mapping");

    QTest::newRow("file order from group 1 channel 1")
        << "D0:1 D1:1 D2:1"
        << "1.1 1.2 1.3" << 0x01
        << QStringList{"D0: group 1, channel 1", "D1: group 1, channel 2",
                       "D2: group 1, channel 3"};
    // Eight one-bit signals fill group 1, so the ninth lands on 2.1 and the mask becomes 0x01 |
    // 0x02 = 0x03.
    QTest::newRow("nine signals spill into group 2")
        << "a:1 b:1 c:1 d:1 e:1 f:1 g:1 h:1 i:1"
        << "1.1 1.2 1.3 1.4 1.5 1.6 1.7 1.8 2.1" << 0x03 << QStringList{};
    QTest::newRow("named channels go to their place")
        << "G3_CH8:1 G1_CH2:1"
        << "3.8 1.2" << 0x05
        << QStringList{"G3_CH8: group 3, channel 8", "G1_CH2: group 1, channel 2"};
    QTest::newRow("names in any case") << "g6_ch1:1"
                                       << "6.1" << 0x20 << QStringList{};
    // G1_CH1 holds 1.1 before file order is applied, so x takes 1.2 and y takes 1.3.
    QTest::newRow("others skip the named places") << "x:1 G1_CH1:1 y:1"
                                                  << "1.2 1.1 1.3" << 0x01 << QStringList{};
    // The first G2_CH1 gets 2.1; the second finds it taken and falls back to the first free
    // channel, 1.1.
    QTest::newRow("second signal of one name goes in file order")
        << "G2_CH1:1 G2_CH1:1"
        << "2.1 1.1" << 0x03 << QStringList{};
    QTest::newRow("byte columns take whole groups")
        << "PA:8 PB:8"
        << "1.1,1.2,1.3,1.4,1.5,1.6,1.7,1.8 2.1,2.2,2.3,2.4,2.5,2.6,2.7,2.8" << 0x03
        << QStringList{"PA: group 1", "PB: group 2"};
    QTest::newRow("named group value")
        << "G4:8"
        << "4.1,4.2,4.3,4.4,4.5,4.6,4.7,4.8" << 0x08 << QStringList{"G4: group 4"};
    QTest::newRow("narrow named group vector")
        << "G2:3"
        << "2.1,2.2,2.3" << 0x02 << QStringList{"G2: group 2, channels 1 to 3"};
    // clk takes 1.1, so group 1 is no longer whole and the 4-bit bus starts at 2.1, not 1.2.
    QTest::newRow("a vector after a bit starts the next free group")
        << "clk:1 bus:4"
        << "1.1 2.1,2.2,2.3,2.4" << 0x03 << QStringList{};
    QTest::newRow("16-bit vector over two groups")
        << "w:16"
        << "1.1,1.2,1.3,1.4,1.5,1.6,1.7,1.8,2.1,2.2,2.3,2.4,2.5,2.6,2.7,2.8" << 0x03
        << QStringList{};
    // Channel 1 of every group is taken, so no whole group is free and v takes 1.2 to 1.4, the
    // three lowest free channels.
    QTest::newRow("no whole group free: the lowest free channels")
        << "G1_CH1:1 G2_CH1:1 G3_CH1:1 G4_CH1:1 G5_CH1:1 G6_CH1:1 v:3"
        << "1.1 2.1 3.1 4.1 5.1 6.1 1.2,1.3,1.4" << 0x3F
        << QStringList{"G1_CH1: group 1, channel 1", "G2_CH1: group 2, channel 1",
                       "G3_CH1: group 3, channel 1", "G4_CH1: group 4, channel 1",
                       "G5_CH1: group 5, channel 1", "G6_CH1: group 6, channel 1",
                       "v: group 1, channels 2 to 4"};
    // With 1.2 held by G1_CH1, v's 47 bits take all 47 other channels, so only the mask and the
    // checks every row gets apply.
    QTest::newRow("scattered bits are listed one by one") << "G1_CH2:1 v:47"
                                                          << "" << 0x3F << QStringList{};
    // 48 one-bit signals use every channel, exactly the card's size.
    QTest::newRow("48 signals fill the card")
        << QString("s:1 ").repeated(48) << "" << 0x3F << QStringList{};
    // CLK's stated 1.1 wins over the name G1_CH1, which then takes 1.2 in file order.
    QTest::newRow("a stated place goes before names")
        << "G1_CH1:1 CLK:1@1.1"
        << "1.2 1.1" << 0x01
        << QStringList{"G1_CH1: group 1, channel 2", "CLK: group 1, channel 1"};
    QTest::newRow("stated places of this panel's files, any names")
        << "D0:1@4.1 D1:1@4.2 X:1@6.8"
        << "4.1 4.2 6.8" << 0x28 << QStringList{};
    // b's place is already a's, and w's three bits from 1.7 would run past 1.8. Both fall back: b
    // to 1.1, and w to group 3, the first group with no channel taken.
    QTest::newRow("a stated place taken or over a group's end: file order")
        << "a:1@2.1 b:1@2.1 w:3@1.7"
        << "2.1 1.1 3.1,3.2,3.3" << 0x07 << QStringList{};
    // G7, channel 9 and G0 lie outside six groups of eight, so these are plain signals: 1.1, 1.2,
    // then the 8-bit G0 at the next whole group, 2.
    QTest::newRow("names outside the card are plain names")
        << "G7_CH1:1 G1_CH9:1 G0:8"
        << "1.1 1.2 2.1,2.2,2.3,2.4,2.5,2.6,2.7,2.8" << 0x03 << QStringList{};
}

// Every row must also give each signal exactly width channels, all within 0..47, with no channel
// used twice.
void tst_vk7248fp_importMath::placeSignals()
{
    QFETCH(QString, signalList);
    QFETCH(QString, places);
    QFETCH(QStringList, mapping);
    const std::vector<im::Signal> list = signalsOf(signalList);
    im::Placement p;
    QString error;
    QVERIFY(im::placeSignals(list, &p, &error));
    QVERIFY(error.isEmpty());
    if (!places.isEmpty())
        QCOMPARE(placesOf(p), places);
    QTEST(p.groupMask, "mask");
    if (!mapping.isEmpty())
        QCOMPARE(p.mapping, mapping);
    // Whatever the rules, no channel is given twice and every bit has one.
    QSet<int> used;
    for (size_t i = 0; i < list.size(); ++i) {
        QCOMPARE(int(p.channels[i].size()), list[i].width);
        for (int c : p.channels[i]) {
            QVERIFY(c >= 0 && c < 48);
            QVERIFY(!used.contains(c));
            used << c;
        }
    }
}

// A zero-width signal counts as nothing to load. The limit applies both to the signal count and to
// the total of bits: seven 8-bit columns are 56 bits against 48 channels.
void tst_vk7248fp_importMath::placeSignalsRefuses_data()
{
    QTest::addColumn<QString>("signalList");
    QTest::addColumn<QString>("message");

    QTest::newRow("none") << ""
                          << "The file has no signal that can be loaded.";
    QTest::newRow("only empty signals") << "a:0"
                                        << "The file has no signal that can be loaded.";
    QTest::newRow("49 signals") << QString("s:1 ").repeated(49)
                                << "The file has 49 signals; the card has 48 channels.";
    QTest::newRow("seven byte columns") << QString("p:8 ").repeated(7)
                                        << "The file's 7 signals have 56 bits; the card has 48 "
                                           "channels.";
}

void tst_vk7248fp_importMath::placeSignalsRefuses()
{
    QFETCH(QString, signalList);
    im::Placement p;
    // A sentinel mask set before the call shows that a refusal leaves groupMask as it was.
    p.groupMask = 0x15;
    QString error;
    QVERIFY(!im::placeSignals(signalsOf(signalList), &p, &error));
    QTEST(error, "message");
    QCOMPARE(p.groupMask, 0x15);
}

// Names match as a whole and without regard to case, and only for groups 1 to 6 and channels 1 to
// 8; G<g> alone names a group.
void tst_vk7248fp_importMath::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");   // of G<g>_CH<n> or G<g>; 0 for neither
    QTest::addColumn<int>("channel"); // 0 for G<g>

    QTest::newRow("G1_CH1") << "G1_CH1" << 1 << 1;
    QTest::newRow("G6_CH8") << "G6_CH8" << 6 << 8;
    QTest::newRow("lower case") << "g2_ch3" << 2 << 3;
    QTest::newRow("G3") << "G3" << 3 << 0;
    QTest::newRow("g5") << "g5" << 5 << 0;
    QTest::newRow("group 7") << "G7_CH1" << 0 << 0;
    QTest::newRow("channel 0") << "G1_CH0" << 0 << 0;
    QTest::newRow("channel 9") << "G1_CH9" << 0 << 0;
    QTest::newRow("G0") << "G0" << 0 << 0;
    QTest::newRow("trailing text") << "G1_CH1x" << 0 << 0;
    QTest::newRow("leading text") << "xG1" << 0 << 0;
    QTest::newRow("D0") << "D0" << 0 << 0;
}

void tst_vk7248fp_importMath::names()
{
    QFETCH(QString, name);
    QFETCH(int, group);
    QFETCH(int, channel);
    const auto ch = im::channelOfName(name);
    const auto g = im::groupOfName(name);
    // A G<g>_CH<n> name yields a channel and never also a group; any other name yields no channel,
    // and at most a group.
    if (channel > 0) {
        QVERIFY(ch);
        QCOMPARE(ch->group, group);
        QCOMPARE(ch->channel, channel);
        QVERIFY(!g);
    } else {
        QVERIFY(!ch);
        QCOMPARE(g.value_or(0), group);
    }
}

// A rate is found after "scan rate", "Samplerate:" or the word "at", followed by Hz, kHz, MHz or
// GHz. Zero, a value that overflows a double and a number without a unit all read as 0, the mark
// for none. "at" must stand as its own word, so "format" does not count.
void tst_vk7248fp_importMath::statedRate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("rate"); // 0: none

    QTest::newRow("this panel") << "  Clock: Internal, scan rate 10000 Hz\n" << 10e3;
    QTest::newRow("this panel, top rate")
        << "# x; clock Internal; scan rate 833333.333 Hz; scans" << 833333.333;
    QTest::newRow("this panel, exponent") << "scan rate 1e+07 Hz" << 1e7;
    QTest::newRow("this panel, unknown") << "Clock: Channel 3, scan rate unknown" << 0.0;
    QTest::newRow("sigrok csv") << " Samplerate: 200 kHz" << 200e3;
    QTest::newRow("sigrok csv MHz") << " Samplerate: 1 MHz" << 1e6;
    QTest::newRow("sigrok vcd") << "\n  Acquisition with 8/13 channels at 200 kHz\n" << 200e3;
    QTest::newRow("sigrok vcd fraction")
        << "Acquisition with 3/3 channels at 833.333 kHz" << 833333.0;
    QTest::newRow("sigrok vcd GHz") << "Acquisition with 8/8 channels at 1 GHz" << 1e9;
    QTest::newRow("plain Hz") << "at 50 Hz" << 50.0;
    QTest::newRow("zero") << "scan rate 0 Hz" << 0.0;
    QTest::newRow("too large for a double") << "scan rate 1e999 Hz" << 0.0;
    QTest::newRow("no unit") << "scan rate 10000" << 0.0;
    QTest::newRow("a word ending in at") << "format 10 kHz" << 0.0;
    QTest::newRow("nothing") << "" << 0.0;
}

void tst_vk7248fp_importMath::statedRate()
{
    QFETCH(QString, text);
    QFETCH(double, rate);
    QCOMPARE(im::statedRate(text).value_or(0.0), rate);
}

// The scan number follows "Trigger: scan " and must end in a full stop; it may sit anywhere among
// other comment lines. A negative value or one above INT64_MAX reads as -1, the mark for none.
void tst_vk7248fp_importMath::statedTrigger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("scan"); // -1: none

    QTest::newRow("a recording's VCD comment") << " Trigger: scan 1234. " << qint64(1234);
    QTest::newRow("a recording's CSV comment") << " Trigger: scan 0." << qint64(0);
    QTest::newRow("before an overrun")
        << "Trigger: scan 77. FIFO overrun: the card's FIFO filled before it was read and the "
           "card stopped; the file holds every scan up to there (900 scans)."
        << qint64(77);
    QTest::newRow("among other comment lines") << "  Card: demo\n  Groups: 1\nTrigger: scan 5.\n"
                                               << qint64(5);
    QTest::newRow("the largest scan") << "Trigger: scan 9223372036854775807." << qint64(INT64_MAX);
    QTest::newRow("beyond 2^63 - 1") << "Trigger: scan 9223372036854775808." << qint64(-1);
    QTest::newRow("no full stop") << "Trigger: scan 12" << qint64(-1);
    QTest::newRow("negative") << "Trigger: scan -3." << qint64(-1);
    QTest::newRow("other words") << "trigger at scan 3." << qint64(-1);
    QTest::newRow("nothing") << "" << qint64(-1);
}

void tst_vk7248fp_importMath::statedTrigger()
{
    QFETCH(QString, text);
    QFETCH(qint64, scan);
    QCOMPARE(qint64(im::statedTrigger(text).value_or(-1)), scan);
}

// Only the VCD magnitudes 1, 10 and 100 are accepted, with units from s down to fs, so 7 ns and
// 1000 ns are refused; blanks around the text are skipped.
void tst_vk7248fp_importMath::timescale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("seconds");

    QTest::newRow("1 us") << "1 us" << true << 1e-6;
    QTest::newRow("10ns") << "10ns" << true << 1e-8;
    QTest::newRow("100 ps, blanks around") << "\n  100 ps\n" << true << 1e-10;
    QTest::newRow("1 s") << "1 s" << true << 1.0;
    QTest::newRow("100 ms") << "100 ms" << true << 0.1;
    QTest::newRow("1 fs") << "1 fs" << true << 1e-15;
    QTest::newRow("7 ns") << "7 ns" << false << 0.0;
    QTest::newRow("1000 ns") << "1000 ns" << false << 0.0;
    QTest::newRow("no number") << "ns" << false << 0.0;
    QTest::newRow("no unit") << "10" << false << 0.0;
    QTest::newRow("unknown unit") << "1 min" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void tst_vk7248fp_importMath::timescale()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, seconds);
    const auto ts = im::parseTimescale(text);
    QCOMPARE(bool(ts), valid);
    if (ts)
        QVERIFY(qFuzzyCompare(im::seconds(*ts), seconds));
}

// Digits only, with no sign. 18446744073709551615 is 2^64 - 1, the largest quint64, and one more
// is refused rather than wrapped.
void tst_vk7248fp_importMath::parseUnsigned_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint64>("value");

    QTest::newRow("0") << QByteArray("0") << true << quint64(0);
    QTest::newRow("leading zeros") << QByteArray("000120") << true << quint64(120);
    QTest::newRow("largest") << QByteArray("18446744073709551615") << true
                             << quint64(18446744073709551615ull);
    QTest::newRow("largest + 1") << QByteArray("18446744073709551616") << false << quint64(0);
    QTest::newRow("far too large") << QByteArray("99999999999999999999999") << false << quint64(0);
    QTest::newRow("empty") << QByteArray("") << false << quint64(0);
    QTest::newRow("sign") << QByteArray("-1") << false << quint64(0);
    QTest::newRow("letter") << QByteArray("12a") << false << quint64(0);
}

void tst_vk7248fp_importMath::parseUnsigned()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(quint64, value);
    const auto v = im::parseUnsigned(text.constData(), text.constData() + text.size());
    QCOMPARE(bool(v), valid);
    if (v)
        QCOMPARE(quint64(*v), value);
}

void tst_vk7248fp_importMath::periodUnits_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("timescale");
    QTest::addColumn<double>("period"); // 0: none

    QTest::newRow("10 kHz in 100 us") << 10e3 << "100 us" << 1.0;
    QTest::newRow("top rate in 100 ns") << 2.5e6 / 3 << "100 ns" << 12.0;
    QTest::newRow("the box's top rate, exact") << 833.333333e3 << "1 ns" << 1200.00000048;
    QTest::newRow("37 kHz in 100 ns") << 37e3 << "100 ns" << 1e7 / 37e3;
    QTest::newRow("sigrok 3 MHz in ns") << 3e6 << "1 ns" << 1000.0 / 3;
    QTest::newRow("no rate") << 0.0 << "1 s" << 0.0;
}

void tst_vk7248fp_importMath::periodUnits()
{
    QFETCH(double, rate);
    QFETCH(QString, timescale);
    QFETCH(double, period);
    // Every row's timescale parses, so the optional is dereferenced directly.
    const auto p = im::periodUnits(rate, *im::parseTimescale(timescale));
    QCOMPARE(bool(p), period > 0);
    if (p)
        QVERIFY2(qAbs(*p - period) < 1e-6 * period, qPrintable(QString::number(*p, 'g', 17)));
}

// A one-bit signal keeps its name and a wider one gets name[b], except a G<g> column, whose bit b
// is named G<g>_CH<b+1>; blanks and ';' become '_'. channelNames lists the names nameChannels
// keeps on channels, and the rows expect none where a name equals the channel's own G<g>_CH<n>
// name.
void tst_vk7248fp_importMath::bitNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("places"); // group.channel of each bit
    QTest::addColumn<QStringList>("bitNames");
    QTest::addColumn<QStringList>("channelNames"); // "1.1 CLK" where a name is kept

    QTest::newRow("one bit") << "CLK" << 1 << "2.3" << QStringList{"CLK"} << QStringList{"2.3 CLK"};
    QTest::newRow("a bus") << "DATA" << 3 << "1.1,1.2,1.3"
                           << QStringList{"DATA[0]", "DATA[1]", "DATA[2]"}
                           << QStringList{"1.1 DATA[0]", "1.2 DATA[1]", "1.3 DATA[2]"};
    QTest::newRow("a group column on its own group: no names")
        << "G2" << 8 << "2.1,2.2,2.3,2.4,2.5,2.6,2.7,2.8"
        << QStringList{"G2_CH1", "G2_CH2", "G2_CH3", "G2_CH4",
                       "G2_CH5", "G2_CH6", "G2_CH7", "G2_CH8"}
        << QStringList{};
    QTest::newRow("a group column sent elsewhere keeps its names")
        << "G2" << 2 << "5.1,5.2" << QStringList{"G2_CH1", "G2_CH2"}
        << QStringList{"5.1 G2_CH1", "5.2 G2_CH2"};
    QTest::newRow("a wire name on its own channel")
        << "G1_CH1" << 1 << "1.1" << QStringList{"G1_CH1"} << QStringList{};
    QTest::newRow("a name made safe")
        << "a b;c" << 1 << "1.1" << QStringList{"a_b_c"} << QStringList{"1.1 a_b_c"};
}

void tst_vk7248fp_importMath::bitNames()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QString, places);
    QStringList names;
    std::vector<int> channels;
    for (int b = 0; b < width; ++b) {
        names << im::bitName(name, width, b);
        const QString place = places.section(',', b, b);
        // Uses the same formula as signalsOf: place 5.2 gives channel (5-1)*8 + 2-1 = 33.
        channels.push_back((place.section('.', 0, 0).toInt() - 1) * 8 +
                           place.section('.', 1, 1).toInt() - 1);
    }
    QTEST(names, "bitNames");
    // An entry left empty means nameChannels put no name on that channel.
    std::array<QString, 48> onChannels;
    im::nameChannels(names, channels, &onChannels);
    QStringList kept;
    for (int c = 0; c < 48; ++c)
        if (!onChannels[size_t(c)].isEmpty())
            kept << QStringLiteral("%1.%2 %3")
                        .arg(c / 8 + 1)
                        .arg(c % 8 + 1)
                        .arg(onChannels[size_t(c)]);
    QTEST(kept, "channelNames");
}

// A number with an optional Hz, kHz, MHz or GHz; a bare number is in Hz. The prefix is read
// without case, so "mHz" is mega, not milli, and zero or words read as 0.
void tst_vk7248fp_importMath::sigrokRate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("rate"); // 0: none

    QTest::newRow("kHz") << "200 kHz" << 200e3;
    QTest::newRow("MHz") << "1 MHz" << 1e6;
    QTest::newRow("GHz") << "2 GHz" << 2e9;
    QTest::newRow("Hz") << "833333 Hz" << 833333.0;
    QTest::newRow("bare number") << "37000" << 37e3;
    QTest::newRow("fraction, blanks") << "  1.5 MHz " << 1.5e6;
    QTest::newRow("lower-case m is mega") << "3 mHz" << 3e6;
    QTest::newRow("zero") << "0 Hz" << 0.0;
    QTest::newRow("words") << "fast" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_vk7248fp_importMath::sigrokRate()
{
    QFETCH(QString, text);
    QFETCH(double, rate);
    QCOMPARE(im::sigrokRate(text).value_or(0.0), rate);
}

// unit is the number of seconds per unit of the time column. A time unit found in the heading sets
// it, even inside brackets, inside parentheses or after '_'. A heading with time but no unit means
// seconds, and channel, group or scan headings read as 0, not time.
void tst_vk7248fp_importMath::timeUnit_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<double>("unit"); // 0: no time

    QTest::newRow("this panel") << "time_s" << 1.0;
    QTest::newRow("sigrok, label=channel") << "Time" << 1.0;
    QTest::newRow("sigrok, by unit") << "microseconds" << 1e-6;
    QTest::newRow("sigrok, ns") << "nanoseconds" << 1e-9;
    QTest::newRow("sigrok, ms") << "milliseconds" << 1e-3;
    QTest::newRow("bare unit") << "us" << 1e-6;
    QTest::newRow("micro sign") << QStringLiteral("\u00b5s") << 1e-6;
    QTest::newRow("in brackets") << "Time [ms]" << 1e-3;
    QTest::newRow("in parentheses, words around") << "elapsed time (ps)" << 1e-12;
    QTest::newRow("after an underscore") << "time_ns" << 1e-9;
    QTest::newRow("time without a unit") << "timestamp" << 1.0;
    QTest::newRow("a channel") << "D0" << 0.0;
    QTest::newRow("a group") << "G1" << 0.0;
    QTest::newRow("scan") << "scan" << 0.0;
}

void tst_vk7248fp_importMath::timeUnit()
{
    QFETCH(QString, heading);
    QFETCH(double, unit);
    QCOMPARE(im::timeUnit(heading).value_or(0.0), unit);
}

// The value is digits × 10^exponent with trailing fraction zeros kept: 0.000010 gives 10 and -6,
// and 2.7027027e-05 gives 27027027 with -7 - 5 = -12. Zero becomes 0 with exponent 0. 18 digits
// fit while 19 are refused, and hex, an exponent with no digits or a lone '.' are refused.
void tst_vk7248fp_importMath::parseDecimal_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("digits");
    QTest::addColumn<int>("exponent");

    QTest::newRow("whole") << QByteArray("120") << true << qint64(120) << 0;
    QTest::newRow("fraction") << QByteArray("2.5") << true << qint64(25) << -1;
    QTest::newRow("this panel's %.9g")
        << QByteArray("2.7027027e-05") << true << qint64(27027027) << -12;
    QTest::newRow("leading zeros") << QByteArray("0.000010") << true << qint64(10) << -6;
    QTest::newRow("negative") << QByteArray("-3") << true << qint64(-3) << 0;
    QTest::newRow("zero") << QByteArray("0.000") << true << qint64(0) << 0;
    QTest::newRow("18 digits") << QByteArray("123456789012345678") << true
                               << qint64(123456789012345678) << 0;
    QTest::newRow("19 digits") << QByteArray("1234567890123456789") << false << qint64(0) << 0;
    QTest::newRow("hex") << QByteArray("0x10") << false << qint64(0) << 0;
    QTest::newRow("empty exponent") << QByteArray("1e") << false << qint64(0) << 0;
    QTest::newRow("no digits") << QByteArray(".") << false << qint64(0) << 0;
    QTest::newRow("empty") << QByteArray("") << false << qint64(0) << 0;
}

void tst_vk7248fp_importMath::parseDecimal()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    // The string_view is bounded by text.size(), so parsing ends there rather than at a
    // terminator.
    const auto d = im::parseDecimal(std::string_view(text.constData(), size_t(text.size())));
    QCOMPARE(bool(d), valid);
    if (d) {
        QTEST(qint64(d->digits), "digits");
        QTEST(d->exponent, "exponent");
    }
}

// No QApplication is created, as the suite builds no widgets.
QTEST_APPLESS_MAIN(tst_vk7248fp_importMath)
#include "tst_vk7248fp_importMath.moc"
