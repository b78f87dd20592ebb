#ifndef VK7248CLI_COMMAND_H
#define VK7248CLI_COMMAND_H

#include "vk7248fp_card.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

class QCommandLineParser;
class vk7248cli_session;
class vk7248cli_signals;

// What every command of the card tool shares: its exit statuses, messages on
// standard error, data on standard output, the address options and the
// report of a driver call.
//
// With --json (every command has it) standard error carries one JSON object
// a line instead of text: a failure as {"error": {"exit", "call", "status",
// "text", "message"}} ("call" and "status" when a driver call failed, "text"
// the driver's words or the problem, "message" the line the tool would
// print), a driver's warning as {"warning": {...}} alike, anything else as
// {"message": {"text"}}.
//
// Every command takes --timeout DURATION: it bounds the whole command from
// its start, the open of the card included. An open or a search still going
// at the limit ends the tool there and then; other work stops where it is, a
// run is stopped on the card and the session closed, and the command ends
// with TimedOut.
class vk7248cli_command
{
public:
    enum Status {
        Done = 0,
        UsageError = 1,
        Unavailable = 2,
        DriverFailure = 3,
        Underrun = 4,
        TimedOut = 5
    };

    // The clock of the time limit and of the readings of log and wait: the
    // monotonic clock unless a test gives its bench's. sleepUntil may come
    // back before `dueNs` (a signal); the caller looks at the time again.
    struct Clock {
        std::function<int64_t()> nowNs;
        std::function<void(int64_t dueNs)> sleepUntil;
        std::function<int64_t()> wallNs; // the calendar's time, since 1970
    };
    static Clock monotonicClock();

    vk7248cli_command(FILE *out, FILE *err) : m_out(out), m_err(err) {}
    virtual ~vk7248cli_command() = default;

    static QString programName() { return QStringLiteral("vk7248-cli"); }
    // " (status -1074001907)": how the tool shows a driver's status beside
    // its words, so a script can tell one failure from another.
    static QString statusNote(int32_t status);

    // Ctrl+C, SIGTERM and SIGHUP: an open or a search they interrupt ends
    // the process at once; other work stops at its next call.
    void watchSignals(vk7248cli_signals *interrupts) { m_signals = interrupts; }
    void setClock(const Clock &clock) { m_clock = clock; }
    // A standard output or an output pipe whose reader went away: the
    // command stopped writing, tidied up, and the tool ends as tools do
    // then, by SIGPIPE, with nothing said.
    bool outputPipeBroken() const { return m_pipeBroken; }

protected:
    // "vk7248-cli: <text>" on standard error.
    void message(const QString &text) const;
    // A failure that ends the command with `exitStatus` (the worst one
    // counts): its message on standard error, as JSON with --json.  With a
    // call text, `status` is the driver's status of that call.
    void fail(int exitStatus, const QString &text, const QString &callText = QString(),
              int32_t status = 0);
    // Data on standard output.  A write or flush that fails is a failure of
    // the command (status 1, with the reason); false then, and every later
    // write is skipped.
    bool writeOut(const QByteArray &data);
    bool writeOut(const QString &text) { return writeOut(text.toUtf8()); }
    // A write that failed: the message says what could not be written
    // why, status 1. A pipe whose reader went away is no failure to tell:
    // see outputPipeBroken().
    void outputFailed(const QString &problem, bool brokenPipe);

    // A parser for `command`, with --help, --json and, when asked, the
    // address options -a/--address and -c/--fc.
    void prepare(QCommandLineParser &parser, const QString &command, const QString &summary,
                 bool cardOptions);
    // Parses the arguments (program name first, then the command and its
    // words). False with the status to end with: Done after --help,
    // UsageError after a usage error.
    bool parse(QCommandLineParser &parser, const QStringList &arguments, int &status);
    // One line saying what is wrong and where to read more ("Try
    // 'vk7248-cli CMD --help' ..."), not the whole help.
    int usageError(const QCommandLineParser &parser, const QString &problem) const;
    // The parser's help with the tool's name and the command in its usage
    // line, whatever path started the program.
    static QString helpText(const QCommandLineParser &parser);
    // The positional words after the command's name.
    static QStringList words(const QCommandLineParser &parser);
    // The groups the words name, all six without words; false, with a
    // usage error's status, when a word is no group.
    bool groupWords(const QCommandLineParser &parser, QList<int> &groups, int &status) const;

    // Opens the card the address options name; Done, UsageError or
    // Unavailable (with the driver's words).
    int openCard(const QCommandLineParser &parser, vk7248cli_session &session);
    // Done, or UsageError after the message, when the bench that stands in
    // for the card's libraries refused the description file it was given:
    // a script must not go on against another bench than the one it named.
    int checkBench() const;
    // Closes the card, reporting a close the driver refused.
    void closeCard(vk7248cli_session &session);
    // A signal came (any command), or the time limit passed (reported once
    // as the timeout, status TimedOut): the work stops where it is.
    bool interrupted();
    // A signal came.
    bool signalled() const;
    // The time limit has passed; nothing is reported.
    bool timeUp() const;
    // Nanoseconds left to the limit (none without one; 0 once passed).
    std::optional<int64_t> timeLeftNs() const;
    // Reports the timeout, once: "timed out after 2 s" and `what`.
    void reportTimeout(const QString &what = QString());
    // Reports the timeout and ends the process at once with TimedOut: for an
    // open or a search still in the driver's hands at the limit.
    [[noreturn]] void endTimedOut(const QString &what);
    int64_t nowNs() const { return m_clock.nowNs(); }
    const Clock &clock() const { return m_clock; }

    // The progress line on standard error: drawn over the one shown, and
    // cleared before any message, so no character of an older line stays.
    void showProgress(const QString &text);
    void clearProgress() const;

    // Reports a call's non-zero status as the panel words it; an error
    // counts as a driver failure of the command. True unless it is an error.
    bool check(int32_t status, const QString &callText);
    bool check(const vk7248fp_card::Result &result)
    {
        return check(result.status, QString::fromLatin1(result.call));
    }
    int failure() const { return m_failure; }
    void setFailure(int status)
    {
        if (status > m_failure)
            m_failure = status;
    }
    bool json() const { return m_json; }

    FILE *m_out;
    FILE *m_err;
    vk7248cli_signals *m_signals = nullptr;

private:
    void report(const char *kind, int exitStatus, const QString &line, const QString &text,
                const QString &callText, int32_t status) const;
    void writeErr(const QByteArray &data) const;

    QString m_command;
    bool m_json = false;
    bool m_outputFailed = false;
    bool m_pipeBroken = false;
    bool m_timeoutReported = false;
    int m_failure = Done;
    Clock m_clock = monotonicClock();
    int64_t m_timeLimitNs = 0; // 0: none
    int64_t m_deadlineNs = 0;
    mutable int m_progressWidth = 0; // characters of the progress line shown
};

#endif
