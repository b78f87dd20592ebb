// The card without a window: list, info, dir, read, write, log, wait,
// acquire, generate, record and measure, for scripts, production tests and
// overnight loops.
#include "vk7248cli_cardCommands.h"
#include "vk7248cli_logCommands.h"
#include "vk7248cli_output.h"
#include "vk7248cli_measureCommand.h"
#include "vk7248cli_runCommands.h"
#include "vk7248cli_signals.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>

namespace {
// Printed for --help, -h or help only when that is the first argument; "vk7248-cli list --help"
// reaches the list command instead.
const char *const usage =
    "Usage: vk7248-cli <command> [options]\n"
    "\n"
    "The Kestrion 7248 digital I/O card from the command line.\n"
    "\n"
    "Commands:\n"
    "  list       the cards \"Auto Find\" finds\n"
    "  info       serial number, revision, model, driver revision, FIFO size\n"
    "  dir        set a group's direction (in or out), or print all six\n"
    "  read       read groups\n"
    "  write      write groups\n"
    "  log        read groups every interval, one timestamped line per reading\n"
    "  wait       read groups until they match given values\n"
    "  acquire    acquire scans into a VCD or CSV file\n"
    "  generate   generate patterns once, for a time or until Ctrl+C\n"
    "  record     record scans to a file for as long as asked, with a trigger\n"
    "  measure    measure the channels of a capture file: edges, period, widths\n"
    "\n"
    "vk7248-cli <command> --help tells more of each; every command takes\n"
    "--timeout DURATION (500ms, 2s, 1.5, 1m).\n"
    "Exit status: 0 done, 1 usage error, 2 card unavailable, 3 driver failure,\n"
    "4 FIFO underrun or overrun, 5 timed out. Data go to standard output, messages to\n"
    "standard error.\n";

// What the tool says to its standard output, as every command does: a write
// that fails is a failure with its reason.
int print(const QByteArray &text)
{
    QString reason;
    // A failed write is reported on standard error, and the failure of that report is ignored;
    // either way the result is status 1.
    if (vk7248cli_output::write(stdout, text, &reason))
        return vk7248cli_command::Done;
    vk7248cli_output::write(
        stderr,
        QStringLiteral("vk7248-cli: cannot write to standard output: %1\n").arg(reason).toUtf8(),
        nullptr);
    return vk7248cli_command::UsageError;
}

// A command line without a command the tool knows: one line and where to
// read more, as JSON when asked.
int commandMissing(const QStringList &arguments)
{
    // Argument 0 is the program, so value(1) is the command, or empty text when none was given.
    const QString command = arguments.value(1);
    const QString problem = command.isEmpty()
                                ? QStringLiteral("a command is missing")
                                : QStringLiteral("unknown command \"%1\"").arg(command);
    // --json anywhere on the line selects the compact form, such as
    // {"error":{"exit":1,"text":"unknown command \"foo\""}} followed by a newline, still on
    // standard error.
    const QByteArray text =
        arguments.contains(QStringLiteral("--json"))
            ? QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                         QJsonObject{{QStringLiteral("exit"), 1},
                                                     {QStringLiteral("text"), problem}}}})
                      .toJson(QJsonDocument::Compact) +
                  '\n'
            : QStringLiteral("vk7248-cli: %1\nTry 'vk7248-cli --help' for more information.\n")
                  .arg(problem)
                  .toUtf8();
    vk7248cli_output::write(stderr, text, nullptr);
    // Status 1 whether the command was missing or unknown.
    return vk7248cli_command::UsageError;
}
} // namespace

int main(int argc, char *argv[])
{
    vk7248cli_output::guardStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vk7248-cli"));
    // SFP_VERSION must be a string literal given at build time, because it is joined to adjacent
    // literals for the version line.
    QCoreApplication::setApplicationVersion(QStringLiteral(SFP_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);

    // Help and version are answered before any card, command or signal object is built.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help"))
        return print(usage);
    if (command == QLatin1String("--version") || command == QLatin1String("-v"))
        return print(QByteArrayLiteral("vk7248-cli " SFP_VERSION "\n"));

    // One interrupt watcher is shared: card and logs register with it, runs takes it when
    // constructed, and measure gets none.
    vk7248cli_signals interrupts;
    vk7248cli_cardCommands card(stdout, stderr);
    card.watchSignals(&interrupts);
    vk7248cli_runCommands runs(stdout, stderr, &interrupts);
    vk7248cli_logCommands logs(stdout, stderr);
    logs.watchSignals(&interrupts);
    int status = vk7248cli_command::UsageError;
    // Names are matched exactly and with case; each command receives the whole argument list,
    // program name and command included.
    if (command == QLatin1String("list"))
        status = card.list(arguments);
    else if (command == QLatin1String("info"))
        status = card.info(arguments);
    else if (command == QLatin1String("dir"))
        status = card.dir(arguments);
    else if (command == QLatin1String("read"))
        status = card.read(arguments);
    else if (command == QLatin1String("write"))
        status = card.write(arguments);
    else if (command == QLatin1String("log"))
        status = logs.log(arguments);
    else if (command == QLatin1String("wait"))
        status = logs.wait(arguments);
    else if (command == QLatin1String("acquire"))
        status = runs.acquire(arguments);
    else if (command == QLatin1String("generate"))
        status = runs.generate(arguments);
    else if (command == QLatin1String("record"))
        status = runs.record(arguments);
    else if (command == QLatin1String("measure"))
        status = vk7248cli_measureCommand(stdout, stderr).measure(arguments);
    else
        return commandMissing(arguments);
    // Checked only after the command has returned: an interrupt first, then a broken output pipe.
    // The pipe check asks the three long-lived command objects but not the measure object, which
    // is gone by then.
    if (interrupts.received())
        interrupts.endAsSignalled();
    // The reader of the output went away (`| head`): the session is closed
    // by now, and the tool ends as tools do then.
    if (card.outputPipeBroken() || runs.outputPipeBroken() || logs.outputPipeBroken())
        vk7248cli_signals::endBy(SIGPIPE);
    return status;
}
