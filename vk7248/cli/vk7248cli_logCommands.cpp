/*
 * Implements the log and wait commands, which share one pattern: check the options, open the card
 * through a session, read the chosen groups at scheduled times until something stops them, close
 * the card, then report. The schedule module turns a start time, an interval and the last reading
 * made into the next reading's number and due time. waitFor sleeps towards that time while
 * watching for a signal and the time limit, and readGroups fills a six-slot array indexed by group
 * minus one. log writes each reading as CSV or JSON and counts the readings it skipped; wait stops
 * at the first reading where every term matches and prints those values.
 */
#include "vk7248cli_logCommands.h"

#include "vk7248cli_parse.h"
#include "vk7248cli_readingSchedule.h"
#include "vk7248cli_session.h"
#include "vk7248fp_card.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/prctl.h>

namespace parse = vk7248cli_parse;
namespace schedule = vk7248cli_readingSchedule;

namespace {
const QString intervalName = QStringLiteral("interval");
// The shortest --interval accepted, one millisecond in nanoseconds; anything shorter is a usage
// error in interval().
constexpr int64_t shortestIntervalNs = 1'000'000;

// The low byte of `value` as two upper-case hex digits after 0x: 10 gives "0x0A", 255 gives
// "0xFF".
QString hexByte(int value)
{
    return QStringLiteral("0x") +
           QString::number(value & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Nanoseconds as seconds with six decimals, rounded: 1'234'567'891 gives "1.234568".
QString secondsText(int64_t ns)
{
    return QString::number(double(ns) / 1e9, 'f', 6);
}
} // namespace

QString vk7248cli_logCommands::utcText(int64_t wallNs)
{
    // Floor division to milliseconds: C++ division truncates towards zero, so a negative time with
    // a remainder is moved one millisecond down.
    const int64_t ms = wallNs / 1'000'000 - (wallNs % 1'000'000 < 0 ? 1 : 0);
    // QDateTime prints only up to the whole second here and the microseconds are appended as six
    // digits, kept non-negative by the +1'000'000 modulo: 1'500'123'456 ns gives ms 1500 for the
    // seconds and ".500123" after them.
    const int64_t us = (wallNs / 1000) % 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) +
           QString::number((us + 1'000'000) % 1'000'000).rightJustified(6, QLatin1Char('0')) +
           QLatin1Char('Z');
}

bool vk7248cli_logCommands::waitFor(int64_t dueNs)
{
    for (;;) {
        // The signal and the limit are checked before the clock, so a reading due at the moment
        // the limit passes is not made.
        if (signalled() || timeUp())
            return false;
        const int64_t now = nowNs();
        if (now >= dueNs)
            return true;
        const std::optional<int64_t> left = timeLeftNs();
        // Sleeps no later than the time limit, so a limit that comes before the due time is
        // noticed on waking: due in 500 ms with 200 ms left sleeps 200 ms, then the loop returns
        // false.
        clock().sleepUntil(left ? std::min(dueNs, now + *left) : dueNs);
    }
}

// Only the listed groups are written; other slots keep what the caller put there. A failed read
// stops at that group, and groups read earlier in the pass are already updated.
bool vk7248cli_logCommands::readGroups(vk7248fp_card *card, const QList<int> &groups, int values[6])
{
    for (int g : groups) {
        int16_t value = 0;
        if (!check(card->readGroup(g - 1, &value)))
            return false;
        // Masked to 0..255, so a negative int16_t never shows as a negative value.
        values[g - 1] = value & 0xFF;
    }
    return true;
}

std::optional<int64_t> vk7248cli_logCommands::interval(const QCommandLineParser &parser,
                                                       int64_t fallback, int *status)
{
    if (!parser.isSet(intervalName))
        return fallback;
    const std::optional<int64_t> ns = parse::duration(parser.value(intervalName));
    // A value that does not parse and one under 1ms give the same usage error; `status` is set
    // only on this path.
    if (!ns || *ns < shortestIntervalNs) {
        *status = usageError(parser, QStringLiteral("--interval needs a time of 1ms or more, "
                                                    "e.g. 1ms, 250ms, 2s or 1m"));
        return std::nullopt;
    }
    return ns;
}

int vk7248cli_logCommands::log(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("log"),
            QStringLiteral(
                "Reads groups (all six without words) every --interval and prints one "
                "timestamped line per reading: CSV (reading, time_s since the first reading, "
                "utc, then each group's value) or with --json one object a line. For --count "
                "readings, for --seconds, or until Ctrl+C. Each reading is due at a fixed time "
                "from the first, so a late one moves none after it; readings that could not be "
                "made in time are skipped (their numbers are missing) and counted at the end."),
            true);
    parser.addPositionalArgument(QStringLiteral("groups"), QStringLiteral("Groups 1 to 6."),
                                 QStringLiteral("[group...]"));
    parser.addOption({intervalName,
                      QStringLiteral("Time between readings, 1ms or more (default 1s; 10ms, "
                                     "0.5, 2m alike)."),
                      QStringLiteral("duration")});
    parser.addOption({QStringLiteral("count"), QStringLiteral("Stop after this many readings."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("seconds"),
                      QStringLiteral("Stop after this many seconds: the readings due within "
                                     "them."),
                      QStringLiteral("s")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    QList<int> groups;
    if (!groupWords(parser, groups, status))
        return status;
    // One second by default; when nothing comes back, the usage error is already reported and its
    // status is in `status`.
    const std::optional<int64_t> every = interval(parser, 1'000'000'000, &status);
    if (!every)
        return status;
    std::optional<int> count;
    if (parser.isSet(QStringLiteral("count"))) {
        count =
            parse::count(parser.value(QStringLiteral("count")), std::numeric_limits<int>::max());
        if (!count)
            return usageError(parser, QStringLiteral("--count needs a whole number above 0"));
    }
    // The readings due within --seconds; the schedule ends there.
    int64_t end = std::numeric_limits<int64_t>::max();
    if (parser.isSet(QStringLiteral("seconds"))) {
        const std::optional<double> s = parse::seconds(parser.value(QStringLiteral("seconds")));
        if (!s)
            return usageError(parser, QStringLiteral("--seconds needs a time above 0"));
        // The seconds become nanoseconds, rounded to the nearest, and then a reading number: the
        // loop stops at the first reading whose number reaches `end`, so `end` bounds reading
        // numbers, not time.
        end = schedule::readingsWithin(int64_t(std::llround(*s * 1e9)), *every);
    }
    const bool json = parser.isSet(QStringLiteral("json"));

    vk7248cli_session session;
    // A non-zero result from openCard is the status to end with; every option is checked before
    // the card is opened, so a usage error never touches the card.
    if (const int opened = openCard(parser, session))
        return opened;
    vk7248fp_card *card = session.card();

    // The value columns follow the order of `groups`, as the lines below do.
    if (!json) {
        QString header = QStringLiteral("reading,time_s,utc");
        for (int g : groups)
            header += QStringLiteral(",G%1").arg(g);
        writeOut(header + QLatin1Char('\n'));
    }
    // The system may wake a sleeper up to its timer slack late (50 us by
    // default): at 1 ms that is a twentieth of the interval given away.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    // One start on both clocks: the schedule's, and the calendar's for the
    // utc column, so the two never disagree about a reading's time.
    const int64_t start = nowNs();
    const int64_t wallStart = clock().wallNs();
    // The number of the last reading made, -1 before the first; schedule::next counts on from it.
    int64_t last = -1;
    int64_t made = 0;
    int64_t skipped = 0;
    // Ends after any reported failure (a read or a write), once --count readings are made, or
    // below when the schedule reaches `end` or the wait is cut short.
    while (failure() == Done && !(count && made >= *count)) {
        schedule::Next next = schedule::next(start, *every, last, nowNs(), end);
        if (next.reading >= end || !waitFor(next.dueNs))
            break;
        // A wait that overslept past later deadlines: the latest one due is
        // made now, the ones between skipped.
        const int64_t at = nowNs();
        next = schedule::next(start, *every, last, at, end);
        int values[6] = {};
        if (!readGroups(card, groups, values))
            break;
        // Skipped readings are added only after this reading was read, so a failed read leaves the
        // count as the printed lines show it.
        skipped += next.skipped;
        last = next.reading;
        ++made;
        if (json) {
            QJsonObject read;
            for (int g : groups)
                read.insert(QString::number(g), values[g - 1]);
            // The elapsed time is cut to whole microseconds before dividing: 1'234'567'891 ns
            // gives 1.234567.
            const QJsonObject o{{QStringLiteral("reading"), qint64(next.reading)},
                                // To the microsecond, as in CSV.
                                {QStringLiteral("time_s"), double((at - start) / 1000) / 1e6},
                                {QStringLiteral("utc"), utcText(wallStart + (at - start))},
                                {QStringLiteral("groups"), read}};
            // A failed write has already set the failure; a broken pipe also ends the loop here.
            if (!writeOut(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'))
                break;
        } else {
            QString line = QStringLiteral("%1,%2,%3")
                               .arg(next.reading)
                               .arg(secondsText(at - start), utcText(wallStart + (at - start)));
            for (int g : groups)
                line += QLatin1Char(',') + hexByte(values[g - 1]);
            if (!writeOut(line + QLatin1Char('\n')))
                break;
        }
    }
    // The card is closed before any closing message, whatever ended the loop.
    closeCard(session);
    // A signal ends the run with nothing said; only a passed time limit is reported, with the
    // readings made. timeUp() reports nothing itself, so this is where the timeout is told and the
    // command ends with TimedOut.
    if (!signalled() && timeUp())
        reportTimeout(QStringLiteral("with %1 readings made").arg(made));
    // Nothing more goes to standard error after a broken output pipe; otherwise 3 skipped with 100
    // made gives "3 of 103 readings were skipped".
    if (skipped > 0 && !outputPipeBroken())
        message(QStringLiteral("%1 of %2 readings were skipped: the card or the machine was "
                               "late by more than the interval")
                    .arg(skipped)
                    .arg(made + skipped));
    return failure();
}

int vk7248cli_logCommands::wait(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("wait"),
            QStringLiteral("Reads the groups of the terms every --interval until every term "
                           "matches, then prints the values read (status 0); with --timeout, "
                           "status 5 when they never did."),
            true);
    parser.addPositionalArgument(
        QStringLiteral("terms"),
        QStringLiteral("G<group>=VALUE or G<group>=VALUE/MASK: the group's bits in MASK equal "
                       "VALUE (decimal, 0x hexadecimal or 0b binary, 0 to 255)."),
        QStringLiteral("G<group>=VALUE[/MASK]..."));
    parser.addOption({intervalName,
                      QStringLiteral("Time between readings, 1ms or more (default 10ms)."),
                      QStringLiteral("duration")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    QList<parse::GroupTerm> terms;
    QList<int> groups;
    // Each word is one term, and a group may appear in one term only, so each group has one wanted
    // value and one printed value.
    for (const QString &word : words(parser)) {
        const std::optional<parse::GroupTerm> term = parse::groupTerm(word);
        if (!term)
            return usageError(parser, QStringLiteral("\"%1\" is not G<group>=VALUE[/MASK] "
                                                     "(group 1 to 6; VALUE and MASK 0 to 255, "
                                                     "VALUE within MASK)")
                                          .arg(word));
        if (groups.contains(term->group))
            return usageError(parser, QStringLiteral("group %1 is given twice").arg(term->group));
        terms << *term;
        groups << term->group;
    }
    if (terms.isEmpty())
        return usageError(parser, QStringLiteral("wait needs at least one G<group>=VALUE"));
    // Ten milliseconds by default.
    const std::optional<int64_t> every = interval(parser, 10'000'000, &status);
    if (!every)
        return status;

    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    vk7248fp_card *card = session.card();
    const int64_t start = nowNs();
    int64_t last = -1;
    // Kept across passes, so after a timeout it holds the values last read, which the message
    // shows.
    int values[6] = {};
    bool read = false;
    bool matched = false;
    int64_t matchedAt = 0;
    while (!matched) {
        // No end is given: wait runs until a match, a signal, the time limit or a failed read. It
        // does not recompute after waking, so late readings are neither skipped nor counted.
        const schedule::Next next = schedule::next(start, *every, last, nowNs());
        if (!waitFor(next.dueNs))
            break;
        // Taken before the read, so time_s is when the matching reading began, counted from
        // `start`, which comes after the card was opened.
        matchedAt = nowNs();
        if (!readGroups(card, groups, values))
            break;
        read = true;
        last = next.reading;
        // Every term must hold on the same reading, each tested on its own group's byte with its
        // VALUE/MASK.
        matched = std::all_of(terms.begin(), terms.end(), [&](const parse::GroupTerm &t) {
            return t.matches(values[t.group - 1]);
        });
    }
    closeCard(session);

    // In the order of the terms: `seen` holds the values last read, `wanted` the terms as text.
    QStringList seen;
    QStringList wanted;
    for (const parse::GroupTerm &t : terms) {
        seen << QStringLiteral("G%1=%2").arg(t.group).arg(hexByte(values[t.group - 1]));
        wanted << parse::termText(t);
    }
    if (matched) {
        if (parser.isSet(QStringLiteral("json"))) {
            QJsonObject o;
            for (int g : groups)
                o.insert(QString::number(g), values[g - 1]);
            writeOut(QJsonDocument(
                         QJsonObject{{QStringLiteral("time_s"), double(matchedAt - start) / 1e9},
                                     {QStringLiteral("groups"), o}})
                         .toJson(QJsonDocument::Compact) +
                     '\n');
        } else {
            // For example "G1=0x05 G3=0xFF after 0.120 s"; the JSON time_s above is unrounded.
            writeOut(QStringLiteral("%1 after %2 s\n")
                         .arg(seen.join(QLatin1Char(' ')),
                              QString::number(double(matchedAt - start) / 1e9, 'f', 3)));
        }
    } else if (!signalled() && timeUp()) {
        // Without a reading the message says so, rather than showing the zeros `values` started
        // with.
        reportTimeout(read ? QStringLiteral(": %1 (waiting for %2)")
                                 .arg(seen.join(QLatin1Char(' ')), wanted.join(QLatin1Char(' ')))
                           : QStringLiteral("before the first reading"));
    }
    return failure();
}
