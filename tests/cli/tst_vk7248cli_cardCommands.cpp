// The card tool's static commands through the real executable: what they
// print, where, and with which exit status, on a bench of known values and
// with faults injected by the bench file.
#include "CliTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace clitest;

class tst_vk7248cli_cardCommands : public QObject
{
    Q_OBJECT

private slots:
    void list();
    void info();
    void readValues_data();
    void readValues();
    void directions();
    void writes_data();
    void writes();
    void statuses_data();
    void statuses();
};

// The search of "Auto Find": every card of every carrier, with whether the
// tool can open it; the other model's card is listed but not selectable.
void tst_vk7248cli_cardCommands::list()
{
    Tool tool(cardBench().replace(R"("cards": [{"position": 1,)",
                                  R"("cards": [{"position": 2, "id": "0x9010"}, {"position": 1,)"));
    const Outcome text = tool.run({"list"});
    QCOMPARE(text.status, 0);
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.out, QByteArray("descriptor\tcarrier\tposition\tmodel\tselectable\n"
                                  "VXI0::3::INSTR\tSlot 3 - 4871 MB\tFC 1\t7248\tyes\n"
                                  "VXI0::3::INSTR\tSlot 3 - 4871 MB\tFC 2\t6172\tno\n"));
    const Outcome json = tool.run({"list", "--json"});
    QCOMPARE(json.status, 0);
    const QJsonArray cards = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].toObject().value("fc").toInt(), 1);
    QCOMPARE(cards[0].toObject().value("selectable").toBool(), true);
    QCOMPARE(cards[1].toObject().value("selectable").toBool(), false);

    Tool empty(R"({"resources": [{"descriptor": "ASRL1::INSTR"}]})");
    const Outcome none = empty.run({"list"});
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out, QByteArray());
    QCOMPARE(none.err, QByteArray("vk7248-cli: No 7248 Function Card found on your system.\n"));
}

void tst_vk7248cli_cardCommands::info()
{
    Tool tool;
    const Outcome text = tool.run(QStringList{"info"} + card());
    QCOMPARE(text.status, 0);
    QCOMPARE(text.err, QByteArray());
    QVERIFY(text.out.contains("serial number    72480042\n"));
    QVERIFY(text.out.contains("revision         1.2.3.4\n"));
    QVERIFY(text.out.contains("model            7248-AB\n"));
    QVERIFY(text.out.contains("FIFO size        16384 words\n"));

    const Outcome json = tool.run(QStringList{"info", "--json"} + card());
    QCOMPARE(json.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(o.value("serialNumber").toString(), QString("72480042"));
    QCOMPARE(o.value("model").toString(), QString("7248-AB"));
    QCOMPARE(o.value("revision").toString(), QString("1.2.3.4"));
    QCOMPARE(o.value("fifoSize").toInt(), 16384);
    QVERIFY(!o.value("driverRevision").toString().isEmpty());
}

void tst_vk7248cli_cardCommands::readValues_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("two groups") << QStringList{"1", "3"} << QByteArray("0x3C\n0xA5\n");
    QTest::newRow("order as asked") << QStringList{"4", "2"} << QByteArray("0xFF\n0x00\n");
    QTest::newRow("json") << QStringList{"--json", "1", "4"}
                          << QByteArray("{\"1\":60,\"4\":255}\n");
}

void tst_vk7248cli_cardCommands::readValues()
{
    QFETCH(QStringList, words);
    Tool tool;
    const Outcome o = tool.run(QStringList{"read"} + card(words));
    QCOMPARE(o.err, QByteArray());
    QCOMPARE(o.status, 0);
    QTEST(o.out, "out");
}

// Without words dir prints the six directions; with a group and a direction
// it changes that group only (the bench starts each process afresh, so the
// change is seen through the warning-free exit and a write that then works).
void tst_vk7248cli_cardCommands::directions()
{
    Tool tool;
    const Outcome all = tool.run(QStringList{"dir"} + card());
    QCOMPARE(all.status, 0);
    QCOMPARE(all.out, QByteArray("1 in\n2 in\n3 in\n4 in\n5 in\n6 in\n"));
    const Outcome json = tool.run(QStringList{"dir", "--json"} + card());
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value("3").toString(), QString("in"));
    const Outcome set = tool.run(QStringList{"dir"} + card({"2", "out"}));
    QCOMPARE(set.status, 0);
    QCOMPARE(set.out, QByteArray());
    QCOMPARE(set.err, QByteArray());
}

void tst_vk7248cli_cardCommands::writes_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("input group refused")
        << QStringList{"2=0x81"} << 3
        << QByteArray("vk7248-cli: group 2 is in input; nothing was written (--set-output "
                      "switches it to output)\n");
    QTest::newRow("switched to output first")
        << QStringList{"--set-output", "2=0x81", "5=7"} << 0 << QByteArray();
    QTest::newRow("value too big") << QStringList{"--set-output", "2=256"} << 1
                                   << QByteArray("vk7248-cli: \"2=256\" is not GROUP=VALUE");
    QTest::newRow("nothing to write")
        << QStringList{} << 1 << QByteArray("vk7248-cli: write needs at least one");
}

void tst_vk7248cli_cardCommands::writes()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    Tool tool;
    const Outcome o = tool.run(QStringList{"write"} + card(words));
    QCOMPARE(o.status, status);
    QVERIFY2(o.err.startsWith(err), o.err.constData());
    QCOMPARE(o.out, QByteArray());
}

void tst_vk7248cli_cardCommands::statuses_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err"); // the start of standard error
    QTest::newRow("no command") << QByteArray() << QStringList{} << 1
                                << QByteArray("Usage: vk7248-cli <command>");
    QTest::newRow("unknown command") << QByteArray() << QStringList{"erase"} << 1
                                     << QByteArray("vk7248-cli: unknown command \"erase\"");
    QTest::newRow("unknown option") << QByteArray() << QStringList{"read", "--bogus"} << 1
                                    << QByteArray("vk7248-cli: Unknown option 'bogus'.");
    QTest::newRow("no address") << QByteArray() << QStringList{"read", "-c", "1"} << 1
                                << QByteArray("vk7248-cli: the card's address is missing");
    QTest::newRow("wrong descriptor")
        << QByteArray() << QStringList{"info", "-a", "VXI0::9::INSTR", "-c", "1"} << 2
        << QByteArray("vk7248-cli: FC 1 on VXI0::9::INSTR is unavailable: ");
    QTest::newRow("empty position")
        << QByteArray() << QStringList{"info", "-a", "VXI0::3::INSTR", "-c", "2"} << 2
        << QByteArray("vk7248-cli: FC 2 on VXI0::3::INSTR is unavailable: ");
    QTest::newRow("read fails")
        << QByteArray(R"(, "faults": [{"call": "vk7248_readGroup", "status": "VI_ERROR_TMO",
                       "times": "always"}])")
        << QStringList{"read"} + card() << 3
        << QByteArray("vk7248-cli: vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val) failed "
                      "due to [");
    QTest::newRow("read warns")
        << QByteArray(R"(, "faults": [{"call": "vk7248_readGroup", "status": "0x3FFC0801"}])")
        << QStringList{"read", "1"} + card() << 0 << QByteArray("vk7248-cli: Warning: [");
}

void tst_vk7248cli_cardCommands::statuses()
{
    QFETCH(QByteArray, faults);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    Tool tool(cardBench(faults));
    const Outcome o = tool.run(arguments);
    QCOMPARE(o.status, status);
    QVERIFY2(o.err.startsWith(err), o.err.constData());
    if (status != 0)
        QVERIFY(o.out.isEmpty());
}

QTEST_GUILESS_MAIN(tst_vk7248cli_cardCommands)
#include "tst_vk7248cli_cardCommands.moc"
