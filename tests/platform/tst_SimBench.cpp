// The bench as a whole: the built-in bench, description files and the
// environment variable that names one, faults from a file, and determinism.
#include "BenchTestSupport.h"
#include "visa.h"
#include "vk5927.h"
#include "vk7248.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace benchtest;

namespace {

// One PXI resource in slot 9 whose carrier, model 1234, holds a single card at position 2. Loading
// it replaces the whole bench, so the built-in network resource is no longer found, and function
// code 1 on it reports no card.
const char *const kSmall = R"({"resources": [
  {"descriptor": "PXI0::12::INSTR", "slot": 9, "carrierModel": 1234, "cards": [{"position": 2}]}
]})";

// Opens a card and closes it at once whenever a session came back, even with an error status, so
// no test row leaves a session open. Returns true only for VI_SUCCESS and can hand back the raw
// status for tests that check the exact code.
bool opens(const char *name, ViUInt16 fc, ViStatus *status = nullptr)
{
    // Starts at 0 so that the close below runs only when init wrote a session.
    ViSession vi = 0;
    ViStatus st = vk7248_init(name, fc, 1, 1, &vi);
    if (status)
        *status = st;
    if (vi)
        vk7248_close(vi);
    return st == VI_SUCCESS;
}

// Turns a RunStart into one line so that a single QCOMPARE checks every field. The kind's integer
// value indexes the three names, so their order has to follow the enum. The mask prints in hex
// without padding: 0x12 gives "mask 0x12" and 0x01 gives "mask 0x1".
QString startText(const simbench::RunStart &s)
{
    const char *kinds[] = {"none", "acquisition", "generation"};
    return QString("%1 mask 0x%2 clock %3 rate %4 scans %5 status %6")
        .arg(kinds[int(s.kind)])
        .arg(s.mask, 0, 16)
        .arg(s.clockSource)
        .arg(s.rate)
        .arg(s.scans)
        .arg(s.status);
}

} // namespace

class tst_SimBench : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Always writes to the same bench.json and truncates it, so a row never sees what an earlier
    // row wrote. Returns an empty path if the file cannot be opened.
    QString writeFile(const QByteArray &content)
    {
        QString path = m_dir.filePath("bench.json");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(content);
        return path;
    }

private slots:
    // Each test starts from the built-in bench. Cleanup clears the variable so that a test which
    // set it cannot change what later tests load.
    void init() { QVERIFY(useBuiltInBench()); }
    void cleanup() { qunsetenv(simbench::SimBench::kEnvironmentVariable); }

    // What the panel finds with nothing configured.
    void builtInBench_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fc");
        QTest::addColumn<int>("status");
        // "TCPIP::" and "TCPIP0::" reach the same built-in resource. The function code picks the
        // position on the carrier: on VXI0::1, position 1 holds the card, 2 is empty and 3 holds
        // another model. A serial port is no carrier at all.
        QTest::newRow("typed default") << "TCPIP::192.168.2.100::INSTR" << 1 << int(VI_SUCCESS);
        QTest::newRow("LXI FC 2") << "TCPIP0::192.168.2.100::INSTR" << 2 << int(VI_SUCCESS);
        QTest::newRow("LXI over HiSLIP")
            << "TCPIP0::192.168.2.100::hislip0::INSTR" << 1 << int(VI_SUCCESS);
        QTest::newRow("VXI FC 1") << "VXI0::1::INSTR" << 1 << int(VI_SUCCESS);
        QTest::newRow("VXI FC 2 empty") << "VXI0::1::INSTR" << 2 << int(vk7248_ERROR_NOT_A_CARD);
        QTest::newRow("VXI FC 3 other model")
            << "VXI0::1::INSTR" << 3 << int(vk7248_ERROR_WRONG_MODEL);
        QTest::newRow("serial port") << "ASRL1::INSTR" << 1 << int(vk7248_ERROR_NOT_A_CARRIER);
    }
    // Only the returned status is compared; opens() has already closed any session.
    void builtInBench()
    {
        QFETCH(QString, name);
        QFETCH(int, fc);
        QFETCH(int, status);
        ViStatus st = 0;
        opens(name.toLatin1().constData(), ViUInt16(fc), &st);
        QCOMPARE(int(st), status);
    }

    // Goes through the raw VISA open and the carrier attach instead of vk7248_init. It casts the
    // context handle to vk5927_carrierRecord to read the carrier info, and expects both built-in
    // carriers to report model 4862 with 0x7070 as their first card id.
    void builtInCarriers()
    {
        ViSession rm = 0, vi = 0;
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        for (const char *name : {"VXI0::1::INSTR", "TCPIP0::192.168.2.100::INSTR"}) {
            QCOMPARE(viOpen(rm, name, 0, 0, &vi), VI_SUCCESS);
            // Zero-initialised so that only rmSession is set before the attach fills in the
            // handle.
            vk5927_carrierContext c{};
            c.rmSession = rm;
            QCOMPARE(vk5927_attachCarrier(vi, &c), VI_SUCCESS);
            const vk5927_carrierInfo *info =
                static_cast<const vk5927_carrierRecord *>(c.handle)->info;
            QCOMPARE(info->carrierModel, ViUInt16(4862));
            QCOMPARE(info->cardId[0], ViUInt16(0x7070));
            QCOMPARE(vk5927_releaseCarrier(&c), VI_SUCCESS);
        }
        viClose(rm);
    }

    // The lower-case "pxi::12::instr" with no board number still matches "PXI0::12::INSTR".
    // Because the only card sits at position 2, function code 1 gives NOT_A_CARD. The slot from
    // the file is then read back through VI_ATTR_SLOT on the card's session.
    void descriptionFile()
    {
        std::string error;
        QVERIFY2(bench().loadJson(kSmall, &error), error.c_str());
        QVERIFY(opens("pxi::12::instr", 2));
        ViStatus st = 0;
        QVERIFY(!opens("TCPIP::192.168.2.100::INSTR", 1, &st));
        QCOMPARE(st, VI_ERROR_RSRC_NFOUND);
        ViSession vi = 0;
        QCOMPARE(vk7248_init("PXI0::12::INSTR", 1, 1, 1, &vi), vk7248_ERROR_NOT_A_CARD);
        QCOMPARE(vk7248_init("PXI0::12::INSTR", 2, 1, 1, &vi), VI_SUCCESS);
        ViInt16 slot = 0;
        QCOMPARE(viGetAttribute(vi, VI_ATTR_SLOT, &slot), VI_SUCCESS);
        QCOMPARE(slot, ViInt16(9));
        vk7248_close(vi);
    }

    // A broken description is refused as a whole with a message saying where;
    // the bench stays as it was.
    void brokenDescriptions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{\n\"resources\": [\n}") << "line 3";
        QTest::newRow("empty file") << QByteArray("") << "line 1";
        QTest::newRow("no resources") << QByteArray("{}") << "resources";
        QTest::newRow("unknown member")
            << QByteArray(R"({"resources": [{"descriptor": "VXI0::1::INSTR", "slott": 3}]})")
            << "resources[0]: unknown member \"slott\"";
        QTest::newRow("bad descriptor") << QByteArray(R"({"resources": [{"descriptor": "hello"}]})")
                                        << "no VISA resource descriptor";
        QTest::newRow("same resource twice")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR"}, {"descriptor": "vxi::1::instr"}]})")
            << "twice";
        QTest::newRow("cards without carrier")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "cards": [{"position": 1}]}]})")
            << "carrierModel";
        QTest::newRow("two cards in a position")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "cards": [{"position": 1}, {"position": 1}]}]})")
            << "cards[1]: position 1 holds two cards";
        QTest::newRow("position beyond carrier")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "positions": 2, "cards": [{"position": 3}]}]})")
            << "positions";
        QTest::newRow("FIFO of 0")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "cards": [{"position": 1, "fifoSize": 0}]}]})")
            << "fifoSize";
        QTest::newRow("identifier not hex")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "cards": [{"position": 1, "id": "0xZZ"}]}]})")
            << "id";
        QTest::newRow("unknown stimulus")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "cards": [{"position": 1, "stimulus": {"1": {"kind": "sine"}}}]}]})")
            << "stimulus.1.kind";
        QTest::newRow("loopback to nowhere")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "cards": [{"position": 1, "stimulus": {"2": {"kind": "loopback"}}}]}]})")
            << "from";
        QTest::newRow("group 7 stimulus")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "cards": [{"position": 1, "stimulus": {"7": {"kind": "counter"}}}]}]})")
            << "group";
        QTest::newRow("clock source 1 external")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1, "cards": [{"position": 1, "externalClocks": {"1": 10}}]}]})")
            << "external clock source";
        QTest::newRow("unknown status name")
            << QByteArray(
                   R"({"resources": [], "faults": [{"call": "viOpen", "status": "VI_ERROR_OOPS"}]})")
            << "status";
        QTest::newRow("fault times 0")
            << QByteArray(
                   R"({"resources": [], "faults": [{"call": "viOpen", "status": -1, "times": 0}]})")
            << "times";
        // Both a bare stack of 200 arrays and 100000 arrays nested under "cards" must be refused
        // as too deep.
        QTest::newRow("deep nesting") << QByteArray(200, '[') << "too deep";
        QTest::newRow("deep nesting inside a member")
            << QByteArray(R"({"resources": [{"descriptor": "VXI0::1::INSTR", "cards": )") +
                   QByteArray(100000, '[')
            << "too deep";
        // The tree keeps one of two equal members; which one must not be a
        // silent guess.
        QTest::newRow("member given twice")
            << QByteArray(
                   R"({"resources": [{"descriptor": "ASRL1::INSTR"}, {"descriptor": "VXI0::1::INSTR", "slot": 1, "slot": 2}]})")
            << "resources[1]: member \"slot\" given twice";
        // 1e999 exceeds the largest double and is reported as overflow. The 30-digit integer below
        // is no whole number the reader can hold. 18446744073709551615 is read as a number but is
        // out of range for a slot.
        QTest::newRow("number beyond a double")
            << QByteArray(R"({"resources": [{"descriptor": "VXI0::1::INSTR", "slot": 1e999}]})")
            << "overflow";
        QTest::newRow("whole number beyond 64 bits")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "slot": 123456789012345678901234567890}]})")
            << "resources[0].slot: expected a whole number";
        QTest::newRow("largest unsigned 64-bit number")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "slot": 18446744073709551615}]})")
            << "resources[0].slot: 18446744073709551615 is out of range";
        QTest::newRow("negative call latency")
            << QByteArray(
                   R"({"resources": [{"descriptor": "VXI0::1::INSTR", "callLatencyUs": -1}]})")
            << "resources[0].callLatencyUs";
        // A fault that could never fire is a typo.
        QTest::newRow("unknown call")
            << QByteArray(R"({"resources": [], "faults": [{"call": "viOpn", "status": -1}]})")
            << "faults[0].call: \"viOpn\" is no call";
        // viFindRsrc concerns no resource, so naming one is refused rather than kept as a fault
        // that could never match.
        QTest::newRow("resource on a call that concerns none")
            << QByteArray(
                   R"({"resources": [], "faults": [{"call": "viFindRsrc", "resource": "VXI0::1::INSTR", "status": -1}]})")
            << "faults[0].resource: viFindRsrc concerns no resource";
    }
    // After each refusal the built-in network resource still opens. This shows that a failed load
    // leaves the bench from init() in place, and the message must contain the row's expected text.
    void brokenDescriptions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        std::string error;
        QVERIFY(!bench().loadJson(json.toStdString(), &error));
        QVERIFY2(QString::fromStdString(error).contains(message), error.c_str());
        QVERIFY(opens("TCPIP::192.168.2.100::INSTR", 1));
    }

    // loadFromEnvironment returns an empty string on success. Once the variable is unset, it loads
    // the built-in bench again and still reports nothing.
    void environmentNamesTheFile()
    {
        QString path = writeFile(kSmall);
        qputenv(simbench::SimBench::kEnvironmentVariable, path.toLocal8Bit());
        QCOMPARE(bench().loadFromEnvironment(), std::string());
        QVERIFY(opens("PXI0::12::INSTR", 2));
        qunsetenv(simbench::SimBench::kEnvironmentVariable);
        QCOMPARE(bench().loadFromEnvironment(), std::string());
        QVERIFY(opens("TCPIP::192.168.2.100::INSTR", 1));
    }

    // One message, and the built-in bench, whatever is wrong with the file.
    void environmentWithBrokenFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax") << QByteArray("{\"resources\": [") << true << "line 1";
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3) << true << "line 1";
        QTest::newRow("missing file") << QByteArray() << false << "cannot be read";
    }
    // kSmall is loaded first so the test can see that the fallback is the built-in bench and not
    // the previous description: the built-in network resource opens afterwards, and kSmall has
    // none. The message has to name the path, the problem and the fallback, all on one line.
    void environmentWithBrokenFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, message);
        QVERIFY(bench().loadJson(kSmall));
        QString path = exists ? writeFile(content) : m_dir.filePath("absent.json");
        qputenv(simbench::SimBench::kEnvironmentVariable, path.toLocal8Bit());
        QString text = QString::fromStdString(bench().loadFromEnvironment());
        QVERIFY2(text.contains(path) && text.contains(message) && text.contains("built-in"),
                 qPrintable(text));
        QVERIFY(!text.contains('\n'));
        QVERIFY(opens("TCPIP::192.168.2.100::INSTR", 1));
    }

    // The viOpen fault names "VXI::2::INSTR" but matches opens of "VXI0::2::INSTR". With "always"
    // it fires on all three tries. The attach fault fires twice and then lets the third attach
    // through. The readGroup fault gives no times and fails only the first read. Statuses are
    // accepted as a name, a hex string or a decimal number.
    void faultsFromTheFile()
    {
        QVERIFY(bench().loadJson(R"({
          "resources": [
            {"descriptor": "TCPIP0::10.0.0.5::INSTR", "carrierModel": 4862, "openLatencyMs": 1500,
             "cards": [{"position": 1, "reportedFifoSize": 32768}]},
            {"descriptor": "VXI0::2::INSTR", "slot": 3, "carrierModel": 4862, "cards": [{"position": 1}]}
          ],
          "faults": [
            {"call": "viOpen", "resource": "VXI::2::INSTR", "status": "VI_ERROR_TMO", "times": "always"},
            {"call": "vk5927_attachCarrier", "status": "0xBFFC0902", "times": 2},
            {"call": "vk7248_readGroup", "status": -1074001907}
          ]})"));
        // On a manual clock at 0, only the 1500 ms openLatencyMs of the successful network open
        // moves the clock. The three refused opens add nothing, so now() reads exactly 1500 ms.
        bench().useManualClock(0);
        ViSession rm = 0, vi = 0;
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(viOpen(rm, "VXI0::2::INSTR", 0, 0, &vi), VI_ERROR_TMO);
        QCOMPARE(viOpen(rm, "TCPIP0::10.0.0.5::INSTR", 0, 0, &vi), VI_SUCCESS);
        QCOMPARE(bench().now(), 1500 * kMs);
        vk5927_carrierContext c{};
        c.rmSession = rm;
        QCOMPARE(vk5927_attachCarrier(vi, &c), VK5927_ERROR_ATTACH_FAILED);
        QCOMPARE(vk5927_attachCarrier(vi, &c), VK5927_ERROR_ATTACH_FAILED);
        QCOMPARE(vk5927_attachCarrier(vi, &c), VI_SUCCESS);
        QCOMPARE(vk5927_releaseCarrier(&c), VI_SUCCESS);
        viClose(rm);

        ViSession card = 0;
        QCOMPARE(vk7248_init("TCPIP0::10.0.0.5::INSTR", 1, 1, 1, &card), VI_SUCCESS);
        ViInt16 size = 0, v = 0;
        // reportedFifoSize 32768 does not fit the signed 16-bit out-parameter and comes back as
        // -32768.
        QCOMPARE(vk7248_getFifoSize(card, &size), VI_SUCCESS);
        QCOMPARE(size, ViInt16(-32768));
        QCOMPARE(vk7248_readGroup(card, 1, &v), vk7248_ERROR_FIFO_TIMEOUT);
        QCOMPARE(vk7248_readGroup(card, 1, &v), VI_SUCCESS);
        vk7248_close(card);
    }

    // The seeded random stimulus repeats exactly, and leaves rand() alone.
    void randomStimulusIsDeterministic()
    {
        const char *json = R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrierModel": 1,
            "cards": [{"position": 1, "stimulus": {"1": {"kind": "random", "seed": 7, "periodUs": 1},
                                                   "2": {"kind": "random", "seed": 8, "periodUs": 1}}}]}]})";
        // The first rand() after srand(1) is recorded, and the generator is then reseeded to 1. If
        // the bench called rand() anywhere in between, the final rand() would not repeat that
        // value.
        std::srand(1);
        const int first = std::rand();
        std::srand(1);

        // Reads 64 samples from one group, moving the manual clock one 1 µs period after each read
        // so that every read sees a new value. A failed init returns an empty vector, which the
        // size check below catches.
        auto sample = [&](int group) {
            QVector<int> values;
            ViSession vi = 0;
            if (vk7248_init("VXI0::1::INSTR", 1, 1, 1, &vi) != VI_SUCCESS)
                return values;
            for (int i = 0; i < 64; ++i) {
                ViInt16 v = 0;
                vk7248_readGroup(vi, ViUInt16(group), &v);
                values << v;
                bench().advanceClock(1 * kUs);
            }
            vk7248_close(vi);
            return values;
        };
        // The description is reloaded before each sample so that the generators and the clock
        // start over; with the same seed, a and b must match value for value.
        QVERIFY(useBench(json, 0));
        QVector<int> a = sample(1);
        QVERIFY(useBench(json, 0));
        QVector<int> b = sample(1);
        QVERIFY(useBench(json, 0));
        QVector<int> other = sample(2);
        QCOMPARE(a.size(), 64);
        QCOMPARE(a, b);
        QVERIFY(a != other);
        // More than 32 distinct values among 64 samples shows the stimulus is not constant.
        QVERIFY(QSet<int>(a.begin(), a.end()).size() > 32); // it does vary
        QCOMPARE(std::rand(), first);
    }

    // Faults the file or the control API cannot mean are refused, so that a
    // typo never passes as a fault that simply never fires.
    void failCallRefusesFaultsThatCannotFire_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("taken");
        // A call that takes a resource accepts one. An empty resource means any. A call name
        // differing only in case is refused, unlike descriptors, which match in any case.
        // viOpenDefaultRM concerns no resource, so naming one is refused.
        QTest::newRow("call on a resource") << "viGetAttribute"
                                            << "TCPIP::192.168.2.100::INSTR" << true;
        QTest::newRow("any resource") << "vk5927_statusText"
                                      << "" << true;
        QTest::newRow("misspelt call") << "vk7248_readgroup"
                                       << "" << false;
        QTest::newRow("call on no resource, naming one") << "viOpenDefaultRM"
                                                         << "VXI0::1::INSTR" << false;
    }
    void failCallRefusesFaultsThatCannotFire()
    {
        QFETCH(QString, call);
        QFETCH(QString, resource);
        // Compares failCall's answer with whether the fault should be taken, then clears whatever
        // was taken so the next row starts with no faults.
        QTEST(bench().failCall(call.toStdString(), VI_ERROR_IO, -1, resource.toStdString()),
              "taken");
        bench().clearFaults();
    }

    // Each call on a resource takes its own time from the file, or its
    // interface's default.
    void callLatencies_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<qint64>("latencyNs");
        // Interface defaults: 20 µs for VXI, 5 µs for PXI, 50 µs for GPIB, 125 µs for USB, 150 µs
        // for the network and 1000 µs for serial.
        QTest::newRow("VXI") << "VXI0::1::INSTR" << qint64(20 * kUs);
        QTest::newRow("PXI") << "PXI0::12::INSTR" << qint64(5 * kUs);
        QTest::newRow("GPIB") << "GPIB0::7::INSTR" << qint64(50 * kUs);
        QTest::newRow("USB") << "USB0::0x1234::0x5678::S1::INSTR" << qint64(125 * kUs);
        QTest::newRow("network") << "TCPIP::192.168.2.100::INSTR" << qint64(150 * kUs);
        QTest::newRow("serial") << "ASRL1::INSTR" << qint64(1000 * kUs);
        // "descriptors" gives one resource two names. The lower-case HiSLIP name still finds its
        // own 2500 µs, and an explicit 0 is kept rather than replaced by the VXI default.
        QTest::newRow("own time, by another name")
            << "tcpip0::10.0.0.9::hislip0::instr" << qint64(2500 * kUs);
        QTest::newRow("own time of zero") << "VXI0::2::INSTR" << qint64(0);
        // A resource the bench does not have reports -1.
        QTest::newRow("unknown resource") << "VXI0::9::INSTR" << qint64(-1);
    }
    void callLatencies()
    {
        QFETCH(QString, resource);
        QVERIFY(useBench(R"({"resources": [
            {"descriptor": "VXI0::1::INSTR"}, {"descriptor": "PXI0::12::INSTR"},
            {"descriptor": "GPIB0::7::INSTR"}, {"descriptor": "USB0::0x1234::0x5678::S1::INSTR"},
            {"descriptor": "TCPIP0::192.168.2.100::INSTR"}, {"descriptor": "ASRL1::INSTR"},
            {"descriptors": ["TCPIP0::10.0.0.9::INSTR", "TCPIP0::10.0.0.9::hislip0::INSTR"],
             "callLatencyUs": 2500},
            {"descriptor": "VXI0::2::INSTR", "callLatencyUs": 0}]})"));
        QTEST(qint64(bench().callLatency(resource.toStdString())), "latencyNs");
    }

    void callLatencySetter()
    {
        // The setter accepts any spelling of the descriptor. Passing -1 goes back to the interface
        // default, 20 µs for VXI, and an unknown resource is refused with false.
        QVERIFY(bench().setCallLatency("VXI::1::INSTR", 7 * kUs));
        QCOMPARE(bench().callLatency("VXI0::1::INSTR"), 7 * kUs);
        QVERIFY(bench().setCallLatency("VXI0::1::INSTR", -1));
        QCOMPARE(bench().callLatency("VXI0::1::INSTR"), 20 * kUs);
        QVERIFY(!bench().setCallLatency("VXI0::9::INSTR", 7 * kUs));
    }

    // On the manual clock calls cost nothing, however slow their resource, so
    // tests stay deterministic.
    void callsAreFreeOnTheManualClock()
    {
        // Although the resource is set to take a full second per call, the whole sequence from
        // open to close must leave now() at t0.
        QVERIFY(bench().setCallLatency("VXI0::1::INSTR", 1000 * kMs));
        const int64_t t0 = bench().now();
        ViSession rm = 0, vi = 0, card = 0;
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        QCOMPARE(viOpen(rm, "VXI0::1::INSTR", 0, 0, &vi), VI_SUCCESS);
        ViInt16 slot = 0;
        QCOMPARE(viGetAttribute(vi, VI_ATTR_SLOT, &slot), VI_SUCCESS);
        vk5927_carrierContext c{};
        c.rmSession = rm;
        QCOMPARE(vk5927_attachCarrier(vi, &c), VI_SUCCESS);
        QCOMPARE(vk5927_releaseCarrier(&c), VI_SUCCESS);
        QCOMPARE(viClose(vi), VI_SUCCESS);
        QCOMPARE(vk7248_init("VXI0::1::INSTR", 1, 1, 1, &card), VI_SUCCESS);
        ViInt16 value = 0;
        QCOMPARE(vk7248_readGroup(card, 1, &value), VI_SUCCESS);
        QCOMPARE(vk7248_close(card), VI_SUCCESS);
        viClose(rm);
        QCOMPARE(bench().now(), t0);
    }

    // On the real clock a call takes its time without holding the bench, so
    // that other threads' calls, on the same carrier too, go on meanwhile.
    void slowCallsLeaveTheBenchFree()
    {
        // The latency is set only after init, so only the close pays the second. The main thread
        // waits until openObjects() reaches 0, showing the card is already released and the bench
        // still answers. The close has not yet returned at that point, and the join then waits out
        // the rest of the latency.
        bench().useRealClock();
        const int64_t latency = 1000 * kMs;
        ViSession card = 0;
        QCOMPARE(vk7248_init("TCPIP::192.168.2.100::INSTR", 1, 1, 1, &card), VI_SUCCESS);
        QVERIFY(bench().setCallLatency("TCPIP::192.168.2.100::INSTR", latency));
        std::atomic<bool> returned{false};
        QElapsedTimer took;
        took.start();
        std::thread closer([&] {
            vk7248_close(card);
            returned = true;
        });
        // The close has done its work, and the bench answers, while the call
        // still runs.
        while (bench().openObjects() != 0)
            std::this_thread::yield();
        QVERIFY(!returned);
        closer.join();
        QVERIFY(took.nsecsElapsed() >= latency);
    }

    // What a card was last asked to start, for tests of what a panel passes on.
    void lastRunStartRecordsTheArguments()
    {
        const char *card = "VXI0::1::INSTR";
        // Before any start, the card reports Kind::None.
        QCOMPARE(bench().lastRunStart(card, 1).kind, simbench::RunStart::Kind::None);
        ViSession vi = 0;
        QCOMPARE(vk7248_init(card, 1, 1, 1, &vi), VI_SUCCESS);

        QCOMPARE(vk7248_startPatternAcq(vi, 0x12, 7, 250000.0), VI_SUCCESS);
        // Looked up with another spelling of the descriptor. An acquisition records 0 scans.
        QCOMPARE(startText(bench().lastRunStart("vxi::1::instr", 1)),
                 QString("acquisition mask 0x12 clock 7 rate 250000 scans 0 status 0"));
        QCOMPARE(vk7248_stopAsyncIO(vi, 0), VI_SUCCESS);

        // A start the card refuses is recorded with its answer.
        const ViUInt16 pattern[4] = {1, 2, 3, 4};
        // The start is refused because group 1 is no output. The record keeps the arguments
        // together with that negative status.
        const ViStatus refused = vk7248_startPatternGen(vi, 0x01, 10, 1000.0, 4, pattern);
        QVERIFY(refused < 0); // group 1 is no output
        QCOMPARE(startText(bench().lastRunStart(card, 1)),
                 QString("generation mask 0x1 clock 10 rate 1000 scans 4 status %1").arg(refused));

        // Per card: the other position and other resources saw no start.
        QCOMPARE(bench().lastRunStart("TCPIP::192.168.2.100::INSTR", 1).kind,
                 simbench::RunStart::Kind::None);
        QCOMPARE(bench().lastRunStart(card, 2).kind, simbench::RunStart::Kind::None);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
        // Loading the built-in bench again clears the recorded starts.
        bench().loadBuiltIn();
        QCOMPARE(bench().lastRunStart(card, 1).kind, simbench::RunStart::Kind::None);
    }

    void realClockMoves()
    {
        // On the real clock, now() advances on its own within a second. advanceClock is ignored,
        // so the gap stays under 500 ms despite the requested 1000 ms.
        bench().useRealClock();
        int64_t t0 = bench().now();
        QTRY_VERIFY_WITH_TIMEOUT(bench().now() > t0, 1000);
        bench().advanceClock(1000 * kMs); // ignored on the real clock
        QVERIFY(bench().now() - t0 < 500 * kMs);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_SimBench)
#include "tst_SimBench.moc"
