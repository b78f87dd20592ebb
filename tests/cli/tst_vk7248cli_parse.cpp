// The command line's words: groups, values, directions, pattern codes, clock
// sources, rates, counts and times, with what each refuses.
#include "vk7248cli_parse.h"

#include <QtTest>

namespace parse = vk7248cli_parse;

class tst_vk7248cli_parse : public QObject
{
    Q_OBJECT

private slots:
    void groupList_data();
    void groupList();
    void groupValue_data();
    void groupValue();
    void groupCode_data();
    void groupCode();
    void clockSource_data();
    void clockSource();
    void scanRate_data();
    void scanRate();
    void countAndSeconds();
    void duration_data();
    void duration();
    void groupTerm_data();
    void groupTerm();
    void outputFormat_data();
    void outputFormat();
};

void tst_vk7248cli_parse::groupList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mask"); // -1: refused
    // Group n sets bit n-1. Only groups 1 to 6 are allowed, each listed once; ranges and empty
    // items are refused.
    QTest::newRow("one") << "1" << 0x01;
    QTest::newRow("two") << "1,3" << 0x05;
    QTest::newRow("blanks") << " 2 , 6 " << 0x22;
    QTest::newRow("all") << "1,2,3,4,5,6" << 0x3F;
    QTest::newRow("repeat") << "1,1" << -1;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("seven") << "7" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("trailing comma") << "1," << -1;
    QTest::newRow("range") << "1-3" << -1;
}

void tst_vk7248cli_parse::groupList()
{
    QFETCH(QString, text);
    QFETCH(int, mask);
    QCOMPARE(parse::groupList(text).value_or(-1), mask);
}

void tst_vk7248cli_parse::groupValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("group"); // -1: refused
    QTest::addColumn<int>("value");
    // Values may be hex (0x, either case), binary (0b) or decimal, and must lie in 0 to 255 with
    // no sign. Blanks around the group and value are allowed.
    QTest::newRow("hex") << "2=0x81" << 2 << 0x81;
    QTest::newRow("upper hex") << "6=0XFF" << 6 << 0xFF;
    QTest::newRow("decimal") << "1=129" << 1 << 129;
    QTest::newRow("binary") << "3=0b1010" << 3 << 10;
    QTest::newRow("blanks") << " 4 = 7 " << 4 << 7;
    QTest::newRow("too big") << "1=256" << -1 << 0;
    QTest::newRow("negative") << "1=-1" << -1 << 0;
    QTest::newRow("plus sign") << "1=+5" << -1 << 0;
    QTest::newRow("no value") << "1=" << -1 << 0;
    QTest::newRow("no group") << "=5" << -1 << 0;
    QTest::newRow("group 7") << "7=5" << -1 << 0;
    QTest::newRow("not a number") << "1=abc" << -1 << 0;
}

void tst_vk7248cli_parse::groupValue()
{
    QFETCH(QString, text);
    QFETCH(int, group);
    QFETCH(int, value);
    const auto gv = parse::groupValue(text);
    QCOMPARE(gv ? gv->first : -1, group);
    if (gv)
        QCOMPARE(gv->second, value);
}

void tst_vk7248cli_parse::groupCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("group"); // -1: refused
    QTest::addColumn<int>("code");
    // Code names are matched without regard to case and map to 0 to 6, with "disabled" as 0. A
    // bare number is refused rather than taken as a code.
    QTest::newRow("random") << "1=random" << 1 << 1;
    QTest::newRow("flying one") << "2=flying1" << 2 << 2;
    QTest::newRow("flying zero") << "3=Flying0" << 3 << 3;
    QTest::newRow("00/FF") << "4=00FF" << 4 << 4;
    QTest::newRow("AA/55") << "5=aa55" << 5 << 5;
    QTest::newRow("incremental") << "6=incremental" << 6 << 6;
    QTest::newRow("disabled") << "1=disabled" << 1 << 0;
    QTest::newRow("unknown code") << "1=sine" << -1 << 0;
    QTest::newRow("code number") << "1=2" << -1 << 0;
}

void tst_vk7248cli_parse::groupCode()
{
    QFETCH(QString, text);
    QFETCH(int, group);
    QFETCH(int, code);
    const auto gc = parse::groupCode(text);
    QCOMPARE(gc ? gc->first : -1, group);
    if (gc)
        QCOMPARE(gc->second, code);
}

void tst_vk7248cli_parse::clockSource_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code"); // -1: refused
    QTest::newRow("internal") << "internal" << 1;
    QTest::newRow("motherboard") << "Motherboard" << 2;
    // The code for channelN is N+2, so channel1 is 3 and channel8 is 10; only channels 1 to 8 are
    // accepted.
    QTest::newRow("channel 1") << "channel1" << 3;
    QTest::newRow("channel 3") << "channel3" << 5;
    QTest::newRow("channel 8") << "channel8" << 10;
    QTest::newRow("channel 9") << "channel9" << -1;
    QTest::newRow("channel 0") << "channel0" << -1;
    QTest::newRow("channel alone") << "channel" << -1;
    QTest::newRow("number") << "3" << -1;
}

void tst_vk7248cli_parse::clockSource()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(parse::clockSource(text).value_or(-1), code);
}

void tst_vk7248cli_parse::scanRate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("rate"); // -1: refused
    QTest::newRow("hertz") << "10000" << 10000.0;
    // A k or K suffix multiplies by 1000, so 833.333k is 833333.
    QTest::newRow("kilohertz") << "833.333k" << 833333.0;
    QTest::newRow("upper K") << "100K" << 100000.0;
    QTest::newRow("top rate") << "833333.333" << 833333.333;
    // 833333.333 Hz is accepted while "1M" is refused, as are zero, negatives, words and infinity.
    QTest::newRow("megahertz: above the top rate") << "1M" << -1.0;
    QTest::newRow("zero") << "0" << -1.0;
    QTest::newRow("negative") << "-5" << -1.0;
    QTest::newRow("not a number") << "fast" << -1.0;
    QTest::newRow("infinite") << "inf" << -1.0;
}

void tst_vk7248cli_parse::scanRate()
{
    QFETCH(QString, text);
    QFETCH(double, rate);
    QCOMPARE(parse::scanRate(text).value_or(-1.0), rate);
}

void tst_vk7248cli_parse::countAndSeconds()
{
    // The second argument is the largest count allowed, inclusive. Zero and fractions are refused.
    QCOMPARE(parse::count(QStringLiteral("16384"), 16384).value_or(-1), 16384);
    QCOMPARE(parse::count(QStringLiteral("16385"), 16384).value_or(-1), -1);
    QCOMPARE(parse::count(QStringLiteral("0"), 16384).value_or(-1), -1);
    QCOMPARE(parse::count(QStringLiteral("1.5"), 16384).value_or(-1), -1);
    // Seconds must be finite and above zero; "nan" and "0" fall back to -1.
    QCOMPARE(parse::seconds(QStringLiteral("0.5")).value_or(-1.0), 0.5);
    QCOMPARE(parse::seconds(QStringLiteral("0")).value_or(-1.0), -1.0);
    QCOMPARE(parse::seconds(QStringLiteral("nan")).value_or(-1.0), -1.0);
    // "OUT" is accepted regardless of case and gives 1, while "input" is not a direction word.
    QCOMPARE(parse::direction(QStringLiteral("OUT")).value_or(-1), 1);
    QCOMPARE(parse::direction(QStringLiteral("input")).value_or(-1), -1);
}

void tst_vk7248cli_parse::duration_data()
{
    QTest::addColumn<QString>("text");
    // Durations are in nanoseconds. A bare number is seconds, m is minutes and h is hours, so 2h
    // is 7200 s = 7.2e12 ns.
    QTest::addColumn<qint64>("ns");     // -1: refused
    // durationText keeps ms or us where the value has them, and shows minutes and hours as
    // seconds.
    QTest::addColumn<QString>("shown"); // how a message names it
    QTest::newRow("milliseconds") << "500ms" << qint64(500'000'000) << QString("500 ms");
    QTest::newRow("seconds") << "2s" << qint64(2'000'000'000) << QString("2 s");
    QTest::newRow("bare number: seconds") << "1.5" << qint64(1'500'000'000) << QString("1.5 s");
    QTest::newRow("minute") << "1m" << qint64(60'000'000'000) << QString("60 s");
    QTest::newRow("hour") << "2h" << qint64(7'200'000'000'000) << QString("7200 s");
    QTest::newRow("microseconds") << "250us" << qint64(250'000) << QString("250 us");
    QTest::newRow("blank before the unit, upper case")
        << " 10 MS " << qint64(10'000'000) << QString("");
    QTest::newRow("fraction of a millisecond") << "0.5ms" << qint64(500'000) << QString("500 us");
    QTest::newRow("exponent") << "1e3ms" << qint64(1'000'000'000) << QString("");
    QTest::newRow("zero") << "0" << qint64(-1) << QString("");
    QTest::newRow("negative") << "-2s" << qint64(-1) << QString("");
    QTest::newRow("unit alone") << "ms" << qint64(-1) << QString("");
    QTest::newRow("unknown unit") << "2d" << qint64(-1) << QString("");
    QTest::newRow("two units") << "1m30s" << qint64(-1) << QString("");
    QTest::newRow("not a number") << "soon" << qint64(-1) << QString("");
    QTest::newRow("infinite") << "inf" << qint64(-1) << QString("");
    // 200000 minutes is 1.2e7 s, above the 10^7 s ceiling.
    QTest::newRow("beyond 10^7 s") << "200000m" << qint64(-1) << QString("");
    // 0.0001 us is 0.1 ns, which rounds below one nanosecond and is refused.
    QTest::newRow("below a nanosecond") << "0.0001us" << qint64(-1) << QString("");
}

void tst_vk7248cli_parse::duration()
{
    QFETCH(QString, text);
    QFETCH(qint64, ns);
    QFETCH(QString, shown);
    QCOMPARE(qint64(parse::duration(text).value_or(-1)), ns);
    // An empty shown column skips the text check; it is not an expected empty string.
    if (!shown.isEmpty())
        QCOMPARE(parse::durationText(ns), shown);
}

void tst_vk7248cli_parse::groupTerm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("group"); // -1: refused
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("shown");
    // A term is G, one digit 1 to 6, '=', a value and an optional '/mask'. Without a mask the
    // whole byte, 0xFF, is used.
    QTest::newRow("hex with a mask") << "G1=0x30/0xF0" << 1 << 0x30 << 0xF0 << "G1=0x30/0xF0";
    // termText writes the value as two upper-case hex digits and leaves the mask out when it is
    // 0xFF, as the "whole byte as mask" row also shows.
    QTest::newRow("decimal, no mask") << "G2=1" << 2 << 1 << 0xFF << "G2=0x01";
    QTest::newRow("binary, lower-case g") << "g6=0b101/0b111" << 6 << 5 << 7 << "G6=0x05/0x07";
    QTest::newRow("whole byte as mask") << "G3=0xA5/255" << 3 << 0xA5 << 0xFF << "G3=0xA5";
    // The value may not set bits outside its mask: 0x31 has bit 0 outside 0xF0. A mask of 0 is
    // refused as well.
    QTest::newRow("value outside the mask") << "G1=0x31/0xF0" << -1 << 0 << 0 << "";
    QTest::newRow("mask of nothing") << "G1=0/0" << -1 << 0 << 0 << "";
    QTest::newRow("no G") << "1=5" << -1 << 0 << 0 << "";
    QTest::newRow("group 7") << "G7=5" << -1 << 0 << 0 << "";
    QTest::newRow("group 0") << "G0=5" << -1 << 0 << 0 << "";
    QTest::newRow("two-digit group") << "G12=5" << -1 << 0 << 0 << "";
    QTest::newRow("value too big") << "G1=256" << -1 << 0 << 0 << "";
    QTest::newRow("empty mask") << "G1=5/" << -1 << 0 << 0 << "";
    QTest::newRow("two masks") << "G1=1/3/7" << -1 << 0 << 0 << "";
    QTest::newRow("no value") << "G1=" << -1 << 0 << 0 << "";
    QTest::newRow("several terms in one word") << "G1=0x30 G2=1" << -1 << 0 << 0 << "";
}

void tst_vk7248cli_parse::groupTerm()
{
    QFETCH(QString, text);
    QFETCH(int, group);
    QFETCH(int, value);
    QFETCH(int, mask);
    QFETCH(QString, shown);
    const std::optional<parse::GroupTerm> t = parse::groupTerm(text);
    QCOMPARE(t ? t->group : -1, group);
    if (!t)
        return;
    QCOMPARE(t->value, value);
    QCOMPARE(t->mask, mask);
    QCOMPARE(parse::termText(*t), shown);
    // The bits outside the mask never count.
    QVERIFY(t->matches(value | (~mask & 0xFF)));
    // mask & -mask is the lowest set bit of the mask. Flipping it must stop the match: with mask
    // 0xF0, 0x30 ^ 0x10 = 0x20.
    QVERIFY(!t->matches(value ^ (mask & -mask)));
}

void tst_vk7248cli_parse::outputFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosen"); // --format, empty: not given
    QTest::addColumn<QString>("format"); // "vcd", "csv", or empty: not known
    // With no --format, the name's extension decides, in any case. "-" alone defaults to CSV.
    QTest::newRow("VCD by name") << "capture.vcd"
                                 << ""
                                 << "vcd";
    QTest::newRow("CSV by name, any case") << "Capture.CSV"
                                           << ""
                                           << "csv";
    QTest::newRow("standard output: CSV") << "-"
                                          << ""
                                          << "csv";
    QTest::newRow("standard output as VCD") << "-"
                                            << "vcd"
                                            << "vcd";
    // A chosen format wins over the extension, and its name is matched without regard to case.
    QTest::newRow("chosen over the name") << "capture.csv"
                                          << "VCD"
                                          << "vcd";
    QTest::newRow("a pipe without an extension") << "/tmp/capture-pipe"
                                                 << ""
                                                 << "";
    QTest::newRow("a pipe with --format") << "/tmp/capture-pipe"
                                          << "csv"
                                          << "csv";
    QTest::newRow("unknown extension") << "capture.txt"
                                       << ""
                                       << "";
    // Only an extension of the last path part counts, so a dot in a folder name gives no format.
    QTest::newRow("a dot in the folder only") << "run.d/capture"
                                              << ""
                                              << "";
}

void tst_vk7248cli_parse::outputFormat()
{
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QFETCH(QString, format);
    using F = vk7248fp_captureFile::Format;
    const std::optional<F> c = chosen.isEmpty() ? std::nullopt : parse::formatName(chosen);
    // Every non-empty chosen value in the table must be a name formatName accepts.
    QCOMPARE(c.has_value(), !chosen.isEmpty());
    const std::optional<F> f = parse::outputFormat(name, c);
    QCOMPARE(f ? QString(*f == F::Vcd ? "vcd" : "csv") : QString(), format);
    // formatName accepts only whole names, so "vcd.gz" is refused.
    QVERIFY(!parse::formatName(QStringLiteral("vcd.gz")));
}

QTEST_MAIN(tst_vk7248cli_parse)
#include "tst_vk7248cli_parse.moc"
