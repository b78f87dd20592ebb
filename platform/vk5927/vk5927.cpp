// Common-library entry points: each forwards to the bench.
#include "vk5927.h"

#include "CarrierApi.h"
#include "SimBench.h"

namespace {
// Each entry point makes a new CarrierApi over the one bench instance, so whatever lasts between
// calls, such as an attached carrier, lives in the bench.
simbench::CarrierApi api()
{
    return simbench::CarrierApi(simbench::SimBench::instance());
}
} // namespace

extern "C" {

ViStatus vk5927_revisionQuery(ViChar revision[])
{
    return api().revisionQuery(revision);
}

ViStatus vk5927_attachCarrier(ViSession instrument, vk5927_carrierContext *context)
{
    return api().attachCarrier(instrument, context);
}

ViStatus vk5927_releaseCarrier(vk5927_carrierContext *context)
{
    return api().releaseCarrier(context);
}

ViStatus vk5927_statusText(ViStatus status, ViChar text[])
{
    return api().statusText(status, text);
}
}
