// The state cards keep across processes: directions, outputs and open
// sessions seen by a second process (a small helper program on the same bench
// file and state file), a card open elsewhere in use, a dead process holding
// nothing, fresh cards after a reset or for another description, and a state
// file that is broken or not the user's.
#include "BenchTestSupport.h"
#include "DescriptionReader.h"
#include "SharedState.h"
#include "vk7248.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace benchtest;
using simbench::SharedState;

namespace {

const char *const kCarrier = "VXI0::5::INSTR";

// Group 2 of card 1 reads 17 while it is an input.
const char *const kBench = R"({"resources": [
  {"descriptor": "VXI0::5::INSTR", "slot": 5, "carrierModel": 4862, "positions": 2,
   "cards": [{"position": 1, "stimulus": {"2": {"kind": "constant", "value": 17}}},
             {"position": 2}]}]})";

std::string fingerprintOf(const QByteArray &json)
{
    simbench::DescriptionReader reader;
    simbench::BenchDescription d;
    if (!reader.read(json.toStdString(), d))
        qWarning("bench description refused: %s", reader.error().c_str());
    return SharedState::fingerprint(d);
}

struct Outcome {
    int status = -1;
    QByteArray out;
};

} // namespace

class tst_SharedState : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString statePath() const { return path(QStringLiteral("state.json")); }

    void writeFile(const QString &name, const QByteArray &contents)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
    }

    // The helper on the bench file `bench.json`, sharing `state`.
    void prepare(QProcess &p, const QStringList &steps, const QString &state)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SFP_BENCH_FILE"), path(QStringLiteral("bench.json")));
        env.insert(QStringLiteral("SFP_BENCH_STATE"), state);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BENCH_STATE_HELPER),
                QStringList{QString::fromLatin1(kCarrier), QStringLiteral("1")} + steps);
    }
    Outcome helper(const QStringList &steps, QString state = QString())
    {
        QProcess p;
        prepare(p, steps, state.isEmpty() ? statePath() : state);
        Outcome o;
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
            return o;
        o.status = p.exitCode();
        o.out = p.readAllStandardOutput();
        return o;
    }
    // Starts a helper that opens card 1 and keeps it open; false if it did not.
    bool hold(QProcess &p)
    {
        prepare(p, {QStringLiteral("hold")}, statePath());
        while (!p.readAllStandardOutput().contains("holding") && p.state() != QProcess::NotRunning)
            p.waitForReadyRead(30000);
        return p.state() == QProcess::Running;
    }
    static ViStatus openHere(ViSession *vi)
    {
        *vi = 0;
        return vk7248_init(kCarrier, 1, 1, 0, vi);
    }
    static QString directionsOf(ViSession vi)
    {
        ViInt16 d[6] = {};
        vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]);
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(d[0])
            .arg(d[1])
            .arg(d[2])
            .arg(d[3])
            .arg(d[4])
            .arg(d[5]);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init()
    {
        writeFile(QStringLiteral("bench.json"), kBench);
        QFile::remove(statePath());
        QVERIFY(useBench(kBench));
        QVERIFY(bench().useSharedState(statePath().toStdString()));
    }
    void cleanup() { bench().useSharedState(std::string()); }

    // What one process set, the next finds, as on one card: directions,
    // outputs, and the stimulus on the groups still in input.
    void linesKeptAcrossProcesses()
    {
        QCOMPARE(helper({"dir", "4", "out", "write", "4", "129"}).status, 0);
        const Outcome second = helper({"dirs", "read", "4", "read", "2"});
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out, QByteArray("0 0 0 1 0 0\n129\n17\n"));
        // This process shares the same file.
        ViSession vi = 0;
        QCOMPARE(openHere(&vi), VI_SUCCESS);
        QCOMPARE(directionsOf(vi), QStringLiteral("0 0 0 1 0 0"));
        ViInt16 v = 0;
        QCOMPARE(vk7248_readGroup(vi, 4, &v), VI_SUCCESS);
        QCOMPARE(int(v), 129);
        QCOMPARE(vk7248_writeGroup(vi, 4, 66), VI_SUCCESS);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        QCOMPARE(helper({"read", "4"}).out, QByteArray("66\n"));
    }

    // A card open in one process is in use for every other, here and in a
    // second process alike, until it is closed there.
    void cardOpenElsewhereIsInUse()
    {
        QProcess holder;
        QVERIFY(hold(holder));
        const Outcome other = helper({"dirs"});
        QCOMPARE(other.status, 2);
        QCOMPARE(other.out,
                 QByteArray("init ") + QByteArray::number(vk7248_ERROR_CARD_IN_USE) + '\n');
        ViSession vi = 0;
        QCOMPARE(openHere(&vi), ViStatus(vk7248_ERROR_CARD_IN_USE));
        QCOMPARE(vi, ViSession(0));
        // Another card of the same carrier is free.
        QCOMPARE(vk7248_init(kCarrier, 2, 1, 0, &vi), VI_SUCCESS);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);

        holder.write("\n");
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(openHere(&vi), VI_SUCCESS);
        // ...and while it is open here, the other process finds it in use.
        QCOMPARE(helper({"dirs"}).status, 2);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        QCOMPARE(helper({"dirs"}).status, 0);
    }

    // A process that died with the card open holds it no more.
    void deadProcessHoldsNothing()
    {
        QProcess holder;
        QVERIFY(hold(holder));
        QCOMPARE(helper({"dirs"}).status, 2);
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(helper({"dirs"}).status, 0);
        ViSession vi = 0;
        QCOMPARE(openHere(&vi), VI_SUCCESS);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
    }

    // A process that ends without closing leaves the card free (the bench
    // lets go of its sessions as the process ends), and a new bench in this
    // process lets go of the old one's.
    void sessionsEndWithTheirBench()
    {
        ViSession vi = 0;
        QCOMPARE(openHere(&vi), VI_SUCCESS);
        QCOMPARE(helper({"dirs"}).status, 2);
        QVERIFY(useBench(kBench));
        QCOMPARE(helper({"dirs"}).status, 0);
        QCOMPARE(vk7248_close(vi), ViStatus(vk7248_ERROR_INVALID_SESSION));
    }

    // With SFP_BENCH_STATE=none a process keeps its cards to itself.
    void privateBenchSharesNothing()
    {
        QCOMPARE(helper({"dir", "3", "out"}, QStringLiteral("none")).status, 0);
        QCOMPARE(helper({"dirs"}, QStringLiteral("none")).out, QByteArray("0 0 0 0 0 0\n"));
        QVERIFY(!QFile::exists(statePath()));
        QProcess holder;
        prepare(holder, {QStringLiteral("hold")}, QStringLiteral("none"));
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(helper({"dirs"}).status, 0);
        holder.write("\n");
        QVERIFY(holder.waitForFinished(30000));
    }

    // A reset, or a description that changes the cards, starts them afresh;
    // the first description's cards are still there when it comes back.
    void freshCards_data()
    {
        QTest::addColumn<QStringList>("between"); // steps of a helper in between
        QTest::addColumn<QByteArray>("bench");    // the description then
        QTest::addColumn<QByteArray>("after");
        const QByteArray changed =
            QByteArray(kBench).replace(R"({"position": 2})", R"({"position": 2, "serial": 7})");
        const QByteArray faults = QByteArray(kBench).replace(
            "]}]}", R"(]}], "faults": [{"call": "vk7248_readSerialNo", "status": -1}]})");
        QTest::newRow("same cards")
            << QStringList{} << QByteArray(kBench) << QByteArray("0 1 0 0 0 0\n");
        QTest::newRow("faults are not the cards")
            << QStringList{} << faults << QByteArray("0 1 0 0 0 0\n");
        QTest::newRow("reset") << QStringList{"reset"} << QByteArray(kBench)
                               << QByteArray("0 0 0 0 0 0\n");
        QTest::newRow("another card") << QStringList{} << changed << QByteArray("0 0 0 0 0 0\n");
    }
    void freshCards()
    {
        QFETCH(QStringList, between);
        QFETCH(QByteArray, bench);
        QFETCH(QByteArray, after);
        QCOMPARE(helper({"dir", "2", "out"}).status, 0);
        if (!between.isEmpty())
            QCOMPARE(helper(between).status, 0);
        writeFile(QStringLiteral("bench.json"), bench);
        QCOMPARE(helper({"dirs"}).out, after);
        writeFile(QStringLiteral("bench.json"), kBench);
        if (between.isEmpty())
            QCOMPARE(helper({"dirs"}).out, QByteArray("0 1 0 0 0 0\n"));
    }

    // The cards of the 16 descriptions used last are kept; older ones go.
    void benchesUsedLongAgoGo()
    {
        const auto description = [](int i) {
            return QByteArray(kBench).replace("VXI0::5::INSTR",
                                              "VXI0::" + QByteArray::number(20 + i) + "::INSTR");
        };
        const auto openFirst = [&](int i, ViSession *vi) {
            const QByteArray name = "VXI0::" + QByteArray::number(20 + i) + "::INSTR";
            QVERIFY(useBench(description(i).constData()));
            QCOMPARE(vk7248_init(name.constData(), 1, 1, 0, vi), VI_SUCCESS);
        };
        const int kept = int(SharedState::kMaxBenches);
        for (int i = 0; i <= kept; ++i) {
            ViSession vi = 0;
            openFirst(i, &vi);
            QCOMPARE(vk7248_setGroupsDirection(vi, 1, 0, 0, 0, 0, 0), VI_SUCCESS);
            QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        }
        QFile f(statePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(f.readAll()).object().value("benches").toObject().size(),
                 kept);
        ViSession vi = 0;
        openFirst(0, &vi);
        QCOMPARE(directionsOf(vi), QStringLiteral("0 0 0 0 0 0"));
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        openFirst(2, &vi);
        QCOMPARE(directionsOf(vi), QStringLiteral("1 0 0 0 0 0"));
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
    }

    // A process stuck while holding the lock stops nobody: after the wait
    // the bench goes on without the file, and the file is left as it was.
    void stuckLockHolderStopsNobody()
    {
        QCOMPARE(helper({"dir", "5", "out"}).status, 0);
        const QByteArray before = [&] {
            QFile f(statePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QFile lock(statePath() + ".lock");
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QCOMPARE(::flock(lock.handle(), LOCK_EX), 0);
        QElapsedTimer timer;
        timer.start();
        const Outcome o = helper({"dirs", "dir", "1", "out"});
        QCOMPARE(o.status, 0);
        QCOMPARE(o.out, QByteArray("0 0 0 0 0 0\n"));
        QVERIFY(timer.elapsed() >= SharedState::kLockWaitMs);
        ::flock(lock.handle(), LOCK_UN);
        QFile after(statePath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // Whatever the file holds, the bench goes on: what cannot be read counts
    // as never written, and the file is written anew.
    void unreadableStateStartsAfresh_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("\x01\xff{{{[");
        QTest::newRow("an array") << QByteArray("[1, 2, 3]");
        QTest::newRow("another format") << QByteArray(R"({"format": 2, "benches": 5})");
        QTest::newRow("wrong types") << QByteArray(R"({"format": 1, "sequence": "x",
            "benches": {"a": [], "b": {"cards": 3}}})");
        QTest::newRow("deep") << QByteArray(R"({"format": 1, "x": )") + QByteArray(100000, '[');
        QTest::newRow("huge numbers")
            << QByteArray(R"({"format": 1, "sequence": 1e400, "benches": 18446744073709551615})");
    }
    void unreadableStateStartsAfresh()
    {
        QFETCH(QByteArray, contents);
        writeFile(QStringLiteral("state.json"), contents);
        ViSession vi = 0;
        QCOMPARE(openHere(&vi), VI_SUCCESS);
        QCOMPARE(directionsOf(vi), QStringLiteral("0 0 0 0 0 0"));
        QCOMPARE(vk7248_setGroupsDirection(vi, 0, 0, 0, 0, 0, 1), VI_SUCCESS);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        QCOMPARE(helper({"dirs"}).out, QByteArray("0 0 0 0 0 1\n"));
    }

    // Card entries a program other than the bench wrote wrongly are ignored
    // one by one; owners that are no live process hold nothing.
    void brokenCardEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("directions");
        QTest::newRow("kept") << QByteArray(R"({"directions": [1,0,0,0,0,1],
            "outputs": [1,2,3,4,5,6]})")
                              << "1 0 0 0 0 1";
        QTest::newRow("direction 2") << QByteArray(R"({"directions": [2,0,0,0,0,1],
            "outputs": [1,2,3,4,5,6]})")
                                     << "0 0 0 0 0 0";
        QTest::newRow("output 256") << QByteArray(R"({"directions": [1,0,0,0,0,1],
            "outputs": [1,2,3,4,5,256]})")
                                    << "0 0 0 0 0 0";
        QTest::newRow("five groups") << QByteArray(R"({"directions": [1,0,0,0,0],
            "outputs": [1,2,3,4,5]})")
                                     << "0 0 0 0 0 0";
        QTest::newRow("owner gone") << QByteArray(R"({"directions": [1,0,0,0,0,1],
            "outputs": [1,2,3,4,5,6], "owner": {"pid": 2147483647, "start": 1, "session": 9}})")
                                    << "1 0 0 0 0 1";
        QTest::newRow("owner nonsense") << QByteArray(R"({"directions": [1,1,1,1,1,1],
            "outputs": [0,0,0,0,0,0], "owner": {"pid": -1, "start": "x"}})")
                                        << "1 1 1 1 1 1";
        QTest::newRow("owner a text") << QByteArray(R"({"directions": [0,1,0,1,0,1],
            "outputs": [0,0,0,0,0,0], "owner": "me"})")
                                      << "0 1 0 1 0 1";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "0 0 0 0 0 0";
    }
    void brokenCardEntries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, directions);
        const QByteArray fingerprint = QByteArray::fromStdString(fingerprintOf(kBench));
        writeFile(QStringLiteral("state.json"),
                  R"({"format": 1, "sequence": 3, "benches": {")" + fingerprint +
                      R"(": {"used": 3, "cards": {"VXI0::5::INSTR FC1": )" + entry + "}}}}");
        ViSession vi = 0;
        QCOMPARE(openHere(&vi), VI_SUCCESS);
        QCOMPARE(directionsOf(vi), directions);
        // ...and the card's entry is written anew.
        QCOMPARE(vk7248_setGroupsDirection(vi, 0, 0, 1, 0, 0, 0), VI_SUCCESS);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        QCOMPARE(helper({"dirs"}).out, QByteArray("0 0 1 0 0 0\n"));
    }

    // A state file or lock that is not the user's own is refused (the bench
    // stays private); so is a folder that does not exist.
    void foreignFilesRefused_data()
    {
        QTest::addColumn<QString>("make"); // what stands in the state file's place
        QTest::addColumn<QString>("reason");
        QTest::newRow("symbolic link") << "link"
                                       << "it is a symbolic link";
        QTest::newRow("lock a link") << "lock link"
                                     << "it is a symbolic link";
        QTest::newRow("folder") << "folder"
                                << "it is not a regular file";
        QTest::newRow("others may write") << "group writable"
                                          << "others may write it";
        QTest::newRow("another user's") << "chown"
                                        << "it belongs to another user";
        QTest::newRow("no folder") << "no folder"
                                   << "does not exist";
    }
    void foreignFilesRefused()
    {
        QFETCH(QString, make);
        QFETCH(QString, reason);
        QString state = statePath();
        writeFile(QStringLiteral("target.json"), "{}");
        if (make == "link")
            QVERIFY(QFile::link(path("target.json"), state));
        if (make == "lock link")
            QVERIFY(QFile::link(path("target.json"), state + ".lock"));
        if (make == "folder")
            QVERIFY(QDir().mkpath(state));
        if (make == "group writable") {
            writeFile(QStringLiteral("state.json"), "{}");
            QCOMPARE(::chmod(QFile::encodeName(state).constData(), 0620), 0);
        }
        if (make == "chown") {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            writeFile(QStringLiteral("state.json"), "{}");
            QCOMPARE(::chown(QFile::encodeName(state).constData(), 65534, 65534), 0);
        }
        if (make == "no folder")
            state = path(QStringLiteral("nowhere/state.json"));
        std::string error;
        QVERIFY(!bench().useSharedState(state.toStdString(), &error));
        QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
        QCOMPARE(bench().sharedStatePath(), std::string());
        // The bench goes on, private.
        ViSession vi = 0;
        QCOMPARE(openHere(&vi), VI_SUCCESS);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        QFile::remove(state);
        QFile::remove(state + ".lock");
        QDir(state).removeRecursively();
    }

    // The same cards give the same fingerprint; anything about the cards
    // changes it, faults and timing do not.
    void fingerprint_data()
    {
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<bool>("same");
        const QByteArray base(kBench);
        QTest::newRow("same text") << base << true;
        QTest::newRow("blanks") << QByteArray(base).replace(": ", ":") << true;
        QTest::newRow("call time")
            << QByteArray(base).replace(R"("slot": 5,)", R"("slot": 5, "callLatencyUs": 7,)")
            << true;
        QTest::newRow("write timeout")
            << QByteArray(base).replace("]}]}", R"(]}], "writeTimeoutMs": 5})") << true;
        QTest::newRow("slot") << QByteArray(base).replace(R"("slot": 5)", R"("slot": 6)") << false;
        QTest::newRow("stimulus") << QByteArray(base).replace("17", "18") << false;
        QTest::newRow("card moved") << QByteArray(base)
                                           .replace(R"("positions": 2)", R"("positions": 3)")
                                           .replace(R"({"position": 2})", R"({"position": 3})")
                                    << false;
        QTest::newRow("descriptor") << QByteArray(base).replace("VXI0::5", "VXI0::6") << false;
    }
    void fingerprint()
    {
        QFETCH(QByteArray, other);
        QFETCH(bool, same);
        const std::string first = fingerprintOf(kBench);
        const std::string second = fingerprintOf(other);
        QCOMPARE(first.size(), size_t(16));
        QCOMPARE(first == second, same);
    }

    // The runtime folder when it is the user's, else a folder of the user's
    // alone under /tmp.
    void defaultPath()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const QString tmpFolder = QStringLiteral("/tmp/vk7248fp-%1").arg(::geteuid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
        QCOMPARE(QString::fromStdString(SharedState::defaultPath()),
                 path(QStringLiteral("vk7248fp-bench-state.json")));
        qputenv("XDG_RUNTIME_DIR", "relative/folder");
        QCOMPARE(QString::fromStdString(SharedState::defaultPath()),
                 tmpFolder + QStringLiteral("/bench-state.json"));
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(tmpFolder).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(QString::fromStdString(SharedState::defaultPath()),
                 tmpFolder + QStringLiteral("/bench-state.json"));
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
    }

    // A process is known by its number and its start, so a number given to a
    // new process does not keep an old session alive.
    void processAlive()
    {
        const unsigned long long start = SharedState::processStart(::getpid());
        QVERIFY(start > 0);
        QVERIFY(SharedState::processAlive(::getpid(), start));
        QVERIFY(SharedState::processAlive(::getpid(), 0));
        QVERIFY(!SharedState::processAlive(::getpid(), start + 1));
        QVERIFY(!SharedState::processAlive(0, 0));
        QVERIFY(!SharedState::processAlive(-5, 0));
        QVERIFY(!SharedState::processAlive(std::numeric_limits<int>::max(), 0));
    }
};

QTEST_GUILESS_MAIN(tst_SharedState)
#include "tst_SharedState.moc"
