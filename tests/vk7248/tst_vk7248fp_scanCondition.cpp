/*
 * Tests a condition on scans, typed as group and channel terms joined by "and". parse turns the
 * text into one value and mask per group, text writes it back in a single form, and matches checks
 * six group bytes. next and previous search a vk7248fp_scanView forward and back from a scan. A
 * failed parse leaves the earlier condition in place. A group the capture lacks makes both
 * searches find nothing, and missingGroups lists such groups.
 */
#include "vk7248fp_scanCondition.h"

#include <QtTest>

#include <vector>

class tst_vk7248fp_scanCondition : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void matches_data();
    void matches();
    void searches_data();
    void searches();
    void groupNotInTheCapture();
};

// A whole-group term keeps mask 0xFF and is written without "/". Channel CHn is bit n - 1, so
// G2_CH3=1 is 0x04/0x04 and G6_CH8=0 is 0x00/0x80. Channels of one group merge into one term:
// G1_CH1=1 G1_CH8=0 gives 0x01/0x81.
void tst_vk7248fp_scanCondition::parses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text"); // as the class writes it back

    QTest::newRow("a whole group") << "G1=0x3F"
                                   << "G1=0x3F";
    QTest::newRow("with a mask") << "G1=0x30/0xF0"
                                 << "G1=0x30/0xF0";
    QTest::newRow("lower case, blanks") << "  g2 = 0x0a / 0x0f "
                                        << "G2=0x0A/0x0F";
    QTest::newRow("decimal and binary") << "G3=63 G4=0b101/0b111"
                                        << "G3=0x3F G4=0x05/0x07";
    QTest::newRow("terms and'ed many ways") << "G1=1, G2=2 & G3=3 && G4=4 and G5=5"
                                            << "G1=0x01 G2=0x02 G3=0x03 G4=0x04 G5=0x05";
    QTest::newRow("a channel") << "G2_CH3=1"
                               << "G2=0x04/0x04";
    QTest::newRow("channel at 0") << "g6_ch8=0"
                                  << "G6=0x00/0x80";
    QTest::newRow("channels of one group combine") << "G1_CH1=1 G1_CH8=0"
                                                   << "G1=0x01/0x81";
    QTest::newRow("a channel inside a group's mask agrees") << "G1=0x30/0xF0 G1_CH5=1"
                                                            << "G1=0x30/0xF0";
    QTest::newRow("C's ==") << "G5==0xFF"
                            << "G5=0xFF";
}

void tst_vk7248fp_scanCondition::parses()
{
    QFETCH(QString, typed);
    vk7248fp_scanCondition condition;
    QString error;
    QVERIFY2(condition.parse(typed, &error), qPrintable(error));
    QTEST(condition.text(), "text");
    // What the class writes it reads back the same.
    vk7248fp_scanCondition again;
    QVERIFY(again.parse(condition.text(), &error));
    QCOMPARE(again.text(), condition.text());
}

// Each message quotes the term that failed. For example, G1=0x3F G1_CH1=0 fails because 0x3F
// already needs channel 1 at 1.
void tst_vk7248fp_scanCondition::refuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing") << "  "
                             << "Type a condition such as G1=0x3F, G1=0x30/0xF0 or G2_CH3=1.";
    QTest::newRow("no group") << "0x3F"
                              << "\"0x3F\" is not a term: type one such as G1=0x3F, "
                                 "G1=0x30/0xF0 or G2_CH3=1.";
    QTest::newRow("group 7") << "G7=1"
                             << "\"G7=1\": there is no such group; the groups are G1 to G6.";
    QTest::newRow("group 12") << "G12=1"
                              << "\"G12=1\": there is no such group; the groups are G1 to G6.";
    QTest::newRow("channel 9") << "G1_CH9=1"
                               << "\"G1_CH9=1\": there is no such channel; a group's channels are "
                                  "CH1 to CH8.";
    QTest::newRow("no =") << "G1 0x3F"
                          << "\"G1\": a \"=\" and a value must follow it.";
    QTest::newRow("no value") << "G1="
                              << "\"G1=\": a value must follow \"=\".";
    QTest::newRow("not a number") << "G1=0xZZ"
                                  << "\"G1=0xZZ\": \"0xZZ\" is not a number (0x3F, 0b00111111 "
                                     "and 63 are).";
    QTest::newRow("too large") << "G1=256"
                               << "\"G1=256\": a group's value is at most 255 (0xFF).";
    QTest::newRow("channel of 2") << "G1_CH1=2"
                                  << "\"G1_CH1=2\": a channel is 0 or 1.";
    QTest::newRow("value outside its mask")
        << "G1=0x31/0xF0"
        << "\"G1=0x31/0xF0\": the value has channels at 1 that the mask leaves "
           "out.";
    QTest::newRow("mask of 0") << "G1=0/0"
                               << "\"G1=0/0\": a mask of 0 looks at no channel.";
    QTest::newRow("no mask after /") << "G1=0x30/"
                                     << "\"G1=0x30/\": a mask must follow \"/\".";
    QTest::newRow("contradiction")
        << "G1=0x3F G1_CH1=0"
        << "\"G1_CH1=0\" contradicts an earlier term on group 1: no scan can meet both.";
    QTest::newRow("something after a term")
        << "G1=0x30/0xF0/2"
        << "\"G1=0x30/0xF0/2\" is not a term: type one such as G1=0x3F, "
           "G1=0x30/0xF0 or G2_CH3=1.";
    QTest::newRow("a negative value") << "G1=-1"
                                      << "\"G1=\": a value must follow \"=\".";
}

// A condition that cannot be read says which term and why, and the one
// parsed before stays.
void tst_vk7248fp_scanCondition::refuses()
{
    QFETCH(QString, typed);
    vk7248fp_scanCondition condition;
    QString error;
    // A good condition is parsed first so the check after the failure can show it survived.
    QVERIFY(condition.parse(QStringLiteral("G2=0x55"), &error));
    QVERIFY(!condition.parse(typed, &error));
    QTEST(error, "message");
    QCOMPARE(condition.text(), QStringLiteral("G2=0x55"));
}

// Values give groups 1 to 6 in order. Bits outside a term's mask are ignored, so 0x3A meets
// 0x30/0xF0 and 0x7A does not.
void tst_vk7248fp_scanCondition::matches_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVector<int>>("values"); // groups 1 to 6
    QTest::addColumn<bool>("match");

    QTest::newRow("whole byte") << "G1=0x3F" << QVector<int>{0x3F, 0, 0, 0, 0, 0} << true;
    QTest::newRow("whole byte, one bit off")
        << "G1=0x3F" << QVector<int>{0x3E, 0, 0, 0, 0, 0} << false;
    QTest::newRow("masked: the low bits are free")
        << "G1=0x30/0xF0" << QVector<int>{0x3A, 0, 0, 0, 0, 0} << true;
    QTest::newRow("masked: an upper bit differs")
        << "G1=0x30/0xF0" << QVector<int>{0x7A, 0, 0, 0, 0, 0} << false;
    QTest::newRow("both terms") << "G2_CH1=1 G6=0x80/0x80" << QVector<int>{0, 1, 0, 0, 0, 0xFF}
                                << true;
    QTest::newRow("one of two") << "G2_CH1=1 G6=0x80/0x80" << QVector<int>{0, 1, 0, 0, 0, 0x7F}
                                << false;
}

void tst_vk7248fp_scanCondition::matches()
{
    QFETCH(QString, condition);
    QFETCH(QVector<int>, values);
    vk7248fp_scanCondition c;
    QVERIFY(c.parse(condition, nullptr));
    // matches reads one byte per group, group 1 first.
    uint8_t bytes[6];
    for (int g = 0; g < 6; ++g)
        bytes[g] = uint8_t(values[g]);
    QTEST(c.matches(bytes), "match");
}

// Group 1 holds 0x3F on scans 63, 319, 575 and 831, where s & 0xFF is 63. next looks strictly
// after from and previous strictly before, so from 319 they give 575 and 63, and -1 means none.
// G1=0xF6 with G3_CH8=1 holds only at scan 502, since the other 0xF6 scan, 246, lies outside scans
// 500 to 509.
void tst_vk7248fp_scanCondition::searches_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");

    // Groups 1 and 3 of a capture of 1000 scans: group 1 counts, group 3
    // is 0x80 on scans 500 to 509 and 0x00 elsewhere.
    QTest::newRow("a count value") << "G1=0x3F" << 0 << 63 << -1;
    QTest::newRow("the next one") << "G1=0x3F" << 63 << 319 << -1;
    QTest::newRow("the previous one") << "G1=0x3F" << 319 << 575 << 63;
    QTest::newRow("from before the first") << "G1=0x3F" << -1 << 63 << -1;
    QTest::newRow("from beyond the last") << "G1=0x3F" << 5000 << -1 << 831;
    QTest::newRow("masked") << "G1=0x30/0xF0" << 100 << 304 << 63;
    QTest::newRow("two groups") << "G3_CH8=1 G1=0xF6" << 0 << 502 << -1;
    QTest::newRow("two groups, none after") << "G3_CH8=1 G1=0xF6" << 502 << -1 << -1;
    QTest::newRow("never") << "G3=0x81" << -1 << -1 << -1;
}

void tst_vk7248fp_scanCondition::searches()
{
    QFETCH(QString, condition);
    QFETCH(int, from);
    // Each scan takes two words. With groupMask 0x05, group 1 is at place 0 and group 3 at place
    // 1, and only each word's low byte is compared.
    std::vector<uint16_t> words(2000);
    for (int s = 0; s < 1000; ++s) {
        words[size_t(2 * s)] = uint16_t(0xAB00 | (s & 0xFF)); // the upper byte is ignored
        words[size_t(2 * s + 1)] = s >= 500 && s < 510 ? 0x80 : 0x00;
    }
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.stride = 2;
    view.scans = 1000;
    view.groupMask = 0x05;
    vk7248fp_scanCondition c;
    QVERIFY(c.parse(condition, nullptr));
    // Empty text means every group the condition names is in the capture.
    QCOMPARE(c.missingGroups(view), QString());
    QTEST(c.next(view, from), "next");
    QTEST(c.previous(view, from), "previous");
}

// Group 1 is 0x3F on every scan, yet G4 and G6 are named and absent, so neither search finds a
// scan. Once the condition names group 1 alone, it matches scan 0. A default view finds nothing.
void tst_vk7248fp_scanCondition::groupNotInTheCapture()
{
    std::vector<uint16_t> words(100, 0x3F);
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = 100;
    view.stride = 1;
    view.scans = 100;
    view.groupMask = 0x01;
    vk7248fp_scanCondition c;
    QVERIFY(c.parse(QStringLiteral("G1=0x3F G4=1 G6_CH1=0"), nullptr));
    QCOMPARE(c.missingGroups(view), QStringLiteral("G4 G6"));
    QCOMPARE(c.next(view, -1), -1);
    QCOMPARE(c.previous(view, 100), -1);
    QVERIFY(c.parse(QStringLiteral("G1=0x3F"), nullptr));
    QCOMPARE(c.next(view, -1), 0);
    QCOMPARE(c.next(vk7248fp_scanView(), -1), -1);
}

QTEST_APPLESS_MAIN(tst_vk7248fp_scanCondition)
#include "tst_vk7248fp_scanCondition.moc"
