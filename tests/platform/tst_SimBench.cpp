// The bench as a whole: the built-in bench, description files and the
// environment variable that names one, faults from a file, and determinism.
#include "BenchTestSupport.h"
#include "visa.h"
#include "vk5927.h"
#include "vk7248.h"

#include <QtTest>

#include <cstdlib>

using namespace benchtest;

namespace {

const char *const kSmall = R"({"resources": [
  {"descriptor": "PXI0::12::INSTR", "slot": 9, "carrierModel": 1234, "cards": [{"position": 2}]}
]})";

bool opens(const char *name, ViUInt16 fc, ViStatus *status = nullptr)
{
    ViSession vi = 0;
    ViStatus st = vk7248_init(name, fc, 1, 1, &vi);
    if (status)
        *status = st;
    if (vi)
        vk7248_close(vi);
    return st == VI_SUCCESS;
}

} // namespace

class tst_SimBench : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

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
    void init() { QVERIFY(useBuiltInBench()); }
    void cleanup() { qunsetenv(simbench::SimBench::kEnvironmentVariable); }

    // What the panel finds with nothing configured.
    void builtInBench_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fc");
        QTest::addColumn<int>("status");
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
    void builtInBench()
    {
        QFETCH(QString, name);
        QFETCH(int, fc);
        QFETCH(int, status);
        ViStatus st = 0;
        opens(name.toLatin1().constData(), ViUInt16(fc), &st);
        QCOMPARE(int(st), status);
    }

    void builtInCarriers()
    {
        ViSession rm = 0, vi = 0;
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        for (const char *name : {"VXI0::1::INSTR", "TCPIP0::192.168.2.100::INSTR"}) {
            QCOMPARE(viOpen(rm, name, 0, 0, &vi), VI_SUCCESS);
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
        QTest::newRow("deep nesting") << QByteArray(200, '[') << "too deep";
    }
    void brokenDescriptions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        std::string error;
        QVERIFY(!bench().loadJson(json.toStdString(), &error));
        QVERIFY2(QString::fromStdString(error).contains(message), error.c_str());
        QVERIFY(opens("TCPIP::192.168.2.100::INSTR", 1));
    }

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
        std::srand(1);
        const int first = std::rand();
        std::srand(1);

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
        QVERIFY(useBench(json, 0));
        QVector<int> a = sample(1);
        QVERIFY(useBench(json, 0));
        QVector<int> b = sample(1);
        QVERIFY(useBench(json, 0));
        QVector<int> other = sample(2);
        QCOMPARE(a.size(), 64);
        QCOMPARE(a, b);
        QVERIFY(a != other);
        QVERIFY(QSet<int>(a.begin(), a.end()).size() > 32); // it does vary
        QCOMPARE(std::rand(), first);
    }

    void realClockMoves()
    {
        bench().useRealClock();
        int64_t t0 = bench().now();
        QTRY_VERIFY_WITH_TIMEOUT(bench().now() > t0, 1000);
        bench().advanceClock(1000 * kMs); // ignored on the real clock
        QVERIFY(bench().now() - t0 < 500 * kMs);
    }
};

QTEST_GUILESS_MAIN(tst_SimBench)
#include "tst_SimBench.moc"
