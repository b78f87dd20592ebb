// The card driver's calls, answered from the bench: a driver session names one
// card of one carrier.
#ifndef SIMBENCH_DRIVERAPI_H
#define SIMBENCH_DRIVERAPI_H

#include "vk7248.h"

namespace simbench {

class Card;
class SimBench;

class DriverApi
{
public:
    static constexpr const char *kDriverRevision = "2.1.0.0";
    static constexpr uint16_t kCardId = 0x7070;

    explicit DriverApi(SimBench &bench) : m_bench(bench) {}

    ViStatus init(ViConstRsrc name, ViUInt16 fc, ViUInt16 idQuery, ViUInt16 reset, ViSession *vi);
    ViStatus close(ViSession vi);
    ViStatus reset(ViSession vi);
    ViStatus errorMessage(ViSession vi, ViStatus status, ViChar *message);
    ViStatus revisionQuery(ViSession vi, ViChar *driverRevision, ViChar *instrRevision);
    ViStatus readSerialNo(ViSession vi, ViUInt32 *serial, ViChar *subtype);
    ViStatus getFifoSize(ViSession vi, ViInt16 *size);
    ViStatus getGroupsDirection(ViSession vi, ViInt16 *dir[6]);
    ViStatus setGroupsDirection(ViSession vi, const ViInt16 dir[6]);
    ViStatus readGroup(ViSession vi, ViUInt16 group, ViInt16 *value);
    ViStatus writeGroup(ViSession vi, ViUInt16 group, ViInt16 value);
    ViStatus startPatternAcq(ViSession vi, ViInt16 groups, ViUInt16 clock, ViReal64 rate);
    ViStatus startPatternGen(ViSession vi, ViUInt16 mask, ViUInt16 clock, ViReal64 rate,
                             ViInt32 scans, const ViUInt16 *buffer);
    ViStatus checkAsyncIO(ViSession vi, ViInt16 *state, ViInt16 *fifoState, ViInt32 *scans);
    ViStatus readAsyncIO(ViSession vi, ViInt32 scansWanted, ViInt16 mode, ViInt32 *scansRead,
                         ViUInt16 *buffer);
    ViStatus writeAsyncIO(ViSession vi, ViInt32 scans, ViInt32 *scansWritten,
                          const ViUInt16 *buffer);
    ViStatus stopAsyncIO(ViSession vi, ViInt16 mode);

private:
    // Runs `op(card, now)` on the session's card under the bench lock, after
    // the session check and any injected fault.
    template <typename Op> ViStatus withCard(const char *call, ViSession vi, Op op);

    SimBench &m_bench;
};

} // namespace simbench

#endif
