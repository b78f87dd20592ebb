/*
 * Implements the base shared by every command: option setup and parsing, output to standard output
 * and standard error, error and warning reports in text or JSON, the time limit, and opening and
 * closing the card. A command calls prepare() and then parse(), which settles JSON mode and the
 * deadline that timeUp(), interrupted() and openCard() later compare against. Every report goes
 * through report(), which clears any progress line before writing to standard error. fail() and
 * outputFailed() also record the exit status through setFailure(). Driver statuses flow through
 * check(): zero passes, positive becomes a warning and negative a failure.
 */
#include "vk7248cli_command.h"

#include "simbench_hook.h"
#include "vk7248cli_output.h"
#include "vk7248cli_parse.h"
#include "vk7248cli_progress.h"
#include "vk7248cli_session.h"
#include "vk7248cli_signals.h"
#include "vk7248fp_statusText.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace st = vk7248fp_statusText;

namespace {
// Option names are shared so that prepare() and parse() spell them the same way.
const QString jsonName = QStringLiteral("json");
const QString timeoutName = QStringLiteral("timeout");

// Whether --json stands among the options, for a command line the parser
// refused: its usage error is then reported as JSON all the same.
bool asksForJson(const QStringList &arguments)
{
    // Skips the program name and the command, and stops at "--", after which words are positional.
    // "-json" is accepted too because prepare() parses single-dash words as long options.
    for (const QString &a : arguments.mid(2)) {
        if (a == QLatin1String("--"))
            return false;
        if (a == QLatin1String("--json") || a == QLatin1String("-json"))
            return true;
    }
    return false;
}
} // namespace

vk7248cli_command::Clock vk7248cli_command::monotonicClock()
{
    Clock c;
    c.nowNs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        // Nanoseconds on the monotonic clock; for example, 3 s and 250000000 ns give 3250000000.
        return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    c.sleepUntil = [](int64_t dueNs) {
        // An absolute wait, so that the time spent around it moves no
        // deadline. At most 50 ms at a time: a signal taken by another of
        // the process's threads does not end this wait, and is heard then.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t nowNs = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        // Callers must loop. With a deadline 200 ms away this sleeps 50 ms and returns, and it
        // returns at once when the deadline has already passed.
        const int64_t until = std::min(dueNs, nowNs + 50'000'000);
        if (until <= nowNs)
            return;
        timespec t{};
        t.tv_sec = time_t(until / 1'000'000'000);
        t.tv_nsec = long(until % 1'000'000'000);
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
    };
    // Wall-clock time; unlike the monotonic readings above, it can jump when the system clock is
    // set.
    c.wallNs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return c;
}

QString vk7248cli_command::statusNote(int32_t status)
{
    return QStringLiteral(" (status %1)").arg(status);
}

void vk7248cli_command::writeErr(const QByteArray &data) const
{
    // Any progress line on the terminal is erased first, so the report starts on a clean line.
    clearProgress();
    // Nothing is left to tell a failure on standard error to.
    vk7248cli_output::write(m_err, data, nullptr);
}

void vk7248cli_command::report(const char *kind, int exitStatus, const QString &line,
                               const QString &text, const QString &callText, int32_t status) const
{
    // Text mode writes only "program: line"; the other arguments are used only in JSON mode.
    if (!m_json) {
        writeErr((programName() + QStringLiteral(": ") + line + QLatin1Char('\n')).toUtf8());
        return;
    }
    QJsonObject o;
    // exit is left out for messages and warnings (Done), and call and status appear only when a
    // driver call is named.
    if (exitStatus != Done)
        o.insert(QStringLiteral("exit"), exitStatus);
    if (!callText.isEmpty()) {
        o.insert(QStringLiteral("call"), callText);
        o.insert(QStringLiteral("status"), qint64(status));
    }
    o.insert(QStringLiteral("text"), text);
    // message is added only when the line differs from text, for example when text holds the
    // driver's own words.
    if (line != text)
        o.insert(QStringLiteral("message"), programName() + QStringLiteral(": ") + line);
    writeErr(QJsonDocument(QJsonObject{{QLatin1String(kind), o}}).toJson(QJsonDocument::Compact) +
             '\n');
}

void vk7248cli_command::message(const QString &text) const
{
    report("message", Done, text, text, QString(), 0);
}

void vk7248cli_command::fail(int exitStatus, const QString &text, const QString &callText,
                             int32_t status)
{
    // For a named call the JSON text field carries the driver's wording of status, while the line
    // keeps the command's fuller sentence.
    const QString driverWords = callText.isEmpty() ? text : st::driverText(status);
    report("error", exitStatus, text, driverWords, callText, status);
    setFailure(exitStatus);
}

bool vk7248cli_command::writeOut(const QByteArray &data)
{
    // After one output failure every later write is dropped, so the failure is reported once.
    if (m_outputFailed)
        return false;
    QString reason;
    int code = 0;
    if (vk7248cli_output::write(m_out, data, &reason, &code))
        return true;
    // EPIPE means the reader closed its end of the pipe.
    outputFailed(QStringLiteral("cannot write to standard output: %1").arg(reason), code == EPIPE);
    return false;
}

void vk7248cli_command::outputFailed(const QString &problem, bool brokenPipe)
{
    m_outputFailed = true;
    if (brokenPipe) {
        // The reader has all it wanted (`| head`): nothing to say.
        m_pipeBroken = true;
        // The exit is still nonzero, but nothing is printed.
        setFailure(UsageError);
        return;
    }
    fail(UsageError, problem);
}

void vk7248cli_command::showProgress(const QString &text)
{
    // The previous line's width is passed to redraw(), and the new width is stored for the next
    // redraw and for clearProgress(). The line is flushed so it shows at once.
    const QByteArray line = vk7248cli_progress::redraw(text, m_progressWidth);
    m_progressWidth = int(text.size());
    std::fwrite(line.constData(), 1, size_t(line.size()), m_err);
    std::fflush(m_err);
}

void vk7248cli_command::clearProgress() const
{
    // There is nothing on screen to erase; resetting the width to 0 below makes a second clear do
    // nothing.
    if (m_progressWidth == 0)
        return;
    const QByteArray blank = vk7248cli_progress::clear(m_progressWidth);
    m_progressWidth = 0;
    std::fwrite(blank.constData(), 1, size_t(blank.size()), m_err);
    std::fflush(m_err);
}

void vk7248cli_command::prepare(QCommandLineParser &parser, const QString &command,
                                const QString &summary, bool cardOptions)
{
    m_command = command;
    parser.setApplicationDescription(summary);
    // Makes -json and -help parse as --json and --help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all would list Qt's own options, which
    // a tool without a window does not take.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Displays help on commandline options.")});
    parser.addOption({jsonName, QStringLiteral("JSON instead of text: the data on standard "
                                               "output, and failures and messages on standard "
                                               "error, one object a line.")});
    parser.addOption({timeoutName,
                      QStringLiteral("End the command after this time (500ms, 2s, 1.5, 1m) "
                                     "with status 5: the open, the work and any run on the "
                                     "card, which is then stopped."),
                      QStringLiteral("duration")});
    // The command's own name is declared as the first positional argument, so helpText() can find
    // and move it and words() can drop it.
    parser.addPositionalArgument(command, QString(), command);
    // Only commands that open a card get -a and -c; list passes false and takes neither.
    if (cardOptions) {
        parser.addOption({{QStringLiteral("a"), QStringLiteral("address")},
                          QStringLiteral("VISA resource descriptor of the card's carrier, e.g. "
                                         "TCPIP::192.168.2.100::INSTR or VXI0::1::INSTR."),
                          QStringLiteral("descriptor")});
        parser.addOption({{QStringLiteral("c"), QStringLiteral("fc")},
                          QStringLiteral("Position of the card on its carrier (FC 1 to 8)."),
                          QStringLiteral("n")});
    }
}

bool vk7248cli_command::parse(QCommandLineParser &parser, const QStringList &arguments, int &status)
{
    // JSON mode is first taken from the raw words, so that a parse error is reported in JSON when
    // --json was asked for. It is then taken from the parser once parsing succeeds.
    m_json = asksForJson(arguments);
    if (!parser.parse(arguments)) {
        status = usageError(parser, parser.errorText());
        return false;
    }
    m_json = parser.isSet(jsonName);
    if (parser.isSet(QStringLiteral("help"))) {
        // Help ends the command without running it. The status is Done when the text was written,
        // otherwise the recorded failure.
        status = writeOut(helpText(parser)) ? Done : failure();
        return false;
    }
    if (parser.isSet(timeoutName)) {
        const std::optional<int64_t> limit = vk7248cli_parse::duration(parser.value(timeoutName));
        if (!limit) {
            status = usageError(parser, QStringLiteral("--timeout needs a time above 0, e.g. "
                                                       "500ms, 2s, 1.5 or 1m"));
            return false;
        }
        m_timeLimitNs = *limit;
        // The deadline counts from parsing, so the open and all the work share one budget.
        m_deadlineNs = nowNs() + *limit;
    }
    return true;
}

int vk7248cli_command::usageError(const QCommandLineParser &, const QString &problem) const
{
    if (m_json) {
        report("error", UsageError, problem, problem, QString(), 0);
        return UsageError;
    }
    // Text mode adds a hint line that points at this command's help.
    writeErr(QStringLiteral("%1: %2\nTry '%1 %3 --help' for more information.\n")
                 .arg(programName(), problem, m_command)
                 .toUtf8());
    return UsageError;
}

QString vk7248cli_command::helpText(const QCommandLineParser &parser)
{
    QStringList lines = parser.helpText().split(QLatin1Char('\n'));
    // "Usage: <path> [options] <command> <words>": the command goes first.
    if (!lines.isEmpty()) {
        const QString first = lines.first();
        // For "Usage: /p/tool [options] dir [group in|out]", skipping the 11 characters of "
        // [options] " leaves "dir [group in|out]". The line is rebuilt as "Usage: tool dir
        // [options] [group in|out]".
        const int options = first.indexOf(QLatin1String(" [options] "));
        if (options >= 0) {
            const QString rest = first.mid(options + 11);
            const int space = rest.indexOf(QLatin1Char(' '));
            const QString name = space < 0 ? rest : rest.left(space);
            const QString after = space < 0 ? QString() : rest.mid(space);
            lines.first() =
                QStringLiteral("Usage: %1 %2 [options]%3").arg(programName(), name, after);
            // The command's own name is no argument to explain, and a
            // heading with nothing under it says nothing.
            lines.removeAll(QStringLiteral("  ") + name);
            const int arguments = lines.indexOf(QStringLiteral("Arguments:"));
            // The Arguments heading is removed only when the line after it is not indented, that
            // is, when no argument is listed; a blank line just before it goes too.
            if (arguments > 0 && !lines.value(arguments + 1).startsWith(QLatin1String("  "))) {
                lines.removeAt(arguments);
                if (lines.value(arguments - 1).isEmpty())
                    lines.removeAt(arguments - 1);
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList vk7248cli_command::words(const QCommandLineParser &parser)
{
    QStringList w = parser.positionalArguments();
    if (!w.isEmpty())
        w.removeFirst(); // the command's own name
    return w;
}

bool vk7248cli_command::groupWords(const QCommandLineParser &parser, QList<int> &groups,
                                   int &status) const
{
    groups.clear();
    for (const QString &word : words(parser)) {
        const std::optional<int> g = vk7248cli_parse::group(word);
        if (!g) {
            status = usageError(parser, QStringLiteral("\"%1\" is not a group (1 to 6)").arg(word));
            return false;
        }
        groups << *g;
    }
    if (groups.isEmpty())
        groups = {1, 2, 3, 4, 5, 6};
    return true;
}

int vk7248cli_command::checkBench() const
{
    // The bench hook is optional. When it is absent, or it returns null, the card may be used.
    const char *refusal = simbench_refusedDescription ? simbench_refusedDescription() : nullptr;
    if (!refusal)
        return Done;
    const QString problem = QString::fromLocal8Bit(refusal);
    report("error", UsageError, problem, problem, QString(), 0);
    return UsageError;
}

int vk7248cli_command::openCard(const QCommandLineParser &parser, vk7248cli_session &session)
{
    const QString descriptor = parser.value(QStringLiteral("address")).trimmed();
    if (descriptor.isEmpty())
        return usageError(parser, QStringLiteral("the card's address is missing (-a DESCRIPTOR)"));
    // The error text covers both a missing -c and a value that count() rejects with its bound of
    // 8.
    const std::optional<int> fc = vk7248cli_parse::count(parser.value(QStringLiteral("fc")), 8);
    if (!fc)
        return usageError(parser,
                          QStringLiteral("the card's position is missing or wrong (-c 1..8)"));
    if (const int bench = checkBench())
        return bench;
    // The callback is handed to session.open() together with the signal state. When it is invoked
    // after the deadline, it ends the whole process through endTimedOut().
    const int32_t status = session.open(descriptor, *fc, m_signals, [&] {
        if (timeUp())
            endTimedOut(QStringLiteral("while FC %1 on %2 was opening").arg(*fc).arg(descriptor));
    });
    // A negative status is an error and leaves the card unopened. A positive one is reported as a
    // warning, and the work continues.
    if (status < 0) {
        fail(Unavailable,
             QStringLiteral("FC %1 on %2 is unavailable: %3%4")
                 .arg(*fc)
                 .arg(descriptor, st::driverText(status), statusNote(status)),
             QStringLiteral("vk7248_init"), status);
        return Unavailable;
    }
    if (status > 0)
        report("warning", Done, st::warningText(st::driverText(status)) + statusNote(status),
               st::driverText(status), QStringLiteral("vk7248_init"), status);
    // The open came back just after the limit: nothing more is done.
    if (timeUp()) {
        closeCard(session);
        reportTimeout(QStringLiteral("while FC %1 on %2 was opening").arg(*fc).arg(descriptor));
        return failure();
    }
    return Done;
}

void vk7248cli_command::closeCard(vk7248cli_session &session)
{
    const vk7248fp_card::Result closed = session.close();
    // A failing close is reported like any other call, under the call name that the session
    // returns.
    check(closed.status, QString::fromLatin1(closed.call));
}

bool vk7248cli_command::signalled() const
{
    // Without a signal object, no signal is ever seen.
    return m_signals && m_signals->received();
}

bool vk7248cli_command::timeUp() const
{
    // A limit of 0 means no limit.
    return m_timeLimitNs > 0 && nowNs() >= m_deadlineNs;
}

std::optional<int64_t> vk7248cli_command::timeLeftNs() const
{
    if (m_timeLimitNs <= 0)
        return std::nullopt;
    // The result is clamped to 0 once the deadline has passed; nullopt means there is no limit.
    return std::max<int64_t>(m_deadlineNs - nowNs(), 0);
}

bool vk7248cli_command::interrupted()
{
    // A signal makes this return true without any report from here. A timeout is reported, once,
    // by reportTimeout().
    if (signalled())
        return true;
    if (!timeUp())
        return false;
    reportTimeout();
    return true;
}

void vk7248cli_command::reportTimeout(const QString &what)
{
    // Several checks can see the same timeout; only the first one produces a report.
    if (m_timeoutReported)
        return;
    m_timeoutReported = true;
    QString text =
        QStringLiteral("timed out after %1").arg(vk7248cli_parse::durationText(m_timeLimitNs));
    if (!what.isEmpty())
        text += (what.at(0).isPunct() ? QString() : QStringLiteral(" ")) + what;
    fail(TimedOut, text);
}

void vk7248cli_command::endTimedOut(const QString &what)
{
    reportTimeout(what);
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so both streams are
    // flushed by hand first.
    std::fflush(m_out);
    std::fflush(m_err);
    // The driver still holds the open (or the search) on another thread:
    // nothing of the process may be torn down under it.
    std::_Exit(TimedOut);
}

bool vk7248cli_command::check(int32_t status, const QString &callText)
{
    // Status convention: 0 is success, above 0 is a warning that still returns true, and below 0
    // is a failure recorded as DriverFailure.
    if (status == 0)
        return true;
    const QString text = st::driverText(status);
    if (status > 0) {
        report("warning", Done, st::warningText(text) + statusNote(status), text, callText, status);
        return true;
    }
    fail(DriverFailure, st::errorText(callText, text) + statusNote(status), callText, status);
    return false;
}
