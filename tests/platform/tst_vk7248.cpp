// The card driver against a small bench on the manual clock.
#include "BenchTestSupport.h"
#include "visa.h"
#include "vk5927.h"
#include "vk7248.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace benchtest;

namespace {

// Descriptor of the first bench resource, the carrier whose four positions the tests open; open()
// uses it by default, with the card chosen by the FC (position) argument.
const char *const kCarrier = "VXI0::7::INSTR";

// Card 1: every kind of stimulus, stepping every 10 us, a 64-word FIFO and an
// external clock of 1 kHz on source 3.  Position 2 holds another model, 3 is
// empty, 4 is a card with defaults.
const char *const kBench = R"({
  "resources": [
    {"descriptor": "VXI0::7::INSTR", "slot": 5, "carrierModel": 4862, "positions": 4,
     "cards": [
       {"position": 1, "serial": "0x12345678", "subtype": "AB", "revision": "1.2.3.4",
        "fifoSize": 64,
        "stimulus": {
          "1": {"kind": "counter", "periodUs": 10},
          "2": {"kind": "walkingOne", "periodUs": 10},
          "3": {"kind": "walkingZero", "periodUs": 10},
          "4": {"kind": "alternating", "values": [17, 34], "periodUs": 10},
          "5": {"kind": "constant", "value": 90},
          "6": {"kind": "loopback", "from": 5}},
        "externalClocks": {"3": 1000}},
       {"position": 2, "id": "0x9010"},
       {"position": 4, "fifoSize": 32768}
     ]},
    {"descriptors": ["TCPIP0::10.1.1.5::INSTR", "TCPIP0::10.1.1.5::hislip0::INSTR"],
     "hostname": "carrier5.local", "carrierModel": 4862, "positions": 1,
     "cards": [{"position": 1}]},
    {"descriptor": "ASRL3::INSTR"}
  ],
  "writeTimeoutMs": 100
})";

// At 10 us per stimulus step this is step 100, so a freshly reset card reads 100 on its counter
// group before the clock moves (counterAt(kStart) == 100).
constexpr int64_t kStart = 1 * kMs; // the manual clock's start
// In scans per second; 100000 scans/s puts one internal-clock scan on each stimulus step, so scan
// k (from 0) lands at kStart + (k + 1) * kPeriod and sees step 101 + k.
constexpr double kRate = 100000.0;  // 10 us per scan, the stimulus step
// One stimulus step on card 1; the first scan of an internally clocked run comes one period after
// its start, not at the start itself.
constexpr int64_t kPeriod = 10 * kUs;

// Counter value at time t (card 1, group 1).
int counterAt(int64_t t)
{
    // Step index t / kPeriod, kept to its low 8 bits; e.g. t = kStart + 2560 us gives step 356,
    // and 356 & 0xFF = 100, so the counter has wrapped once and shows the same value as at kStart.
    return int((t / kPeriod) & 0xFF);
}

// Fetches the driver's text for a status with session 0, so it works even where no session is
// open; failures print it and several tests compare or search it.
std::string errorText(ViStatus status)
{
    // Zero-filled so the conversion to std::string below stops at the driver's terminator and
    // never reads stale bytes.
    ViChar text[vk7248_ERROR_MESSAGE_BUFLEN] = {};
    vk7248_error_message(0, status, text);
    return text;
}

} // namespace

class tst_vk7248 : public QObject
{
    Q_OBJECT

private:
    // Session on position 1 opened by init() for every test function and closed by cleanup();
    // tests that close it and open again store the new handle here so cleanup closes the right
    // one.
    ViSession m_vi = 0;

    // Opens with ID query on and the given reset flag; returns 0 on failure after printing the
    // status text, so callers must check the handle themselves.
    ViSession open(const char *name = kCarrier, ViUInt16 fc = 1, ViUInt16 reset = 1)
    {
        ViSession vi = 0;
        ViStatus st = vk7248_init(name, fc, 1, reset, &vi);
        if (st != VI_SUCCESS)
            qWarning("vk7248_init(%s, %d) = %s", name, fc, errorText(st).c_str());
        return vi;
    }
    // Turns bit g of the mask into the direction of group g + 1, 1 meaning output; e.g. 0x12 makes
    // groups 2 and 5 outputs and the other four inputs.
    void setOutputs(int mask)
    {
        ViInt16 d[6];
        for (int g = 0; g < 6; ++g)
            d[g] = (mask >> g) & 1;
        QCOMPARE(vk7248_setGroupsDirection(m_vi, d[0], d[1], d[2], d[3], d[4], d[5]), VI_SUCCESS);
    }
    void check(ViInt16 &state, ViInt16 &level, ViInt32 &scans)
    {
        // Reads all three run outputs at once: the run state, the FIFO level in quarters and the
        // count of scans done.
        QCOMPARE(vk7248_checkAsyncIO(m_vi, &state, &level, &scans), VI_SUCCESS);
    }

private slots:
    void init()
    {
        // The bench is loaded before opening so that every test function starts from the same
        // cards, stimulus and clock at kStart; the open resets card 1 to its power-on state.
        QVERIFY(useBench(kBench, kStart));
        m_vi = open();
        QVERIFY(m_vi != 0);
    }
    void cleanup()
    {
        // A test may have closed m_vi and left it zero, or replaced it with a newer session; only
        // a non-zero handle is closed.
        if (m_vi)
            vk7248_close(m_vi);
        m_vi = 0;
    }

    // ---- opening ----

    void initFailures_data()
    {
        // Each row opens by name, FC and ID-query flag and expects one status; FC is the card
        // position on the carrier.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fc");
        QTest::addColumn<int>("idQuery");
        QTest::addColumn<int>("status");
        // No bench resource has this descriptor.
        QTest::newRow("unknown resource")
            << "VXI0::9::INSTR" << 1 << 1 << int(VI_ERROR_RSRC_NFOUND);
        QTest::newRow("malformed name") << "no such thing" << 1 << 1 << int(VI_ERROR_INV_RSRC_NAME);
        QTest::newRow("empty name") << "" << 1 << 1 << int(VI_ERROR_INV_RSRC_NAME);
        // A comma-joined pair is not split into two names, so the whole string is looked up as one
        // descriptor and not found.
        QTest::newRow("two descriptors")
            << "VXI0::7::INSTR,VXI0::7::INSTR" << 1 << 1 << int(VI_ERROR_RSRC_NFOUND);
        // Position 3 has no card entry in kBench.
        QTest::newRow("empty position") << kCarrier << 3 << 1 << int(vk7248_ERROR_NOT_A_CARD);
        // Position 2 holds a card with its own id, and it is refused even with the ID query off.
        QTest::newRow("other model") << kCarrier << 2 << 1 << int(vk7248_ERROR_WRONG_MODEL);
        QTest::newRow("other model, no id query")
            << kCarrier << 2 << 0 << int(vk7248_ERROR_WRONG_MODEL);
        // The carrier declares four positions, so the valid FCs are 1 to 4; 0, 5 and 65535 fall
        // outside.
        QTest::newRow("FC 0") << kCarrier << 0 << 1 << int(vk7248_ERROR_INVALID_FC);
        QTest::newRow("FC beyond carrier") << kCarrier << 5 << 1 << int(vk7248_ERROR_INVALID_FC);
        QTest::newRow("FC 65535") << kCarrier << 65535 << 1 << int(vk7248_ERROR_INVALID_FC);
        // Only 0 and 1 are accepted for the ID query; position 4 is a valid card, so the flag
        // alone causes the error.
        QTest::newRow("id query 2") << kCarrier << 4 << 2 << int(vk7248_ERROR_INVALID_PARAMETER);
        // This resource has no carrier model in kBench.
        QTest::newRow("not a carrier")
            << "ASRL3::INSTR" << 1 << 1 << int(vk7248_ERROR_NOT_A_CARRIER);
        // init() already holds position 1, so a second open of the same card is refused.
        QTest::newRow("already open") << kCarrier << 1 << 1 << int(vk7248_ERROR_CARD_IN_USE);
    }
    void initFailures()
    {
        QFETCH(QString, name);
        QFETCH(int, fc);
        QFETCH(int, idQuery);
        QFETCH(int, status);
        // A non-zero preset shows that a failing init writes 0 to the handle rather than leaving
        // it untouched.
        ViSession vi = 0xDEAD;
        QCOMPARE(
            int(vk7248_init(name.toLatin1().constData(), ViUInt16(fc), ViUInt16(idQuery), 1, &vi)),
            status);
        QCOMPARE(vi, ViSession(0));
        // Each of these statuses must have its own message; the driver's fallback text for a
        // status it does not know contains "Unknown".
        QVERIFY2(errorText(status).find("Unknown") == std::string::npos, errorText(status).c_str());
    }

    void initFailuresHaveDistinctTexts()
    {
        // The set collapses equal texts, so its size equals the six statuses only if all six
        // messages differ.
        const ViStatus statuses[] = {VI_ERROR_RSRC_NFOUND,       vk7248_ERROR_NOT_A_CARD,
                                     vk7248_ERROR_WRONG_MODEL,   vk7248_ERROR_CARD_IN_USE,
                                     vk7248_ERROR_NOT_A_CARRIER, vk7248_ERROR_INVALID_FC};
        std::set<std::string> texts;
        for (ViStatus s : statuses)
            texts.insert(errorText(s));
        QCOMPARE(texts.size(), std::size(statuses));
    }

    void initNullPointers()
    {
        ViSession vi = 0;
        // FC 4 is a valid card, so the null pointer is the only fault; a null name must also leave
        // the handle at 0.
        QCOMPARE(vk7248_init(kCarrier, 4, 1, 1, nullptr), vk7248_ERROR_NULL_POINTER);
        QCOMPARE(vk7248_init(nullptr, 4, 1, 1, &vi), vk7248_ERROR_NULL_POINTER);
        QCOMPARE(vi, ViSession(0));
    }

    // One card behind two descriptors of one carrier: the second open is refused
    // whichever way the name is written, until the first session closes.
    void cardInUseAcrossDescriptors()
    {
        // Lower-case and without board number, yet the bench resolves it to the second resource;
        // the later opens see the card as taken.
        ViSession a = open("tcpip::10.1.1.5::instr");
        QVERIFY(a != 0);
        ViSession b = 0;
        QCOMPARE(vk7248_init("TCPIP0::10.1.1.5::hislip0::INSTR", 1, 1, 1, &b),
                 vk7248_ERROR_CARD_IN_USE);
        // This spelling is not among the resource's descriptors, yet it gets CARD_IN_USE rather
        // than RSRC_NFOUND, so it resolves to the same card.
        QCOMPARE(vk7248_init("TCPIP0::10.1.1.5::inst0::INSTR", 1, 1, 1, &b),
                 vk7248_ERROR_CARD_IN_USE);
        QCOMPARE(vk7248_close(a), VI_SUCCESS);
        // After the first session closes, the card is free again under another of its names.
        b = open("TCPIP0::10.1.1.5::hislip0::INSTR");
        QVERIFY(b != 0);
        QCOMPARE(vk7248_close(b), VI_SUCCESS);
        // The handle is dead after its close, so closing it again is a session error.
        QCOMPARE(vk7248_close(b), vk7248_ERROR_INVALID_SESSION);
    }

    // Dirties every kind of state first: directions, an output latch and an armed run (the
    // motherboard clock never ticks on this bench, so the run stays armed until reset).
    void resetRestoresPowerOnState()
    {
        setOutputs(0x3F);
        QCOMPARE(vk7248_writeGroup(m_vi, 2, 0x5A), VI_SUCCESS);
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_MOTHERBOARD, 0.0), VI_SUCCESS);
        QCOMPARE(vk7248_reset(m_vi), VI_SUCCESS);

        // Preset to 9 so that a call which wrote nothing would fail the zero checks.
        ViInt16 d[6] = {9, 9, 9, 9, 9, 9};
        QCOMPARE(vk7248_getGroupsDirection(m_vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]),
                 VI_SUCCESS);
        for (ViInt16 v : d)
            QCOMPARE(v, ViInt16(0));
        ViInt16 state = 0, level = -1;
        ViInt32 scans = -1;
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_IDLE));
        QCOMPARE(level, ViInt16(0));
        QCOMPARE(scans, 0);
        // Group 2 is made an output again only to read its latch: 0 shows the reset cleared the
        // 0x5A written earlier.
        setOutputs(0x02);
        ViInt16 v = -1;
        QCOMPARE(vk7248_readGroup(m_vi, 2, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(0));
    }

    // The card keeps its state between sessions unless the open resets it.
    void initResetFlag()
    {
        // Group 1 as an output latching 0x81; without a reset on the next open both the direction
        // and the latch survive.
        setOutputs(0x01);
        QCOMPARE(vk7248_writeGroup(m_vi, 1, 0x81), VI_SUCCESS);
        QCOMPARE(vk7248_close(m_vi), VI_SUCCESS);
        m_vi = open(kCarrier, 1, 0);
        ViInt16 v = 0;
        QCOMPARE(vk7248_readGroup(m_vi, 1, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(0x81));
        QCOMPARE(vk7248_close(m_vi), VI_SUCCESS);
        // With the reset, group 1 is an input again and shows its counter stimulus; the clock has
        // not moved, so that is counterAt(kStart), 100.
        m_vi = open(kCarrier, 1, 1);
        QCOMPARE(vk7248_readGroup(m_vi, 1, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(counterAt(kStart)));
    }

    // ---- directions and static I/O ----

    void directions()
    {
        // Arguments are the directions of groups 1 to 6 in order, 0 input and 1 output.
        QCOMPARE(vk7248_setGroupsDirection(m_vi, 1, 0, 1, 1, 0, 1), VI_SUCCESS);
        ViInt16 d[6] = {};
        QCOMPARE(vk7248_getGroupsDirection(m_vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]),
                 VI_SUCCESS);
        QCOMPARE(QVector<ViInt16>(d, d + 6), QVector<ViInt16>({1, 0, 1, 1, 0, 1}));

        QCOMPARE(vk7248_setGroupsDirection(m_vi, 0, 0, 0, 0, 0, 2), vk7248_ERROR_INVALID_DIRECTION);
        QCOMPARE(vk7248_setGroupsDirection(m_vi, -1, 0, 0, 0, 0, 0),
                 vk7248_ERROR_INVALID_DIRECTION);
        QCOMPARE(vk7248_getGroupsDirection(m_vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]),
                 VI_SUCCESS);
        QCOMPARE(QVector<ViInt16>(d, d + 6), QVector<ViInt16>({1, 0, 1, 1, 0, 1}));
        // Every output pointer is required; one null pointer is enough to fail the call.
        QCOMPARE(vk7248_getGroupsDirection(m_vi, &d[0], &d[1], &d[2], &d[3], &d[4], nullptr),
                 vk7248_ERROR_NULL_POINTER);
    }

    void readInputStimulus_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("value");
        // 1035 us / 10 us = step 103; 103 % 8 = 7, so walking one is 0x80 and walking zero is
        // 0x7F.
        const qint64 t = kStart + 35 * kUs; // step 103
        // Counter group: the low 8 bits of the step, 103.
        QTest::newRow("counter") << 1 << t << counterAt(t);
        QTest::newRow("counter wraps")
            << 1 << qint64(kStart + 2560 * kUs) << counterAt(kStart + 2560 * kUs);
        // Walking one shifts a single 1 by step % 8 each period.
        QTest::newRow("walking one") << 2 << t << (1 << (103 % 8));
        QTest::newRow("walking zero") << 3 << t << (0xFF & ~(1 << (103 % 8)));
        // Step 103 is odd, so the alternating stimulus shows its second value, 34; step 104 shows
        // the first, 17.
        QTest::newRow("alternating odd step") << 4 << t << 34;
        QTest::newRow("alternating even step") << 4 << qint64(t + 10 * kUs) << 17;
        QTest::newRow("constant") << 5 << t << 90;
        // Group 6 loops back group 5, which is constant 90, so it reads 90 too.
        QTest::newRow("loopback follows its input") << 6 << t << 90;
    }
    void readInputStimulus()
    {
        QFETCH(int, group);
        QFETCH(qint64, time);
        QFETCH(int, value);
        // Every row begins at kStart after init(), so this moves the clock by exactly time -
        // kStart.
        bench().advanceClock(time - bench().now());
        ViInt16 v = -1;
        QCOMPARE(vk7248_readGroup(m_vi, ViUInt16(group), &v), VI_SUCCESS);
        QCOMPARE(int(v), value);
    }

    void writeAndReadOutputs()
    {
        // 0x30 makes groups 5 and 6 outputs; group 6's cable carries group 5, as its loopback
        // stimulus shows.
        setOutputs(0x30);
        QCOMPARE(vk7248_writeGroup(m_vi, 5, 0x81), VI_SUCCESS);
        ViInt16 v = 0;
        QCOMPARE(vk7248_readGroup(m_vi, 5, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(0x81));
        // Group 6 is now an output too: its lines show its own latch, not the cable.
        QCOMPARE(vk7248_readGroup(m_vi, 6, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(0));
        // Group 6 back to input: now it reads the cable, i.e. the 0x81 that group 5 still drives.
        setOutputs(0x10);
        QCOMPARE(vk7248_readGroup(m_vi, 6, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(0x81));
    }

    void writeInputGroupIsAnError()
    {
        // Group 3 is an input after the reset at open, so the write is refused before it reaches
        // the latch.
        ViStatus st = vk7248_writeGroup(m_vi, 3, 0x11);
        QCOMPARE(st, vk7248_ERROR_GROUP_NOT_OUTPUT);
        QVERIFY(errorText(st).find("input") != std::string::npos);
        ViInt16 v = 0;
        // Only now is group 3 made an output, so the read returns its latch rather than the
        // walking-zero stimulus.
        setOutputs(0x04);
        QCOMPARE(vk7248_readGroup(m_vi, 3, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(0)); // the refused write left nothing behind
    }

    void groupIoBadArguments_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("status");
        // Groups are 1 to 6 and values are byte values 0 to 255; anything outside is refused with
        // the status of its row.
        QTest::newRow("group 0") << 0 << 1 << int(vk7248_ERROR_INVALID_GROUP);
        QTest::newRow("group 7") << 7 << 1 << int(vk7248_ERROR_INVALID_GROUP);
        QTest::newRow("group 65535") << 65535 << 1 << int(vk7248_ERROR_INVALID_GROUP);
        QTest::newRow("value 256") << 1 << 256 << int(vk7248_ERROR_INVALID_PARAMETER);
        QTest::newRow("value -1") << 1 << -1 << int(vk7248_ERROR_INVALID_PARAMETER);
    }
    void groupIoBadArguments()
    {
        QFETCH(int, group);
        QFETCH(int, value);
        QFETCH(int, status);
        // All groups outputs, so the write fails on its argument and not on direction.
        setOutputs(0x3F);
        QCOMPARE(int(vk7248_writeGroup(m_vi, ViUInt16(group), ViInt16(value))), status);
        ViInt16 v = 0;
        // A read takes no value, so only the group rows are checked on read too.
        if (status == vk7248_ERROR_INVALID_GROUP)
            QCOMPARE(int(vk7248_readGroup(m_vi, ViUInt16(group), &v)), status);
        // Group 1 is valid here, so only the null result pointer causes the error.
        QCOMPARE(vk7248_readGroup(m_vi, 1, nullptr), vk7248_ERROR_NULL_POINTER);
    }

    // ---- acquisition ----

    void acquisitionArgumentChecks_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("clock");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("status");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Mask bits 0 to 5 are groups 1 to 6; an empty mask, bit 6 (group 7) or -1 (every bit set)
        // are all refused.
        QTest::newRow("no group") << 0 << 1 << kRate << int(vk7248_ERROR_INVALID_GROUP);
        QTest::newRow("group 7 bit") << 0x40 << 1 << kRate << int(vk7248_ERROR_INVALID_GROUP);
        QTest::newRow("negative mask") << -1 << 1 << kRate << int(vk7248_ERROR_INVALID_GROUP);
        // Clock sources run from 1 to 10.
        QTest::newRow("clock 0") << 1 << 0 << kRate << int(vk7248_ERROR_INVALID_CLOCK);
        QTest::newRow("clock 11") << 1 << 11 << kRate << int(vk7248_ERROR_INVALID_CLOCK);
        // With clock 1 the rate is checked: 0.5 is below the range, 1e6 above it, and NaN and
        // infinity are refused outright.
        QTest::newRow("rate too low") << 1 << 1 << 0.5 << int(vk7248_ERROR_INVALID_RATE);
        QTest::newRow("rate too high") << 1 << 1 << 1.0e6 << int(vk7248_ERROR_INVALID_RATE);
        QTest::newRow("rate NaN") << 1 << 1 << nan << int(vk7248_ERROR_INVALID_RATE);
        QTest::newRow("rate infinite") << 1 << 1 << HUGE_VAL << int(vk7248_ERROR_INVALID_RATE);
        // 833333.333 scans/s is accepted as the highest allowed rate.
        QTest::newRow("panel's top rate") << 1 << 1 << 833.333333 * 1000.0 << int(VI_SUCCESS);
        // With clock 10 the rate argument is not checked, so even NaN passes.
        QTest::newRow("external clock ignores rate") << 0x3F << 10 << nan << int(VI_SUCCESS);
    }
    void acquisitionArgumentChecks()
    {
        QFETCH(int, groups);
        QFETCH(int, clock);
        QFETCH(double, rate);
        QFETCH(int, status);
        QCOMPARE(int(vk7248_startPatternAcq(m_vi, ViInt16(groups), ViUInt16(clock), rate)), status);
        ViInt16 state = 0, level = 0;
        ViInt32 scans = 0;
        check(state, level, scans);
        // A refused start leaves the card idle; an accepted one is armed until its clock ticks.
        QCOMPARE(state, ViInt16(status == VI_SUCCESS ? vk7248_STATE_ARMED : vk7248_STATE_IDLE));
    }

    // Groups 1, 2 and 4 use two FIFO words per scan; the read-back holds three
    // words per scan, ascending groups, each the stimulus at its scan time.
    void acquisitionReadsBackTheStimulus()
    {
        // Mask 0x0B is groups 1, 2 and 4, which touch two pairs of groups, hence two FIFO words
        // per scan.
        QCOMPARE(vk7248_startPatternAcq(m_vi, 0x0B, vk7248_CLK_INTERNAL, kRate), VI_SUCCESS);
        ViInt16 state = 0, level = 0;
        ViInt32 scans = -1;
        // The first scan falls one period after the start, so at 5 us nothing has been taken and
        // the run is still armed.
        bench().advanceClock(5 * kUs);
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_ARMED));
        QCOMPARE(scans, 0);

        // Now 100 us after the start: scans at 10, 20, ..., 100 us, ten in all.
        bench().advanceClock(95 * kUs);
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_POST_TRIG));
        QCOMPARE(scans, 10);
        QCOMPARE(level, ViInt16(2)); // 20 of 64 words

        // Filled with 0xFFFF so a write past the 30 values expected (10 scans times three groups)
        // would show at buf[30].
        std::vector<ViUInt16> buf(64, 0xFFFF);
        ViInt32 read = 0;
        QCOMPARE(vk7248_readAsyncIO(m_vi, 10, 1, &read, buf.data()), VI_SUCCESS);
        QCOMPARE(read, 10);
        for (int k = 0; k < 10; ++k) {
            // Scan k was taken at kStart + (k + 1) periods; for k = 0 that is step 101, giving
            // counter 101, walking one 1 << 5 = 32 and, as 101 is odd, alternating 34.
            int64_t t = kStart + (k + 1) * kPeriod;
            int step = int(t / kPeriod);
            QCOMPARE(int(buf[size_t(3 * k)]), counterAt(t));
            QCOMPARE(int(buf[size_t(3 * k + 1)]), 1 << (step % 8));
            QCOMPARE(int(buf[size_t(3 * k + 2)]), step % 2 ? 34 : 17);
        }
        QCOMPARE(buf[30], ViUInt16(0xFFFF)); // nothing written past the scans read
        check(state, level, scans);
        // Reading empties the FIFO but the scan count stays at 10: it counts scans taken, not
        // scans still unread.
        QCOMPARE(level, ViInt16(0));
        QCOMPARE(scans, 10);
    }

    // A loopback records what the other group drove at each scan's own time.
    void acquisitionSeesOutputChangesAtTheirTime()
    {
        // Group 5 drives 1 and group 6 (mask 0x20) loops it back; the output is changed to 2 at 25
        // us.
        setOutputs(0x10);
        QCOMPARE(vk7248_writeGroup(m_vi, 5, 1), VI_SUCCESS);
        QCOMPARE(vk7248_startPatternAcq(m_vi, 0x20, vk7248_CLK_INTERNAL, kRate), VI_SUCCESS);
        bench().advanceClock(25 * kUs);
        QCOMPARE(vk7248_writeGroup(m_vi, 5, 2), VI_SUCCESS);
        bench().advanceClock(25 * kUs);
        ViUInt16 buf[8] = {};
        ViInt32 read = 0;
        // Asks for 8 scans but only 5 exist after 50 us; scans at 10 and 20 us saw 1, those at 30,
        // 40 and 50 us saw 2.
        QCOMPARE(vk7248_readAsyncIO(m_vi, 8, 1, &read, buf), VI_SUCCESS);
        QCOMPARE(read, 5);
        QCOMPARE(QVector<ViUInt16>(buf, buf + 5), QVector<ViUInt16>({1, 1, 2, 2, 2}));
    }

    void acquisitionEndsWhenFifoIsFull_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("capacity");
        // One FIFO word per touched pair and scan: one pair fills 64 scans; two pairs 64 / 2 = 32;
        // three pairs 64 / 3 = 21, rounded down.
        QTest::newRow("one pair, one group") << 0x01 << 64;
        QTest::newRow("one pair, both groups") << 0x03 << 64;
        QTest::newRow("two pairs") << 0x05 << 32;
        QTest::newRow("three pairs") << 0x3F << 21;
    }
    void acquisitionEndsWhenFifoIsFull()
    {
        QFETCH(int, groups);
        QFETCH(int, capacity);
        QCOMPARE(vk7248_startPatternAcq(m_vi, ViInt16(groups), vk7248_CLK_INTERNAL, kRate),
                 VI_SUCCESS);
        // 10 ms is 1000 periods, far more than needed to fill the FIFO, so the run has ended when
        // it filled.
        bench().advanceClock(10 * kMs);
        ViInt16 state = 0, level = 0;
        ViInt32 scans = 0;
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        QCOMPARE(scans, capacity);
        // Full counts as the top quarter: 21 scans of three words are 63 words, still level 4.
        QCOMPARE(level, ViInt16(4));

        // Read-back width is one value per group, not per FIFO word, so the buffer holds 200 scans
        // of n values.
        int n = qPopulationCount(quint8(groups));
        std::vector<ViUInt16> buf(size_t(200 * n));
        ViInt32 read = 0;
        QCOMPARE(vk7248_readAsyncIO(m_vi, 200, 1, &read, buf.data()), VI_SUCCESS);
        QCOMPARE(read, capacity);
        // The last scan in the FIFO is the one that filled it, not a later one.
        QCOMPARE(int(buf[size_t((capacity - 1) * n)]), counterAt(kStart + capacity * kPeriod));
    }

    void readAsyncIOInPieces()
    {
        // Ten scans are taken and the run is stopped; the FIFO can still be read afterwards.
        QCOMPARE(vk7248_startPatternAcq(m_vi, 0x01, vk7248_CLK_INTERNAL, kRate), VI_SUCCESS);
        bench().advanceClock(100 * kUs);
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        ViUInt16 buf[16] = {};
        ViInt32 read = 0;
        QCOMPARE(vk7248_readAsyncIO(m_vi, 3, 1, &read, buf), VI_SUCCESS);
        QCOMPARE(read, 3);
        // Asks for 16 but only the 7 scans left after the first 3 are returned, continuing the
        // same sequence.
        QCOMPARE(vk7248_readAsyncIO(m_vi, 16, 1, &read, buf + 3), VI_SUCCESS);
        QCOMPARE(read, 7);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(int(buf[k]), counterAt(kStart + (k + 1) * kPeriod));
        // The stopped run has nothing left, so a further read returns 0 scans with success.
        QCOMPARE(vk7248_readAsyncIO(m_vi, 16, 1, &read, buf), VI_SUCCESS);
        QCOMPARE(read, 0);
    }

    void readAsyncIOBadArguments()
    {
        ViUInt16 buf[4];
        // Preset to 7 so the test sees that a read without a run sets the count to 0.
        ViInt32 read = 7;
        QCOMPARE(vk7248_readAsyncIO(m_vi, 4, 1, &read, buf), vk7248_ERROR_NO_RUN);
        QCOMPARE(read, 0);
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_INTERNAL, kRate), VI_SUCCESS);
        // A third argument of 0 is refused; every other call here passes 1.
        QCOMPARE(vk7248_readAsyncIO(m_vi, 4, 0, &read, buf), vk7248_ERROR_INVALID_PARAMETER);
        QCOMPARE(vk7248_readAsyncIO(m_vi, -1, 1, &read, buf), vk7248_ERROR_INVALID_SCANS);
        QCOMPARE(vk7248_readAsyncIO(m_vi, 4, 1, nullptr, buf), vk7248_ERROR_NULL_POINTER);
        QCOMPARE(vk7248_readAsyncIO(m_vi, 4, 1, &read, nullptr), vk7248_ERROR_NULL_POINTER);
    }

    void externalClockWithoutRateStaysArmed()
    {
        // The motherboard clock never ticks on this bench, so after a second the run is still
        // armed with no scan, whatever rate is passed.
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_MOTHERBOARD, kRate), VI_SUCCESS);
        bench().advanceClock(1000 * kMs);
        ViInt16 state = 0, level = 0;
        ViInt32 scans = -1;
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_ARMED));
        QCOMPARE(scans, 0);
        // Stopping an armed run ends it with zero scans.
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        QCOMPARE(scans, 0);
    }

    void externalClockRunsAtTheBenchRate()
    {
        // Source 3 (channel 1) ticks at 1 kHz on this bench, whatever rate is asked.
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_CHANNEL1, 500000.0), VI_SUCCESS);
        // At 1 kHz the ticks fall at 1, 2, ..., 10 ms; the extra 500 us is before the eleventh, so
        // exactly ten scans.
        bench().advanceClock(10 * kMs + 500 * kUs);
        ViInt16 state = 0, level = 0;
        ViInt32 scans = 0;
        check(state, level, scans);
        QCOMPARE(scans, 10);
        // After this call the motherboard clock ticks at 2 kHz, so the 5 ms below give ten scans.
        QVERIFY(bench().setExternalClockRate(kCarrier, 1, 2, 2000.0));
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_MOTHERBOARD, 0.0), VI_SUCCESS);
        bench().advanceClock(5 * kMs);
        check(state, level, scans);
        // Ten, not twenty: a new start counts its scans from zero.
        QCOMPARE(scans, 10);
    }

    void oneRunAtATime()
    {
        // An armed run that never ticks is still an active run, so both kinds of start are
        // refused.
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_MOTHERBOARD, 0.0), VI_SUCCESS);
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_INTERNAL, kRate),
                 vk7248_ERROR_RUN_ACTIVE);
        // Group 1 stays an input, so this call does not touch the running group and succeeds.
        setOutputs(0x00);
        const ViUInt16 pattern[1] = {1};
        // Group 1 is not an output, yet the status is RUN_ACTIVE: the running check comes before
        // the direction check.
        QCOMPARE(vk7248_startPatternGen(m_vi, 1, vk7248_CLK_INTERNAL, kRate, 1, pattern),
                 vk7248_ERROR_RUN_ACTIVE);
        // The groups of a run keep their direction while it lasts.
        QCOMPARE(vk7248_setGroupsDirection(m_vi, 1, 0, 0, 0, 0, 0), vk7248_ERROR_RUN_ACTIVE);
        // Group 2 is outside the run, so its direction can still change while group 1 is held.
        QCOMPARE(vk7248_setGroupsDirection(m_vi, 0, 1, 0, 0, 0, 0), VI_SUCCESS);
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_INTERNAL, kRate), VI_SUCCESS);
    }

    // The panel's way out of a run that never started: a stop always ends in "End".
    void stopWithoutRunEnds()
    {
        // Stopping with no run still moves the state to End.
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        ViInt16 state = 0;
        QCOMPARE(vk7248_checkAsyncIO(m_vi, &state, nullptr, nullptr), VI_SUCCESS);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        // Stop takes 0 here and a 3 is refused.
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 3), vk7248_ERROR_INVALID_PARAMETER);
        QCOMPARE(vk7248_checkAsyncIO(m_vi, nullptr, nullptr, nullptr), vk7248_ERROR_NULL_POINTER);
    }

    void closeStopsTheRun()
    {
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_INTERNAL, kRate), VI_SUCCESS);
        // Closing while armed must stop the run: reopened without reset 50 us later it shows End
        // and 0 scans, where a run left going would have taken five.
        QCOMPARE(vk7248_close(m_vi), VI_SUCCESS);
        bench().advanceClock(50 * kUs);
        m_vi = open(kCarrier, 1, 0);
        ViInt16 state = 0;
        ViInt32 scans = -1;
        QCOMPARE(vk7248_checkAsyncIO(m_vi, &state, nullptr, &scans), VI_SUCCESS);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        QCOMPARE(scans, 0);
    }

    // ---- generation ----

    void generationPlaysThePattern()
    {
        // Groups 2 and 5 lie in pairs 1 and 3, so each scan takes two FIFO words, written group 2
        // first, then group 5.
        setOutputs(0x12); // groups 2 and 5: two FIFO words per scan
        std::vector<ViUInt16> pattern;
        // Scan i drives 1 << i on group 2 and i on group 5.
        for (int i = 0; i < 8; ++i) {
            pattern.push_back(ViUInt16(1 << i));
            pattern.push_back(ViUInt16(i));
        }
        QCOMPARE(vk7248_startPatternGen(m_vi, 0x12, vk7248_CLK_INTERNAL, kRate, 8, pattern.data()),
                 VI_SUCCESS);
        ViInt16 state = 0, level = 0;
        ViInt32 scans = -1;
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_ARMED));
        // Eight scans of two words are 16 words of 64, the first quarter.
        QCOMPARE(level, ViInt16(1)); // 16 of 64 words
        // Scans at 10, 20, 30 and 40 us have been played by 45 us.
        bench().advanceClock(45 * kUs);
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_POST_TRIG));
        QCOMPARE(scans, 4);
        ViInt16 v = 0;
        // Scan index 3 drives 1 << 3 on group 2 and holds it until the next scan.
        QCOMPARE(vk7248_readGroup(m_vi, 2, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(0x08)); // driving scan 3 now
        bench().advanceClock(1 * kMs);
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        QCOMPARE(level, ViInt16(0));
        QCOMPARE(scans, 8);
        QCOMPARE(bench().recordedOutput(kCarrier, 1, 2),
                 std::vector<uint8_t>({1, 2, 4, 8, 16, 32, 64, 128}));
        QCOMPARE(bench().recordedOutput(kCarrier, 1, 5),
                 std::vector<uint8_t>({0, 1, 2, 3, 4, 5, 6, 7}));
        // Group 1 was not part of the run, so nothing was recorded for it.
        QVERIFY(bench().recordedOutput(kCarrier, 1, 1).empty());
        QCOMPARE(vk7248_readGroup(m_vi, 5, &v), VI_SUCCESS);
        QCOMPARE(v, ViInt16(7)); // the outputs hold the last scan
    }

    void generationArgumentChecks_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("clock");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("scans");
        QTest::addColumn<bool>("buffer");
        QTest::addColumn<int>("status");
        // setOutputs(0x03) below makes groups 1 and 2 outputs, so only masks within 0x03 pass the
        // direction check.
        QTest::newRow("no group") << 0 << 1 << kRate << 4 << true
                                  << int(vk7248_ERROR_INVALID_GROUP);
        QTest::newRow("group 7") << 0x41 << 1 << kRate << 4 << true
                                 << int(vk7248_ERROR_INVALID_GROUP);
        QTest::newRow("clock 11") << 1 << 11 << kRate << 4 << true
                                  << int(vk7248_ERROR_INVALID_CLOCK);
        QTest::newRow("rate 0") << 1 << 1 << 0.0 << 4 << true << int(vk7248_ERROR_INVALID_RATE);
        QTest::newRow("null buffer")
            << 1 << 1 << kRate << 4 << false << int(vk7248_ERROR_NULL_POINTER);
        // Mask 0x05 includes group 3, an input.
        QTest::newRow("input group")
            << 0x05 << 1 << kRate << 4 << true << int(vk7248_ERROR_GROUP_NOT_OUTPUT);
        QTest::newRow("no scans") << 1 << 1 << kRate << 0 << true
                                  << int(vk7248_ERROR_INVALID_SCANS);
        QTest::newRow("negative scans")
            << 1 << 1 << kRate << -5 << true << int(vk7248_ERROR_INVALID_SCANS);
        // One pair gives 64 scans in the FIFO, so 64 is the largest pattern accepted and 65 is
        // refused.
        QTest::newRow("more than the FIFO")
            << 0x03 << 1 << kRate << 65 << true << int(vk7248_ERROR_INVALID_SCANS);
        QTest::newRow("exactly the FIFO") << 0x03 << 1 << kRate << 64 << true << int(VI_SUCCESS);
    }
    void generationArgumentChecks()
    {
        QFETCH(int, mask);
        QFETCH(int, clock);
        QFETCH(double, rate);
        QFETCH(int, scans);
        QFETCH(bool, buffer);
        QFETCH(int, status);
        setOutputs(0x03);
        // 256 words are more than any row's scans times words per scan, so the pattern buffer is
        // never the limit.
        std::vector<ViUInt16> pattern(256, 0x55);
        QCOMPARE(int(vk7248_startPatternGen(m_vi, ViUInt16(mask), ViUInt16(clock), rate, scans,
                                            buffer ? pattern.data() : nullptr)),
                 status);
    }

    // The panel's infinite mode: whenever the level is below 3 the whole pattern
    // is written again.  The card then drives the pattern over and over.
    void infiniteGenerationWithRefills()
    {
        // Ten-scan pattern, one word per scan; each pass advances 37 us, i.e. 3.7 scans.
        setOutputs(0x01);
        const std::vector<ViUInt16> pattern = {0x11, 0x22, 0x33, 0x44, 0x55,
                                               0x66, 0x77, 0x88, 0x99, 0xAA};
        const ViInt32 L = ViInt32(pattern.size());
        QCOMPARE(vk7248_startPatternGen(m_vi, 1, vk7248_CLK_INTERNAL, kRate, L, pattern.data()),
                 VI_SUCCESS);
        int writes = 0;
        for (int pass = 0; pass < 200; ++pass) {
            ViInt16 state = 0, level = 0;
            ViInt32 scans = 0;
            check(state, level, scans);
            QVERIFY2(state != vk7248_STATE_END, "underrun in a refilled run");
            // Level below 3 means at most 32 words queued, so the 10 words always fit and the
            // write does not wait.
            if (level < 3) {
                QCOMPARE(vk7248_writeAsyncIO(m_vi, L, nullptr, pattern.data()), VI_SUCCESS);
                ++writes;
            }
            bench().advanceClock(37 * kUs);
        }
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        std::vector<uint8_t> out = bench().recordedOutput(kCarrier, 1, 1);
        // 200 passes of 37 us are 7400 us, which at 10 us per scan is 740 scans played.
        QCOMPARE(out.size(), size_t(200 * 37 / 10));
        // The initial load plus one whole pattern per refill bound what could have been played.
        QVERIFY(out.size() <= size_t(L * (writes + 1)));
        // Every scan i drives pattern[i % 10], so the refills followed each other with no gap or
        // repeat.
        for (size_t i = 0; i < out.size(); ++i)
            QCOMPARE(int(out[i]), int(pattern[i % size_t(L)]));
        // Preset to 9 so the test sees that the stop emptied the FIFO.
        ViInt16 state = 0, level = 9;
        QCOMPARE(vk7248_checkAsyncIO(m_vi, &state, &level, nullptr), VI_SUCCESS);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        QCOMPARE(level, ViInt16(0));
    }

    void fifoLevelByQuarters_data()
    {
        QTest::addColumn<int>("scans");
        QTest::addColumn<int>("level");
        // The level is words / 16 rounded up: 1 to 16 words give 1, 17 to 32 give 2, 33 to 48 give
        // 3, 49 to 64 give 4.
        QTest::newRow("1 of 64") << 1 << 1;
        QTest::newRow("16 of 64") << 16 << 1;
        QTest::newRow("17 of 64") << 17 << 2;
        QTest::newRow("32 of 64") << 32 << 2;
        QTest::newRow("33 of 64") << 33 << 3;
        QTest::newRow("48 of 64") << 48 << 3;
        QTest::newRow("49 of 64") << 49 << 4;
        QTest::newRow("64 of 64") << 64 << 4;
    }
    void fifoLevelByQuarters()
    {
        QFETCH(int, scans);
        QFETCH(int, level);
        setOutputs(0x01);
        std::vector<ViUInt16> pattern(size_t(scans), 1);
        // The motherboard clock never ticks here, so the FIFO stays exactly as loaded.
        QCOMPARE(
            vk7248_startPatternGen(m_vi, 1, vk7248_CLK_MOTHERBOARD, 0.0, scans, pattern.data()),
            VI_SUCCESS);
        ViInt16 state = 0, l = 0;
        QCOMPARE(vk7248_checkAsyncIO(m_vi, &state, &l, nullptr), VI_SUCCESS);
        QCOMPARE(int(l), level);
    }

    void underrunEndsTheRun()
    {
        setOutputs(0x01);
        const ViUInt16 pattern[4] = {1, 2, 3, 4};
        QCOMPARE(vk7248_startPatternGen(m_vi, 1, vk7248_CLK_INTERNAL, kRate, 4, pattern),
                 VI_SUCCESS);
        // Scans at 10, 20, 30 and 40 us play all four words, so the FIFO has run dry.
        bench().advanceClock(40 * kUs);
        ViInt16 state = 0, level = 9;
        ViInt32 scans = 0;
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        QCOMPARE(level, ViInt16(0));
        QCOMPARE(scans, 4);
        // Too late to refill: nothing is taken.
        ViInt32 written = -1;
        QCOMPARE(vk7248_writeAsyncIO(m_vi, 4, &written, pattern), vk7248_ERROR_NO_RUN);
        QCOMPARE(written, 0);
    }

    void stopDropsWhatWasNotPlayed()
    {
        setOutputs(0x01);
        const ViUInt16 pattern[6] = {1, 2, 3, 4, 5, 6};
        QCOMPARE(vk7248_startPatternGen(m_vi, 1, vk7248_CLK_INTERNAL, kRate, 6, pattern),
                 VI_SUCCESS);
        // Scans at 10 and 20 us have played 1 and 2; the stop drops the four still queued.
        bench().advanceClock(25 * kUs);
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        // Another millisecond shows nothing else is played after the stop.
        bench().advanceClock(1 * kMs);
        ViInt16 state = 0, level = 9;
        ViInt32 scans = 0;
        check(state, level, scans);
        QCOMPARE(state, ViInt16(vk7248_STATE_END));
        QCOMPARE(level, ViInt16(0));
        QCOMPARE(scans, 2);
        QCOMPARE(bench().recordedOutput(kCarrier, 1, 1), std::vector<uint8_t>({1, 2}));
    }

    // A block that does not fit waits, on the bench clock, exactly until the
    // card has played enough scans.
    void writeWaitsWhileTheCardDrains()
    {
        setOutputs(0x01);
        // 40 words are queued in a 64-word FIFO, leaving 24 free; the second block of 40 needs 16
        // more.
        std::vector<ViUInt16> first(40, 0x0F), second(40, 0xF0);
        QCOMPARE(vk7248_startPatternGen(m_vi, 1, vk7248_CLK_INTERNAL, kRate, 40, first.data()),
                 VI_SUCCESS);
        int64_t t0 = bench().now();
        ViInt32 written = 0;
        QCOMPARE(vk7248_writeAsyncIO(m_vi, 40, &written, second.data()), VI_SUCCESS);
        QCOMPARE(written, 40);
        // 16 scans of 10 us each are 160 us on the bench clock, consumed by the blocking write.
        QCOMPARE(bench().now() - t0, 16 * kPeriod); // 16 scans had to make room
        bench().advanceClock(1 * kMs);
        std::vector<uint8_t> out = bench().recordedOutput(kCarrier, 1, 1);
        // Both blocks are played in order: 0x0F up to index 39, 0xF0 from index 40.
        QCOMPARE(out.size(), size_t(80));
        QCOMPARE(int(out[39]), 0x0F);
        QCOMPARE(int(out[40]), 0xF0);
    }

    void writeTimesOutWithoutWritingAnything_data()
    {
        QTest::addColumn<int>("clock");
        QTest::addColumn<int>("block");
        // Clock 1 with a 64-word block; clock 2 never ticks here, so 30 words cannot fit in the 24
        // left free.
        QTest::newRow("whole FIFO never frees while running") << 1 << 64;
        QTest::newRow("external clock never ticks") << 2 << 30;
    }
    void writeTimesOutWithoutWritingAnything()
    {
        QFETCH(int, clock);
        QFETCH(int, block);
        setOutputs(0x01);
        std::vector<ViUInt16> first(40, 0x0F), late(size_t(block), 0xEE);
        QCOMPARE(vk7248_startPatternGen(m_vi, 1, ViUInt16(clock), kRate, 40, first.data()),
                 VI_SUCCESS);
        int64_t t0 = bench().now();
        ViInt32 written = -1;
        // The write either takes the whole block or nothing: on timeout written is 0.
        QCOMPARE(vk7248_writeAsyncIO(m_vi, block, &written, late.data()),
                 vk7248_ERROR_FIFO_TIMEOUT);
        QCOMPARE(written, 0);
        // 100 ms is writeTimeoutMs from kBench.
        QCOMPARE(bench().now() - t0, 100 * kMs); // the bound, on the bench clock
        bench().advanceClock(10 * kMs);
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        // None of the refused block was queued, so only the first pattern's value ever reaches the
        // outputs.
        for (uint8_t v : bench().recordedOutput(kCarrier, 1, 1))
            QCOMPARE(int(v), 0x0F);
    }

    void writeAsyncIOBadArguments()
    {
        const ViUInt16 pattern[4] = {1, 2, 3, 4};
        // No run at all, then an acquisition run: writes are taken only by a generation run.
        QCOMPARE(vk7248_writeAsyncIO(m_vi, 4, nullptr, pattern), vk7248_ERROR_NO_RUN);
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_MOTHERBOARD, 0.0), VI_SUCCESS);
        QCOMPARE(vk7248_writeAsyncIO(m_vi, 4, nullptr, pattern), vk7248_ERROR_NO_RUN);
        QCOMPARE(vk7248_stopAsyncIO(m_vi, 0), VI_SUCCESS);
        setOutputs(0x01);
        QCOMPARE(vk7248_startPatternGen(m_vi, 1, vk7248_CLK_MOTHERBOARD, 0.0, 4, pattern),
                 VI_SUCCESS);
        QCOMPARE(vk7248_writeAsyncIO(m_vi, 4, nullptr, nullptr), vk7248_ERROR_NULL_POINTER);
        // Scans must be 1 to 64 for one group of one pair.
        QCOMPARE(vk7248_writeAsyncIO(m_vi, 0, nullptr, pattern), vk7248_ERROR_INVALID_SCANS);
        QCOMPARE(vk7248_writeAsyncIO(m_vi, 65, nullptr, pattern), vk7248_ERROR_INVALID_SCANS);
    }

    // ---- identity ----

    void identity()
    {
        ViUInt32 serial = 0;
        ViChar subtype[vk7248_SUBTYPE_BUFLEN] = {};
        // Serial and subtype come from card 1's entry in kBench.
        QCOMPARE(vk7248_readSerialNo(m_vi, &serial, subtype), VI_SUCCESS);
        QCOMPARE(serial, ViUInt32(0x12345678));
        QCOMPARE(QByteArray(subtype), QByteArray("AB"));
        QCOMPARE(vk7248_readSerialNo(m_vi, nullptr, subtype), vk7248_ERROR_NULL_POINTER);

        ViChar drv[vk7248_DRIVER_REVISION_BUFLEN] = {}, ins[vk7248_INSTR_REVISION_BUFLEN] = {};
        QCOMPARE(vk7248_revision_query(0, drv, nullptr), VI_SUCCESS);
        QVERIFY(drv[0] != '\0');
        QCOMPARE(vk7248_revision_query(m_vi, nullptr, ins), VI_SUCCESS);
        QCOMPARE(QByteArray(ins), QByteArray("1.2.3.4"));
        QCOMPARE(vk7248_revision_query(0, drv, ins), vk7248_ERROR_INVALID_SESSION);
        // At least one of the two buffers is required.
        QCOMPARE(vk7248_revision_query(m_vi, nullptr, nullptr), vk7248_ERROR_NULL_POINTER);
    }

    void fifoSizeAsSigned16_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("override");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("expected");
        // Position 1 reports 64; position 4 reports 32768, which does not fit a signed 16-bit
        // value and comes back as -32768.
        QTest::newRow("64 words") << 1 << false << 0 << 64;
        QTest::newRow("32768 words wrap") << 4 << false << 0 << -32768;
        // With the override the card reports the given number instead; the driver passes it on,
        // wrapped to 16 bits, and does not refuse 0 or negatives.
        QTest::newRow("reports 0") << 1 << true << 0 << 0;
        QTest::newRow("reports negative") << 1 << true << -5 << -5;
        QTest::newRow("reports 32768") << 1 << true << 32768 << -32768;
        QTest::newRow("reports 16384") << 1 << true << 16384 << 16384;
    }
    void fifoSizeAsSigned16()
    {
        QFETCH(int, position);
        QFETCH(bool, override);
        QFETCH(int, reported);
        QFETCH(int, expected);
        if (override)
            QVERIFY(bench().setReportedFifoSize(kCarrier, position, reported));
        // Position 1 is m_vi itself; any other position needs its own session, closed at the end.
        ViSession vi = position == 1 ? m_vi : open(kCarrier, ViUInt16(position));
        ViInt16 size = 1;
        QCOMPARE(vk7248_getFifoSize(vi, &size), VI_SUCCESS);
        QCOMPARE(int(size), expected);
        QCOMPARE(vk7248_getFifoSize(vi, nullptr), vk7248_ERROR_NULL_POINTER);
        if (vi != m_vi)
            vk7248_close(vi);
    }

    // A wrong FIFO report does not change the FIFO the runs use.
    void reportedFifoSizeLeavesTheFifo()
    {
        // The card reports 0, yet the acquisition still fills its real 64 words.
        QVERIFY(bench().setReportedFifoSize(kCarrier, 1, 0));
        QCOMPARE(vk7248_startPatternAcq(m_vi, 1, vk7248_CLK_INTERNAL, kRate), VI_SUCCESS);
        bench().advanceClock(10 * kMs);
        ViInt16 state = 0, level = 0;
        ViInt32 scans = 0;
        check(state, level, scans);
        QCOMPARE(scans, 64);
    }

    // ---- statuses ----

    void everyStatusHasItsOwnText()
    {
        std::set<std::string> texts;
        // Walks the contiguous range of driver errors from NOT_A_CARD to NOT_A_CARRIER; each text
        // must be real, and must equal what the shared vk5927 text function gives for the same
        // status.
        for (ViStatus s = vk7248_ERROR_NOT_A_CARD; s <= vk7248_ERROR_NOT_A_CARRIER; ++s) {
            std::string t = errorText(s);
            QVERIFY2(!t.empty() && t.find("Unknown") == std::string::npos, t.c_str());
            texts.insert(t);
            ViChar common[VK5927_STATUS_BUFLEN] = {};
            QCOMPARE(vk5927_statusText(s, common), VI_SUCCESS);
            QCOMPARE(std::string(common), t);
        }
        // The set equals the range's length only if every status in it has a different text.
        QCOMPARE(texts.size(), size_t(vk7248_ERROR_NOT_A_CARRIER - vk7248_ERROR_NOT_A_CARD + 1));
        // A driver warning, a VISA status and a carrier-library status must also be known.
        QVERIFY(errorText(vk7248_WARN_NSUP_ID_QUERY).find("Unknown") == std::string::npos);
        QVERIFY(errorText(VI_ERROR_TMO).find("Unknown") == std::string::npos);
        QVERIFY(errorText(VK5927_ERROR_NOT_A_CARRIER).find("Unknown") == std::string::npos);
    }

    void unknownStatusIsDescribedWithItsNumber()
    {
        // A status no table knows: its text must say Unknown and give the number in hex and as
        // signed decimal.
        std::string t = errorText(ViStatus(0xBFFC0899));
        QVERIFY2(t.find("Unknown") != std::string::npos, t.c_str());
        QVERIFY2(t.find("BFFC0899") != std::string::npos, t.c_str());
        QVERIFY2(t.find(std::to_string(int32_t(0xBFFC0899))) != std::string::npos, t.c_str());
        // Status 0 is fine, so only the null buffer is refused.
        QCOMPARE(vk7248_error_message(0, 0, nullptr), vk7248_ERROR_NULL_POINTER);
    }

    // ---- bad sessions and injected faults, for every call ----

    void everyCallChecksTheSession_data()
    {
        // One row per call that takes a session, each made through callByName.
        QTest::addColumn<QString>("call");
        for (const char *c :
             {"vk7248_close", "vk7248_reset", "vk7248_readSerialNo", "vk7248_getFifoSize",
              "vk7248_getGroupsDirection", "vk7248_setGroupsDirection", "vk7248_readGroup",
              "vk7248_writeGroup", "vk7248_startPatternAcq", "vk7248_startPatternGen",
              "vk7248_checkAsyncIO", "vk7248_readAsyncIO", "vk7248_writeAsyncIO",
              "vk7248_stopAsyncIO"})
            QTest::newRow(c) << QString(c);
    }
    void everyCallChecksTheSession()
    {
        QFETCH(QString, call);
        ViSession rm = 0, instr = 0;
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        QCOMPARE(viOpen(rm, kCarrier, 0, 0, &instr), VI_SUCCESS);
        // A zero handle, a handle never issued, the VISA resource manager and a raw VISA session
        // on the carrier: none of them is a driver session.
        for (ViSession bad : {ViSession(0), ViSession(0x7FFFFFFF), rm, instr})
            QCOMPARE(callByName(call, bad), vk7248_ERROR_INVALID_SESSION);
        viClose(rm);
    }

    void everyCallTakesInjectedFaults_data() { everyCallChecksTheSession_data(); }
    void everyCallTakesInjectedFaults()
    {
        QFETCH(QString, call);
        const ViStatus injected = VI_ERROR_IO;
        // The next two calls of this name return the injected status; the third runs normally, and
        // may still fail for its own reasons, so it is only checked not to be the injected one.
        bench().failCall(call.toStdString(), injected, 2);
        QCOMPARE(callByName(call, m_vi), injected);
        QCOMPARE(callByName(call, m_vi), injected);
        QVERIFY(callByName(call, m_vi) != injected);
    }

    void faultsOnInitAndTexts()
    {
        // Count -1 keeps failing; the resource is named in another spelling than the one opened
        // below, and all three opens fail.
        bench().failCall("vk7248_init", VI_ERROR_TMO, -1, "TCPIP::10.1.1.5::INSTR");
        ViSession vi = 0;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(vk7248_init("TCPIP0::10.1.1.5::hislip0::INSTR", 1, 1, 1, &vi), VI_ERROR_TMO);
        QCOMPARE(vi, ViSession(0));
        // Only the named resource is faulted; the first carrier opens as usual.
        QCOMPARE(vk7248_init(kCarrier, 4, 1, 1, &vi), VI_SUCCESS); // other resources unaffected
        vk7248_close(vi);

        bench().failCall("vk7248_error_message", vk7248_ERROR_INVALID_PARAMETER);
        ViChar text[vk7248_ERROR_MESSAGE_BUFLEN] = {};
        QCOMPARE(vk7248_error_message(0, VI_ERROR_TMO, text), vk7248_ERROR_INVALID_PARAMETER);
        QCOMPARE(vk7248_error_message(0, VI_ERROR_TMO, text), VI_SUCCESS);
        bench().failCall("vk7248_revision_query", VI_ERROR_IO);
        QCOMPARE(vk7248_revision_query(0, text, nullptr), VI_ERROR_IO);
    }

    // A warning is returned by a call that did its work.
    void injectedWarningStillDoesTheCall()
    {
        // Injected as a warning, the status is returned but the read still runs.
        bench().failCall("vk7248_readGroup", vk7248_WARN_NSUP_ID_QUERY);
        bench().advanceClock(30 * kUs);
        ViInt16 v = -1;
        QCOMPARE(vk7248_readGroup(m_vi, 1, &v), vk7248_WARN_NSUP_ID_QUERY);
        // 30 us after kStart is step 103, the value read despite the warning.
        QCOMPARE(int(v), counterAt(bench().now()));
        bench().failCall("vk7248_init", vk7248_WARN_NSUP_ID_QUERY);
        ViSession vi = 0;
        // A warning from init still returns a usable session.
        QCOMPARE(vk7248_init(kCarrier, 4, 1, 1, &vi), vk7248_WARN_NSUP_ID_QUERY);
        QVERIFY(vi != 0);
        vk7248_close(vi);
    }

    // ---- one caller per session ----

    void overlappingCallsOnASessionAreCaught_data()
    {
        QTest::addColumn<QString>("held");   // the call in progress
        QTest::addColumn<QString>("second"); // the one that comes meanwhile
        QTest::addColumn<bool>("sameSession");
        QTest::newRow("a query while a query is out") << "vk7248_checkAsyncIO"
                                                      << "vk7248_checkAsyncIO" << true;
        QTest::newRow("a write while a query is out") << "vk7248_checkAsyncIO"
                                                      << "vk7248_writeAsyncIO" << true;
        QTest::newRow("a stop while a read is out") << "vk7248_readGroup"
                                                    << "vk7248_stopAsyncIO" << true;
        QTest::newRow("another session: allowed") << "vk7248_checkAsyncIO"
                                                  << "vk7248_checkAsyncIO" << false;
    }
    // Two calls at once on one driver session break the driver's contract,
    // whatever the bench's own lock does with them: the bench sees the
    // second while the first has not returned (its call time and a hold
    // included), counts it and names both. Calls on two sessions may
    // overlap.
    void overlappingCallsOnASessionAreCaught()
    {
        QFETCH(QString, held);
        QFETCH(QString, second);
        QFETCH(bool, sameSession);
        // Overlaps are counted instead of aborting the run; the old setting is put back before any
        // check below can end the test early.
        const bool aborts = bench().abortsOnOverlap();
        bench().setAbortOnOverlap(false);
        ViSession other = 0;
        // For the allowed case a second session on position 4 takes the second call.
        if (!sameSession)
            QCOMPARE(vk7248_init(kCarrier, 4, 1, 1, &other), VI_SUCCESS);
        const size_t before = bench().overlappingCalls();
        // The next call of this name is held inside the bench until released, so the second call
        // lands while it is still in progress.
        bench().holdNextCall(held.toStdString());
        std::thread first([&] { callByName(held, m_vi); });
        // Polls until the thread has entered the held call; without it the second call could come
        // first and no overlap would occur.
        QTRY_VERIFY(bench().callHeld());
        callByName(second, sameSession ? m_vi : other);
        bench().releaseHeldCall();
        first.join();
        const size_t after = bench().overlappingCalls();
        bench().setAbortOnOverlap(aborts);
        if (other)
            vk7248_close(other);
        // One overlap for a second call on the same session, none across sessions.
        QCOMPARE(after - before, size_t(sameSession ? 1 : 0));
        if (sameSession) {
            const std::string named = bench().lastOverlappingCall();
            QVERIFY2(named.find(second.toStdString()) != std::string::npos, named.c_str());
            QVERIFY2(named.find(held.toStdString()) != std::string::npos, named.c_str());
        }
    }

    // The calls on a session, in the order they were made.
    void recordsTheCallsInOrder()
    {
        // Only calls made while recording is on are listed, in call order.
        bench().recordCalls(true);
        ViInt16 v = 0;
        vk7248_readGroup(m_vi, 1, &v);
        vk7248_stopAsyncIO(m_vi, 0);
        const std::vector<std::string> calls = bench().recordedCalls();
        bench().recordCalls(false);
        QCOMPARE(calls, (std::vector<std::string>{"vk7248_readGroup", "vk7248_stopAsyncIO"}));
        // Turning recording off also clears the list.
        QVERIFY(bench().recordedCalls().empty());
    }

private:
    // Maps a call name to a call with fixed arguments that are valid on a good session, so the
    // status reflects the session or an injected fault; an unknown name aborts the test.
    static ViStatus callByName(const QString &call, ViSession vi)
    {
        // Static and shared by all calls; its first four words are the pattern for a generation
        // start, and reads may overwrite them.
        static ViUInt16 buffer[64] = {1, 2, 3, 4};
        ViInt16 a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        ViInt32 n = 0;
        ViUInt32 serial = 0;
        ViChar subtype[vk7248_SUBTYPE_BUFLEN];
        if (call == "vk7248_close")
            return vk7248_close(vi);
        if (call == "vk7248_reset")
            return vk7248_reset(vi);
        if (call == "vk7248_readSerialNo")
            return vk7248_readSerialNo(vi, &serial, subtype);
        if (call == "vk7248_getFifoSize")
            return vk7248_getFifoSize(vi, &a);
        if (call == "vk7248_getGroupsDirection")
            return vk7248_getGroupsDirection(vi, &a, &b, &c, &d, &e, &f);
        if (call == "vk7248_setGroupsDirection")
            return vk7248_setGroupsDirection(vi, 0, 0, 0, 0, 0, 0);
        if (call == "vk7248_readGroup")
            return vk7248_readGroup(vi, 1, &a);
        if (call == "vk7248_writeGroup")
            return vk7248_writeGroup(vi, 1, 1);
        // The motherboard clock never ticks on this bench, so a run started here stays armed and
        // takes no scan.
        if (call == "vk7248_startPatternAcq")
            return vk7248_startPatternAcq(vi, 1, vk7248_CLK_MOTHERBOARD, 0.0);
        if (call == "vk7248_startPatternGen")
            return vk7248_startPatternGen(vi, 1, vk7248_CLK_MOTHERBOARD, 0.0, 4, buffer);
        if (call == "vk7248_checkAsyncIO")
            return vk7248_checkAsyncIO(vi, &a, &b, &n);
        if (call == "vk7248_readAsyncIO")
            return vk7248_readAsyncIO(vi, 4, 1, &n, buffer);
        if (call == "vk7248_writeAsyncIO")
            return vk7248_writeAsyncIO(vi, 4, &n, buffer);
        if (call == "vk7248_stopAsyncIO")
            return vk7248_stopAsyncIO(vi, 0);
        qFatal("no such call %s", qPrintable(call));
        // qFatal does not return; this only satisfies the function's return type.
        return VI_SUCCESS;
    }
};

// Runs the test functions with a QCoreApplication; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_vk7248)
#include "tst_vk7248.moc"
