// Card-driver entry points: each forwards to the bench.
#include "vk7248.h"

#include "DriverApi.h"
#include "SimBench.h"

namespace {
// Holds no state of its own: a new DriverApi wraps the bench instance on each call.
simbench::DriverApi api()
{
    return simbench::DriverApi(simbench::SimBench::instance());
}
} // namespace

extern "C" {

ViStatus vk7248_init(ViConstRsrc resourceName, ViUInt16 fcNumber, ViUInt16 idQuery, ViUInt16 reset,
                     ViSession *vi)
{
    // The arguments pass through in order, and vi gets the new session only from the bench.
    return api().init(resourceName, fcNumber, idQuery, reset, vi);
}

ViStatus vk7248_close(ViSession vi)
{
    return api().close(vi);
}

ViStatus vk7248_reset(ViSession vi)
{
    return api().reset(vi);
}

ViStatus vk7248_error_message(ViSession vi, ViStatus status, ViChar message[])
{
    return api().errorMessage(vi, status, message);
}

ViStatus vk7248_revision_query(ViSession vi, ViChar driverRevision[], ViChar instrRevision[])
{
    return api().revisionQuery(vi, driverRevision, instrRevision);
}

ViStatus vk7248_readSerialNo(ViSession vi, ViUInt32 *serialNumber, ViChar subtype[])
{
    return api().readSerialNo(vi, serialNumber, subtype);
}

ViStatus vk7248_getFifoSize(ViSession vi, ViInt16 *fifoSize)
{
    return api().getFifoSize(vi, fifoSize);
}

ViStatus vk7248_getGroupsDirection(ViSession vi, ViInt16 *group1, ViInt16 *group2, ViInt16 *group3,
                                   ViInt16 *group4, ViInt16 *group5, ViInt16 *group6)
{
    // Gathers the six out pointers into an array in group order, so dir[0] is group 1, and null
    // pointers are passed on as given.
    ViInt16 *dir[6] = {group1, group2, group3, group4, group5, group6};
    return api().getGroupsDirection(vi, dir);
}

ViStatus vk7248_setGroupsDirection(ViSession vi, ViInt16 group1, ViInt16 group2, ViInt16 group3,
                                   ViInt16 group4, ViInt16 group5, ViInt16 group6)
{
    // The setter keeps the same order: dir[i] holds the direction of group i+1.
    const ViInt16 dir[6] = {group1, group2, group3, group4, group5, group6};
    return api().setGroupsDirection(vi, dir);
}

ViStatus vk7248_readGroup(ViSession vi, ViUInt16 group, ViInt16 *value)
{
    return api().readGroup(vi, group, value);
}

ViStatus vk7248_writeGroup(ViSession vi, ViUInt16 group, ViInt16 value)
{
    return api().writeGroup(vi, group, value);
}

ViStatus vk7248_startPatternAcq(ViSession vi, ViInt16 groups, ViUInt16 clockSource,
                                ViReal64 scanRate)
{
    // groups is a mask with bit i for group i+1, so 0x05 selects groups 1 and 3.
    return api().startPatternAcq(vi, groups, clockSource, scanRate);
}

ViStatus vk7248_startPatternGen(ViSession vi, ViUInt16 groupMask, ViUInt16 clockSource,
                                ViReal64 scanRate, ViInt32 scans, const ViUInt16 *buffer)
{
    // buffer carries scans times the number of mask bits in words. With mask 0x03 and 4 scans that
    // is 8 words, group 1 then group 2 for each scan.
    return api().startPatternGen(vi, groupMask, clockSource, scanRate, scans, buffer);
}

ViStatus vk7248_checkAsyncIO(ViSession vi, ViInt16 *state, ViInt16 *fifoState, ViInt32 *scans)
{
    // The out pointers are forwarded untouched, so a null fifoState or scans reaches checkAsyncIO
    // as null.
    return api().checkAsyncIO(vi, state, fifoState, scans);
}

ViStatus vk7248_readAsyncIO(ViSession vi, ViInt32 scansWanted, ViInt16 mode, ViInt32 *scansRead,
                            ViUInt16 *buffer)
{
    // buffer must hold scansWanted times the run's group count, and scansRead tells how many scans
    // were filled.
    return api().readAsyncIO(vi, scansWanted, mode, scansRead, buffer);
}

ViStatus vk7248_writeAsyncIO(ViSession vi, ViInt32 scans, ViInt32 *scansWritten,
                             const ViUInt16 *buffer)
{
    // scansWritten may be null and is forwarded as it is.
    return api().writeAsyncIO(vi, scans, scansWritten, buffer);
}

ViStatus vk7248_stopAsyncIO(ViSession vi, ViInt16 mode)
{
    return api().stopAsyncIO(vi, mode);
}
}
