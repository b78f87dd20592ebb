// The VISA resource-manager calls, answered from the bench.
#ifndef SIMBENCH_VISAAPI_H
#define SIMBENCH_VISAAPI_H

#include "visa.h"

namespace simbench {

class SimBench;

// Holds only a reference to the bench, so every call answers from the bench's state, and the bench
// must outlive the object.
class VisaApi
{
public:
    explicit VisaApi(SimBench &bench) : m_bench(bench) {}

    ViStatus openDefaultRM(ViSession *session);
    ViStatus findRsrc(ViSession rm, ViConstString expr, ViFindList *findList, ViUInt32 *count,
                      ViChar *desc);
    ViStatus findNext(ViFindList findList, ViChar *desc);
    ViStatus open(ViSession rm, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout,
                  ViSession *vi);
    ViStatus close(ViObject object);
    ViStatus getAttribute(ViObject object, ViAttr attribute, void *value);
    ViStatus statusDesc(ViObject object, ViStatus status, ViChar *desc);

private:
    // Not owned: the entry points build a new VisaApi around the one bench instance on each call.
    SimBench &m_bench;
};

} // namespace simbench

#endif
