#include "vk5927fp_binSwitch.h"
#include "vk5927fp_led.h"
#include "vk7248fp_grpCtrl.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <cstdlib>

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
};

void tst_vk7248fp_grpCtrl::construction()
{
    vk7248fp_grpCtrl strip(2, 0);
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

void tst_vk7248fp_grpCtrl::viewFollowsDirection_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QString>("help");
    QTest::newRow("output") << 1 << "Write" << "Forces the output for all channels of Group 6";
    QTest::newRow("input") << 0 << "Read" << "Forces the reading from all channels of Group 6";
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
    std::srand(seed);
    const int expected = std::rand();
    std::srand(seed);
    vk7248fp_grpCtrl strip(0, 0);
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
    const int next = std::rand();
    std::srand(3);
    std::rand();

    strip.directionBox()->setCurrentIndex(1);
    emit strip.directionBox()->activated(1);
    strip.outputSwitch(0)->setValue(1);
    strip.actionButton()->click();
    for (int k = 0; k < 8; ++k)
        QCOMPARE(strip.inputLed(k)->value(), before[k]);
    QCOMPARE(std::rand(), next); // no random value was drawn
}

QTEST_MAIN(tst_vk7248fp_grpCtrl)
#include "tst_vk7248fp_grpCtrl.moc"
