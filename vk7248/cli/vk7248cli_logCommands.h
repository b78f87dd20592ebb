#ifndef VK7248CLI_LOGCOMMANDS_H
#define VK7248CLI_LOGCOMMANDS_H

#include "vk7248cli_command.h"

#include <QList>

class QCommandLineParser;
class vk7248fp_card;

// The card tool's commands that read groups on a schedule in one session:
// log (a timestamped line per reading) and wait (until the groups match).
// Reading k is due at a fixed time from the first (vk7248cli_readingSchedule),
// on the command's clock, which a test may replace with its bench's.
class vk7248cli_logCommands : public vk7248cli_command
{
public:
    using vk7248cli_command::vk7248cli_command;

    int log(const QStringList &arguments);
    int wait(const QStringList &arguments);

private:
    // Waits until `dueNs`, or less when a signal comes or the time limit
    // passes; true when it is time for the reading.
    bool waitFor(int64_t dueNs);
    // Reads `groups` (1..6) into `values`; false after a reported failure.
    bool readGroups(vk7248fp_card *card, const QList<int> &groups, int values[6]);
    // --interval, or `fallback` when not given; none after a usage error.
    std::optional<int64_t> interval(const QCommandLineParser &parser, int64_t fallback,
                                    int *status);
    // "2024-05-01T12:00:00.000123Z" of a time on the calendar.
    static QString utcText(int64_t wallNs);
};

#endif
