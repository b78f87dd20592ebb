/*
 * Qt Test cases for the vk7248fp_acqSetup dialog. They cover its defaults, how the scan-count
 * limit follows the chosen groups, how the clock source greys the scan rate, that choices last
 * across closings, the Tab order, and how a failed FIFO-size query is handled. init() builds a
 * fresh dialog with no card before every test, and cleanup() destroys it, so no test sees
 * another's changes. Modal showings are driven through ModalAnswerer, which either runs an action
 * on the shown dialog or presses a named button, and records what it saw.
 */
#include "vk7248fp_acqSetup.h"

#include "ModalAnswerer.h"
#include "TabTestSupport.h"
#include "vk7248fp_patternMath.h"

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

using Groups = QVector<int>; // group numbers 1 to 6

namespace {

// Clicks the check boxes, as the user does, until exactly `groups` are checked.
void selectGroups(vk7248fp_acqSetup &dialog, const Groups &groups)
{
    // Only boxes whose state differs from the wanted set are clicked. From the default of Group 1
    // checked, {1, 3} clicks box index 2 alone. click() is used instead of setChecked() so the
    // dialog's click handling runs.
    for (int i = 0; i < vk7248fp_acqSetup::groupCount; ++i) {
        QCheckBox *box = dialog.groupCheckBox(i);
        // Box index i stands for group i + 1.
        if (box->isChecked() != groups.contains(i + 1))
            box->click();
    }
}

// Moves the combo box to `index` with the keyboard, so that it emits
// activated() as a user's choice does.
void chooseItem(QComboBox *box, int index)
{
    // Home first puts the box on item 0, so the result does not depend on the item chosen before.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

} // namespace

class tst_vk7248fp_acqSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void scanLimits_data();
    void scanLimits();
    void noGroupKeepsLimit();
    void clockSourceGreysScanRate_data();
    void clockSourceGreysScanRate();
    void valuesSurviveClosing_data();
    void valuesSurviveClosing();
    void keyboardFollowsTheDialog();
    void failingFifoSize_data();
    void failingFifoSize();

private:
    // Held by unique_ptr so cleanup() can destroy the dialog between tests.
    std::unique_ptr<vk7248fp_acqSetup> dialog;
};

void tst_vk7248fp_acqSetup::init()
{
    // Built with no parent and no card; construction() expects 16384 FIFO words from this dialog.
    dialog = std::make_unique<vk7248fp_acqSetup>(nullptr, nullptr);
}

void tst_vk7248fp_acqSetup::cleanup()
{
    dialog.reset();
}

void tst_vk7248fp_acqSetup::construction()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Kestrion 7248 SFP - DAQ Setup"));
    QVERIFY(!dialog->windowIcon().isNull());
    QCOMPARE(dialog->fifoWords(), 16384);

    for (int i = 0; i < 6; ++i) {
        QCheckBox *box = dialog->groupCheckBox(i);
        QCOMPARE(box->text(), QStringLiteral("Group %1").arg(i + 1));
        QCOMPARE(
            box->toolTip(),
            QStringLiteral("Selects Group %1 to be involved in the Data Acquisition").arg(i + 1));
        QCOMPARE(box->isChecked(), i == 0);
    }
    // Bit n of the mask is group n + 1, so Group 1 alone gives 0x01.
    QCOMPARE(dialog->groupMask(), 0x01);

    QSpinBox *scans = dialog->numOfScansBox();
    QCOMPARE(scans->minimum(), 1);
    // With one group the limit equals the FIFO size in words.
    QCOMPARE(scans->maximum(), 16384);
    QCOMPARE(scans->value(), 20);
    QCOMPARE(scans->toolTip(), QStringLiteral("Number of scans to collect"));

    QCOMPARE(dialog->clockSettingBox()->title(), QStringLiteral("Clock Setting"));
    QComboBox *source = dialog->clockSourceBox();
    QStringList items;
    for (int i = 0; i < source->count(); ++i)
        items << source->itemText(i);
    // Order matters because the item index decides the clock source code checked later.
    QCOMPARE(items, (QStringList{"Internal", "Motherboard", "Channel 1", "Channel 2", "Channel 3",
                                 "Channel 4", "Channel 5", "Channel 6", "Channel 7", "Channel 8"}));
    QCOMPARE(source->currentIndex(), 0);
    QCOMPARE(source->toolTip(), QStringLiteral("Selects the Clock source for Data Acquisition"));

    QDoubleSpinBox *rate = dialog->scanRateBox();
    QCOMPARE(rate->minimum(), 10.0);
    QCOMPARE(rate->maximum(), 833.0); // whole kilohertz only
    QCOMPARE(rate->value(), 10.0);
    QCOMPARE(rate->decimals(), 0);
    QCOMPARE(rate->suffix(), QStringLiteral(" kHz"));
    QCOMPARE(rate->toolTip(),
             QStringLiteral("Selects the Scan rate for Data Acquistion.\nThis value is valid only "
                            "if Internal Clock is selected."));
    QVERIFY(rate->isEnabled());

    QStringList buttons;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        buttons << b->text();
    // findChildren must find exactly one push button.
    QCOMPARE(buttons, QStringList{"OK"});
}

void tst_vk7248fp_acqSetup::scanLimits_data()
{
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value"); // from 16000 before the choice

    // Rows show the limit as the FIFO size divided by the number of group pairs touched. Groups 1
    // and 2 form one pair, so 16384; 1 and 3 touch two pairs, so 8192; three pairs give 16384 / 3
    // = 5461 after truncation.
    QTest::newRow("group 1") << Groups{1} << 16384 << 16000;
    QTest::newRow("groups 1 and 2, one pair") << Groups{1, 2} << 16384 << 16000;
    QTest::newRow("groups 1 and 3, two pairs") << Groups{1, 3} << 8192 << 8192;
    QTest::newRow("groups 1, 2 and 3") << Groups{1, 2, 3} << 8192 << 8192;
    QTest::newRow("groups 1, 3 and 5") << Groups{1, 3, 5} << 5461 << 5461;
    QTest::newRow("all six") << Groups{1, 2, 3, 4, 5, 6} << 5461 << 5461;
    QTest::newRow("group 6 alone") << Groups{6} << 16384 << 16000;
}

void tst_vk7248fp_acqSetup::scanLimits()
{
    QFETCH(Groups, groups);
    // The value is set above the smaller limits first, so rows with a lower limit show it clamped,
    // e.g. 16000 down to 8192.
    dialog->numOfScansBox()->setValue(16000);
    selectGroups(*dialog, groups);
    QTEST(dialog->numOfScansBox()->maximum(), "max");
    QTEST(dialog->numOfScansBox()->value(), "value");
}

// The last group to go leaves one group behind first, so the limit it keeps
// is that of a single group; the value must not be cut either.
void tst_vk7248fp_acqSetup::noGroupKeepsLimit()
{
    selectGroups(*dialog, {3});
    dialog->numOfScansBox()->setValue(12000);
    // Box index 2 is Group 3, the only checked group, so this click leaves none.
    dialog->groupCheckBox(2)->click();
    QCOMPARE(dialog->groupMask(), 0);
    QCOMPARE(dialog->numOfScansBox()->maximum(), 16384);
    QCOMPARE(dialog->numOfScansBox()->value(), 12000);
}

void tst_vk7248fp_acqSetup::clockSourceGreysScanRate_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("rateEnabled");
    QTest::addColumn<int>("code");

    // The expected code is the item index plus one, e.g. Channel 3 at index 4 gives 5.
    QTest::newRow("Motherboard") << 1 << false << 2;
    QTest::newRow("Channel 3") << 4 << false << 5;
    QTest::newRow("Channel 8") << 9 << false << 10;
    QTest::newRow("back to Internal") << 0 << true << 1;
}

void tst_vk7248fp_acqSetup::clockSourceGreysScanRate()
{
    QFETCH(int, item);
    QFETCH(bool, rateEnabled);

    dialog->scanRateBox()->setValue(250);
    // Starting away from Internal makes the last row a real change back to Internal.
    chooseItem(dialog->clockSourceBox(), 2); // away from Internal first
    chooseItem(dialog->clockSourceBox(), item);
    QCOMPARE(dialog->scanRateBox()->isEnabled(), rateEnabled);
    // Greying the rate must not alter its value.
    QCOMPARE(dialog->scanRateBox()->value(), 250.0);
    QTEST(dialog->clockSourceCode(), "code");

    // A change made by program is not a user's choice.
    dialog->clockSourceBox()->setCurrentIndex(rateEnabled ? 3 : 0);
    // The program sets the opposite state; this check holds only if the greying follows user
    // activation and ignores setCurrentIndex().
    QCOMPARE(dialog->scanRateBox()->isEnabled(), rateEnabled);
}

void tst_vk7248fp_acqSetup::valuesSurviveClosing_data()
{
    QTest::addColumn<bool>("byOk");
    QTest::addColumn<int>("result");

    // close() on a modal dialog ends exec() with Rejected.
    QTest::newRow("OK") << true << int(QDialog::Accepted);
    QTest::newRow("close button") << false << int(QDialog::Rejected);
}

// The choices of a showing count however the dialog was closed, and are
// there again at the next showing.
void tst_vk7248fp_acqSetup::valuesSurviveClosing()
{
    QFETCH(bool, byOk);

    ModalAnswerer answerer;
    // Runs while exec() below is showing the dialog modally.
    answerer.act([byOk](QDialog *shown) {
        auto *setup = static_cast<vk7248fp_acqSetup *>(shown);
        selectGroups(*setup, {2, 5});
        // Item 4 is Channel 3, whose code is 5.
        chooseItem(setup->clockSourceBox(), 4);
        setup->scanRateBox()->setValue(250);
        setup->numOfScansBox()->setValue(1000);
        if (byOk)
            setup->findChild<QPushButton *>()->click();
        else
            setup->close();
    });
    QTEST(dialog->exec(), "result");
    // Exactly one modal showing happened.
    QCOMPARE(answerer.seen.size(), 1);

    QCOMPARE(dialog->groupMask(), 0x12);
    QCOMPARE(dialog->clockSourceCode(), 5);
    // 250 kHz in the box is read back as 250000 Hz.
    QCOMPARE(dialog->scanRateHz(), 250000.0);
    QCOMPARE(dialog->numOfScansBox()->value(), 1000);

    // The second showing presses OK without changes, so the first showing's choices must still be
    // there.
    answerer.answer(QStringLiteral("OK"));
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QCOMPARE(dialog->groupMask(), 0x12);
    QCOMPARE(dialog->numOfScansBox()->value(), 1000);
    // The rate stays greyed because Channel 3 is still the source.
    QVERIFY(!dialog->scanRateBox()->isEnabled());
}

// Tab walks the dialog as it reads, and each showing starts at Group 1.
void tst_vk7248fp_acqSetup::keyboardFollowsTheDialog()
{
    // Widgets are mapped to readable names so a failing comparison prints names.
    QHash<QWidget *, QString> names;
    for (int i = 0; i < vk7248fp_acqSetup::groupCount; ++i)
        names[dialog->groupCheckBox(i)] = QStringLiteral("Group %1").arg(i + 1);
    names[dialog->numOfScansBox()] = "scans";
    names[dialog->clockSourceBox()] = "source";
    names[dialog->scanRateBox()] = "rate";
    names[dialog->findChild<QPushButton *>()] = "OK";
    // The dialog's own focus: the offscreen platform does not activate a
    // window shown again.
    const auto focused = [&] {
        QWidget *w = dialog->focusWidget();
        // An unnamed widget shows its class name, and no focus shows "nothing".
        return names.value(w, w ? w->metaObject()->className() : "nothing");
    };

    for (int showing = 1; showing <= 2; ++showing) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(focused(), QString("Group 1"));
        QStringList walked;
        // Ten widgets take focus, so ten Tabs from Group 1 wrap back to it.
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            walked << focused();
        }
        QCOMPARE(walked, (QStringList{"Group 2", "Group 3", "Group 4", "Group 5", "Group 6",
                                      "scans", "source", "rate", "OK", "Group 1"}));
        // Backtab from Group 1 wraps to OK, so the second showing checks that focus returns to
        // Group 1 even though OK had it at hide.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(focused(), QString("OK")); // left there for the next showing
        dialog->hide();
    }
}

void tst_vk7248fp_acqSetup::failingFifoSize_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("boxTitle");
    // In VISA, error statuses are negative and warnings positive; the test tells them apart with
    // status < 0.
    QTest::addColumn<int>("fifoWords");
    // The size is not known: the dialog works with the usual FIFO.
    QTest::newRow("error") << int(VI_ERROR_IO) << "Kestrion  SFP Error message"
                           << vk7248fp_patternMath::defaultFifoSize;
    // A warning comes with the card's size, which is used.
    QTest::newRow("warning") << int(VI_WARN_UNKNOWN_STATUS) << "Kestrion  SFP Warning message"
                             << 4096;
}

// The failure is reported in the driver's words, and the dialog is built all
// the same.
void tst_vk7248fp_acqSetup::failingFifoSize()
{
    QFETCH(int, status);
    QFETCH(int, fifoWords);
    // The warning row expects 4096 words from the card this bench describes.
    QVERIFY(benchtest::useBench(tabtest::cardBench(4096).c_str()));
    const ViSession vi = tabtest::openCard();
    QVERIFY(vi != 0);
    // Makes the driver's FIFO-size call return the row's status instead of success.
    QVERIFY(benchtest::bench().failCall("vk7248_getFifoSize", status, 1));
    ModalAnswerer answerer;
    // The error box is answered with No, the warning box with OK.
    answerer.answer(status < 0 ? "No" : "OK");
    // The message box appears during construction, so the answerer must be set up before this
    // line.
    vk7248fp_acqSetup failing(nullptr, tabtest::cardOf(vi));
    QCOMPARE(answerer.seen.size(), 1);
    QTEST(answerer.seen[0].title, "boxTitle");
    const QString driverText = tabtest::driverText(status);
    QCOMPARE(answerer.seen[0].text,
             status < 0 ? tabtest::errorBoxText("vk7248_getFifoSize(d_vi, &fifoSize)", status)
                        : QStringLiteral("Warning: [%1]").arg(driverText));
    QCOMPARE(failing.fifoWords(), fifoWords);
    QCOMPARE(failing.numOfScansBox()->maximum(), fifoWords);
    selectGroups(failing, {1, 3});
    // Groups 1 and 3 touch two pairs, halving the limit whichever FIFO size is in use.
    QCOMPARE(failing.numOfScansBox()->maximum(), fifoWords / 2);
    // Closes the session opened above so the bench is left without an open card.
    QCOMPARE(vk7248_close(vi), VI_SUCCESS);
}

QTEST_MAIN(tst_vk7248fp_acqSetup)
#include "tst_vk7248fp_acqSetup.moc"
