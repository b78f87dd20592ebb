/*
 * Exercises one group strip of the panel through its direction box, action button, LEDs and
 * switches. The first tests pass card 0, where Read fills the LEDs from rand() and Write draws
 * nothing. The rest run against a bench-simulated card: openBenchCard stores the session in vi,
 * and cleanup closes it and clears injected faults after each test function. Driver failures are
 * injected by call name, and ModalAnswerer answers and records the message boxes the strip raises,
 * so each test checks both the card state and how many boxes appeared.
 */
#include "ModalAnswerer.h"
#include "TabTestSupport.h"
#include "vk5927fp_binSwitch.h"
#include "vk5927fp_led.h"
#include "vk7248fp_grpCtrl.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <cstdlib>

// cleanup runs after every test function, so the card-free tests placed before it also pass
// through it, with vi still 0.
class tst_vk7248fp_grpCtrl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void viewFollowsDirection_data();
    void viewFollowsDirection();
    void demoReadShowsLowBitsOfRand_data();
    void demoReadShowsLowBitsOfRand();
    void demoWriteChangesNothing();

    void cleanup();
    void directionKeptPerGroup_data();
    void directionKeptPerGroup();
    void writeDrivesSwitches_data();
    void writeDrivesSwitches();
    void readLightsFromStimulus();
    void failuresReported_data();
    void failuresReported();

private:
    // Session of the bench card, 0 when none is open; cleanup closes it only when it is non-zero
    // and resets it so the next test starts without one.
    ViSession vi = 0;
    bool openBenchCard();
};

// The first constructor argument is a zero-based group index, so 2 gives Group 3. A new strip
// starts in the Input view: LEDs shown, switches hidden at 0.
void tst_vk7248fp_grpCtrl::construction()
{
    vk7248fp_grpCtrl strip(2, 0);
    // show() is needed for the isVisible() checks, which are false for every widget whose window
    // has never been shown.
    strip.show();
    QCOMPARE(strip.title(), QString("Group 3"));
    QCOMPARE(strip.directionBox()->count(), 2);
    QCOMPARE(strip.directionBox()->itemText(0), QString("Input"));
    QCOMPARE(strip.directionBox()->itemText(1), QString("Output"));
    QCOMPARE(strip.directionBox()->currentIndex(), 0);
    QCOMPARE(strip.directionBox()->toolTip(),
             QString("Specifies the direction of Group 3 (Input or Output)"));
    QCOMPARE(strip.actionButton()->text(), QString("Read"));
    QCOMPARE(strip.actionButton()->toolTip(),
             QString("Forces the reading from all channels of Group 3"));
    for (int k = 0; k < 8; ++k) {
        QVERIFY(strip.inputLed(k)->isVisible());
        QVERIFY(!strip.outputSwitch(k)->isVisible());
        QCOMPARE(strip.outputSwitch(k)->value(), 0);
        QCOMPARE(strip.inputLed(k)->whatsThis(), strip.inputLed(k)->toolTip());
    }
    QCOMPARE(strip.inputLed(4)->toolTip(),
             QString("Shows the state of input channel 5 of Group 3;\nGrey color means low "
                     "voltage input (Logical '0')\nBlue color means high voltage input (Logical "
                     "'1')"));
    QCOMPARE(strip.outputSwitch(7)->toolTip(),
             QString("Specifies the state of output channel 8 of Group 3;\nLower position of "
                     "binary switch specifies low voltage output (Logical '0'),\nUpper position "
                     "specifies high voltage output (Logical '1');\nThe selected output is "
                     "generated only after pressing \"Write\" button."));
    // Channel 1 stands leftmost.
    QVERIFY(strip.inputLed(0)->x() < strip.inputLed(7)->x());
}

// Group index 5 makes every text name Group 6; both the tooltip and the What's This help carry the
// same text.
void tst_vk7248fp_grpCtrl::viewFollowsDirection_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QString>("help");
    QTest::newRow("output") << 1 << "Write"
                            << "Forces the output for all channels of Group 6";
    QTest::newRow("input") << 0 << "Read"
                           << "Forces the reading from all channels of Group 6";
}

void tst_vk7248fp_grpCtrl::viewFollowsDirection()
{
    QFETCH(int, index);
    QFETCH(QString, buttonText);
    QFETCH(QString, help);
    vk7248fp_grpCtrl strip(5, 0);
    strip.show();
    // Start from the other view, so both switches of the view are seen.
    emit strip.directionBox()->activated(1 - index);
    // setCurrentIndex alone does not emit activated, which QComboBox sends only on user
    // interaction, so the test emits it to run the strip's handler.
    strip.directionBox()->setCurrentIndex(index);
    emit strip.directionBox()->activated(index);
    QCOMPARE(strip.actionButton()->text(), buttonText);
    QCOMPARE(strip.actionButton()->whatsThis(), help);
    QCOMPARE(strip.actionButton()->toolTip(), help);
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(strip.inputLed(k)->isVisible(), index == 0);
        QCOMPARE(strip.outputSwitch(k)->isVisible(), index != 0);
    }
}

void tst_vk7248fp_grpCtrl::demoReadShowsLowBitsOfRand_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 99") << 99u;
    QTest::newRow("seed 12345") << 12345u;
}

// The program never seeds rand(); the test does, to know the value to expect.
void tst_vk7248fp_grpCtrl::demoReadShowsLowBitsOfRand()
{
    QFETCH(unsigned, seed);
    // Drawing one value and then reseeding with the same seed makes the strip's first rand() call
    // return exactly expected.
    std::srand(seed);
    const int expected = std::rand();
    std::srand(seed);
    vk7248fp_grpCtrl strip(0, 0);
    // With no card, the Read click fills LED k with bit k of the drawn value kept in place, not
    // shifted down: expected 6 gives LED 1 the value 2 and LED 2 the value 4.
    strip.actionButton()->click();
    for (int k = 0; k < 8; ++k)
        QCOMPARE(strip.inputLed(k)->value(), expected & (1 << k));
}

void tst_vk7248fp_grpCtrl::demoWriteChangesNothing()
{
    std::srand(3);
    vk7248fp_grpCtrl strip(1, 0);
    strip.actionButton()->click();
    QVector<int> before;
    for (int k = 0; k < 8; ++k)
        before << strip.inputLed(k)->value();
    // next is the value after the one the Read consumed; reseeding with 3 and drawing once puts
    // the sequence back at that point, so the closing check sees any rand() call the Write makes.
    const int next = std::rand();
    std::srand(3);
    std::rand();

    strip.directionBox()->setCurrentIndex(1);
    emit strip.directionBox()->activated(1);
    // A raised switch gives the Write a non-zero value, yet the LEDs must keep what the earlier
    // Read showed.
    strip.outputSwitch(0)->setValue(1);
    strip.actionButton()->click();
    for (int k = 0; k < 8; ++k)
        QCOMPARE(strip.inputLed(k)->value(), before[k]);
    QCOMPARE(std::rand(), next); // no random value was drawn
}

// Returns false when the card bench cannot be taken into use at kStart or when openCard gives
// session 0; callers wrap it in QVERIFY, so the test stops there and cleanup still runs.
bool tst_vk7248fp_grpCtrl::openBenchCard()
{
    if (!benchtest::useBench(tabtest::cardBench().c_str(), tabtest::kStart))
        return false;
    vi = tabtest::openCard();
    return vi != 0;
}

void tst_vk7248fp_grpCtrl::cleanup()
{
    if (vi)
        vk7248_close(vi);
    vi = 0;
    // Clearing the faults keeps a failCall set in one data row from reaching the next row or test.
    benchtest::bench().clearFaults();
}

namespace {
// Reads the six group directions in group order; any status other than VI_SUCCESS, warnings
// included, yields an empty list, which fails every comparison with a six-entry list.
QList<int> directions(ViSession vi)
{
    ViInt16 d[6] = {};
    if (vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]) != VI_SUCCESS)
        return {};
    return {d[0], d[1], d[2], d[3], d[4], d[5]};
}

// Does what a user's pick does: sets the index, then emits activated, which setCurrentIndex does
// not emit.
void choose(vk7248fp_grpCtrl &strip, int index)
{
    strip.directionBox()->setCurrentIndex(index);
    emit strip.directionBox()->activated(index);
}
} // namespace

// gId is zero-based and direction 1 means output. before is written to the card first and after is
// read back: mixed {1,0,1,0,0,1} with gId 1 set to output becomes {1,1,1,0,0,1}, with only entry 1
// changing.
void tst_vk7248fp_grpCtrl::directionKeptPerGroup_data()
{
    QTest::addColumn<int>("gId");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    const QList<int> mixed{1, 0, 1, 0, 0, 1};
    QTest::newRow("group 1 to output")
        << 0 << 1 << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{1, 0, 0, 0, 0, 0};
    QTest::newRow("group 2 to output, others kept")
        << 1 << 1 << mixed << QList<int>{1, 1, 1, 0, 0, 1};
    QTest::newRow("group 3 to input, others kept")
        << 2 << 0 << mixed << QList<int>{1, 0, 0, 0, 0, 1};
    QTest::newRow("group 5 to output") << 4 << 1 << mixed << QList<int>{1, 0, 1, 0, 1, 1};
    QTest::newRow("group 6 to input") << 5 << 0 << mixed << QList<int>{1, 0, 1, 0, 0, 0};
    // Already so: the directions are read but not written.
    QTest::newRow("group 4 already input") << 3 << 0 << mixed << mixed;
    QTest::newRow("group 1 already output") << 0 << 1 << mixed << mixed;
}

void tst_vk7248fp_grpCtrl::directionKeptPerGroup()
{
    QFETCH(int, gId);
    QFETCH(int, index);
    QFETCH(QList<int>, before);
    QVERIFY(openBenchCard());
    QCOMPARE(vk7248_setGroupsDirection(vi, before[0], before[1], before[2], before[3], before[4],
                                       before[5]),
             VI_SUCCESS);
    // A warning on the write shows whether it happened at all.
    benchtest::bench().failCall("vk7248_setGroupsDirection", vk7248_WARN_NSUP_ID_QUERY);
    vk7248fp_grpCtrl strip(gId, tabtest::cardOf(vi));
    ModalAnswerer answerer;
    // Queues the answer "OK" for the box the injected warning raises.
    answerer.answer("OK");
    choose(strip, index);
    QTEST(directions(vi), "after");
    QFETCH(QList<int>, after);
    // Exactly one warning box is expected when the directions change, and none when they already
    // matched.
    QCOMPARE(answerer.seen.size(), after == before ? 0 : 1);
}

// Switch k drives bit k of the group value: switches 1 and 8, indices 0 and 7, give 0x01 | 0x80 =
// 0x81.
void tst_vk7248fp_grpCtrl::writeDrivesSwitches_data()
{
    QTest::addColumn<QList<int>>("up");
    QTest::addColumn<int>("value");
    QTest::newRow("switches 1 and 8") << QList<int>{0, 7} << 0x81;
    QTest::newRow("none") << QList<int>{} << 0x00;
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 0xFF;
    QTest::newRow("switch 2") << QList<int>{1} << 0x02;
}

void tst_vk7248fp_grpCtrl::writeDrivesSwitches()
{
    QFETCH(QList<int>, up);
    QVERIFY(openBenchCard());
    vk7248fp_grpCtrl strip(3, tabtest::cardOf(vi));
    choose(strip, 1);
    for (int k : up)
        strip.outputSwitch(k)->setValue(1);
    strip.actionButton()->click();
    // -1 lies outside every expected value, so a read that leaves driven unchanged fails the
    // check.
    ViInt16 driven = -1;
    QCOMPARE(vk7248_readGroup(vi, vk7248_8BIT_GROUP1 + 3, &driven), VI_SUCCESS);
    QTEST(int(driven), "value");
}

// The bench feeds group 4 (index 3) a value that alternates between 165 and 90 every 10 us. The
// test reads the group itself to learn the current phase, then advances the clock 10 us so the
// second Read must show the other value. Because 165 and 90 share no set bit, every LED flips.
void tst_vk7248fp_grpCtrl::readLightsFromStimulus()
{
    QVERIFY(openBenchCard());
    vk7248fp_grpCtrl strip(3, tabtest::cardOf(vi)); // group 4 alternates 165 / 90 every 10 us
    strip.actionButton()->click();
    ViInt16 now = 0;
    QCOMPARE(vk7248_readGroup(vi, vk7248_8BIT_GROUP1 + 3, &now), VI_SUCCESS);
    QVERIFY(now == 165 || now == 90);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(strip.inputLed(k)->value(), now & (1 << k));
    benchtest::bench().advanceClock(10 * benchtest::kUs);
    strip.actionButton()->click();
    for (int k = 0; k < 8; ++k)
        QCOMPARE(strip.inputLed(k)->value(), (now == 165 ? 90 : 165) & (1 << k));
}

// A negative status stands for an error and a non-negative one for a warning. callText is the call
// as the error box quotes it, and warnings quote none. With index 1, a working direction change
// leaves group 2 as output, {0,1,0,0,0,0}, while a failed one leaves all six as input.
void tst_vk7248fp_grpCtrl::failuresReported_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("index"); // the view the user chooses before clicking
    QTest::addColumn<QString>("callText");
    QTest::addColumn<QList<int>>("directionsAfter");

    const int error = int(VI_ERROR_TMO);
    const int warning = int(vk7248_WARN_NSUP_ID_QUERY);
    QTest::newRow("read error") << "vk7248_readGroup" << error << 0
                                << "vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val)"
                                << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("read warning") << "vk7248_readGroup" << warning << 0 << ""
                                  << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("write error") << "vk7248_writeGroup" << error << 1
                                 << "vk7248_writeGroup(d_vi, vk7248_8BIT_GROUP1+gId, val)"
                                 << QList<int>{0, 1, 0, 0, 0, 0};
    // The six directions are unknown after this error: none are written.
    QTest::newRow("direction read error")
        << "vk7248_getGroupsDirection" << error << 1
        << "vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2], &grpDir[3], "
           "&grpDir[4], &grpDir[5])"
        << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("direction read warning")
        << "vk7248_getGroupsDirection" << warning << 1 << "" << QList<int>{0, 1, 0, 0, 0, 0};
    QTest::newRow("direction write error")
        << "vk7248_setGroupsDirection" << error << 1
        << "vk7248_setGroupsDirection(d_vi, grpDir[0], grpDir[1], grpDir[2], grpDir[3], "
           "grpDir[4], grpDir[5])"
        << QList<int>{0, 0, 0, 0, 0, 0};
}

void tst_vk7248fp_grpCtrl::failuresReported()
{
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(int, index);
    QFETCH(QString, callText);
    QVERIFY(openBenchCard());
    // Setting all LEDs to 1 first makes a failed Read show that it still updates them to the
    // group's constant 0.
    vk7248fp_grpCtrl strip(1, tabtest::cardOf(vi)); // group 2: constant 0
    for (int k = 0; k < 8; ++k)
        strip.inputLed(k)->setValue(1);

    benchtest::bench().failCall(call.toStdString(), status);
    ModalAnswerer answerer;
    // Errors are answered "No" and warnings "OK". Two answers are queued, and the check below
    // requires exactly one box to have been seen.
    answerer.answer(status < 0 ? "No" : "OK");
    answerer.answer(status < 0 ? "No" : "OK");
    choose(strip, index);
    // After a failed direction change the group is still an input: a Write
    // would add a report of its own.
    if (!call.contains("GroupsDirection"))
        strip.actionButton()->click();

    QCOMPARE(answerer.seen.size(), 1);
    if (status < 0) {
        QCOMPARE(answerer.seen[0].title, QString("Kestrion  SFP Error message"));
        QCOMPARE(answerer.seen[0].text, tabtest::errorBoxText(callText, status));
    } else {
        QCOMPARE(answerer.seen[0].title, QString("Kestrion  SFP Warning message"));
        QCOMPARE(answerer.seen[0].text, QString("Warning: [%1]").arg(tabtest::driverText(status)));
    }
    // After a direction read error none of the six is written, but a direction read warning still
    // leaves group 2 as output.
    QTEST(directions(vi), "directionsAfter");
    if (index == 0) {
        // The LEDs follow what the value holds after the failure as well.
        for (int k = 0; k < 8; ++k)
            QCOMPARE(strip.inputLed(k)->value(), 0);
    }
}

QTEST_MAIN(tst_vk7248fp_grpCtrl)
#include "tst_vk7248fp_grpCtrl.moc"
