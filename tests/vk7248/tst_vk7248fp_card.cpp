// The card object against the bench: the identity texts (the demo's too),
// the directions' read-modify-write and the calls it makes, the FIFO size
// with "unknown" as an answer, a closed session, and that calls from several
// threads on one card never meet inside the driver (the bench ends the
// program if they do).
#include "TabTestSupport.h"
#include "vk7248fp_card.h"

#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace tabtest;

namespace {
QStringList calls()
{
    QStringList names;
    for (const std::string &name : benchtest::bench().recordedCalls())
        names << QString::fromStdString(name);
    return names;
}

QList<int> directionsOf(ViSession vi)
{
    ViInt16 d[6] = {};
    vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]);
    return {d[0], d[1], d[2], d[3], d[4], d[5]};
}
} // namespace

class tst_vk7248fp_card : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identity_data();
    void identity();
    void setGroupsDirection_data();
    void setGroupsDirection();
    void fifoSize_data();
    void fifoSize();
    void demoCardCallsNothing();
    void closedCardCallsNothing();
    void threadsTakeTurns();

private:
    ViSession vi = 0;
};

void tst_vk7248fp_card::init()
{
    QVERIFY(benchtest::useBench(cardBench().c_str(), kStart));
    vi = openCard();
    QVERIFY(vi);
}

void tst_vk7248fp_card::cleanup()
{
    benchtest::bench().clearFaults();
    benchtest::bench().recordCalls(false);
    if (vi)
        vk7248_close(vi);
    vi = 0;
}

void tst_vk7248fp_card::identity_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("fault");
    QTest::newRow("demo") << true << 0;
    QTest::newRow("card") << false << 0;
    QTest::newRow("serial number warning") << false << int(vk7248_WARN_NSUP_ID_QUERY);
    QTest::newRow("serial number error") << false << int(VI_ERROR_TMO);
}

// The About box's rows: the demo's fixed texts, else what the card says,
// and "unknown" where the serial number's read failed (its outputs are
// undefined then); the read's status goes back to the caller to report.
void tst_vk7248fp_card::identity()
{
    QFETCH(bool, demo);
    QFETCH(int, fault);
    vk7248fp_card card(demo ? 0 : vi);
    if (fault)
        benchtest::bench().failCall("vk7248_readSerialNo", fault);
    vk7248fp_card::Result serialRead{-1, ""};
    const vk7248fp_card::Identity id = card.identity(&serialRead);

    if (demo) {
        QCOMPARE(id.serialNumber, QString("72489481 (DEMO)"));
        QCOMPARE(id.revision, QString("1.0.1.0 (DEMO)"));
        QCOMPARE(id.deviceModel, QString("7248-AA (DEMO)"));
        QCOMPARE(serialRead.status, 0);
        return;
    }
    ViUInt32 serial = 0;
    ViChar subtype[vk7248_SUBTYPE_BUFLEN] = {};
    QCOMPARE(vk7248_readSerialNo(vi, &serial, subtype), VI_SUCCESS);
    ViChar revision[vk7248_INSTR_REVISION_BUFLEN] = {};
    vk7248_revision_query(vi, nullptr, revision);

    QCOMPARE(serialRead.status, fault);
    QCOMPARE(QString(serialRead.call),
             QString("vk7248_readSerialNo(d_vi, &serialNumber, subtype)"));
    QCOMPARE(id.revision, QString::fromLatin1(revision));
    QVERIFY(!id.revision.isEmpty());
    if (fault < 0) {
        QCOMPARE(id.serialNumber, QString("unknown"));
        QCOMPARE(id.deviceModel, QString("7248 (model unknown)"));
        return;
    }
    QCOMPARE(id.serialNumber, QString::asprintf("%08lx", static_cast<unsigned long>(serial)));
    QCOMPARE(id.deviceModel, QString("7248-%1").arg(QString::fromLatin1(subtype)));
}

void tst_vk7248fp_card::setGroupsDirection_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("onlyWhenChanged");
    QTest::addColumn<int>("readFault");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QList<int>>("after");
    const QStringList readOnly{"vk7248_getGroupsDirection"};
    const QStringList readWrite{"vk7248_getGroupsDirection", "vk7248_setGroupsDirection"};
    QTest::newRow("two groups out, the others kept")
        << QList<int>{0, 1, 0, 0, 0, 1} << 0x09 << 1 << false << 0 << readWrite
        << QList<int>{1, 1, 0, 1, 0, 1};
    QTest::newRow("to input") << QList<int>{1, 1, 1, 1, 1, 1} << 0x04 << 0 << false << 0
                              << readWrite << QList<int>{1, 1, 0, 1, 1, 1};
    QTest::newRow("a run writes even when nothing changes")
        << QList<int>{1, 0, 0, 0, 0, 0} << 0x01 << 1 << false << 0 << readWrite
        << QList<int>{1, 0, 0, 0, 0, 0};
    QTest::newRow("a strip writes only a change")
        << QList<int>{1, 0, 0, 0, 0, 0} << 0x01 << 1 << true << 0 << readOnly
        << QList<int>{1, 0, 0, 0, 0, 0};
    QTest::newRow("a strip's change") << QList<int>{1, 0, 0, 0, 0, 0} << 0x02 << 1 << true << 0
                                      << readWrite << QList<int>{1, 1, 0, 0, 0, 0};
    // The other groups' directions are not known after a failed read: a
    // guess written back could turn a group someone drives around.
    QTest::newRow("failed read: nothing written")
        << QList<int>{0, 1, 0, 0, 0, 1} << 0x01 << 1 << false << int(VI_ERROR_TMO) << readOnly
        << QList<int>{0, 1, 0, 0, 0, 1};
    QTest::newRow("read with a warning: written")
        << QList<int>{0, 0, 0, 0, 0, 0} << 0x20 << 1 << false << int(vk7248_WARN_NSUP_ID_QUERY)
        << readWrite << QList<int>{0, 0, 0, 0, 0, 1};
}

void tst_vk7248fp_card::setGroupsDirection()
{
    QFETCH(QList<int>, before);
    QFETCH(int, mask);
    QFETCH(int, direction);
    QFETCH(bool, onlyWhenChanged);
    QFETCH(int, readFault);
    QCOMPARE(vk7248_setGroupsDirection(vi, before[0], before[1], before[2], before[3], before[4],
                                       before[5]),
             VI_SUCCESS);
    vk7248fp_card card(vi);
    if (readFault)
        benchtest::bench().failCall("vk7248_getGroupsDirection", readFault);
    benchtest::bench().recordCalls(true);
    const vk7248fp_card::DirectionChange change =
        card.setGroupsDirection(mask, int16_t(direction), onlyWhenChanged);
    const QStringList made = calls();
    benchtest::bench().recordCalls(false);
    QTEST(made, "calls");
    QCOMPARE(change.read.status, readFault);
    QCOMPARE(change.write.has_value(), made.size() == 2);
    QTEST(directionsOf(vi), "after");
}

void tst_vk7248fp_card::fifoSize_data()
{
    QTest::addColumn<int>("reported"); // what the card's register says
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("words"); // -1: unknown
    QTest::newRow("as built") << 16384 << 0 << 16384;
    QTest::newRow("a small FIFO") << 64 << 0 << 64;
    QTest::newRow("said 0") << 0 << 0 << -1;
    QTest::newRow("a register gone negative") << 32768 << 0 << -1;
    QTest::newRow("the call failed") << 16384 << int(VI_ERROR_TMO) << -1;
    QTest::newRow("a warning: still the size") << 16384 << int(vk7248_WARN_NSUP_ID_QUERY) << 16384;
}

// The FIFO size, or "unknown" as an answer of its own: never a stand-in
// number the caller cannot tell from a card's.
void tst_vk7248fp_card::fifoSize()
{
    QFETCH(int, reported);
    QFETCH(int, fault);
    QFETCH(int, words);
    if (reported != 16384)
        benchtest::bench().setReportedFifoSize(kCarrier, 1, reported);
    if (fault)
        benchtest::bench().failCall("vk7248_getFifoSize", fault);
    vk7248fp_card card(vi);
    std::optional<int> size = 1;
    const vk7248fp_card::Result read = card.fifoSize(&size);
    QCOMPARE(read.status, fault);
    QCOMPARE(QString(read.call), QString("vk7248_getFifoSize(d_vi, &fifoSize)"));
    QCOMPARE(size.value_or(-1), words);
}

// Demo mode is the card object with no session: reads give rand(), writes,
// directions and stops do nothing and succeed, and the driver is never
// called.
void tst_vk7248fp_card::demoCardCallsNothing()
{
    vk7248fp_card *demo = vk7248fp_card::demo();
    QVERIFY(demo->isDemo());
    QCOMPARE(vk7248fp_card::orDemo(nullptr), demo);
    benchtest::bench().recordCalls(true);
    int16_t value = -1;
    std::srand(7);
    const int expected = int16_t(std::rand());
    std::srand(7);
    QCOMPARE(demo->readGroup(2, &value).status, 0);
    QCOMPARE(int(value), expected);
    QCOMPARE(demo->writeGroup(2, 0x55).status, 0);
    QVERIFY(!demo->setGroupsDirection(0x3F, 1, false).write);
    QCOMPARE(demo->stopRun().status, 0);
    std::optional<int> words;
    QCOMPARE(demo->fifoSize(&words).status, 0);
    QCOMPARE(words.value_or(0), 16384);
    QVERIFY(demo->startAcquisition(1, 1, 1000.0).status < 0);
    QCOMPARE(calls(), QStringList{});
}

// After close() the object stays, answering that the session is gone,
// without calling the driver with a handle it may have given to another.
void tst_vk7248fp_card::closedCardCallsNothing()
{
    vk7248fp_card card(vi);
    QCOMPARE(card.close().status, 0);
    vi = 0;
    QVERIFY(card.isClosed());
    benchtest::bench().recordCalls(true);
    int16_t value = 0;
    QCOMPARE(card.readGroup(0, &value).status, int(vk7248_ERROR_INVALID_SESSION));
    QCOMPARE(card.stopRun().status, int(vk7248_ERROR_INVALID_SESSION));
    QCOMPARE(card.close().status, int(vk7248_ERROR_INVALID_SESSION));
    QCOMPARE(calls(), QStringList{});
}

// Four threads call the one card object at once, on the real clock where
// each call takes the carrier's call time: the calls take turns (the bench
// would end the program at the first overlap), and all of them are made.
void tst_vk7248fp_card::threadsTakeTurns()
{
    benchtest::bench().useRealClock();
    benchtest::bench().setCallLatency(kCarrier, 50'000);
    vk7248fp_card card(vi);
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&card, &made, t] {
            for (int i = 0; i < 25; ++i) {
                int16_t value = 0, state = 0;
                int32_t scans = 0;
                const bool ok = t % 2 ? card.readGroup(t, &value).ok()
                                      : card.checkRun(&state, nullptr, &scans).ok();
                if (ok)
                    ++made;
            }
        });
    for (std::thread &t : threads)
        t.join();
    benchtest::bench().setCallLatency(kCarrier, -1);
    QCOMPARE(made.load(), 100);
    QCOMPARE(benchtest::bench().overlappingCalls(), size_t(0));
}

QTEST_GUILESS_MAIN(tst_vk7248fp_card)
#include "tst_vk7248fp_card.moc"
