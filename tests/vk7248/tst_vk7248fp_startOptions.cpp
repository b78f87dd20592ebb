// The panel's start options: which start each command line asks for, and
// what it refuses.
#include "vk7248fp_startOptions.h"

#include <QtTest>

class tst_vk7248fp_startOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void tst_vk7248fp_startOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("fc");
    using O = vk7248fp_startOptions;
    QTest::newRow("none: ask as always") << QStringList{} << int(O::Start) << false << "" << 0;
    QTest::newRow("demo") << QStringList{"--demo"} << int(O::Start) << true << "" << 0;
    QTest::newRow("address and FC")
        << QStringList{"--address", " TCPIP::192.168.2.100::INSTR ", "--fc", "2"} << int(O::Start)
        << false << "TCPIP::192.168.2.100::INSTR" << 2;
    QTest::newRow("address alone")
        << QStringList{"--address", "VXI0::1::INSTR"} << int(O::UsageError) << false << "" << 0;
    QTest::newRow("FC alone") << QStringList{"--fc", "1"} << int(O::UsageError) << false << "" << 0;
    QTest::newRow("FC 0") << QStringList{"--address", "VXI0::1::INSTR", "--fc", "0"}
                          << int(O::UsageError) << false << "" << 0;
    QTest::newRow("FC not a number") << QStringList{"--address", "VXI0::1::INSTR", "--fc", "one"}
                                     << int(O::UsageError) << false << "" << 0;
    QTest::newRow("empty address")
        << QStringList{"--address", " ", "--fc", "1"} << int(O::UsageError) << false << "" << 0;
    QTest::newRow("demo with an address")
        << QStringList{"--demo", "--address", "VXI0::1::INSTR", "--fc", "1"} << int(O::UsageError)
        << true << "" << 0;
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << int(O::UsageError) << false << "" << 0;
    QTest::newRow("stray word") << QStringList{"VXI0::1::INSTR"} << int(O::UsageError) << false
                                << "" << 0;
    QTest::newRow("help") << QStringList{"--help"} << int(O::ShowHelp) << false << "" << 0;
    QTest::newRow("version") << QStringList{"--version"} << int(O::ShowVersion) << false << "" << 0;
}

void tst_vk7248fp_startOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    const vk7248fp_startOptions o =
        vk7248fp_startOptions::parse(QStringList{"vk7248fp"} + arguments);
    QCOMPARE(int(o.outcome), outcome);
    if (outcome == vk7248fp_startOptions::UsageError) {
        QVERIFY(!o.message.isEmpty());
        return;
    }
    if (outcome == vk7248fp_startOptions::ShowHelp) {
        QVERIFY(o.message.contains("--address <descriptor>"));
        return;
    }
    QTEST(o.demo, "demo");
    QTEST(o.address, "address");
    QTEST(o.fcNumber, "fc");
}

QTEST_GUILESS_MAIN(tst_vk7248fp_startOptions)
#include "tst_vk7248fp_startOptions.moc"
