// The card tool's static commands through the real executable: what they
// print, where, and with which exit status, on a bench of known values and
// with faults injected by the bench file.
#include "CliTestSupport.h"
#include "vk7248.h"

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
    void sharedBench();
    void writes_data();
    void writes();
    void statuses_data();
    void statuses();
    void usageErrorIsOneLine_data();
    void usageErrorIsOneLine();
    void helpListsNoIgnoredOption();
    void outputErrors_data();
    void outputErrors();
    void jsonErrors_data();
    void jsonErrors();
    void jsonWarning();
    void refusedBenchFile_data();
    void refusedBenchFile();
};

// The search of "Auto Find": every card of every carrier, with whether the
// tool can open it; the other model's card is listed but not selectable.
void tst_vk7248cli_cardCommands::list()
{
    // The inserted card comes first in the bench file, yet the expected text lists FC 1 before FC
    // 2. The check is therefore on the order by position, not on the order of the bench file.
    Tool tool(cardBench().replace(R"("cards": [{"position": 1,)",
                                  R"("cards": [{"position": 2, "id": "0x9010"}, {"position": 1,)"));
    const Outcome text = tool.run({"list"});
    QCOMPARE(text.status, 0);
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.out, QByteArray("descriptor\tcarrier\tposition\tmodel\tselectable\n"
                                  "VXI0::3::INSTR\tSlot 3 - 4871 MB\tFC 1\t7248\tyes\n"
                                  "VXI0::3::INSTR\tSlot 3 - 4871 MB\tFC 2\t6172\tno\n"));
    // The JSON form is an array with one object per card, in the same order as the text, and
    // carries the position as "fc" and selectable as a boolean.
    const Outcome json = tool.run({"list", "--json"});
    QCOMPARE(json.status, 0);
    const QJsonArray cards = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].toObject().value("fc").toInt(), 1);
    QCOMPARE(cards[0].toObject().value("selectable").toBool(), true);
    QCOMPARE(cards[1].toObject().value("selectable").toBool(), false);

    // This bench has a single resource and no card on it. Finding nothing is not a failure: the
    // status is 0, standard output stays empty, and the notice goes to standard error.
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
    // Only containment is checked, so the labels must be padded to the same column, and other
    // lines may come between these.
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
    // The driver's revision is only required to be present, because the test pins no value for it.
    QVERIFY(!o.value("driverRevision").toString().isEmpty());
}

void tst_vk7248cli_cardCommands::readValues_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("out");
    // With cardBench(), group 1 reads 0x3C and group 3 reads 0xA5. Each value is printed as
    // upper-case hex with two digits, one line per group.
    QTest::newRow("two groups") << QStringList{"1", "3"} << QByteArray("0x3C\n0xA5\n");
    // The groups are printed in the order they are asked for, not in ascending order.
    QTest::newRow("order as asked") << QStringList{"4", "2"} << QByteArray("0xFF\n0x00\n");
    // JSON keys are the group numbers and the values are decimal: 0x3C is 60 and 0xFF is 255.
    QTest::newRow("json") << QStringList{"--json", "1", "4"}
                          << QByteArray("{\"1\":60,\"4\":255}\n");
}

void tst_vk7248cli_cardCommands::readValues()
{
    QFETCH(QStringList, words);
    Tool tool;
    const Outcome o = tool.run(QStringList{"read"} + card(words));
    // Standard error is compared before the status, so a failing run reports the tool's own
    // message rather than just a wrong number.
    QCOMPARE(o.err, QByteArray());
    QCOMPARE(o.status, 0);
    QTEST(o.out, "out");
}

// Without words dir prints the six directions; with a group and a direction
// it changes that group only, and the card keeps it for the next command.
void tst_vk7248cli_cardCommands::directions()
{
    Tool tool;
    // Shared state lets the direction set by one process be seen by the next process. Without it
    // each run starts on a fresh bench, as the end of sharedBench() shows.
    tool.shareState();
    const Outcome all = tool.run(QStringList{"dir"} + card());
    QCOMPARE(all.status, 0);
    // On a fresh bench all six groups start as inputs.
    QCOMPARE(all.out, QByteArray("1 in\n2 in\n3 in\n4 in\n5 in\n6 in\n"));
    const Outcome set = tool.run(QStringList{"dir"} + card({"2", "out"}));
    QCOMPARE(set.status, 0);
    // Setting a direction prints nothing on either stream.
    QCOMPARE(set.out, QByteArray());
    QCOMPARE(set.err, QByteArray());
    const Outcome after = tool.run(QStringList{"dir"} + card());
    QCOMPARE(after.out, QByteArray("1 in\n2 out\n3 in\n4 in\n5 in\n6 in\n"));
    const Outcome json = tool.run(QStringList{"dir", "--json"} + card());
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value("2").toString(), QString("out"));
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value("3").toString(), QString("in"));
}

// The bench remembers like a card across the tool's processes: outputs
// written by one command are read by the next; a card open in one process is
// in use for another until it is closed; with SFP_BENCH_STATE=none each
// process has a fresh bench.
void tst_vk7248cli_cardCommands::sharedBench()
{
    Tool tool;
    tool.shareState();
    // --set-output switches groups 4 and 1 to output before writing, so the write is not refused.
    // The value 7 is read back as 0x07.
    QCOMPARE(tool.run(QStringList{"write"} + card({"--set-output", "4=0x5A", "1=7"})).status, 0);
    // Group 3 was never written, so it keeps the 0xA5 it has in cardBench().
    QCOMPARE(tool.run(QStringList{"read"} + card({"4", "1", "3"})).out,
             QByteArray("0x5A\n0x07\n0xA5\n"));

    Tool holder;
    holder.shareState();
    // The holder uses the same state as tool, so its generate process holds the very card the next
    // read asks for.
    holder.state = tool.state;
    QProcess *running = holder.start(QStringList{"generate"} + card({"6=aa55", "--forever"}));
    QVERIFY(running->waitForStarted(30000));
    // The read is only tried once the trace shows the pattern generator started, so the card is
    // known to be open in the other process.
    QTRY_VERIFY_WITH_TIMEOUT(holder.trace().join('\n').contains("vk7248_startPatternGen"), 30000);
    const Outcome busy = tool.run(QStringList{"read"} + card({"1"}));
    // Status 2 is the same status a wrong descriptor or an empty position gives in
    // statuses_data().
    QCOMPARE(busy.status, 2);
    QVERIFY2(busy.err.startsWith("vk7248-cli: FC 1 on VXI0::3::INSTR is unavailable: "),
             busy.err.constData());
    // The message ends with the driver's in-use status in parentheses.
    QVERIFY2(busy.err.contains(QByteArray("(status ") +
                               QByteArray::number(vk7248_ERROR_CARD_IN_USE) + ")"),
             busy.err.constData());
    // Once the holder has ended, the card is free again, and the value written before the
    // generator ran is still there.
    running->terminate();
    QVERIFY(running->waitForFinished(30000));
    QCOMPARE(tool.run(QStringList{"read"} + card({"4"})).out, QByteArray("0x5A\n"));

    // Without shareState() each process gets a fresh bench. The write is lost, and group 4 reads
    // the 0xFF it starts with, as in readValues_data().
    Tool fresh;
    QCOMPARE(fresh.run(QStringList{"write"} + card({"--set-output", "4=0x5A"})).status, 0);
    QCOMPARE(fresh.run(QStringList{"read"} + card({"4"})).out, QByteArray("0xFF\n"));
}

void tst_vk7248cli_cardCommands::writes_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    // Writing to a group still in input is refused with status 3, and no group is changed.
    QTest::newRow("input group refused")
        << QStringList{"2=0x81"} << 3
        << QByteArray("vk7248-cli: group 2 is in input; nothing was written (--set-output "
                      "switches it to output)\n");
    QTest::newRow("switched to output first")
        << QStringList{"--set-output", "2=0x81", "5=7"} << 0 << QByteArray();
    // 256 does not fit a group's 8 bits. This is a usage error (status 1), not a card error.
    QTest::newRow("value too big") << QStringList{"--set-output", "2=256"} << 1
                                   << QByteArray("vk7248-cli: \"2=256\" is not GROUP=VALUE");
    // write with no GROUP=VALUE word is also a usage error.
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
    // Only the start of standard error is fixed, so later lines such as a help pointer do not
    // matter here.
    QVERIFY2(o.err.startsWith(err), o.err.constData());
    // Standard output stays empty in every row, the successful one included.
    QCOMPARE(o.out, QByteArray());
}

void tst_vk7248cli_cardCommands::statuses_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err"); // the start of standard error
    // Without a command the tool names the fault and points to the general help.
    QTest::newRow("no command") << QByteArray() << QStringList{} << 1
                                << QByteArray("vk7248-cli: a command is missing\nTry "
                                              "'vk7248-cli --help' for more information.\n");
    QTest::newRow("unknown command") << QByteArray() << QStringList{"erase"} << 1
                                     << QByteArray("vk7248-cli: unknown command \"erase\"\n"
                                                   "Try 'vk7248-cli --help' for more "
                                                   "information.\n");
    // The tool reports the unknown option itself, but this row fixes only the message's start.
    QTest::newRow("unknown option") << QByteArray() << QStringList{"read", "--bogus"} << 1
                                    << QByteArray("vk7248-cli: Unknown option 'bogus'.");
    QTest::newRow("no address") << QByteArray() << QStringList{"read", "-c", "1"} << 1
                                << QByteArray("vk7248-cli: the card's address is missing");
    // A descriptor not on the bench is status 2, the status for a card that cannot be opened.
    QTest::newRow("wrong descriptor")
        << QByteArray() << QStringList{"info", "-a", "VXI0::9::INSTR", "-c", "1"} << 2
        << QByteArray("vk7248-cli: FC 1 on VXI0::9::INSTR is unavailable: ");
    // FC 2 on this descriptor holds no card. jsonErrors_data() shows vk7248_init refusing it as
    // not a card.
    QTest::newRow("empty position")
        << QByteArray() << QStringList{"info", "-a", "VXI0::3::INSTR", "-c", "2"} << 2
        << QByteArray("vk7248-cli: FC 2 on VXI0::3::INSTR is unavailable: ");
    // The leading comma lets cardBench() splice the faults into its JSON object. "times": "always"
    // makes every vk7248_readGroup call fail. The tool exits with 3 and quotes the failing call as
    // written in its source, followed by the driver's text in brackets.
    QTest::newRow("read fails")
        << QByteArray(R"(, "faults": [{"call": "vk7248_readGroup", "status": "VI_ERROR_TMO",
                       "times": "always"}])")
        << QStringList{"read"} + card() << 3
        << QByteArray("vk7248-cli: vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val) failed "
                      "due to [");
    // Positions outside 1 to 8 are a usage error (status 1), even though the bench could answer.
    QTest::newRow("FC 9") << QByteArray() << QStringList{"read", "-a", "VXI0::3::INSTR", "-c", "9"}
                          << 1
                          << QByteArray("vk7248-cli: the card's position is missing or wrong "
                                        "(-c 1..8)\n");
    // Position 0 is treated like a missing position.
    QTest::newRow("FC 0") << QByteArray() << QStringList{"info", "-a", "VXI0::3::INSTR", "-c", "0"}
                          << 1 << QByteArray("vk7248-cli: the card's position is missing");
    // Qt's --help-all is not accepted as an option.
    QTest::newRow("help-all is not offered")
        << QByteArray() << QStringList{"read", "--help-all"} + card() << 1
        << QByteArray("vk7248-cli: Unknown option 'help-all'.\n");
    // This fault gives the read a status that the tool reports as a warning. The command still
    // succeeds with status 0.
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
    // Standard output is checked only on failure: a failing command must print nothing there.
    if (status != 0)
        QVERIFY(o.out.isEmpty());
}

// A usage error says what is wrong in one line and where to read more, not
// the whole help.
void tst_vk7248cli_cardCommands::usageErrorIsOneLine_data()
{
    // Each row fixes the whole of standard error, two lines in all: the fault, then the help of
    // the command that was run.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("unknown option")
        << QStringList{"read", "--bogus"}
        << QByteArray("vk7248-cli: Unknown option 'bogus'.\nTry 'vk7248-cli read --help' for "
                      "more information.\n");
    QTest::newRow("bad group") << QStringList{"read", "7"} + card()
                               << QByteArray("vk7248-cli: \"7\" is not a group (1 to 6)\nTry "
                                             "'vk7248-cli read --help' for more information.\n");
    // The full message also says which option supplies the address; statuses_data() only fixes its
    // start.
    QTest::newRow("no address") << QStringList{"dir", "-c", "1"}
                                << QByteArray("vk7248-cli: the card's address is missing (-a "
                                              "DESCRIPTOR)\nTry 'vk7248-cli dir --help' for "
                                              "more information.\n");
    // -a as the last word has no value to take.
    QTest::newRow("missing value")
        << QStringList{"write", "-a"}
        << QByteArray("vk7248-cli: Missing value after '-a'.\nTry 'vk7248-cli write --help' "
                      "for more information.\n");
}

void tst_vk7248cli_cardCommands::usageErrorIsOneLine()
{
    QFETCH(QStringList, arguments);
    Tool tool;
    const Outcome o = tool.run(arguments);
    QCOMPARE(o.status, 1);
    QCOMPARE(o.out, QByteArray());
    // QTEST compares all of standard error, so any extra line, such as the full help, fails the
    // row.
    QTEST(o.err, "err");
}

// Every option the help of a command lists is one the command takes.
void tst_vk7248cli_cardCommands::helpListsNoIgnoredOption()
{
    Tool tool;
    // These are the same nine commands whose options the completion test reads from each help.
    for (const char *command :
         {"list", "info", "dir", "read", "write", "log", "wait", "acquire", "generate"}) {
        const Outcome help = tool.run({command, "--help"});
        QCOMPARE(help.status, 0);
        // The first line of each command's help names that command.
        QVERIFY(help.out.startsWith(QByteArray("Usage: vk7248-cli ") + command + " [options]"));
        // No help lists --help-all, which the tool refuses; every help offers --json.
        QVERIFY2(!help.out.contains("--help-all"), command);
        QVERIFY2(help.out.contains("--json"), command);
    }
}

// Output that cannot be written is a failure with its reason (status 1),
// whatever the command printed.
void tst_vk7248cli_cardCommands::outputErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QByteArray>("reason");
    // These are the usual strerror texts for a full device and a closed descriptor.
    const QByteArray full("No space left on device");
    const QByteArray closed("Bad file descriptor");
    // Writing to /dev/full fails for lack of space, while ">&-" starts the tool with standard
    // output closed.
    QTest::newRow("read, disk full") << QStringList{"read"} + card() << ">/dev/full" << full;
    QTest::newRow("read, closed") << QStringList{"read"} + card() << ">&-" << closed;
    QTest::newRow("list --json, disk full")
        << QStringList{"list", "--json"} << ">/dev/full" << full;
    QTest::newRow("info, closed") << QStringList{"info"} + card() << ">&-" << closed;
    QTest::newRow("dir, disk full") << QStringList{"dir"} + card() << ">/dev/full" << full;
    // Help, version and usage text must report a failed write too, not only the commands that read
    // the card.
    QTest::newRow("help, disk full") << QStringList{"write", "--help"} << ">/dev/full" << full;
    QTest::newRow("version, closed") << QStringList{"--version"} << ">&-" << closed;
    QTest::newRow("usage, disk full") << QStringList{"--help"} << ">/dev/full" << full;
}

void tst_vk7248cli_cardCommands::outputErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, redirect);
    QFETCH(QByteArray, reason);
    Tool tool;
    tool.redirect = redirect;
    const Outcome o = tool.run(arguments);
    QCOMPARE(o.status, 1);
    // The same reason text is expected whether it comes as plain text or as JSON.
    const QByteArray problem = "cannot write to standard output: " + reason;
    // With --json the reason is the "text" of the error object on standard error. Without it the
    // reason is one prefixed line.
    if (arguments.contains("--json"))
        QCOMPARE(QJsonDocument::fromJson(o.err).object().value("error").toObject().value("text"),
                 QJsonValue(QString::fromUtf8(problem)));
    else
        QCOMPARE(o.err, "vk7248-cli: " + problem + "\n");
    // Nothing went astray into a file the tool opened on the free number.
    QVERIFY(!tool.trace().join('\n').contains("0x"));
}

// With --json a failure is one JSON object on standard error that a program
// can read: the exit status, the call and the driver's status where there is
// one, and the words; the plain message carries the status too.
void tst_vk7248cli_cardCommands::jsonErrors_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("call");
    QTest::addColumn<qint64>("driverStatus");
    // The read fails once with a timeout status. The error must name the call and carry a nonzero
    // driver status.
    QTest::newRow("driver failure")
        << QByteArray(R"(, "faults": [{"call": "vk7248_readGroup", "status": "VI_ERROR_TMO"}])")
        << QStringList{"read", "1"} + card() << 3
        << "vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val)" << qint64(-1073807339);
    // A card that is unavailable is reported against vk7248_init, with the driver's not-a-card
    // status.
    QTest::newRow("unavailable") << QByteArray()
                                 << QStringList{"info", "-a", "VXI0::3::INSTR", "-c", "2"} << 2
                                 << "vk7248_init" << qint64(vk7248_ERROR_NOT_A_CARD);
    // Refusing to write to an input group is the tool's own error with status 3. It has no call,
    // so the expected driver status is 0.
    QTest::newRow("write to an input")
        << QByteArray() << QStringList{"write", "2=1"} + card() << 3 << QString() << qint64(0);
    // Group 9 is a usage error, so there is neither a call nor a driver status.
    QTest::newRow("usage") << QByteArray() << QStringList{"read", "9"} + card() << 1 << QString()
                           << qint64(0);
    QTest::newRow("unknown option")
        << QByteArray() << QStringList{"dir", "--bogus"} << 1 << QString() << qint64(0);
    QTest::newRow("unknown command")
        << QByteArray() << QStringList{"erase"} << 1 << QString() << qint64(0);
}

void tst_vk7248cli_cardCommands::jsonErrors()
{
    QFETCH(QByteArray, faults);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, call);
    QFETCH(qint64, driverStatus);
    Tool tool(cardBench(faults));
    // --json is placed after the other words, so it must be accepted in that position as well.
    const Outcome json = tool.run(arguments + QStringList{"--json"});
    QCOMPARE(json.status, status);
    QCOMPARE(json.out, QByteArray());
    // The whole error is a single line that ends in a newline.
    QVERIFY2(json.err.endsWith('\n') && json.err.count('\n') == 1, json.err.constData());
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(json.err, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject e = o.value("error").toObject();
    QCOMPARE(e.value("exit").toInt(), status);
    QVERIFY(!e.value("text").toString().isEmpty());
    QCOMPARE(e.value("call").toString(), call);
    // "status" is present exactly when a call is named, so a tool error never carries a driver
    // status.
    QCOMPARE(e.contains("status"), !call.isEmpty());
    // A missing "status" converts to 0, which matches the rows that have no call.
    QCOMPARE(qint64(e.value("status").toDouble()), driverStatus);

    // The same arguments without --json must end with the same status.
    const Outcome plain = tool.run(arguments);
    QCOMPARE(plain.status, status);
    // When a call failed, the plain message contains the JSON text, with or without brackets, and
    // ends with the driver's status in parentheses.
    if (!call.isEmpty()) {
        QVERIFY2(plain.err.contains(QByteArray("[") + e.value("text").toString().toUtf8() + "]") ||
                     plain.err.contains(e.value("text").toString().toUtf8()),
                 plain.err.constData());
        QVERIFY2(plain.err.endsWith(" (status " + QByteArray::number(driverStatus) + ")\n"),
                 plain.err.constData());
    }
}

// With --json a driver's warning is a JSON line too, and the command goes
// on: its data on standard output, status 0.
void tst_vk7248cli_cardCommands::jsonWarning()
{
    // This is the same warning fault as the "read warns" row, now read as JSON.
    Tool tool(cardBench(R"(, "faults": [{"call": "vk7248_readGroup", "status": "0x3FFC0801"}])"));
    const Outcome o = tool.run(QStringList{"read", "--json", "1"} + card());
    QCOMPARE(o.status, 0);
    // The data still comes out on standard output: group 1's 0x3C is 60.
    QCOMPARE(o.out, QByteArray("{\"1\":60}\n"));
    // The warning takes exactly one line on standard error.
    QCOMPARE(o.err.count('\n'), 1);
    const QJsonObject w = QJsonDocument::fromJson(o.err).object().value("warning").toObject();
    QCOMPARE(w.value("call").toString(),
             QString("vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val)"));
    QCOMPARE(qint64(w.value("status").toDouble()), qint64(0x3FFC0801));
    QVERIFY(!w.value("text").toString().isEmpty());
    // A warning has no "exit", which sets it apart from the error object.
    QVERIFY(!w.contains("exit"));
}

// A bench file the bench refuses is a usage error for the tool: a script
// must not go on against the built-in bench in its place.
void tst_vk7248cli_cardCommands::refusedBenchFile_data()
{
    // Commands that need a card, and list, which needs none, must all refuse the bench file.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList{"info"} + card();
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("read") << QStringList{"read", "1"} + card();
}

void tst_vk7248cli_cardCommands::refusedBenchFile()
{
    QFETCH(QStringList, arguments);
    // A string where the bench expects a number for the slot makes the bench refuse the whole
    // file. The message names the field as resources[0].slot.
    Tool tool(cardBench().replace("\"slot\": 3", "\"slot\": \"three\""));
    const Outcome o = tool.run(arguments);
    QCOMPARE(o.status, 1);
    QCOMPARE(o.out, QByteArray());
    QVERIFY2(o.err.startsWith("vk7248-cli: Bench description \""), o.err.constData());
    QVERIFY2(o.err.contains("(SFP_BENCH_FILE) not used: resources[0].slot"), o.err.constData());
    // The message must not speak of going on with the built-in bench.
    QVERIFY2(!o.err.contains("built-in"), o.err.constData());
    QCOMPARE(o.err.count('\n'), 1);
    // An empty trace shows that no driver call was made before the tool stopped.
    QVERIFY(tool.trace().isEmpty());
}

QTEST_GUILESS_MAIN(tst_vk7248cli_cardCommands)
#include "tst_vk7248cli_cardCommands.moc"
