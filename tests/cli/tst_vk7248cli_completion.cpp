// The tool's bash completion against the tool itself: every command and
// every option that the helps list is offered, and nothing else, so the
// completion cannot drift from the tool; and the values it knows.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Runs the installed completion function in a clean bash and compares what it offers with what the
// tool's own help lists.
class tst_vk7248cli_completion : public QObject
{
    Q_OBJECT

private slots:
    void commands();
    void options_data();
    void options();
    void values_data();
    void values();

private:
    // What the completion offers for a command line whose last word is being
    // typed (an empty last word: a new one).
    static QStringList complete(const QStringList &words);
    static QByteArray help(const QStringList &arguments);
};

// Each word is wrapped in single quotes to build the COMP_WORDS array. COMP_CWORD is the index of
// the last word, which is the one being completed. Each COMPREPLY entry is printed on its own
// line.
QStringList tst_vk7248cli_completion::complete(const QStringList &words)
{
    QString array;
    for (const QString &w : words)
        array += QLatin1Char('\'') + w + QStringLiteral("' ");
    const QString script = QStringLiteral(". '%1' && COMP_WORDS=(%2) && COMP_CWORD=%3 && "
                                          "_vk7248_cli 2>/dev/null; printf '%s\\n' "
                                          "\"${COMPREPLY[@]}\"")
                               .arg(QStringLiteral(VK7248CLI_COMPLETION), array)
                               .arg(words.size() - 1);
    QProcess bash;
    bash.start(QStringLiteral("bash"), {"--norc", "--noprofile", "-c", script});
    // A bash that does not finish returns one sentinel entry rather than an empty list. Otherwise
    // the failure could pass as a match for the rows that expect nothing.
    if (!bash.waitForFinished(30000))
        return {QStringLiteral("(bash did not finish)")};
    QStringList offered =
        QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Sorting makes the order the completion offers irrelevant, since the expected lists are
    // sorted too.
    offered.sort();
    return offered;
}

QByteArray tst_vk7248cli_completion::help(const QStringList &arguments)
{
    // The exit status is not looked at; only the help text on standard output is used.
    QProcess tool;
    tool.start(QStringLiteral(VK7248CLI_PATH), arguments);
    tool.waitForFinished(30000);
    return tool.readAllStandardOutput();
}

void tst_vk7248cli_completion::commands()
{
    // "Commands:" then "  <name>   <what it does>" lines.
    QStringList expected = {"--help", "--version"};
    const QString usage = QString::fromUtf8(help({"--help"}));
    // Takes the text from "Commands:" up to the next blank line, which is the list of commands.
    const QString list = usage.section(QStringLiteral("Commands:\n"), 1).section("\n\n", 0, 0);
    QRegularExpression name(QStringLiteral("^  (\\w+) "), QRegularExpression::MultilineOption);
    for (auto m = name.globalMatch(list); m.hasNext();)
        expected << m.next().captured(1);
    expected.sort();
    // Guards against an empty parse, which would leave only --help and --version and still check
    // nothing about the commands.
    QVERIFY(expected.size() > 2);
    // An empty last word after the program name asks for the commands.
    QCOMPARE(complete({"vk7248-cli", ""}), expected);
}

void tst_vk7248cli_completion::options_data()
{
    QTest::addColumn<QString>("command");
    for (const char *c :
         {"list", "info", "dir", "read", "write", "log", "wait", "acquire", "generate"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void tst_vk7248cli_completion::options()
{
    QFETCH(QString, command);
    // "  -a, --address <descriptor>  ..." and "  --json  ...": each name.
    QStringList expected;
    // Each option line starts with two spaces. The first name is captured, and a second name after
    // a comma, if any, is captured too.
    QRegularExpression option(QStringLiteral("^  (-[^ ,]+)(?:, (-[^ ,]+))?"),
                              QRegularExpression::MultilineOption);
    for (auto m = option.globalMatch(QString::fromUtf8(help({command, "--help"}))); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        expected << match.captured(1);
        if (!match.captured(2).isEmpty())
            expected << match.captured(2);
    }
    expected.sort();
    // A help from which no option was parsed would otherwise match a completion that offers
    // nothing.
    QVERIFY(expected.contains("--help"));
    // A lone "-" asks for every option of the command.
    QCOMPARE(complete({"vk7248-cli", command, "-"}), expected);
}

void tst_vk7248cli_completion::values_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("offered");
    // After -c the positions 1 to 8 are offered.
    QTest::newRow("FC") << QStringList{"read", "-c", ""}
                        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
    QTest::newRow("direction") << QStringList{"dir", "-a", "VXI0::1::INSTR", "2", "o"}
                               << QStringList{"out"};
    QTest::newRow("groups") << QStringList{"read", "-c", "1", ""}
                            << QStringList{"1", "2", "3", "4", "5", "6"};
    QTest::newRow("clock") << QStringList{"acquire", "--clock", "m"} << QStringList{"motherboard"};
    QTest::newRow("pattern word") << QStringList{"generate", "1=in"}
                                  << QStringList{"1=incremental"};
    QTest::newRow("pattern option")
        << QStringList{"generate", "--pattern", "6=a"} << QStringList{"6=aa55"};
    QTest::newRow("format") << QStringList{"acquire", "--format", ""}
                            << QStringList{"csv", "sr", "vcd"};
    QTest::newRow("logged groups") << QStringList{"log", "-c", "1", "5"} << QStringList{"5"};
    QTest::newRow("wait term") << QStringList{"wait", "G3"} << QStringList{"G3="};
    // Values the user must type, a time or a descriptor, get no offer at all.
    QTest::newRow("a time is typed") << QStringList{"wait", "--timeout", ""} << QStringList{};
    QTest::newRow("a descriptor is typed") << QStringList{"info", "-a", ""} << QStringList{};
    // After an unknown command nothing is offered, not even options.
    QTest::newRow("unknown command") << QStringList{"erase", "-"} << QStringList{};
}

void tst_vk7248cli_completion::values()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QCOMPARE(complete(QStringList{"vk7248-cli"} + words), offered);
}

QTEST_GUILESS_MAIN(tst_vk7248cli_completion)
#include "tst_vk7248cli_completion.moc"
