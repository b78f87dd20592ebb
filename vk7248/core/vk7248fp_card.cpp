/*
 * Wraps one driver session. Each call takes the card's mutex and returns the invalid-session
 * status once the card is closed. Otherwise the demo card (session 0) answers without the driver,
 * and a real card calls the driver and pairs its status with the text of that call in a Result.
 * The demo card succeeds on revision, FIFO size, directions, group reads and writes, stop, reset
 * and close, but answers readSerialNo and the start, check, read and write of a run with the
 * no-run status. close() marks the card closed only when the driver accepted the close. identity()
 * and setGroupsDirection() are built on the other methods.
 */
#include "vk7248fp_card.h"

#include "vk7248.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_statusText.h"

#include <cstdlib>

namespace st = vk7248fp_statusText;

namespace {
// Each text names the driver call as it is made, so a Result can say which call gave its status.
const char *const revisionCall = "vk7248_revision_query (d_vi, driverRevision, instrRevision)";
const char *const startAcqCall = "vk7248_startPatternAcq (d_vi, (ViInt16)groups, clkSrc, scanRate)";
const char *const startGenCall =
    "vk7248_startPatternGen (d_vi, groupMask, clkSrc, scanRate, scansCollected, daqBuffer)";
const char *const checkAcqCall = "vk7248_checkAsyncIO (d_vi, &daqState, NULL, &nScans)";
const char *const checkGenCall = "vk7248_checkAsyncIO (d_vi, &daqState, &fifoState, &nScans)";
const char *const finalCheckCall = "vk7248_checkAsyncIO (d_vi, &daqState, NULL, NULL)";
const char *const readCall = "vk7248_readAsyncIO (d_vi, nScans, 1, &nScans, daqBuffer)";
const char *const writeCall = "vk7248_writeAsyncIO (d_vi, scansCollected, NULL, daqBuffer)";
const char *const stopCall = "vk7248_stopAsyncIO (d_vi, 0)";
const char *const resetCall = "vk7248_reset (d_vi)";
const char *const closeCall = "vk7248_close (d_vi)";

// The demo card answers a run's calls as a card with no run would.
constexpr int32_t demoRunStatus = vk7248_ERROR_NO_RUN;
} // namespace

vk7248fp_card::vk7248fp_card(uint32_t vi) : m_vi(vi) {}

vk7248fp_card *vk7248fp_card::demo()
{
    // One static card for session 0, shared by every caller; it is never marked closed, since
    // close() returns before setting m_closed.
    static vk7248fp_card card(0);
    return &card;
}

bool vk7248fp_card::isClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

vk7248fp_card::Result vk7248fp_card::closedResult(const char *call) const
{
    // The status for any call on a closed card, which never reaches the driver.
    return Result{vk7248_ERROR_INVALID_SESSION, call};
}

vk7248fp_card::Identity vk7248fp_card::identity(Result *serialRead)
{
    // For the demo card this success is what *serialRead reports, since no serial number is read.
    Result serial{0, st::readSerialNoCall};
    Identity id;
    if (isDemo()) {
        id = {QStringLiteral("72489481 (DEMO)"), QStringLiteral("1.0.1.0 (DEMO)"),
              QStringLiteral("7248-AA (DEMO)")};
    } else {
        uint32_t number = 0;
        QString subtype;
        serial = readSerialNo(&number, &subtype);
        // On a failed read both texts take their fallback forms, and the revision is still asked
        // for.
        if (!serial.ok()) {
            // The call's outputs are undefined after an error.
            id.serialNumber = QStringLiteral("unknown");
            id.deviceModel = QStringLiteral("7248 (model unknown)");
        } else {
            // Eight zero-padded lowercase hex digits: 0x1a2b gives "00001a2b".
            id.serialNumber = QString::asprintf("%08lx", static_cast<unsigned long>(number));
            id.deviceModel = QStringLiteral("7248-%1").arg(subtype);
        }
        // The status of this call is not kept; id.revision holds whatever text the zeroed buffer
        // ended with.
        revision(&id.revision, nullptr);
    }
    if (serialRead)
        *serialRead = serial;
    return id;
}

vk7248fp_card::Result vk7248fp_card::readSerialNo(uint32_t *serial, QString *subtype)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(st::readSerialNoCall);
    ViUInt32 number = 0;
    // One spare byte keeps the text terminated whatever the driver wrote.
    char text[vk7248_SUBTYPE_BUFLEN + 1] = {};
    // The demo card returns the no-run status with serial 0 and an empty subtype; identity() gives
    // it fixed texts instead.
    const ViStatus status =
        isDemo() ? ViStatus(demoRunStatus) : vk7248_readSerialNo(m_vi, &number, text);
    text[vk7248_SUBTYPE_BUFLEN] = 0;
    if (serial)
        *serial = number;
    if (subtype)
        *subtype = QString::fromLatin1(text);
    return Result{status, st::readSerialNoCall};
}

vk7248fp_card::Result vk7248fp_card::revision(QString *instrument, QString *driver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(revisionCall);
    char instr[vk7248_INSTR_REVISION_BUFLEN + 1] = {};
    char drv[vk7248_DRIVER_REVISION_BUFLEN + 1] = {};
    ViStatus status = 0;
    if (isDemo()) {
        if (instrument)
            *instrument = QStringLiteral("1.0.1.0 (DEMO)");
        // The driver's own revision needs no card.
        if (driver) {
            vk7248_revision_query(0, drv, nullptr);
            drv[vk7248_DRIVER_REVISION_BUFLEN] = 0;
            *driver = QString::fromLatin1(drv);
        }
        return Result{0, revisionCall};
    }
    // A null output is passed as null, so the driver is asked only for the revisions that are
    // wanted.
    status = vk7248_revision_query(m_vi, driver ? drv : nullptr, instrument ? instr : nullptr);
    instr[vk7248_INSTR_REVISION_BUFLEN] = 0;
    drv[vk7248_DRIVER_REVISION_BUFLEN] = 0;
    if (instrument)
        *instrument = QString::fromLatin1(instr);
    if (driver)
        *driver = QString::fromLatin1(drv);
    return Result{status, revisionCall};
}

vk7248fp_card::Result vk7248fp_card::fifoSize(std::optional<int> *words)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared first, so a closed card leaves the caller's value empty.
    if (words)
        *words = std::nullopt;
    if (m_closed)
        return closedResult(st::getFifoSizeCall);
    if (isDemo()) {
        if (words)
            *words = vk7248fp_patternMath::defaultFifoSize;
        return Result{0, st::getFifoSizeCall};
    }
    ViInt16 reported = 0;
    const ViStatus status = vk7248_getFifoSize(m_vi, &reported);
    if (words)
        *words = vk7248fp_patternMath::reportedFifoWords(reported, status);
    return Result{status, st::getFifoSizeCall};
}

vk7248fp_card::Result vk7248fp_card::getDirections(int16_t d[6])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(st::getDirectionsCall);
    // The demo card succeeds and leaves `d` as the caller passed it.
    if (isDemo())
        return Result{0, st::getDirectionsCall};
    return Result{vk7248_getGroupsDirection(m_vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]),
                  st::getDirectionsCall};
}

vk7248fp_card::Result vk7248fp_card::setDirections(const int16_t d[6])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(st::setDirectionsCall);
    if (isDemo())
        return Result{0, st::setDirectionsCall};
    return Result{vk7248_setGroupsDirection(m_vi, d[0], d[1], d[2], d[3], d[4], d[5]),
                  st::setDirectionsCall};
}

vk7248fp_card::DirectionChange vk7248fp_card::setGroupsDirection(int groupMask, int16_t direction,
                                                                 bool onlyWhenChanged)
{
    DirectionChange change;
    change.read.call = st::getDirectionsCall;
    // The demo card reads and writes nothing; only the read names its call.
    if (isDemo())
        return change;
    change.read = getDirections(change.directions);
    if (!change.read.ok())
        return change;
    bool changed = false;
    for (int g = 0; g < 6; ++g) {
        if (!(groupMask & (1 << g)))
            continue;
        // Any non-zero direction reads as output.
        changed = changed || (change.directions[g] != 0) != (direction != 0);
        // Each selected group takes `direction` even when it is unchanged, so the array written is
        // the one read with those groups replaced.
        change.directions[g] = direction;
    }
    // Skipping the write leaves change.write at its default.
    if (onlyWhenChanged && !changed)
        return change;
    // This method holds no lock of its own, so the read and the write are two separately locked
    // calls.
    change.write = setDirections(change.directions);
    return change;
}

vk7248fp_card::Result vk7248fp_card::readGroup(int gId, int16_t *value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(st::readGroupCall);
    if (isDemo()) {
        *value = int16_t(std::rand());
        return Result{0, st::readGroupCall};
    }
    ViInt16 v = 0;
    // gId is an offset from vk7248_8BIT_GROUP1, so gId 0 names that group.
    const ViStatus status = vk7248_readGroup(m_vi, ViUInt16(vk7248_8BIT_GROUP1 + gId), &v);
    *value = v;
    return Result{status, st::readGroupCall};
}

vk7248fp_card::Result vk7248fp_card::writeGroup(int gId, int16_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(st::writeGroupCall);
    if (isDemo())
        return Result{0, st::writeGroupCall};
    return Result{vk7248_writeGroup(m_vi, ViUInt16(vk7248_8BIT_GROUP1 + gId), value),
                  st::writeGroupCall};
}

vk7248fp_card::Result vk7248fp_card::startAcquisition(int groupMask, int clockSource,
                                                      double scanRate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(startAcqCall);
    if (isDemo())
        return Result{demoRunStatus, startAcqCall};
    return Result{vk7248_startPatternAcq(m_vi, ViInt16(groupMask), ViUInt16(clockSource), scanRate),
                  startAcqCall};
}

vk7248fp_card::Result vk7248fp_card::startGeneration(int groupMask, int clockSource,
                                                     double scanRate, int32_t scans,
                                                     const uint16_t *words)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(startGenCall);
    if (isDemo())
        return Result{demoRunStatus, startGenCall};
    return Result{vk7248_startPatternGen(m_vi, ViUInt16(groupMask), ViUInt16(clockSource), scanRate,
                                         scans, words),
                  startGenCall};
}

vk7248fp_card::Result vk7248fp_card::checkRun(int16_t *state, int16_t *fifoLevel, int32_t *scans)
{
    // The text depends on the outputs asked for: a FIFO level means a generation check, scans
    // alone an acquisition check, and neither the final check.
    const char *call = fifoLevel ? checkGenCall : scans ? checkAcqCall : finalCheckCall;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(call);
    if (isDemo())
        return Result{demoRunStatus, call};
    return Result{vk7248_checkAsyncIO(m_vi, state, fifoLevel, scans), call};
}

vk7248fp_card::Result vk7248fp_card::readScans(int32_t wanted, int32_t *delivered, uint16_t *words)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(readCall);
    if (isDemo())
        return Result{demoRunStatus, readCall};
    // `delivered` gets what the driver left in n, which starts at the number wanted.
    ViInt32 n = wanted;
    const ViStatus status = vk7248_readAsyncIO(m_vi, wanted, 1, &n, words);
    *delivered = n;
    return Result{status, readCall};
}

vk7248fp_card::Result vk7248fp_card::writeScans(int32_t scans, const uint16_t *words)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(writeCall);
    if (isDemo())
        return Result{demoRunStatus, writeCall};
    return Result{vk7248_writeAsyncIO(m_vi, scans, nullptr, words), writeCall};
}

vk7248fp_card::Result vk7248fp_card::stopRun()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(stopCall);
    if (isDemo())
        return Result{0, stopCall};
    return Result{vk7248_stopAsyncIO(m_vi, 0), stopCall};
}

vk7248fp_card::Result vk7248fp_card::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(resetCall);
    if (isDemo())
        return Result{0, resetCall};
    return Result{vk7248_reset(m_vi), resetCall};
}

vk7248fp_card::Result vk7248fp_card::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return closedResult(closeCall);
    if (isDemo())
        return Result{0, closeCall};
    const ViStatus status = vk7248_close(m_vi);
    // A close the driver refused leaves the session open, and usable.
    if (status >= 0)
        m_closed = true;
    return Result{status, closeCall};
}

void vk7248fp_card::demoScans(uint16_t *words, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Fills count words with random values whatever session this card holds; a count of 0 or less
    // writes nothing.
    for (int i = 0; i < count; ++i)
        words[i] = uint16_t(std::rand());
}
