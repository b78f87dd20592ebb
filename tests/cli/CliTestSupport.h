// Runs the card tool as a user's shell would: the real executable, its own
// simulated bench described by a file (SFP_BENCH_FILE), private to each run
// unless the test shares a state file (SFP_BENCH_STATE), standard output and
// standard error apart, and the bench's trace of what the tool did to the
// card (SFP_BENCH_TRACE).
#ifndef CLITESTSUPPORT_H
#define CLITESTSUPPORT_H

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace clitest {

struct Outcome {
    int status = -1; // exit status; 128 + signal when a signal ended it
    QByteArray out;
    QByteArray err;
};

// One carrier, one card whose groups read constants: 0x3C, 0x00, 0xA5, 0xFF,
// 0x81 and (group 6, wired to group 5) what group 5 carries.
inline QByteArray cardBench(const QByteArray &extra = QByteArray())
{
    return R"({"resources": [{"descriptor": "VXI0::3::INSTR", "slot": 3,
        "carrierModel": 4862, "positions": 2,
        "cards": [{"position": 1, "serial": "0x72480042", "subtype": "AB", "revision": "1.2.3.4",
                   "stimulus": {"1": {"kind": "constant", "value": 60},
                                "2": {"kind": "constant", "value": 0},
                                "3": {"kind": "constant", "value": 165},
                                "4": {"kind": "constant", "value": 255},
                                "5": {"kind": "counter", "periodUs": 10},
                                "6": {"kind": "loopback", "from": 5}}}]}])" +
           extra + "}";
}

class Tool
{
public:
    explicit Tool(const QByteArray &bench = cardBench())
    {
        benchFile = dir.filePath(QStringLiteral("bench.json"));
        QFile f(benchFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(bench);
    }

    QProcess *start(const QStringList &arguments)
    {
        process.reset(new QProcess);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SFP_BENCH_FILE"), benchFile);
        env.insert(QStringLiteral("SFP_BENCH_TRACE"), path(QStringLiteral("trace.txt")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("SFP_BENCH_STATE"), state);
        process->setProcessEnvironment(env);
        if (!workingDirectory.isEmpty())
            process->setWorkingDirectory(workingDirectory);
        if (!standardErrorFile.isEmpty())
            process->setStandardErrorFile(standardErrorFile, QIODevice::Append);
        if (redirect.isEmpty()) {
            process->start(QStringLiteral(VK7248CLI_PATH), arguments);
        } else {
            // Through a shell, for what only a shell does to the tool's
            // streams (">/dev/full", ">&-").
            process->start(QStringLiteral("/bin/sh"),
                           QStringList{QStringLiteral("-c"),
                                       QStringLiteral("exec \"$0\" \"$@\" ") + redirect,
                                       QStringLiteral(VK7248CLI_PATH)} +
                               arguments);
        }
        return process.get();
    }

    // Cards that keep their state across the tool's processes, in a state
    // file of this tool's own.
    void shareState() { state = path(QStringLiteral("state.json")); }
    // Shell redirections of the tool's streams, e.g. ">/dev/full"; empty: none.
    QString redirect;
    // Where the tool runs; empty: where the test does.
    QString workingDirectory;
    // A file (a terminal) that takes the tool's standard error; empty: read
    // by the test.
    QString standardErrorFile;
    // SFP_BENCH_STATE for the tool: a bench private to each run of the
    // tool unless the test shares one, however the test itself was started.
    QString state = QStringLiteral("none");

    Outcome finish(int timeoutMs = 30000)
    {
        Outcome o;
        if (!process || !process->waitForFinished(timeoutMs))
            return o;
        o.out = process->readAllStandardOutput();
        o.err = process->readAllStandardError();
        // A signal that ended the tool shows as 128 + its number, as a shell has it.
        o.status = process->exitStatus() == QProcess::NormalExit ? process->exitCode()
                                                                 : 128 + process->exitCode();
        return o;
    }

    Outcome run(const QStringList &arguments)
    {
        start(arguments);
        return finish();
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    // The bench's lines so far: opens, closes, starts and stops of cards.
    QStringList trace() const
    {
        QFile f(path(QStringLiteral("trace.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    qint64 pid() const { return process ? process->processId() : 0; }
    // The tool has set up its signal handling (it catches SIGTERM): a
    // signal sent now reaches the tool, not the default action.
    bool catchesSignals() const
    {
        // Until the tool's own program runs, the child is a copy of the
        // test, with the test's handlers.
        if (!process || !process->waitForStarted(0))
            return false;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }

private:
    QTemporaryDir dir;
    QString benchFile;
    std::unique_ptr<QProcess> process;
};

inline QStringList card(const QStringList &more = {})
{
    return QStringList{QStringLiteral("-a"), QStringLiteral("VXI0::3::INSTR"), QStringLiteral("-c"),
                       QStringLiteral("1")} +
           more;
}

} // namespace clitest

#endif
