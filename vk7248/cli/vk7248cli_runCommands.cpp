#include "vk7248cli_runCommands.h"

#include "vk7248cli_parse.h"
#include "vk7248cli_session.h"
#include "vk7248cli_signals.h"
#include "vk7248fp_capture.h"
#include "vk7248fp_captureFile.h"
#include "vk7248fp_fromFileMath.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_runPlan.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <unistd.h>

namespace parse = vk7248cli_parse;
namespace pat = vk7248fp_patternMath;
namespace cf = vk7248fp_captureFile;
namespace ff = vk7248fp_fromFileMath;

namespace {
bool hasExtension(const QString &fileName, const char *extension)
{
    return fileName.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// Whether `path` can be written, found out before the card is kept busy: a
// capture must not be lost to a folder that does not exist.
bool writable(const QString &path, QString *problem)
{
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        *problem = QStringLiteral("cannot write \"%1\": %2").arg(path, probe.errorString());
        return false;
    }
    probe.cancelWriting();
    return true;
}

// The serial number for a file's header; nothing when the card does not say.
QString serialNumber(vk7248fp_card *card)
{
    uint32_t serial = 0;
    if (!card->readSerialNo(&serial, nullptr).ok())
        return QString();
    return QString::asprintf("%08lx", static_cast<unsigned long>(serial));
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
        if (clkSrc != pat::clockInternal) {
            problem = QStringLiteral("--rate is for the internal clock only");
            return false;
        }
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

void vk7248cli_runCommands::listen(vk7248fp_patternRun &run)
{
    // Before the start: the run reports from its first call on.
    QObject::connect(&run, &vk7248fp_patternRun::driverReport, &run,
                     [this](int status, const QString &callText) { check(status, callText); });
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

void vk7248cli_runCommands::watch(vk7248fp_patternRun &run, double seconds)
{
    QEventLoop loop;
    QObject::connect(&run, &vk7248fp_patternRun::finished, &loop, &QEventLoop::quit);
    // Each signal is a stop; one after a stop the card refused ends the watch.
    QObject::connect(m_signals, &vk7248cli_signals::interrupted, &run, &vk7248fp_patternRun::stop);
    // A signal that came before the run could hear it.
    if (m_signals->received())
        run.stop();
    QTimer timeLimit;
    timeLimit.setSingleShot(true);
    timeLimit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeLimit, &QTimer::timeout, &run, &vk7248fp_patternRun::stop);
    if (seconds > 0.0)
        timeLimit.start(int(std::min(seconds * 1000.0, 2e9)));

    // Progress only for a person watching; scripts get a quiet stream.
    const bool terminal = ::isatty(::fileno(m_err)) != 0;
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &loop, [&] {
        const vk7248fp_patternRun::Progress p = run.progress();
        const QByteArray line = QStringLiteral("\r%1 scans, %2   ")
                                    .arg(p.scans)
                                    .arg(vk7248fp_patternRun::stateName(p.state))
                                    .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), m_err);
        std::fflush(m_err);
    });
    if (terminal)
        progress.start(200);
    if (run.isRunning())
        loop.exec();
    if (terminal) {
        progress.stop();
        const vk7248fp_patternRun::Progress p = run.progress();
        const QByteArray line = QStringLiteral("\r%1 scans, %2   \n")
                                    .arg(p.scans)
                                    .arg(vk7248fp_patternRun::stateName(p.state))
                                    .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), m_err);
        std::fflush(m_err);
    }
    // A signal that came before the run started its watch.
    QObject::disconnect(m_signals, nullptr, &run, nullptr);
}

int vk7248cli_runCommands::acquire(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("acquire"),
            QStringLiteral("Acquires scans of groups into a file: VCD, CSV or a sigrok session "
                           "by the file's extension, or CSV on standard output for \"-\"."),
            true);
    parser.addOption({QStringLiteral("groups"), QStringLiteral("Groups to acquire, e.g. 1,3."),
                      QStringLiteral("list")});
    parser.addOption({QStringLiteral("scans"),
                      QStringLiteral("Scans to acquire (at most what the FIFO holds for the "
                                     "groups' pairs)."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("rate"),
                      QStringLiteral("Scan rate of the internal clock in scans per second "
                                     "(default 10000; \"833.333k\" alike)."),
                      QStringLiteral("hz")});
    parser.addOption({QStringLiteral("clock"),
                      QStringLiteral("Clock source: internal (default), motherboard, channel1 "
                                     ".. channel8."),
                      QStringLiteral("source")});
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("FILE.vcd, FILE.csv, FILE.sr, or - for CSV on standard "
                                     "output."),
                      QStringLiteral("file")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    if (!words(parser).isEmpty())
        return usageError(parser, QStringLiteral("acquire takes options only"));
    const std::optional<int> mask = parse::groupList(parser.value(QStringLiteral("groups")));
    if (!mask)
        return usageError(parser, QStringLiteral("--groups needs groups 1 to 6, e.g. 1,3"));
    int clkSrc = 0;
    double rate = 0.0;
    QString problem;
    if (!clockOptions(parser, clkSrc, rate, problem))
        return usageError(parser, problem);
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        return usageError(parser, QStringLiteral("--output FILE is missing (- for standard "
                                                 "output)"));
    const bool toStandardOutput = output == QLatin1String("-");
    if (!toStandardOutput && !hasExtension(output, ".vcd") && !hasExtension(output, ".csv") &&
        !hasExtension(output, ".sr"))
        return usageError(parser, QStringLiteral("the output file must end in .vcd, .csv or .sr, "
                                                 "or be - for CSV on standard output"));
    if (!toStandardOutput && !writable(output, &problem)) {
        fail(UsageError, problem);
        return failure();
    }

    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    vk7248fp_card *card = session.card();
    std::optional<int> fifo;
    fifoSize(card, &fifo);
    const int most =
        pat::acquisitionMaxScans(fifo.value_or(pat::defaultFifoSize), *mask).value_or(1);
    const std::optional<int> scans = parse::count(parser.value(QStringLiteral("scans")), most);
    if (!scans) {
        closeCard(session);
        return usageError(parser,
                          QStringLiteral("--scans needs 1 to %1 scans for these groups").arg(most));
    }

    vk7248fp_patternRun run(card);
    listen(run);
    if (!interrupted() &&
        run.start(vk7248fp_runPlan::acquisition(*mask, clkSrc, rate, *scans, fifo)))
        watch(run, 0.0);

    vk7248fp_capture capture;
    capture.buffer = run.data();
    capture.scans = run.dataScans();
    capture.groupMask = *mask;
    capture.scanRateHz = clkSrc == pat::clockInternal ? rate : 0.0;
    capture.clockSource = clkSrc;
    capture.descriptor = parser.value(QStringLiteral("address")).trimmed();
    capture.fcNumber = parser.value(QStringLiteral("fc")).toInt();
    if (run.dataRead())
        capture.serialNumber = serialNumber(card);
    capture.software = QStringLiteral("vk7248-cli %1").arg(QCoreApplication::applicationVersion());
    closeCard(session);
    if (m_signals->received())
        m_signals->endAsSignalled();
    // Scans that were never read are no capture: whatever the file held stays.
    if (!run.dataRead()) {
        if (run.started())
            fail(DriverFailure, QStringLiteral("no scans were read back, so nothing was written"));
        else
            setFailure(DriverFailure);
        return failure();
    }
    const cf::Format format =
        toStandardOutput ? cf::Format::Csv : cf::formatFor(output, cf::Format::Csv);
    const QByteArray bytes = cf::write(format, capture, 0, capture.scans);
    if (toStandardOutput) {
        writeOut(bytes);
    } else if (!cf::save(output, bytes, &problem)) {
        fail(UsageError, problem);
    }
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
    parser.addOption({QStringLiteral("rate"),
                      QStringLiteral("Scan rate of the internal clock in scans per second "
                                     "(default 10000, or the file's)."),
                      QStringLiteral("hz")});
    parser.addOption({QStringLiteral("clock"),
                      QStringLiteral("Clock source: internal (default), motherboard, channel1 "
                                     ".. channel8."),
                      QStringLiteral("source")});
    parser.addOption({QStringLiteral("once"), QStringLiteral("Play the pattern once (default).")});
    parser.addOption({QStringLiteral("seconds"),
                      QStringLiteral("Repeat the pattern for this many seconds."),
                      QStringLiteral("s")});
    parser.addOption(
        {QStringLiteral("forever"), QStringLiteral("Repeat the pattern until Ctrl+C or SIGTERM.")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;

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
    const bool infinite =
        parser.isSet(QStringLiteral("seconds")) || parser.isSet(QStringLiteral("forever"));

    int codes[pat::groupCount] = {};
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
        for (int g = 0; g < pat::groupCount; ++g)
            codes[g] = (loaded.groupMask >> g) & 1 ? pat::FromFile : pat::Disabled;
    }
    const int mask = pat::usedGroupMask(codes);
    if (mask == 0)
        return usageError(parser, QStringLiteral("no group has a pattern"));
    int clkSrc = 0;
    double rate = 0.0;
    QString problem;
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
        if (clkSrc != pat::clockInternal) {
            played =
                QStringLiteral("on the clock of %1").arg(parser.value(QStringLiteral("clock")));
        } else if (parser.isSet(QStringLiteral("rate"))) {
            played = QStringLiteral("at %1, as --rate says").arg(ff::rateWords(rate));
        } else if (loaded.scanRateHz) {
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
    fifoSize(card, &patterns.fifoSize);
    if (parser.isSet(QStringLiteral("length"))) {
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
    for (const QString &note : plan.notes)
        message(note);

    vk7248fp_patternRun run(card);
    listen(run);
    if (!interrupted() && run.start(plan))
        watch(run, seconds);
    closeCard(session);
    if (m_signals->received())
        m_signals->endAsSignalled();
    return failure();
}
