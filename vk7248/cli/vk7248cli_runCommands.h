#ifndef VK7248CLI_RUNCOMMANDS_H
#define VK7248CLI_RUNCOMMANDS_H

#include "vk7248cli_command.h"

#include <optional>
#include <vector>

class QCommandLineParser;
class vk7248cli_outputTarget;
class vk7248cli_signals;
class vk7248fp_card;
class vk7248fp_patternRun;

// The card tool's pattern runs, acquire, generate and record, driven by the
// panel's own run class: the same directions, start, pacing, refills,
// drains, stop and read-back. Progress goes to standard error when it is a terminal; Ctrl+C
// or SIGTERM stops the run on the card and closes the session before the
// process ends.
class vk7248cli_runCommands : public vk7248cli_command
{
public:
    vk7248cli_runCommands(FILE *out, FILE *err, vk7248cli_signals *interrupts);

    int acquire(const QStringList &arguments);
    int generate(const QStringList &arguments);
    int record(const QStringList &arguments);

private:
    // Reports and the underrun to standard error, with the exit status
    // they call for.
    void listen(vk7248fp_patternRun &run);
    // What the progress line and the time limits of a run go by.
    struct Watch {
        double seconds = 0.0;         // --seconds: how long the card plays (0: no limit)
        std::optional<int64_t> total; // scans the run is over after, when known
        double scanRateHz = 0.0;      // 0: not known (an external clock)
        bool recording = false;       // the line tells scans kept, time and file size
    };
    // Runs until the run is over, stopping it `seconds` after the card
    // started, at the time limit or on a signal; reports reach standard
    // error as they come, and the progress line a terminal. True when the
    // time limit stopped the run (the caller reports it).
    bool watch(vk7248fp_patternRun &run, const Watch &limits);
    // The card's FIFO size, reporting a failed query; none when unknown.
    bool fifoSize(vk7248fp_card *card, std::optional<int> *words);
    bool clockOptions(const QCommandLineParser &parser, int &clkSrc, double &rate,
                      QString &problem) const;
    // The groups and clock of a run that samples the card (acquire,
    // record); false, with a usage error's status, when they are wrong.
    bool sampling(const QCommandLineParser &parser, const QString &command,
                  std::optional<int> &mask, int &clkSrc, double &rate, int &status) const;
    // Opens a pipe or a device before the card, as a shell opens a
    // redirection (a pipe's reader is waited for, up to a signal or the time
    // limit); false, reported, when it cannot be or was given up.
    bool openInPlace(vk7248cli_outputTarget &target, const QString &output);
};

#endif
