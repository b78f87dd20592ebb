/*
 * Drives the function-card panel frame against a plain fake card and against the built-in bench,
 * which DriverCard reaches through the card driver's init, close and reset calls. TestFrame
 * exposes the frame's session, demo flag and About box so tests can check them directly. A
 * non-demo frame raises two dialogs while it is constructed, and enterAddress queues their
 * answers. connectedFrame and resetReports inject bench faults and check what the frame shows or
 * reports. exitPaths reruns this same executable with SFP_CHILD set, so main hands the child to
 * childMain and the parent compares the child's exit and printed trace.
 */
#include "BenchTestSupport.h"
#include "FakeCard.h"
#include "ModalAnswerer.h"
#include "vk5927.h"
#include "vk5927fp_About.h"
#include "vk5927fp_AppFC.h"
#include "vk5927fp_fcEnterAddress.h"
#include "vk5927fp_fcEnterAddressFc.h"
#include "vk5927fp_genFC.h"
#include "vk5927fp_led.h"
#include "vk5927fp_messages.h"
#include "vk7248.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {
// A card object that opens cards through the card driver, on the bench.
class DriverCard : public FakeCard
{
public:
    // Only the first entry of the function-card array reaches the driver, narrowed to uint16_t.
    int32_t init(const char *rsrc, const int16_t *fc, uint16_t idQuery, uint16_t reset,
                 uint32_t *vi) override
    {
        return vk7248_init(rsrc, uint16_t(fc[0]), idQuery, reset, vi);
    }
    int32_t close(uint32_t vi) override
    {
        // Counted before the driver call, so closes grows even when the driver reports a failure;
        // connectedFrame expects exactly one close once the frame is destroyed.
        ++closes;
        return vk7248_close(vi);
    }
    int32_t reset(uint32_t vi) override
    {
        // Counted before the driver call, so resetReports sees one reset even in rows where the
        // bench makes vk7248_reset fail.
        ++resets;
        return vk7248_reset(vi);
    }
};

// The frame's members are the derived panel's; a test panel reads them out.
class TestFrame : public vk5927fp_AppFC
{
public:
    // demoOnly defaults to true, so a frame built without the third argument never opens the card,
    // as demoFrame checks through card.opened.
    TestFrame(vk5927fp_genFC *fc, const char *qwt, bool demoOnly = true)
        : vk5927fp_AppFC(fc, 0, demoOnly, qwt, false)
    {
    }
    uint32_t session() const { return d_vi; }
    int32_t demo() const { return demoMode; }
    vk5927fp_About *about() const { return aboutBox; }
};
// Queues two responses for a non-demo frame's start-up, in the order the dialogs appear: first the
// Enter Address button on the first box, then filling row 0 of the address dialog with the
// descriptor and combo index fc before accepting. Must run before the frame is constructed,
// because the session is already open when the constructor returns.
void enterAddress(ModalAnswerer &answerer, const QString &descriptor, int fc)
{
    answerer.answer("Enter Address");
    answerer.act([=](QDialog *d) {
        auto *address = qobject_cast<vk5927fp_fcEnterAddress *>(d);
        address->rows[0]->descriptorBox->setEditText(descriptor);
        address->rows[0]->fcNumberBox->setCurrentIndex(fc);
        address->accept();
    });
}

// Builds the status text the frame is expected to embed in its report box, so resetReports can
// compare the whole message; the zero-filled buffer gives an empty string if nothing is written.
QString commonText(int32_t status)
{
    char text[VK5927_STATUS_BUFLEN] = {};
    vk5927_statusText(status, text);
    return QString::fromLatin1(text);
}
} // namespace

// QtTest runs the private slots as test functions in declaration order, and each _data slot
// supplies the rows for the slot that follows it.
class tst_vk5927fp_AppFC : public QObject
{
    Q_OBJECT

private slots:
    void demoFrame();
    void demoResetAndCloseLeaveCardAlone();
    void aboutButtonShowsBox();
    void connectedFrame_data();
    void connectedFrame();
    void resetReports_data();
    void resetReports();
    void exitPaths_data();
    void exitPaths();

private:
    // Its path is exported as ALLUSERSPROFILE for the driver-backed tests and the child processes;
    // QTemporaryDir removes the directory when the test object is destroyed.
    QTemporaryDir settingsDir;
};

// A demo frame has demo flag 1 and session 0, opens no card, keeps the active LED off and leaves
// the slot and FC labels hidden after show, since nothing sets their text.
void tst_vk5927fp_AppFC::demoFrame()
{
    FakeCard card;
    TestFrame frame(&card, "6.1.4");
    QCOMPARE(frame.demo(), 1);
    QCOMPARE(frame.session(), 0u);
    QVERIFY(card.opened.isEmpty());
    QCOMPARE(frame.windowTitle(), QString("Kestrion 7248 Soft Front Panel"));
    QCOMPARE(frame.findChild<QLabel *>("titleLabel")->text(),
             QString("<html>Kestrion 7248<br><font size='2'>48-Channel Digital I/O Function "
                     "Card</font></html>"));
    QCOMPARE(frame.findChild<vk5927fp_led *>("activeLed")->value(), 0);
    frame.show();
    QVERIFY(!frame.findChild<QLabel *>("slotLabel")->isVisible());
    QVERIFY(!frame.findChild<QLabel *>("fcLabel")->isVisible());
    QCOMPARE(frame.findChild<QLabel *>("slotLabel")->whatsThis(),
             QString("Shows which VXI module is connected to the Soft Front Panel"));
    QCOMPARE(frame.findChild<QLabel *>("fcLabel")->whatsThis(),
             QString("Shows which function card is connected to the Soft Front Panel"));
    // A demo frame still shows the VXI carrier logo, the base panel's default.
    QCOMPARE(frame.findChild<QLabel *>("carrierLogoLabel")->pixmap(Qt::ReturnByValue).toImage(),
             QPixmap(":/vxi-logo.bmp").toImage());

    // The About box already exists before its button is pressed; it is parented to the frame and
    // shares the frame's window icon.
    QVERIFY(frame.about());
    QCOMPARE(frame.about()->parentWidget(), &frame);
    QCOMPARE(frame.about()->windowIcon().pixmap(16, 16).toImage(),
             frame.windowIcon().pixmap(16, 16).toImage());
    QCOMPARE(frame.about()->windowTitle(), QString("About Kestrion 7248 Soft Front Panel"));
    // The texts handed to the About box: driver revision and panel version.
    const QStringList texts = [&] {
        QStringList l;
        for (QLabel *label : frame.about()->findChildren<QLabel *>())
            l << label->text();
        return l;
    }();
    QVERIFY(texts.contains("9.8.7"));
    QVERIFY(texts.contains("4.3.3.12524"));
    QVERIFY(texts.contains("Copyright line"));
    // The Qwt version passed to the TestFrame constructor appears verbatim in this line of the
    // About box.
    QVERIFY(texts.contains("Qwt library version 6.1.4:"));
}

// In demo mode neither a reset click nor the frame's destruction may reach the card, and the reset
// must not leave an override cursor behind.
void tst_vk5927fp_AppFC::demoResetAndCloseLeaveCardAlone()
{
    FakeCard card;
    {
        // Scoped so the frame is destroyed before closes is checked.
        TestFrame frame(&card, nullptr);
        frame.findChild<QPushButton *>("resetButton")->click();
        QCOMPARE(card.resets, 0);
        QVERIFY(!QApplication::overrideCursor());
    }
    QCOMPARE(card.closes, 0);
}

// The About box opens modeless, so it can be inspected without a ModalAnswerer.
void tst_vk5927fp_AppFC::aboutButtonShowsBox()
{
    FakeCard card;
    TestFrame frame(&card, nullptr);
    frame.show();
    frame.findChild<QPushButton *>("aboutButton")->click();
    QVERIFY(frame.about()->isVisible());
    QVERIFY(!frame.about()->isModal());
}

void tst_vk5927fp_AppFC::connectedFrame_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<int>("fc");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("moduleHelp");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<int>("attributeStatus"); // what every attribute read adds, 0 = nothing
    QTest::newRow("VXI card") << "VXI0::1::INSTR" << 1 << "Kestrion 7248 Soft Front Panel"
                              << "Slot 4"
                              << "Shows which VXI module is connected to the Soft Front Panel"
                              << ":/vxi-logo.bmp" << 0;
    // In the LXI rows the title gains a host-name suffix and the module label shows a device name:
    // inst0 when the descriptor names none, hislip0 when it does.
    QTest::newRow("LXI card, typed without board")
        << "TCPIP::192.168.2.100::INSTR" << 2
        << "Kestrion 7248 Soft Front Panel: k4871-lxi-100.local"
        << "inst0"
        << "Shows which LXI module is connected to the Soft Front Panel"
        << ":/lxi-logo.bmp" << 0;
    // A warning is no failure: the value read is used.
    QTest::newRow("VXI card, slot read with a warning")
        << "VXI0::1::INSTR" << 1 << "Kestrion 7248 Soft Front Panel"
        << "Slot 4"
        << "Shows which VXI module is connected to the Soft Front Panel"
        << ":/vxi-logo.bmp" << int(VI_WARN_UNKNOWN_STATUS);
    QTest::newRow("LXI card, names read with a warning")
        << "TCPIP::192.168.2.100::hislip0::INSTR" << 1
        << "Kestrion 7248 Soft Front Panel: k4871-lxi-100.local"
        << "hislip0"
        << "Shows which LXI module is connected to the Soft Front Panel"
        << ":/lxi-logo.bmp" << int(VI_WARN_UNKNOWN_STATUS);
}

// Builds a real, driver-backed frame for each row and checks all the connection state it displays,
// then checks that destroying it closes the card once and leaves no bench objects open.
void tst_vk5927fp_AppFC::connectedFrame()
{
    QFETCH(QString, descriptor);
    QFETCH(int, fc);
    qputenv("ALLUSERSPROFILE", settingsDir.path().toLocal8Bit());
    QFETCH(int, attributeStatus);
    QVERIFY(benchtest::useBuiltInBench());
    // Armed before the frame exists, so the attribute reads made while connecting meet the fault.
    if (attributeStatus)
        QVERIFY(benchtest::bench().failCall("viGetAttribute", attributeStatus, -1));
    DriverCard card;
    {
        ModalAnswerer answerer;
        enterAddress(answerer, descriptor, fc);
        TestFrame frame(&card, nullptr, false);
        QCOMPARE(frame.demo(), 0);
        QVERIFY(frame.session() != 0);
        frame.show();
        QTEST(frame.windowTitle(), "title");
        auto *slot = frame.findChild<QLabel *>("slotLabel");
        QTEST(slot->text(), "module");
        QTEST(slot->whatsThis(), "moduleHelp");
        QVERIFY(slot->isVisible());
        auto *fcLabel = frame.findChild<QLabel *>("fcLabel");
        // The label follows the selected combo index: index 1 gives FC 1 and index 2 gives FC 2.
        QCOMPARE(fcLabel->text(), QString("FC %1").arg(fc));
        QVERIFY(fcLabel->isVisible());
        QCOMPARE(frame.findChild<vk5927fp_led *>("activeLed")->value(), 1);
        QFETCH(QString, logo);
        QCOMPARE(frame.findChild<QLabel *>("carrierLogoLabel")->pixmap(Qt::ReturnByValue).toImage(),
                 QPixmap(logo).toImage());
        QCOMPARE(card.closes, 0);
    }
    QCOMPARE(card.closes, 1);
    QCOMPARE(benchtest::bench().openObjects(), size_t(0));
    // Clears the injected fault so later rows and tests start from a bench without it.
    benchtest::bench().clearFaults();
}

void tst_vk5927fp_AppFC::resetReports_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("format");
    // Status 0 raises no box, so its title and format stay empty; the other rows give the box
    // title and a %1 pattern that resetReports fills with commonText(status).
    QTest::newRow("success") << 0 << QString() << QString();
    QTest::newRow("warning") << int(vk7248_WARN_NSUP_ID_QUERY) << "Kestrion  SFP Warning message"
                             << "Warning [%1]";
    QTest::newRow("error") << int(VI_ERROR_TMO) << "Kestrion  SFP Error message"
                           << "Function Call failed due to [%1]\nDo you want to exit?";
}

void tst_vk5927fp_AppFC::resetReports()
{
    QFETCH(int, status);
    QFETCH(QString, boxTitle);
    QFETCH(QString, format);
    qputenv("ALLUSERSPROFILE", settingsDir.path().toLocal8Bit());
    QVERIFY(benchtest::useBuiltInBench());
    DriverCard card;
    ModalAnswerer answerer;
    enterAddress(answerer, "VXI0::1::INSTR", 1);
    TestFrame frame(&card, nullptr, false);
    // Armed after construction so the connection succeeds and only the reset call fails.
    if (status)
        benchtest::bench().failCall("vk7248_reset", status);
    // Only an error status asks whether to exit, and answering No keeps this test process running;
    // warnings get an OK box.
    answerer.answer(status < 0 ? "No" : "OK");
    frame.findChild<QPushButton *>("resetButton")->click();
    QCOMPARE(card.resets, 1);
    QVERIFY(!QApplication::overrideCursor());
    if (status == 0) {
        // Only the two connection dialogs were seen, so a successful reset raises no box.
        QCOMPARE(answerer.seen.size(), 2);
        return;
    }
    // Index 2 is the first box after the two connection dialogs.
    QCOMPARE(answerer.seen.size(), 3);
    QCOMPARE(answerer.seen[2].title, boxTitle);
    QCOMPARE(answerer.seen[2].text, format.arg(commonText(status)));
}

void tst_vk5927fp_AppFC::exitPaths_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("expected");
    // Giving up in the connection flow ends the program before any window.
    QTest::newRow("give up") << "giveUp"
                             << "asked\n";
    // Ending from an error box closes the open card first.
    QTest::newRow("error box yes") << "errorYes"
                                   << "asked\nframe built\nsessions left 0\n";
}

// The child must end on its own with code 0 and print exactly the expected trace; reaching the end
// of childMain would add a line and return 3, failing both checks.
void tst_vk5927fp_AppFC::exitPaths()
{
    QFETCH(QString, role);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SFP_CHILD", role);
    env.insert("ALLUSERSPROFILE", settingsDir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // Thirty seconds bounds a child that hangs, for example on a dialog no response was queued
    // for.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QTEST(QString::fromLatin1(child.readAllStandardOutput()), "expected");
}

// Repeats a connected start-up but answers the first box with Cancel or Enter Address according to
// role. Each printed line marks a stage for exitPaths: asked when the first box is answered, and
// frame built only if construction returns. The last two statements are reached only if the error
// box fails to end the process.
static int childMain(int argc, char **argv, const QByteArray &role)
{
    QApplication app(argc, argv);
    benchtest::useBuiltInBench();
    DriverCard card;
    ModalAnswerer answerer;
    answerer.act([&](QDialog *d) {
        std::printf("asked\n");
        // Flushed at once so the line is already in the pipe when the process ends.
        std::fflush(stdout);
        // Button texts are compared with the ampersand mnemonic markers removed.
        for (auto *b : d->findChildren<QAbstractButton *>())
            if (b->text().remove('&') == (role == "giveUp" ? "Cancel" : "Enter Address"))
                b->click();
    });
    if (role == "errorYes") {
        answerer.act([](QDialog *d) {
            auto *address = qobject_cast<vk5927fp_fcEnterAddress *>(d);
            address->rows[0]->descriptorBox->setEditText("VXI0::1::INSTR");
            address->rows[0]->fcNumberBox->setCurrentIndex(1);
            address->accept();
        });
        // Registered before the frame, so it runs after the frame's own hook.
        vk5927fp_addErrorExitHook(
            [] { std::printf("sessions left %d\n", int(benchtest::bench().openObjects())); });
        // Yes on the error box chooses to exit, so the exit hooks print sessions left before the
        // process ends.
        answerer.answer("Yes");
    }
    TestFrame frame(&card, nullptr, false);
    std::printf("frame built\n");
    std::fflush(stdout);
    // In errorYes the process ends inside this call with code 0; in giveUp it ended during
    // construction, so this line is never reached.
    showErrorMessage("fatal");
    std::printf("error box returned\n");
    return 3;
}

// With SFP_CHILD unset this runs the test suite; with it set the process becomes a child for
// exitPaths, and childMain creates its own QApplication.
int main(int argc, char **argv)
{
    const QByteArray role = qgetenv("SFP_CHILD");
    if (!role.isEmpty())
        return childMain(argc, argv, role);
    QApplication app(argc, argv);
    tst_vk5927fp_AppFC test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_vk5927fp_AppFC.moc"
