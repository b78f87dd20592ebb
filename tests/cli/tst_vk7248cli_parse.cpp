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
};

void tst_vk7248cli_parse::groupList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mask"); // -1: refused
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
    QTest::newRow("kilohertz") << "833.333k" << 833333.0;
    QTest::newRow("upper K") << "100K" << 100000.0;
    QTest::newRow("top rate") << "833333.333" << 833333.333;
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
    QCOMPARE(parse::count(QStringLiteral("16384"), 16384).value_or(-1), 16384);
    QCOMPARE(parse::count(QStringLiteral("16385"), 16384).value_or(-1), -1);
    QCOMPARE(parse::count(QStringLiteral("0"), 16384).value_or(-1), -1);
    QCOMPARE(parse::count(QStringLiteral("1.5"), 16384).value_or(-1), -1);
    QCOMPARE(parse::seconds(QStringLiteral("0.5")).value_or(-1.0), 0.5);
    QCOMPARE(parse::seconds(QStringLiteral("0")).value_or(-1.0), -1.0);
    QCOMPARE(parse::seconds(QStringLiteral("nan")).value_or(-1.0), -1.0);
    QCOMPARE(parse::direction(QStringLiteral("OUT")).value_or(-1), 1);
    QCOMPARE(parse::direction(QStringLiteral("input")).value_or(-1), -1);
}

QTEST_MAIN(tst_vk7248cli_parse)
#include "tst_vk7248cli_parse.moc"
