// The card without a window: list, info, dir, read, write, acquire,
// generate and measure, for scripts, production tests and overnight loops.
#include "vk7248cli_cardCommands.h"
#include "vk7248cli_measureCommand.h"
#include "vk7248cli_runCommands.h"
#include "vk7248cli_signals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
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
    "  acquire    acquire scans into a VCD or CSV file\n"
    "  generate   generate patterns once, for a time or until Ctrl+C\n"
    "  measure    measure the channels of a capture file: edges, period, widths\n"
    "\n"
    "vk7248-cli <command> --help tells more of each.\n"
    "Exit status: 0 done, 1 usage error, 2 card unavailable, 3 driver failure,\n"
    "4 FIFO underrun. Data go to standard output, messages to standard error.\n";
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vk7248-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SFP_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);

    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        std::printf("vk7248-cli %s\n", SFP_VERSION);
        return 0;
    }

    vk7248cli_signals interrupts;
    vk7248cli_cardCommands card(stdout, stderr);
    vk7248cli_runCommands runs(stdout, stderr, &interrupts);
    int status = vk7248cli_command::UsageError;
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
    else if (command == QLatin1String("acquire"))
        status = runs.acquire(arguments);
    else if (command == QLatin1String("generate"))
        status = runs.generate(arguments);
    else if (command == QLatin1String("measure"))
        status = vk7248cli_measureCommand(stdout, stderr).measure(arguments);
    else {
        if (!command.isEmpty())
            std::fprintf(stderr, "vk7248-cli: unknown command \"%s\"\n", qPrintable(command));
        std::fputs(usage, stderr);
        return vk7248cli_command::UsageError;
    }
    if (interrupts.received())
        interrupts.endAsSignalled();
    return status;
}
