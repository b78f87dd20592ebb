/*
 * Tests the channel map, a rearrangement of the 48 channels in six groups of eight. A three-signal
 * CSV pattern is read, a map starts from identity and is changed by moves that send one signal or
 * one whole group to a new place. Each move must leave a permutation, and applied() then yields
 * the moved values, mapping texts and channel names. It also checks where a signal of a given
 * width may start, how a start reads as text, when a signal or group has no single place, and that
 * a map survives its text form.
 */
#include "PatternTestSupport.h"
#include "vk7248fp_channelMap.h"
#include "vk7248fp_csvReader.h"

#include <QtTest>

namespace cm = vk7248fp_channelMap;

namespace {

// A file of two 1-bit signals and a byte column: D0 and CLK on group 1
// channels 1 and 2, PORT on group 2.
vk7248fp_loadedPattern threeSignals()
{
    vk7248fp_loadedPattern p;
    QString error;
    // Group 1 bytes come from D0 on bit 0 and CLK on bit 1: the rows give 01, 02 and 03; PORT
    // fills group 2 with 81, 7E, 00.
    const bool ok =
        vk7248fp_csvReader::read("D0,CLK,PORT\n1,0,0x81\n0,1,0x7E\n1,1,0x00\n", &p, &error);
    Q_ASSERT(ok);
    return p;
}

} // namespace

class tst_vk7248fp_channelMap : public QObject
{
    Q_OBJECT

private slots:
    void identityChangesNothing();
    void sends_data();
    void sends();
    void startsAndTexts_data();
    void startsAndTexts();
    void scatteredSignalHasNoStart();
    void textReadsBack();
};

void tst_vk7248fp_channelMap::identityChangesNothing()
{
    const vk7248fp_loadedPattern read = threeSignals();
    const vk7248fp_loadedPattern same = cm::applied(read, cm::identity());
    QCOMPARE(patterntest::valuesText(same), patterntest::valuesText(read));
    QCOMPARE(same.mapping, read.mapping);
    QCOMPARE(same.groupMask, read.groupMask);
    for (int c = 0; c < 48; ++c)
        QCOMPARE(same.channelNames[size_t(c)], read.channelNames[size_t(c)]);
    // Under identity, group index 1 still lands on group index 1.
    QCOMPARE(cm::groupOf(cm::identity(), 1), 1);
}

void tst_vk7248fp_channelMap::sends_data()
{
    QTest::addColumn<QString>(
        "moves"); // "s<signal>@<group>.<channel>" or "g<group>@<group>", 1-based
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("mapping");
    QTest::addColumn<QString>("names"); // "<group>.<channel> name" of the named channels

    // D0 goes to channel index 26, bit 2 of group 4: G4 reads 04 00 04 and G1 keeps only CLK, 00
    // 02 02.
    QTest::newRow("a bit to another group")
        << "s1@4.3"
        << "G1: 00 02 02 | G2: 81 7E 00 | G4: 04 00 04"
        << QStringList{"D0: group 4, channel 3", "CLK: group 1, channel 2", "PORT: group 2"}
        << "1.2 CLK, 2.1 PORT[0], 2.2 PORT[1], 2.3 PORT[2], 2.4 PORT[3], 2.5 PORT[4], 2.6 PORT[5], "
           "2.7 PORT[6], 2.8 PORT[7], 4.3 D0";
    // D0 takes bit 1 and CLK bit 0: scan 0 (D0=1, CLK=0) becomes 02, scan 1 becomes 01.
    QTest::newRow("onto another bit: they swap")
        << "s1@1.2"
        << "G1: 02 01 03 | G2: 81 7E 00"
        << QStringList{"D0: group 1, channel 2", "CLK: group 1, channel 1", "PORT: group 2"}
        << "1.1 CLK, 1.2 D0, 2.1 PORT[0], 2.2 PORT[1], 2.3 PORT[2], 2.4 PORT[3], 2.5 PORT[4], 2.6 "
           "PORT[5], 2.7 PORT[6], 2.8 PORT[7]";
    QTest::newRow("the byte column to group 6")
        << "s3@6.1"
        << "G1: 01 02 03 | G6: 81 7E 00"
        << QStringList{"D0: group 1, channel 1", "CLK: group 1, channel 2", "PORT: group 6"}
        << "1.1 D0, 1.2 CLK, 6.1 PORT[0], 6.2 PORT[1], 6.3 PORT[2], 6.4 PORT[3], 6.5 PORT[4], "
           "6.6 PORT[5], 6.7 PORT[6], 6.8 PORT[7]";
    // Group 5 was empty, so G1 disappears and G5 takes its bytes 01 02 03.
    QTest::newRow("the file's group 1 to group 5")
        << "g1@5"
        << "G2: 81 7E 00 | G5: 01 02 03"
        << QStringList{"D0: group 5, channel 1", "CLK: group 5, channel 2", "PORT: group 2"}
        << "2.1 PORT[0], 2.2 PORT[1], 2.3 PORT[2], 2.4 PORT[3], 2.5 PORT[4], 2.6 PORT[5], 2.7 "
           "PORT[6], 2.8 PORT[7], 5.1 D0, 5.2 CLK";
    QTest::newRow("groups swapped")
        << "g1@2"
        << "G1: 81 7E 00 | G2: 01 02 03"
        << QStringList{"D0: group 2, channel 1", "CLK: group 2, channel 2", "PORT: group 1"}
        << "1.1 PORT[0], 1.2 PORT[1], 1.3 PORT[2], 1.4 PORT[3], 1.5 PORT[4], 1.6 PORT[5], "
           "1.7 PORT[6], 1.8 PORT[7], 2.1 D0, 2.2 CLK";
    // CLK lands on PORT[7]'s channel 15, and PORT[7] goes to bit 1 of group 1. G1 scan 0 becomes
    // D0=1 plus PORT[7]=1 = 03. G2 scan 1 becomes 0x7E plus CLK on bit 7 = FE. The mapping now
    // lists PORT's bits one by one.
    QTest::newRow("a bit over the byte column's place splits it")
        << "s2@2.8"
        << "G1: 03 00 01 | G2: 01 FE 80"
        << QStringList{"D0: group 1, channel 1",      "CLK: group 2, channel 8",
                       "PORT[0]: group 2, channel 1", "PORT[1]: group 2, channel 2",
                       "PORT[2]: group 2, channel 3", "PORT[3]: group 2, channel 4",
                       "PORT[4]: group 2, channel 5", "PORT[5]: group 2, channel 6",
                       "PORT[6]: group 2, channel 7", "PORT[7]: group 1, channel 2"}
        << "";
    // An 8-bit signal starting at channel index 17 would run into group 4, so the map stays as it
    // was.
    QTest::newRow("a start the signal does not fit from: no change")
        << "s3@3.2"
        << "G1: 01 02 03 | G2: 81 7E 00"
        << QStringList{"D0: group 1, channel 1", "CLK: group 1, channel 2", "PORT: group 2"} << "";
}

void tst_vk7248fp_channelMap::sends()
{
    QFETCH(QString, moves);
    QFETCH(QString, names);
    const vk7248fp_loadedPattern read = threeSignals();
    cm::Map map = cm::identity();
    for (const QString &move : moves.split(' ')) {
        const QString to = move.section('@', 1, 1);
        // The number after the letter, made 0-based: "s3" gives signal index 2.
        const int index = move.mid(1).section('@', 0, 0).toInt() - 1;
        if (move.startsWith('s'))
            map = cm::sendSignal(map, read.placedSignals[size_t(index)],
                                 (to.section('.', 0, 0).toInt() - 1) * 8 +
                                     to.section('.', 1, 1).toInt() - 1);
        else
            map = cm::sendGroup(map, index, to.toInt() - 1);
        QVERIFY(cm::isPermutation(map));
    }
    const vk7248fp_loadedPattern out = cm::applied(read, map);
    QTEST(patterntest::valuesText(out), "values");
    QTEST(out.mapping, "mapping");
    // An empty names column skips the channel-name check.
    if (!names.isEmpty()) {
        QStringList named;
        for (int c = 0; c < 48; ++c)
            if (!out.channelNames[size_t(c)].isEmpty())
                named << QStringLiteral("%1.%2 %3")
                             .arg(c / 8 + 1)
                             .arg(c % 8 + 1)
                             .arg(out.channelNames[size_t(c)]);
        QCOMPARE(named.join(", "), names);
    }
    QCOMPARE(out.scans, read.scans);
}

void tst_vk7248fp_channelMap::startsAndTexts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("text");

    // A signal may start only where it fits inside one group, 9 − width places per group. A bit
    // has 6 × 8 = 48, a byte 6 and a nibble 6 × 5 = 30. A width of 9 has none, yet startText still
    // describes it.
    QTest::newRow("a bit") << 1 << 48 << 19 << "group 3, channel 4";
    QTest::newRow("a byte") << 8 << 6 << 16 << "group 3";
    // Start 12 is index 4 of group 2, so the nibble covers channels 5 to 8.
    QTest::newRow("a nibble") << 4 << 30 << 12 << "group 2, channels 5 to 8";
    QTest::newRow("nothing wider than a group") << 9 << 0 << 0 << "group 1, channels 1 to 9";
}

void tst_vk7248fp_channelMap::startsAndTexts()
{
    QFETCH(int, width);
    QFETCH(int, start);
    QTEST(int(cm::startsFor(width).size()), "starts");
    QTEST(cm::startText(start, width), "text");
}

void tst_vk7248fp_channelMap::scatteredSignalHasNoStart()
{
    const vk7248fp_loadedPattern read = threeSignals();
    const vk7248fp_loadedPattern::PlacedSignal &port = read.placedSignals[2];
    QCOMPARE(cm::startOf(cm::identity(), port), 8);
    // D0 swaps with PORT[2] at channel 10, so PORT is no longer contiguous and group index 1 no
    // longer maps whole, giving −1 for both.
    const cm::Map split = cm::sendSignal(cm::identity(), read.placedSignals[0], 10);
    QCOMPARE(cm::startOf(split, port), -1);
    QCOMPARE(cm::groupOf(split, 1), -1);
    QCOMPARE(cm::startOf(split, read.placedSignals[0]), 10);
}

void tst_vk7248fp_channelMap::textReadsBack()
{
    cm::Map map = cm::sendGroup(cm::identity(), 0, 5);
    QCOMPARE(cm::fromText(cm::toText(map)).value(), map);
    QVERIFY(!cm::fromText("0 1 2"));
    QString twice = cm::toText(cm::identity());
    // 46 then appears twice and 47 not at all, so the text is no permutation and is rejected.
    twice.replace(QStringLiteral(" 47"), QStringLiteral(" 46"));
    QVERIFY(!cm::fromText(twice));
    QVERIFY(!cm::fromText(cm::toText(cm::identity()).replace("12", "x")));
    // Each signal in file order as name/width.
    QCOMPARE(cm::signature(threeSignals()), QStringLiteral("D0/1 CLK/1 PORT/8"));
}

QTEST_APPLESS_MAIN(tst_vk7248fp_channelMap)
#include "tst_vk7248fp_channelMap.moc"
