// The software trigger: a condition on the groups or an edge of one channel,
// as it fires scan by scan and as an engineer types it.
#include "vk7248fp_trigger.h"

#include <QtTest>

class tst_vk7248fp_trigger : public QObject
{
    Q_OBJECT

private slots:
    void fires_data();
    void fires();
    void parse_data();
    void parse();
};

void tst_vk7248fp_trigger::fires_data()
{
    QTest::addColumn<int>("kind");          // 0 condition; 1..3 rising, falling, any edge
    QTest::addColumn<QList<int>>("group2"); // group 2's values, scan by scan
    QTest::addColumn<int>("fires");         // the first scan it fires on; -1: none
    // Condition G2=0x30/0xF0.
    QTest::newRow("condition, masked") << 0 << QList<int>{0x0F, 0x3A, 0x30} << 1;
    QTest::newRow("condition, never") << 0 << QList<int>{0x0F, 0x20, 0x40} << -1;
    QTest::newRow("condition on the first scan") << 0 << QList<int>{0x35} << 0;
    // Edges of channel 2 (bit 1).
    QTest::newRow("rising") << 1 << QList<int>{0x00, 0x01, 0x03} << 2;
    QTest::newRow("rising: high from the start is no edge") << 1 << QList<int>{0x02, 0x02} << -1;
    QTest::newRow("falling") << 2 << QList<int>{0x02, 0x03, 0x01} << 2;
    QTest::newRow("any edge") << 3 << QList<int>{0x00, 0x00, 0x02} << 2;
    QTest::newRow("other channels change: no edge") << 3 << QList<int>{0x00, 0xFD, 0x01} << -1;
}

void tst_vk7248fp_trigger::fires()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, group2);
    vk7248fp_trigger t;
    if (kind == 0) {
        t.kind = vk7248fp_trigger::Condition;
        t.groupMask = 0x02;
        t.value[1] = 0x30;
        t.mask[1] = 0xF0;
    } else {
        t.kind = vk7248fp_trigger::Edge;
        t.group = 1;
        t.channel = 1;
        t.edge = kind == 1   ? vk7248fp_trigger::Rising
                 : kind == 2 ? vk7248fp_trigger::Falling
                             : vk7248fp_trigger::AnyEdge;
    }
    QCOMPARE(t.neededGroups(), 0x02);
    int fired = -1;
    uint8_t previous[6] = {};
    for (int i = 0; i < group2.size() && fired < 0; ++i) {
        const uint8_t values[6] = {0xFF, uint8_t(group2[i]), 0, 0, 0, 0};
        if (t.fires(i ? previous : nullptr, values))
            fired = i;
        std::copy(values, values + 6, previous);
    }
    QTEST(fired, "fires");
}

void tst_vk7248fp_trigger::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("written"); // text() of what was read; the error when refused
    QTest::newRow("a value") << "G1=0x80" << true << "G1=0x80";
    QTest::newRow("a masked value") << "g1=0x80/0xf0" << true << "G1=0x80/0xF0";
    QTest::newRow("two terms") << "G1=0x30/0xF0 G3=1" << true << "G1=0x30/0xF0 G3=0x01";
    QTest::newRow("a channel") << "G2_CH3=1" << true << "G2=0x04/0x04";
    QTest::newRow("rising") << "rising G1_CH3" << true << "rising G1_CH3";
    QTest::newRow("falling, short and in capitals") << "FALL:G6_CH8" << true << "falling G6_CH8";
    QTest::newRow("either way") << "edge G2_CH1" << true << "edge G2_CH1";
    QTest::newRow("no channel 9") << "rising G1_CH9" << false << "";
    QTest::newRow("empty") << "  " << false << "";
    QTest::newRow("a wrong term") << "G7=1" << false << "";
}

// What parse() reads it writes back with text(); what it refuses it says why
// of, in one line, and leaves the trigger as it was.
void tst_vk7248fp_trigger::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    vk7248fp_trigger t;
    t.kind = vk7248fp_trigger::Edge;
    t.group = 5;
    QString error;
    QCOMPARE(vk7248fp_trigger::parse(text, &t, &error), ok);
    if (ok) {
        QTEST(t.text(), "written");
        vk7248fp_trigger again;
        QVERIFY(vk7248fp_trigger::parse(t.text(), &again, &error));
        QCOMPARE(again.text(), t.text());
    } else {
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains('\n'));
        QCOMPARE(t.group, 5);
    }
}

QTEST_GUILESS_MAIN(tst_vk7248fp_trigger)
#include "tst_vk7248fp_trigger.moc"
