// The common library's calls: revision text, carrier attach and release with
// the interface tables behind the carrier record, and status texts.
#ifndef SIMBENCH_CARRIERAPI_H
#define SIMBENCH_CARRIERAPI_H

#include "vk5927.h"

namespace simbench {

class SimBench;

class CarrierApi
{
public:
    static constexpr const char *kRevision = "1.4.2.0";

    explicit CarrierApi(SimBench &bench) : m_bench(bench) {}

    ViStatus revisionQuery(ViChar *revision);
    ViStatus attachCarrier(ViSession instrument, vk5927_carrierContext *context);
    ViStatus releaseCarrier(vk5927_carrierContext *context);
    ViStatus statusText(ViStatus status, ViChar *text);

    // What the carrier record's lookup and entry 4 of table 1 point to.
    static const vk5927_interfaceTable *lookup(void *handle, ViInt32 index, ViInt32 version);
    static ViStatus readRegister(void *handle, ViInt16 position, ViInt16 offset, ViUInt16 *value);

private:
    SimBench &m_bench;
};

} // namespace simbench

#endif
