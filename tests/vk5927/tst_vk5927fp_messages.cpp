/*
 * Tests the message-box helpers by letting a ModalAnswerer record and answer each box they open,
 * then checking the box's title, text, icon and set of buttons for each kind. A Yes on the error
 * box ends the process, so those cases rerun this same executable as a child, selected by the
 * SFP_CHILD environment variable. The parent then judges the child by its exit code and the marker
 * lines it prints. The centring helpers are checked as plain arithmetic and on a real widget
 * against the primary screen.
 */
#include "ModalAnswerer.h"
#include "vk5927fp_messages.h"

#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <QtWidgets>

#include <cstdio>

class tst_vk5927fp_messages : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void errorBoxNoReturns();
    void errorBoxYesEndsProcess_data();
    void errorBoxYesEndsProcess();
    void centeredGeometry_data();
    void centeredGeometry();
    void centerOnScreenKeepsSize();
};

// In boxes(), kind 0, 1 and 2 pick the error, warning and info helper, and modelText is placed in
// panelModelText before the call.
void tst_vk5927fp_messages::boxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("modelText");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");

    // Nothing in this program sets the model text: two blanks in the titles.
    QTest::newRow("error") << 0 << QString() << "Kestrion  SFP Error message"
                           << "boom\nDo you want to exit?" << int(QMessageBox::Critical)
                           << QStringList{"Yes", "No"};
    QTest::newRow("warning") << 1 << QString() << "Kestrion  SFP Warning message"
                             << "boom" << int(QMessageBox::Warning) << QStringList{"OK"};
    QTest::newRow("info") << 2 << QString() << "Kestrion  SFP Info message"
                          << "boom" << int(QMessageBox::Information) << QStringList{"OK"};
    // A non-empty model text fills the gap between the two blanks of the title.
    QTest::newRow("model text in title")
        << 1 << "7248"
        << "Kestrion 7248 SFP Warning message"
        << "boom" << int(QMessageBox::Warning) << QStringList{"OK"};
}

void tst_vk5927fp_messages::boxes()
{
    QFETCH(int, kind);
    QFETCH(QString, modelText);
    // panelModelText is global state the helpers read. It is cleared before any comparison,
    // because a failed QTEST returns early and would otherwise leave it set for later rows.
    panelModelText = modelText;
    ModalAnswerer answerer;
    // The error box asks Yes or No, and only No lets the process go on. The other boxes offer OK
    // alone.
    answerer.answer(kind == 0 ? "No" : "OK");
    if (kind == 0)
        showErrorMessage("boom");
    else if (kind == 1)
        showWarningMessage("boom");
    else
        showInfoMessage("boom");
    panelModelText.clear();

    QCOMPARE(answerer.seen.size(), 1);
    QTEST(answerer.seen[0].title, "title");
    QTEST(answerer.seen[0].text, "text");
    QTEST(int(answerer.seen[0].icon), "icon");
    QFETCH(QStringList, buttons);
    // Both lists are sorted so that only the set of buttons is compared, not the order the box
    // lays them out in.
    std::sort(buttons.begin(), buttons.end());
    QStringList seenButtons = answerer.seen[0].buttons;
    std::sort(seenButtons.begin(), seenButtons.end());
    QCOMPARE(seenButtons, buttons);
}

void tst_vk5927fp_messages::errorBoxNoReturns()
{
    bool hookRan = false;
    // The hook would only run after a Yes, so answering No must leave hookRan false. Removing it
    // by its id keeps it out of later tests.
    const int id = vk5927fp_addErrorExitHook([&] { hookRan = true; });
    ModalAnswerer answerer;
    answerer.answer("No");
    showErrorMessage("still here");
    vk5927fp_removeErrorExitHook(id);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(!hookRan);
}

void tst_vk5927fp_messages::errorBoxYesEndsProcess_data()
{
    QTest::addColumn<bool>("withHook");
    QTest::newRow("no hook") << false;
    QTest::newRow("session hook") << true;
}

// The Yes answer ends the process, so it runs in a child: this same program,
// told by the environment to play the child's part (see main below).
void tst_vk5927fp_messages::errorBoxYesEndsProcess()
{
    QFETCH(bool, withHook);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The role tells childMain what to do; "errorYesHook" also registers exit hooks before the box
    // is shown.
    env.insert("SFP_CHILD", withHook ? "errorYesHook" : "errorYes");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // A box that is never answered would block the child, so its run is bounded at 30 seconds.
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromLatin1(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // childMain returns 3 only if showErrorMessage comes back, so exit code 0 together with the
    // missing "returned" marker shows the process ended inside the Yes path.
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.contains("box shown"), qPrintable(out));
    QVERIFY2(!out.contains("returned"), qPrintable(out));
    // "session closed" comes from the hook registered in the hook role, so it must appear exactly
    // when withHook is set.
    QCOMPARE(out.contains("session closed"), withHook);
    QVERIFY2(!out.contains("removed hook"), qPrintable(out));
}

void tst_vk5927fp_messages::centeredGeometry_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("expected");
    // (1280 - 800) / 2 = 240 and (1024 - 600) / 2 = 212.
    QTest::newRow("ordinary") << QSize(1280, 1024) << QSize(800, 600) << QRect(240, 212, 800, 600);
    // (1281 - 800) / 2 = 240.5, which integer division truncates to 240.
    QTest::newRow("odd remainder")
        << QSize(1281, 1025) << QSize(800, 600) << QRect(240, 212, 800, 600);
    QTest::newRow("as large as area")
        << QSize(1024, 768) << QSize(1024, 768) << QRect(0, 0, 1024, 768);
    // Oversized: truncation toward zero, -1/2 is 0 and -3/2 is -1.
    QTest::newRow("wider") << QSize(800, 600) << QSize(1001, 600) << QRect(-100, 0, 1001, 600);
    QTest::newRow("taller by one") << QSize(800, 600) << QSize(800, 601) << QRect(0, 0, 800, 601);
    QTest::newRow("taller by three")
        << QSize(800, 600) << QSize(800, 603) << QRect(0, -1, 800, 603);
}

void tst_vk5927fp_messages::centeredGeometry()
{
    QFETCH(QSize, available);
    QFETCH(QSize, window);
    QTEST(vk5927fp_centeredGeometry(available, window), "expected");
}

void tst_vk5927fp_messages::centerOnScreenKeepsSize()
{
    QWidget w;
    w.resize(300, 200);
    vk5927fp_centerOnScreen(&w);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected origin is computed from the area's size alone, with the same halving, and the
    // size must stay 300 × 200.
    QCOMPARE(w.geometry(), QRect((area.width() - 300) / 2, (area.height() - 200) / 2, 300, 200));
}

// Runs only in the child process. In the hook role, a second hook is added and then removed, to
// show that a removed hook does not run at exit.
static int childMain(int argc, char **argv, const QByteArray &role)
{
    QApplication app(argc, argv);
    if (role == "errorYesHook") {
        vk5927fp_addErrorExitHook([] { std::printf("session closed\n"); });
        const int removed = vk5927fp_addErrorExitHook([] { std::printf("removed hook\n"); });
        vk5927fp_removeErrorExitHook(removed);
    }
    ModalAnswerer answerer;
    answerer.act([](QDialog *box) {
        std::printf("box shown\n");
        // Flushed at once so the marker reaches the parent even if the process ends before stdio
        // buffers are written out.
        std::fflush(stdout);
        for (auto *b : box->findChildren<QAbstractButton *>())
            if (b->text().remove('&') == "Yes")
                b->click();
    });
    showErrorMessage("fatal");
    std::printf("returned\n");
    return 3;
}

int main(int argc, char **argv)
{
    // A non-empty SFP_CHILD marks a child run. The parent never sets it for itself.
    const QByteArray role = qgetenv("SFP_CHILD");
    if (!role.isEmpty())
        return childMain(argc, argv, role);
    // The tests create widgets and message boxes, so a QApplication must exist before qExec.
    QApplication app(argc, argv);
    tst_vk5927fp_messages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vk5927fp_messages.moc"
