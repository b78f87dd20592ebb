#include "vk7248cli_runCommands.h"

#include "vk7248.h"
#include "vk7248cli_parse.h"
#include "vk7248cli_session.h"
#include "vk7248cli_signals.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_statusText.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

namespace parse = vk7248cli_parse;
namespace pat = vk7248fp_patternMath;
namespace st = vk7248fp_statusText;

namespace {
int cardFifoSize(uint32_t vi)
{
    ViInt16 fifo = 0;
    const ViStatus status = vk7248_getFifoSize(vi, &fifo);
    return pat::workingFifoSize(fifo, status);
}
} // namespace

vk7248cli_runCommands::vk7248cli_runCommands(FILE *out, FILE *err, vk7248cli_signals *interrupts)
    : vk7248cli_command(out, err), m_signals(interrupts)
{
}

bool vk7248cli_runCommands::clockOptions(const QCommandLineParser &parser, int &clkSrc,
                                         double &rate, QString &problem) const
{
    clkSrc = vk7248_CLK_INTERNAL;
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
        if (clkSrc != vk7248_CLK_INTERNAL) {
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
        message(QStringLiteral("FIFO underrun happend. Pattern Generation is stopped."));
        setFailure(Underrun);
    });
}

void vk7248cli_runCommands::watch(vk7248fp_patternRun &run, double seconds)
{
    QEventLoop loop;
    QObject::connect(&run, &vk7248fp_patternRun::finished, &loop, &QEventLoop::quit);
    QObject::connect(m_signals, &vk7248cli_signals::interrupted, &run, &vk7248fp_patternRun::stop);
    QTimer timeLimit;
    timeLimit.setSingleShot(true);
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
            QStringLiteral("Acquires scans of groups into a file: VCD or CSV by the file's "
                           "extension, or CSV on standard output for \"-\"."),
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
                      QStringLiteral("FILE.vcd, FILE.csv, or - for CSV on standard output."),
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
    // TODO(formats): the output format is checked here once the writers exist.

    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    const int most = pat::acquisitionMaxScans(cardFifoSize(session.vi()), *mask).value_or(1);
    const std::optional<int> scans = parse::count(parser.value(QStringLiteral("scans")), most);
    if (!scans)
        return usageError(parser,
                          QStringLiteral("--scans needs 1 to %1 scans for these groups").arg(most));

    vk7248fp_patternRun run(session.vi());
    vk7248fp_patternRun::Settings settings;
    settings.kind = vk7248fp_patternRun::Acquisition;
    settings.groupMask = *mask;
    settings.clkSrc = clkSrc;
    settings.scanRate = rate;
    settings.scans = *scans;
    settings.fifoSize = cardFifoSize(session.vi());
    listen(run);
    if (!run.start(settings))
        return failure();
    watch(run, 0.0);
    // TODO(formats): write run.data() / run.dataScans() to `output`.
    session.close();
    if (m_signals->received())
        m_signals->endAsSignalled();
    return failure();
}

int vk7248cli_runCommands::generate(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("generate"),
            QStringLiteral("Generates patterns on groups: built-in codes per group, or a VCD or "
                           "CSV file. Once by default, for a time, or until Ctrl+C."),
            true);
    parser.addPositionalArgument(QStringLiteral("patterns"),
                                 QStringLiteral("GROUP=CODE with CODE one of %1 (as --pattern).")
                                     .arg(parse::patternNames().join(QStringLiteral(", "))),
                                 QStringLiteral("[group=code...]"));
    parser.addOption({QStringLiteral("pattern"), QStringLiteral("GROUP=CODE, more than once."),
                      QStringLiteral("group=code")});
    parser.addOption({QStringLiteral("file"), QStringLiteral("A VCD or CSV pattern file."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("length"),
                      QStringLiteral("Pattern length in scans (default 20; a file's own length)."),
                      QStringLiteral("n")});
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
    if (fromFile) {
        // TODO(formats): load the file here.
        return usageError(parser, QStringLiteral("pattern files are not read yet"));
    }
    const int mask = pat::usedGroupMask(codes);
    if (mask == 0)
        return usageError(parser, QStringLiteral("no group has a pattern"));
    int clkSrc = 0;
    double rate = 0.0;
    QString problem;
    if (!clockOptions(parser, clkSrc, rate, problem))
        return usageError(parser, problem);

    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    const int fifo = cardFifoSize(session.vi());
    const int most = pat::generationMaxLength(fifo, mask).value_or(1);
    int length = 20;
    if (parser.isSet(QStringLiteral("length"))) {
        const std::optional<int> l = parse::count(parser.value(QStringLiteral("length")), most);
        if (!l)
            return usageError(parser, QStringLiteral("--length needs 1 to %1 scans for these "
                                                     "groups")
                                          .arg(most));
        length = *l;
    }
    length = std::min(length, most);
    std::vector<uint16_t> buffer(size_t(pat::sampleBufferWords), 0);
    pat::buildPattern(codes, length, buffer.data(), int(buffer.size()));

    vk7248fp_patternRun run(session.vi());
    vk7248fp_patternRun::Settings settings;
    settings.kind = vk7248fp_patternRun::Generation;
    settings.groupMask = mask;
    settings.clkSrc = clkSrc;
    settings.scanRate = rate;
    settings.scans = length;
    settings.infinite = infinite;
    settings.pattern = buffer.data();
    settings.fifoSize = fifo;
    listen(run);
    if (!run.start(settings))
        return failure();
    watch(run, seconds);
    session.close();
    if (m_signals->received())
        m_signals->endAsSignalled();
    return failure();
}
