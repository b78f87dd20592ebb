/*
 * Runs the card for the tool's acquire, record and generate commands, on top of the shared command
 * base. Each command checks what it can before opening the card and leaves only the limits that
 * depend on the FIFO size until after. It resolves the output, opening a pipe or device first,
 * then opens the card, builds a vk7248fp_runPlan and starts a vk7248fp_patternRun. watch() turns
 * signals, --seconds and the tool's time limit into stops while a local event loop runs, and draws
 * progress on a terminal. After the card is closed, the results are written or reported, and each
 * command returns failure().
 */
#include "vk7248cli_runCommands.h"

#include "vk7248cli_outputTarget.h"
#include "vk7248cli_parse.h"
#include "vk7248cli_progress.h"
#include "vk7248cli_session.h"
#include "vk7248cli_signals.h"
#include "vk7248fp_capture.h"
#include "vk7248fp_captureFile.h"
#include "vk7248fp_fromFileMath.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_recordingFile.h"
#include "vk7248fp_runPlan.h"
#include "vk7248fp_trigger.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <unistd.h>

namespace parse = vk7248cli_parse;
namespace pat = vk7248fp_patternMath;
namespace cf = vk7248fp_captureFile;
namespace ff = vk7248fp_fromFileMath;

namespace {
// Whether `path` can be written, found out before the card is kept busy: a
// capture must not be lost to a folder that does not exist.
bool writable(const QString &path, QString *problem)
{
    // QSaveFile opens a temporary file beside the path, and cancelWriting() throws it away. This
    // tests whether the folder takes a file without replacing the existing one.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        *problem = QStringLiteral("cannot write \"%1\": %2").arg(path, probe.errorString());
        return false;
    }
    probe.cancelWriting();
    return true;
}

// --rate and --clock, as every run takes them; `rateDefault` ends --rate's help.
void addClockOptions(QCommandLineParser &parser, const QString &rateDefault)
{
    // Both options take a value. clockOptions() reads them back and refuses a rate given with a
    // clock other than the internal one.
    parser.addOption({QStringLiteral("rate"),
                      QStringLiteral("Scan rate of the internal clock in scans per second (%1).")
                          .arg(rateDefault),
                      QStringLiteral("hz")});
    parser.addOption({QStringLiteral("clock"),
                      QStringLiteral("Clock source: internal (default), motherboard, channel1 "
                                     ".. channel8."),
                      QStringLiteral("source")});
}

// The serial number for a file's header; nothing when the card does not say.
QString serialNumber(vk7248fp_card *card)
{
    uint32_t serial = 0;
    // A serial the card cannot report leaves the header's serial empty. Otherwise it is printed as
    // eight lower-case hex digits, zero-padded.
    if (!card->readSerialNo(&serial, nullptr).ok())
        return QString();
    return QString::asprintf("%08lx", static_cast<unsigned long>(serial));
}

// What a file says of a run's scans and where they came from; the scans
// and the serial number are the caller's to add.
vk7248fp_capture describeCapture(const QCommandLineParser &parser, int mask, int clkSrc,
                                 double rate)
{
    vk7248fp_capture c;
    c.groupMask = mask;
    // Only the internal clock has a rate that is known here. An external source is stored as rate
    // 0, and the same rule decides Watch::scanRateHz in each command.
    c.scanRateHz = clkSrc == pat::clockInternal ? rate : 0.0;
    c.clockSource = clkSrc;
    c.descriptor = parser.value(QStringLiteral("address")).trimmed();
    c.fcNumber = parser.value(QStringLiteral("fc")).toInt();
    c.software = QStringLiteral("vk7248-cli %1").arg(QCoreApplication::applicationVersion());
    return c;
}
} // namespace

vk7248cli_runCommands::vk7248cli_runCommands(FILE *out, FILE *err, vk7248cli_signals *interrupts)
    : vk7248cli_command(out, err)
{
    watchSignals(interrupts);
}

bool vk7248cli_runCommands::clockOptions(const QCommandLineParser &parser, int &clkSrc,
                                         double &rate, QString &problem) const
{
    // Without options: the internal clock at 10000 scans per second, the default the help texts
    // name.
    clkSrc = pat::clockInternal;
    rate = 10000.0;
    if (parser.isSet(QStringLiteral("clock"))) {
        const std::optional<int> source = parse::clockSource(parser.value(QStringLiteral("clock")));
        if (!source) {
            problem = QStringLiteral("\"%1\" is not a clock source (internal, motherboard, "
                                     "channel1 .. channel8)")
                          .arg(parser.value(QStringLiteral("clock")));
            return false;
        }
        clkSrc = *source;
    }
    if (parser.isSet(QStringLiteral("rate"))) {
        // The clock is read first, so "--rate 5000 --clock motherboard" is refused in either order
        // on the command line.
        if (clkSrc != pat::clockInternal) {
            problem = QStringLiteral("--rate is for the internal clock only");
            return false;
        }
        // "1M" parses but is above the card's top rate, so it is refused with the message below.
        const std::optional<double> r = parse::scanRate(parser.value(QStringLiteral("rate")));
        if (!r) {
            problem = QStringLiteral("\"%1\" is not a scan rate (1 to 833333 scans per second; "
                                     "\"833.333k\" alike)")
                          .arg(parser.value(QStringLiteral("rate")));
            return false;
        }
        rate = *r;
    }
    return true;
}

bool vk7248cli_runCommands::sampling(const QCommandLineParser &parser, const QString &command,
                                     std::optional<int> &mask, int &clkSrc, double &rate,
                                     int &status) const
{
    // This is the common front of acquire and record: no positional words, a valid --groups list,
    // then the clock options. Each failure sets `status` to the usage error's result and returns
    // false, and the caller returns that status unchanged.
    if (!words(parser).isEmpty()) {
        status = usageError(parser, QStringLiteral("%1 takes options only").arg(command));
        return false;
    }
    mask = parse::groupList(parser.value(QStringLiteral("groups")));
    if (!mask) {
        status = usageError(parser, QStringLiteral("--groups needs groups 1 to 6, e.g. 1,3"));
        return false;
    }
    QString problem;
    if (!clockOptions(parser, clkSrc, rate, problem)) {
        status = usageError(parser, problem);
        return false;
    }
    return true;
}

bool vk7248cli_runCommands::openInPlace(vk7248cli_outputTarget &target, const QString &output)
{
    QString problem;
    const vk7248cli_outputTarget::Outcome opened =
        target.open([this] { return signalled() || timeUp(); }, &problem);
    if (opened == vk7248cli_outputTarget::Outcome::Failed) {
        fail(UsageError, problem);
        return false;
    }
    if (opened == vk7248cli_outputTarget::Outcome::GaveUp) {
        // A signal is passed on to m_signals first. The time-out report is made in both cases,
        // naming the output that was waited on.
        if (signalled())
            m_signals->endAsSignalled();
        reportTimeout(QStringLiteral("waiting for a reader of \"%1\"").arg(output));
        return false;
    }
    return true;
}

void vk7248cli_runCommands::listen(vk7248fp_patternRun &run)
{
    // Before the start: the run reports from its first call on.
    QObject::connect(&run, &vk7248fp_patternRun::driverReport, &run,
                     [this](int status, const QString &callText) { check(status, callText); });
    // Each handler uses the run as its context object, so these connections end with the run,
    // which lives only for the command that made it.
    QObject::connect(&run, &vk7248fp_patternRun::underrun, &run, [this] {
        fail(Underrun, QStringLiteral("FIFO underrun happend. Pattern Generation is stopped."));
    });
    QObject::connect(&run, &vk7248fp_patternRun::stopNotConfirmed, &run, [this] {
        fail(DriverFailure, QStringLiteral("the card did not confirm the stop; the run may still "
                                           "be going on the card"));
    });
}

bool vk7248cli_runCommands::fifoSize(vk7248fp_card *card, std::optional<int> *words)
{
    // A card that does not say still runs: the run finds out what its FIFO
    // holds as it goes.
    return check(card->fifoSize(words));
}

// Returns true only when the tool's time limit stopped the run and no signal came. The caller then
// reports a time-out; after a signal it ends as signalled instead.
bool vk7248cli_runCommands::watch(vk7248fp_patternRun &run, const Watch &limits)
{
    QEventLoop loop;
    // The loop ends only on finished. Stops from signals and timers go through run.stop(), so the
    // loop waits for the run to wind down.
    QObject::connect(&run, &vk7248fp_patternRun::finished, &loop, &QEventLoop::quit);
    // Each signal is a stop; one after a stop the card refused ends the watch.
    QObject::connect(m_signals, &vk7248cli_signals::interrupted, &run, &vk7248fp_patternRun::stop);
    // A signal that came before the run could hear it.
    if (m_signals->received())
        run.stop();

    // --seconds counts from the card's start, which the run makes on its own
    // thread after the directions: the first look after it shows it made.
    // Counted from here, a slow card's start would be taken off the time it
    // plays. Rounded up to the millisecond, so the card never plays less.
    QTimer played;
    played.setSingleShot(true);
    played.setTimerType(Qt::PreciseTimer);
    QObject::connect(&played, &QTimer::timeout, &run, &vk7248fp_patternRun::stop);
    QElapsedTimer playing;
    const auto startPlayed = [&] {
        // Starts the --seconds timer once: not without --seconds, not a second time, and not
        // before run.started() shows the card began. It is called from progressChanged and from
        // each progress tick, whichever comes first.
        if (limits.seconds <= 0.0 || played.isActive() || playing.isValid() || !run.started())
            return;
        playing.start();
        // 2.5 s becomes a single-shot timer of 2500 ms. The 2e9 cap keeps the int conversion in
        // range, which is about 23 days.
        played.start(int(std::min(std::ceil(limits.seconds * 1000.0), 2e9)));
    };
    QObject::connect(&run, &vk7248fp_patternRun::progressChanged, &loop, startPlayed);

    // --timeout: the whole command's limit, of which the open and the
    // prologue took their part.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, &run, [&] {
        timedOut = true;
        run.stop();
    });
    // The time limit has already been partly used by the card's opening. A limit already spent
    // stops the run at once, and timedOut is set so the return value says so.
    if (const std::optional<int64_t> left = timeLeftNs()) {
        if (*left <= 0) {
            timedOut = true;
            run.stop();
        } else {
            // Rounds the nanoseconds up to whole milliseconds: 1 ns left gives a 1 ms timer, so
            // the timer is never started at 0.
            limit.start(int(std::min<int64_t>((*left + 999'999) / 1'000'000, 2'000'000'000)));
        }
    }

    // Progress only for a person watching; scripts get a quiet stream.
    const bool terminal = ::isatty(::fileno(m_err)) != 0;
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &loop, [&] {
        startPlayed();
        const vk7248fp_patternRun::Progress p = run.progress();
        std::optional<double> untilEnd;
        if (limits.seconds > 0.0)
            untilEnd = limits.seconds - (playing.isValid() ? playing.nsecsElapsed() / 1e9 : 0.0);
        std::optional<double> untilLimit;
        if (const std::optional<int64_t> left = timeLeftNs())
            untilLimit = double(*left) / 1e9;
        // A recording has no total. It shows the scans recorded, the card time drained (e.g. 25000
        // scans at 10000 scans/s is "2.5 s", left out without a known rate) and the bytes written
        // so far.
        if (limits.recording) {
            const double seconds = limits.scanRateHz > 0.0 ? p.drained / limits.scanRateHz : 0.0;
            showProgress(QStringLiteral("%1 scans recorded%2, %3 written")
                             .arg(p.recorded)
                             .arg(limits.scanRateHz > 0.0
                                      ? QStringLiteral(", %1 s").arg(seconds, 0, 'f', 1)
                                      : QString())
                             .arg(QLocale::c().formattedDataSize(run.recordedBytes())));
            return;
        }
        vk7248cli_progress::Facts facts;
        facts.scans = p.scans;
        facts.total = limits.total;
        facts.state = vk7248fp_patternRun::stateName(p.state);
        // Whichever comes first of the scans still to play, the --seconds end and the tool's limit
        // gives the time left. With none of these known, the line shows no time.
        facts.secondsLeft = vk7248cli_progress::secondsLeft(
            p.scans, limits.total, limits.scanRateHz, untilEnd, untilLimit);
        showProgress(vk7248cli_progress::text(facts));
    });
    // The progress timer runs only when standard error is a terminal. Without it the loop still
    // runs, with no progress lines.
    if (terminal)
        progress.start(200);
    // The loop is entered only while the run is going, since finished is what quits it. A run that
    // has already ended goes straight on to cleanup.
    if (run.isRunning())
        loop.exec();
    progress.stop();
    clearProgress();
    // After the watch, later signals no longer reach this run's stop(). The command goes on to
    // close the card and report.
    QObject::disconnect(m_signals, nullptr, &run, nullptr);
    return timedOut && !signalled();
}

int vk7248cli_runCommands::acquire(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("acquire"),
            QStringLiteral("Acquires scans of groups into a file: VCD, CSV or a sigrok session "
                           "(.sr) by the file's extension or --format. A file is replaced whole "
                           "once the capture is written (a link: its target); a named pipe or a "
                           "device is written in place; \"-\" is standard output (CSV unless "
                           "--format says otherwise)."),
            true);
    parser.addOption({QStringLiteral("groups"), QStringLiteral("Groups to acquire, e.g. 1,3."),
                      QStringLiteral("list")});
    parser.addOption({QStringLiteral("scans"),
                      QStringLiteral("Scans to acquire (at most what the FIFO holds for the "
                                     "groups' pairs)."),
                      QStringLiteral("n")});
    addClockOptions(parser, QStringLiteral("default 10000; \"833.333k\" alike"));
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("FILE.vcd, FILE.csv, FILE.sr, a named pipe or device, or - "
                                     "for standard output."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("vcd, csv or sr, whatever the output's name says."),
                      QStringLiteral("format")});
    int status = Done;
    // parse() returns false for help, version or bad options, with `status` already set to the
    // result to return.
    if (!parse(parser, arguments, status))
        return status;
    std::optional<int> mask;
    int clkSrc = 0;
    double rate = 0.0;
    if (!sampling(parser, QStringLiteral("acquire"), mask, clkSrc, rate, status))
        return status;
    QString problem;
    const QString output = parser.value(QStringLiteral("output"));
    // Acquire has no default output; "-" must be typed to get standard output.
    if (output.isEmpty())
        return usageError(parser, QStringLiteral("--output FILE is missing (- for standard "
                                                 "output)"));
    std::optional<cf::Format> chosen;
    if (parser.isSet(QStringLiteral("format"))) {
        chosen = parse::formatName(parser.value(QStringLiteral("format")));
        if (!chosen)
            return usageError(parser, QStringLiteral("--format takes vcd, csv or sr"));
    }
    // For example "-o cap.sr" gives the sigrok format, and "-o cap" without --format is refused
    // below.
    const std::optional<cf::Format> format = parse::outputFormat(output, chosen);
    if (!format)
        return usageError(parser, QStringLiteral("the output's format is not known: a name "
                                                 "ending in .vcd, .csv or .sr, or --format "
                                                 "vcd|csv|sr"));
    vk7248cli_outputTarget target;
    // resolve() refuses folders, block devices and sockets before anything else is opened.
    if (!target.resolve(output, &problem)) {
        fail(UsageError, problem);
        return failure();
    }
    using Kind = vk7248cli_outputTarget::Kind;
    using Outcome = vk7248cli_outputTarget::Outcome;
    // Only a file that is to be replaced is probed. Standard output and in-place targets are taken
    // as they are.
    if (target.kind() == Kind::ReplacedFile && !writable(target.path(), &problem)) {
        fail(UsageError, problem);
        return failure();
    }
    // A pipe or a device is opened before the card, as a shell opens a
    // redirection: a pipe's reader is waited for, and what cannot be opened
    // keeps no card busy.
    const auto giveUp = [this] { return signalled() || timeUp(); };
    // A failure or a give-up here returns before the card is opened, so the card is not held for
    // an output that cannot take the capture.
    if (target.kind() == Kind::InPlace && !openInPlace(target, output))
        return failure();

    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    vk7248fp_card *card = session.card();
    std::optional<int> fifo;
    fifoSize(card, &fifo);
    // The most scans depends on the FIFO size and the groups in use. When acquisitionMaxScans has
    // no answer, the most is 1.
    const int most =
        pat::acquisitionMaxScans(fifo.value_or(pat::defaultFifoSize), *mask).value_or(1);
    // --scans can be checked only now, because its bounds need the FIFO size. The card is closed
    // before the usage error is returned.
    const std::optional<int> scans = parse::count(parser.value(QStringLiteral("scans")), most);
    if (!scans) {
        closeCard(session);
        return usageError(parser,
                          QStringLiteral("--scans needs 1 to %1 scans for these groups").arg(most));
    }

    vk7248fp_patternRun run(card);
    listen(run);
    bool timedOut = false;
    // A signal that came earlier skips the start. When start() fails, no watch is made and
    // timedOut stays false; the run's own reports have already recorded the failure.
    if (!interrupted() &&
        run.start(vk7248fp_runPlan::acquisition(*mask, clkSrc, rate, *scans, fifo))) {
        Watch limits;
        limits.total = *scans;
        limits.scanRateHz = clkSrc == pat::clockInternal ? rate : 0.0;
        timedOut = watch(run, limits);
    }

    vk7248fp_capture capture = describeCapture(parser, *mask, clkSrc, rate);
    capture.buffer = run.data();
    capture.scans = run.dataScans();
    // The serial is read only when there is a capture to write, and before the card is closed.
    if (run.dataRead())
        capture.serialNumber = serialNumber(card);
    // The card is closed before the file is written, so a slow reader of a pipe does not keep the
    // card busy.
    closeCard(session);
    if (m_signals->received())
        m_signals->endAsSignalled();
    // A run cut short by the limit is not the capture asked for: whatever
    // the file held stays, as after a signal.
    if (timedOut || (!run.started() && timeUp())) {
        reportTimeout(QStringLiteral("with %1 of %2 scans acquired; the run was stopped and "
                                     "nothing was written")
                          .arg(run.progress().scans)
                          .arg(*scans));
        return failure();
    }
    // Scans that were never read are no capture: whatever the file held stays.
    if (!run.dataRead()) {
        // A run that started but read nothing says so. A run that never started only gets the
        // DriverFailure status, with no further message.
        if (run.started())
            fail(DriverFailure, QStringLiteral("no scans were read back, so nothing was written"));
        else
            setFailure(DriverFailure);
        return failure();
    }
    // The whole capture, scans 0 to capture.scans, is formatted in memory first. Each kind of
    // target then gets these same bytes.
    const QByteArray bytes = cf::write(*format, capture, 0, capture.scans);
    switch (target.kind()) {
    case Kind::StandardOutput: writeOut(bytes); break;
    case Kind::ReplacedFile:
        // cf::save receives the link's target path from resolve(), not the name typed. Its problem
        // is reported with UsageError.
        if (!cf::save(target.path(), bytes, &problem))
            fail(UsageError, problem);
        break;
    case Kind::InPlace: {
        bool brokenPipe = false;
        const Outcome written = target.write(bytes, giveUp, &problem, &brokenPipe);
        // brokenPipe lets outputFailed() tell a reader that went away apart from other write
        // errors.
        if (written == Outcome::Failed)
            outputFailed(problem, brokenPipe);
        if (written == Outcome::GaveUp) {
            if (signalled())
                m_signals->endAsSignalled();
            reportTimeout(QStringLiteral("writing \"%1\"").arg(output));
        }
        break;
    }
    }
    // Every branch ends here, so the status comes from whatever fail(), setFailure() or
    // reportTimeout() recorded above.
    return failure();
}

int vk7248cli_runCommands::record(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("record"),
            QStringLiteral("Records scans of groups for as long as asked, beyond what the FIFO "
                           "holds: the FIFO is drained as it fills and the scans are written to "
                           "the file (VCD or CSV) as they come. Ends after --seconds of the "
                           "card's time, after --scans scans in the file, after --posttrigger "
                           "scans past the trigger, or at Ctrl+C; the file is complete then. A "
                           "FIFO that filled before it was read ends the recording (status 4), "
                           "the file keeping every scan up to there."),
            true);
    parser.addOption({QStringLiteral("groups"), QStringLiteral("Groups to record, e.g. 1,3."),
                      QStringLiteral("list")});
    addClockOptions(parser, QStringLiteral("default 10000; \"833.333k\" alike"));
    parser.addOption({QStringLiteral("seconds"),
                      QStringLiteral("Record this much of the card's time."), QStringLiteral("s")});
    parser.addOption(
        {QStringLiteral("scans"), QStringLiteral("Record this many scans."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("trigger"),
                      QStringLiteral("Start the file at a condition on the groups "
                                     "(G1=0x80/0xF0 G3=0x01) or an edge of a channel (rising "
                                     "G1_CH3, falling G1_CH3, edge G1_CH3)."),
                      QStringLiteral("expr")});
    parser.addOption({QStringLiteral("pretrigger"),
                      QStringLiteral("Scans before the trigger to keep (at most what the FIFO "
                                     "holds for the groups' pairs; default 0)."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("posttrigger"),
                      QStringLiteral("End the recording this many scans after the trigger scan."),
                      QStringLiteral("n")});
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("FILE.vcd, FILE.csv, a named pipe or device, or - for "
                                     "standard output."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("vcd or csv, whatever the output's name says."),
                      QStringLiteral("format")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    std::optional<int> mask;
    int clkSrc = 0;
    double rate = 0.0;
    if (!sampling(parser, QStringLiteral("record"), mask, clkSrc, rate, status))
        return status;
    QString problem;
    vk7248fp_runPlan::Record r;
    if (parser.isSet(QStringLiteral("seconds"))) {
        const std::optional<double> s = parse::seconds(parser.value(QStringLiteral("seconds")));
        if (!s)
            return usageError(parser, QStringLiteral("--seconds needs a time above 0"));
        r.seconds = *s;
    }
    // Parses the option as a 64-bit integer. --pretrigger accepts 0, while --scans and
    // --posttrigger need at least 1, so "--scans 0" is refused.
    const auto wholeCount = [&](const char *option, int64_t *value) {
        bool ok = false;
        const qlonglong n = parser.value(QLatin1String(option)).toLongLong(&ok);
        if (!ok || n < (QByteArray(option) == "pretrigger" ? 0 : 1))
            return false;
        *value = n;
        return true;
    };
    if (parser.isSet(QStringLiteral("scans")) && !wholeCount("scans", &r.scans))
        return usageError(parser, QStringLiteral("--scans needs a whole number of scans above 0"));
    if (parser.isSet(QStringLiteral("trigger"))) {
        vk7248fp_trigger trigger;
        if (!vk7248fp_trigger::parse(parser.value(QStringLiteral("trigger")), &trigger, &problem))
            return usageError(parser, QStringLiteral("--trigger: %1").arg(problem));
        // Every group the trigger reads must be recorded. A trigger on G3 with --groups 1,2 needs
        // bit 2 while the mask has only bits 0 and 1, so the AND comes out short and the trigger
        // is refused.
        if ((trigger.neededGroups() & *mask) != trigger.neededGroups())
            return usageError(parser, QStringLiteral("--trigger looks at groups the recording "
                                                     "does not hold (--groups)"));
        r.trigger = trigger;
    }
    int64_t pretrigger = 0;
    if (parser.isSet(QStringLiteral("pretrigger")) && !wholeCount("pretrigger", &pretrigger))
        return usageError(parser, QStringLiteral("--pretrigger needs a whole number of scans"));
    if (parser.isSet(QStringLiteral("posttrigger")) && !wholeCount("posttrigger", &r.posttrigger))
        return usageError(parser,
                          QStringLiteral("--posttrigger needs a whole number of scans above 0"));
    // Without --trigger, --pretrigger and --posttrigger would have nothing to count from.
    if (!r.trigger &&
        (parser.isSet(QStringLiteral("pretrigger")) || parser.isSet(QStringLiteral("posttrigger"))))
        return usageError(parser, QStringLiteral("--pretrigger and --posttrigger need --trigger"));

    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        return usageError(parser, QStringLiteral("--output FILE is missing (- for standard "
                                                 "output)"));
    std::optional<cf::Format> chosen;
    if (parser.isSet(QStringLiteral("format"))) {
        chosen = parse::formatName(parser.value(QStringLiteral("format")));
        // The sigrok format is refused here as well as from the name below, because a recording is
        // written as it comes.
        if (!chosen || *chosen == cf::Format::Sr)
            return usageError(parser, QStringLiteral("--format takes vcd or csv"));
    }
    const std::optional<cf::Format> format = parse::outputFormat(output, chosen);
    if (!format || *format == cf::Format::Sr)
        return usageError(parser, QStringLiteral("a recording is written as it comes, as VCD or "
                                                 "CSV: a name ending in .vcd or .csv, or "
                                                 "--format vcd|csv"));
    vk7248cli_outputTarget target;
    if (!target.resolve(output, &problem)) {
        fail(UsageError, problem);
        return failure();
    }
    using Kind = vk7248cli_outputTarget::Kind;
    using Outcome = vk7248cli_outputTarget::Outcome;
    const auto giveUp = [this] { return signalled() || timeUp(); };
    // A pipe or device is opened before the card, as in acquire.
    if (target.kind() == Kind::InPlace && !openInPlace(target, output))
        return failure();

    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    vk7248fp_card *card = session.card();
    std::optional<int> fifo;
    fifoSize(card, &fifo);
    // Dividing by at least 1 keeps a group mask with no pairs from dividing by zero. For example,
    // a FIFO of 4096 words with two pairs in use allows a pretrigger of at most 2048.
    const int pairs = std::max(pat::pairsInUse(*mask), 1);
    const int most = fifo.value_or(pat::defaultFifoSize) / pairs;
    if (pretrigger > most) {
        closeCard(session);
        return usageError(parser, QStringLiteral("--pretrigger needs at most %1 scans for these "
                                                 "groups, what the FIFO holds")
                                      .arg(most));
    }
    // pretrigger is at most `most`, which is an int, so the cast keeps its value.
    r.pretrigger = int(pretrigger);

    // The file is written as the scans come: a regular file in place (not
    // replaced at the end), so what a full disk or a signal leaves is whole.
    vk7248fp_capture description = describeCapture(parser, *mask, clkSrc, rate);
    // The serial number and date are read now, while the card is open and before the file is
    // opened with this description.
    description.serialNumber = serialNumber(card);
    description.date = QDateTime::currentDateTime();
    auto file = std::make_shared<vk7248fp_recordingFile>(
        *format == cf::Format::Vcd ? vk7248fp_recordingFile::Vcd : vk7248fp_recordingFile::Csv,
        description);
    QFile standardOutput;
    bool opened = false;
    switch (target.kind()) {
    case Kind::StandardOutput:
        // The QFile wraps standard output's descriptor with DontCloseHandle, so closing the QFile
        // leaves the descriptor open. It must stay alive as long as the recording file, which is
        // until the command returns.
        opened = standardOutput.open(::fileno(m_out), QIODevice::WriteOnly,
                                     QFileDevice::DontCloseHandle) &&
                 file->open(&standardOutput, QStringLiteral("standard output"), &problem);
        break;
    case Kind::ReplacedFile: opened = file->open(target.path(), &problem); break;
    case Kind::InPlace:
        // Each chunk the recording writes goes through target.write(), which waits for a slow
        // reader and gives up on a signal or the time limit. The writer sees only whether the
        // chunk was written in full, and the problem text comes back through `reason`.
        opened = file->open(
            [&target, giveUp](const QByteArray &bytes, QString *reason) {
                bool brokenPipe = false;
                return target.write(bytes, giveUp, reason, &brokenPipe) == Outcome::Done;
            },
            output, &problem);
        break;
    }
    // An open that fails with no problem text gets a default message naming the output, and the
    // card is closed first.
    if (!opened) {
        closeCard(session);
        fail(UsageError,
             problem.isEmpty() ? QStringLiteral("cannot write %1").arg(output) : problem);
        return failure();
    }
    r.sink = file;

    vk7248fp_patternRun run(card);
    listen(run);
    // An overrun ends the recording. The file keeps every scan written before it, as the help text
    // says.
    QObject::connect(&run, &vk7248fp_patternRun::overrun, &run, [this] {
        fail(Underrun, QStringLiteral("FIFO overrun: the card's FIFO filled before it was read "
                                      "and the card stopped; the file keeps every scan up to "
                                      "there."));
    });
    QObject::connect(&run, &vk7248fp_patternRun::recordFailed, &run,
                     [this](const QString &reason) { fail(UsageError, reason); });
    bool timedOut = false;
    const vk7248fp_runPlan plan = vk7248fp_runPlan::recording(*mask, clkSrc, rate, fifo, r);
    if (!interrupted() && run.start(plan)) {
        Watch limits;
        limits.scanRateHz = clkSrc == pat::clockInternal ? rate : 0.0;
        limits.recording = true;
        timedOut = watch(run, limits);
    }
    closeCard(session);
    if (m_signals->received())
        m_signals->endAsSignalled();
    // The recording file is written in place as it goes, so a time-out still leaves a complete
    // file, and the report says how many scans it holds.
    if (timedOut)
        reportTimeout(QStringLiteral("with %1 scans recorded; the recording was stopped and the "
                                     "file is complete")
                          .arg(run.progress().recorded));
    return failure();
}

int vk7248cli_runCommands::generate(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("generate"),
            QStringLiteral("Generates patterns on groups: built-in codes per group, or a VCD, "
                           "CSV or sigrok session file. Once by default, for a time, or until "
                           "Ctrl+C."),
            true);
    parser.addPositionalArgument(QStringLiteral("patterns"),
                                 QStringLiteral("GROUP=CODE with CODE one of %1 (as --pattern).")
                                     .arg(parse::patternNames().join(QStringLiteral(", "))),
                                 QStringLiteral("[group=code...]"));
    parser.addOption({QStringLiteral("pattern"), QStringLiteral("GROUP=CODE, more than once."),
                      QStringLiteral("group=code")});
    parser.addOption({QStringLiteral("file"),
                      QStringLiteral("A VCD, CSV or sigrok session (.sr) pattern file."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("length"),
                      QStringLiteral("Pattern length in scans (default 20; a file's own length)."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("fill"),
                      QStringLiteral("What a file plays past its end when --length is longer: "
                                     "repeat, hold (its last value) or zeros; without it the "
                                     "length is held to the file's."),
                      QStringLiteral("how")});
    addClockOptions(parser, QStringLiteral("default 10000, or the file's"));
    parser.addOption({QStringLiteral("once"), QStringLiteral("Play the pattern once (default).")});
    parser.addOption({QStringLiteral("seconds"),
                      QStringLiteral("Repeat the pattern for this many seconds."),
                      QStringLiteral("s")});
    parser.addOption(
        {QStringLiteral("forever"), QStringLiteral("Repeat the pattern until Ctrl+C or SIGTERM.")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;

    // At most one mode may be given. With none, the pattern plays once, as with --once.
    const int modes = int(parser.isSet(QStringLiteral("once"))) +
                      int(parser.isSet(QStringLiteral("seconds"))) +
                      int(parser.isSet(QStringLiteral("forever")));
    if (modes > 1)
        return usageError(parser, QStringLiteral("choose one of --once, --seconds, --forever"));
    double seconds = 0.0;
    if (parser.isSet(QStringLiteral("seconds"))) {
        const std::optional<double> s = parse::seconds(parser.value(QStringLiteral("seconds")));
        if (!s)
            return usageError(parser, QStringLiteral("--seconds needs a time above 0"));
        seconds = *s;
    }
    // --seconds and --forever both make the pattern repeat. watch() then ends a --seconds run by
    // its timer, while --forever runs until a signal or the tool's limit.
    const bool infinite =
        parser.isSet(QStringLiteral("seconds")) || parser.isSet(QStringLiteral("forever"));

    int codes[pat::groupCount] = {};
    // --pattern values come before positional words. A later GROUP=CODE for the same group
    // replaces an earlier one, so "1=random 1=aa55" leaves group 1 on code 5.
    QStringList patternWords = parser.values(QStringLiteral("pattern")) + words(parser);
    for (const QString &word : patternWords) {
        const auto gc = parse::groupCode(word);
        if (!gc)
            return usageError(parser,
                              QStringLiteral("\"%1\" is not GROUP=CODE (codes: %2)")
                                  .arg(word, parse::patternNames().join(QStringLiteral(", "))));
        codes[gc->first - 1] = gc->second;
    }
    const bool fromFile = parser.isSet(QStringLiteral("file"));
    // Exactly one source is required: --file with patterns, or neither, is refused.
    if (fromFile == !patternWords.isEmpty())
        return usageError(parser, QStringLiteral("give either --file or patterns"));
    vk7248fp_loadedPattern loaded;
    if (fromFile) {
        QString error;
        if (!vk7248fp_patternFile::load(parser.value(QStringLiteral("file")), &loaded, &error)) {
            fail(UsageError, error);
            return failure();
        }
        for (const QString &note : qAsConst(loaded.notes))
            message(note);
        // With a file, each group in the file's mask plays FromFile and the rest are disabled,
        // which replaces any codes set above.
        for (int g = 0; g < pat::groupCount; ++g)
            codes[g] = (loaded.groupMask >> g) & 1 ? pat::FromFile : pat::Disabled;
    }
    const int mask = pat::usedGroupMask(codes);
    if (mask == 0)
        return usageError(parser, QStringLiteral("no group has a pattern"));
    int clkSrc = 0;
    double rate = 0.0;
    QString problem;
    // This is checked before the rate message, because the message below depends on the clock and
    // rate chosen.
    if (!clockOptions(parser, clkSrc, rate, problem))
        return usageError(parser, problem);
    std::optional<ff::Fill> fill;
    if (parser.isSet(QStringLiteral("fill"))) {
        ff::Fill chosen = ff::Fill::Repeat;
        if (!ff::fillOfWord(parser.value(QStringLiteral("fill")), &chosen))
            return usageError(parser, QStringLiteral("--fill takes repeat, hold or zeros"));
        fill = chosen;
    }
    // A file plays at its own rate, or the card's nearest, unless one was
    // typed; the tool says which.
    if (fromFile) {
        QString played;
        // The message's choice goes in order: an external clock, then a typed --rate, then the
        // file's own rate fitted to the card, and last the 10000 default when the file states no
        // rate.
        if (clkSrc != pat::clockInternal) {
            played =
                QStringLiteral("on the clock of %1").arg(parser.value(QStringLiteral("clock")));
        } else if (parser.isSet(QStringLiteral("rate"))) {
            played = QStringLiteral("at %1, as --rate says").arg(ff::rateWords(rate));
        } else if (loaded.scanRateHz) {
            // The file's rate is fitted into the card's internal-clock range. When it does not fit
            // exactly, the fitting's message is shown and the fitted rate is played.
            const ff::CardRate card =
                ff::cardRate(*loaded.scanRateHz, {pat::scanRateMinHz, pat::scanRateMaxHz, 0});
            if (!card.exact)
                message(card.message);
            rate = card.rateHz;
            played = QStringLiteral("at %1%2").arg(
                ff::rateWords(rate), card.exact ? QStringLiteral(", its own rate") : QString());
        } else {
            played = QStringLiteral("at %1: it states no rate (--rate sets one)")
                         .arg(ff::rateWords(rate));
        }
        message(QStringLiteral("playing the file %1").arg(played));
    }

    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    vk7248fp_card *card = session.card();
    vk7248fp_runPlan::Patterns patterns;
    std::copy(std::begin(codes), std::end(codes), std::begin(patterns.codes));
    patterns.file = fromFile ? &loaded : nullptr;
    patterns.clockSource = clkSrc;
    patterns.scanRate = rate;
    patterns.infinite = infinite;
    // fifoSize() fills the plan's field directly. Left empty, it reaches vk7248fp_runPlan as
    // unknown.
    fifoSize(card, &patterns.fifoSize);
    if (parser.isSet(QStringLiteral("length"))) {
        // The longest length depends on the FIFO and the groups, so it is checked only with the
        // card open, and the card is closed on failure.
        const int most = vk7248fp_runPlan::longestPattern(patterns.fifoSize, mask);
        const std::optional<int> l = parse::count(parser.value(QStringLiteral("length")), most);
        if (!l) {
            closeCard(session);
            return usageError(parser, QStringLiteral("--length needs 1 to %1 scans for these "
                                                     "groups")
                                          .arg(most));
        }
        patterns.length = *l;
    }
    patterns.fill = fill;
    const vk7248fp_runPlan plan = vk7248fp_runPlan::generation(patterns);
    // The plan's notes are shown before the run starts.
    for (const QString &note : plan.notes)
        message(note);

    vk7248fp_patternRun run(card);
    listen(run);
    bool timedOut = false;
    if (!interrupted() && run.start(plan)) {
        Watch limits;
        limits.seconds = seconds;
        limits.scanRateHz = clkSrc == pat::clockInternal ? plan.scanRate : 0.0;
        // Played once, the total is the plan's scans. With --seconds at a known rate it is
        // ceil(seconds × rate), e.g. 2.5 s at 10000 gives 25000. --forever, or an external clock,
        // leaves no total.
        if (!infinite)
            limits.total = plan.scans;
        else if (seconds > 0.0 && limits.scanRateHz > 0.0)
            limits.total = int64_t(std::ceil(seconds * limits.scanRateHz));
        timedOut = watch(run, limits);
    }
    closeCard(session);
    if (m_signals->received())
        m_signals->endAsSignalled();
    // The "of N" part is shown only for a single play, where the total scans are known.
    if (timedOut)
        reportTimeout(QStringLiteral("with %1%2 scans played; the run was stopped")
                          .arg(run.progress().scans)
                          .arg(infinite ? QString() : QStringLiteral(" of %1").arg(plan.scans)));
    return failure();
}
