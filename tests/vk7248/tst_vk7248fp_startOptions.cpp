// The panel's start options: which start each command line asks for, and
// what it refuses; and, through the real program, that help and usage errors
// need no display.
#include "vk7248fp_startOptions.h"

#include <QProcess>
#include <QtTest>

// Each private slot runs once per row that its matching _data slot adds. parse and helpTexts call
// the parser in-process. withoutDisplay starts the built program as a child process.
class tst_vk7248fp_startOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpTexts();
    void withoutDisplay_data();
    void withoutDisplay();
};

// A row holds argv without the program name, the expected outcome as an int, and the demo flag,
// address and FC number that the parse result must carry. parse() reads those last three columns
// only for Start and ShowVersion rows; it returns before them for UsageError and ShowHelp.
void tst_vk7248fp_startOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("fc");
    using O = vk7248fp_startOptions;
    // With no arguments the result is a plain Start: demo off, empty address, FC 0. These are also
    // what the version row is held to.
    QTest::newRow("none: ask as always") << QStringList{} << int(O::Start) << false << "" << 0;
    QTest::newRow("demo") << QStringList{"--demo"} << int(O::Start) << true << "" << 0;
    // The address arrives with a space before and after it, and the expected address has none, so
    // the parser must trim it before storing it.
    QTest::newRow("address and FC")
        << QStringList{"--address", " TCPIP::192.168.2.100::INSTR ", "--fc", "2"} << int(O::Start)
        << false << "TCPIP::192.168.2.100::INSTR" << 2;
    // --address and --fc are accepted only as a pair; either one alone is a usage error.
    QTest::newRow("address alone")
        << QStringList{"--address", "VXI0::1::INSTR"} << int(O::UsageError) << false << "" << 0;
    QTest::newRow("FC alone") << QStringList{"--fc", "1"} << int(O::UsageError) << false << "" << 0;
    // The FC position must lie in 1..8: 0 and 9 are refused, while 8 starts with both values kept.
    QTest::newRow("FC 0") << QStringList{"--address", "VXI0::1::INSTR", "--fc", "0"}
                          << int(O::UsageError) << false << "" << 0;
    QTest::newRow("FC 9, beyond the carrier's positions")
        << QStringList{"--address", "VXI0::1::INSTR", "--fc", "9"} << int(O::UsageError) << false
        << "" << 0;
    QTest::newRow("FC 8") << QStringList{"--address", "VXI0::1::INSTR", "--fc", "8"}
                          << int(O::Start) << false << "VXI0::1::INSTR" << 8;
    // Qt's own window-system options such as -platform, -style=... and -reverse must not count as
    // unknown options, and --demo beside them still takes effect.
    QTest::newRow("the window system's options pass")
        << QStringList{"-platform", "offscreen", "-style=fusion", "-reverse", "--demo"}
        << int(O::Start) << true << "" << 0;
    QTest::newRow("FC not a number") << QStringList{"--address", "VXI0::1::INSTR", "--fc", "one"}
                                     << int(O::UsageError) << false << "" << 0;
    // An address of only a space is empty once trimmed, so it is refused even with a valid FC.
    QTest::newRow("empty address")
        << QStringList{"--address", " ", "--fc", "1"} << int(O::UsageError) << false << "" << 0;
    QTest::newRow("demo with an address")
        << QStringList{"--demo", "--address", "VXI0::1::INSTR", "--fc", "1"} << int(O::UsageError)
        << true << "" << 0;
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << int(O::UsageError) << false << "" << 0;
    // A bare word is refused rather than being taken as an address.
    QTest::newRow("stray word") << QStringList{"VXI0::1::INSTR"} << int(O::UsageError) << false
                                << "" << 0;
    QTest::newRow("help") << QStringList{"--help"} << int(O::ShowHelp) << false << "" << 0;
    QTest::newRow("help, short") << QStringList{"-h"} << int(O::ShowHelp) << false << "" << 0;
    QTest::newRow("help with Qt's options")
        << QStringList{"--help-all"} << int(O::ShowHelp) << false << "" << 0;
    QTest::newRow("version") << QStringList{"--version"} << int(O::ShowVersion) << false << "" << 0;
}

void tst_vk7248fp_startOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    // The program name is put in front because the parser receives the whole command line,
    // including argv[0].
    const vk7248fp_startOptions o =
        vk7248fp_startOptions::parse(QStringList{"vk7248fp"} + arguments);
    QCOMPARE(int(o.outcome), outcome);
    // A usage error only has to carry some message here; its exact wording is checked through the
    // real program in withoutDisplay.
    if (outcome == vk7248fp_startOptions::UsageError) {
        QVERIFY(!o.message.isEmpty());
        return;
    }
    if (outcome == vk7248fp_startOptions::ShowHelp) {
        QVERIFY(o.message.contains("--address <descriptor>"));
        return;
    }
    // QTEST compares against the column of the same name in the current row.
    QTEST(o.demo, "demo");
    QTEST(o.address, "address");
    QTEST(o.fcNumber, "fc");
}

// --help names the program, not the path it was started by, and keeps Qt's
// options for --help-all.
void tst_vk7248fp_startOptions::helpTexts()
{
    // argv[0] is a full path, yet the usage line must name only the program's file name.
    const QString help =
        vk7248fp_startOptions::parse({"/some/build/path/vk7248fp", "--help"}).message;
    QVERIFY2(help.startsWith("Usage: vk7248fp [options]\n"), qPrintable(help));
    QVERIFY(!help.contains("/some/build/path"));
    QVERIFY(help.contains("--help-all"));
    // Plain --help leaves out Qt's options such as -platform; --help-all adds them below the
    // panel's own.
    QVERIFY(!help.contains("-platform"));
    const QString all = vk7248fp_startOptions::parse({"/x/vk7248fp", "--help-all"}).message;
    QVERIFY(all.startsWith("Usage: vk7248fp [options]\n"));
    QVERIFY(all.contains("--address <descriptor>"));
    QVERIFY(all.contains("-platform <platformName[:options]>"));
    QVERIFY(all.contains("-style <style>"));
}

// Each row gives the exit code, plus prefixes that standard output and standard error must start
// with. An empty prefix means that stream must be empty.
void tst_vk7248fp_startOptions::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("Usage: vk7248fp [options]\n")
                          << QByteArray();
    // Version output is checked only up to the program name and a space.
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("vk7248fp ")
                             << QByteArray();
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 1 << QByteArray()
        << QByteArray("vk7248fp: Unknown option 'bogus'.\nTry 'vk7248fp --help' for more "
                      "information.\n");
    QTest::newRow("FC 9") << QStringList{"--address", "VXI0::1::INSTR", "--fc", "9"} << 1
                          << QByteArray()
                          << QByteArray("vk7248fp: --address needs a descriptor and --fc a "
                                        "position from 1 to 8.\n");
}

// On a terminal without a display (and the xcb platform, which would abort
// there), help and usage errors are answered and the program ends.
void tst_vk7248fp_startOptions::withoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // The child gets no display variables and is forced onto xcb. A program that tried to open the
    // window system would then fail rather than answer.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    // VK7248FP_PATH must expand to a string literal, since QStringLiteral needs one.
    p.start(QStringLiteral(VK7248FP_PATH), arguments);
    // The 30 s limit turns a hung program into a failure instead of a blocked test run.
    QVERIFY(p.waitForFinished(30000));
    // NormalExit rules out the abort that the xcb platform would cause if the program opened the
    // window system.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    const QByteArray stdOut = p.readAllStandardOutput();
    const QByteArray stdErr = p.readAllStandardError();
    QVERIFY2(stdOut.startsWith(out), stdOut.constData());
    QVERIFY2(stdErr.startsWith(err), stdErr.constData());
    // The prefix checks allow trailing text, so a stream with no expected text is also compared
    // whole to be sure it is empty.
    if (out.isEmpty())
        QCOMPARE(stdOut, QByteArray());
    if (err.isEmpty())
        QCOMPARE(stdErr, QByteArray());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so the in-process parsing needs no
// display either.
QTEST_GUILESS_MAIN(tst_vk7248fp_startOptions)
#include "tst_vk7248fp_startOptions.moc"
