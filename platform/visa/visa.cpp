// VISA entry points: each forwards to the bench.
#include "visa.h"

#include "SimBench.h"
#include "VisaApi.h"

namespace {
// Builds a fresh VisaApi around the single bench instance for every call, so this file keeps no
// state and all state sits in the bench.
simbench::VisaApi api()
{
    return simbench::VisaApi(simbench::SimBench::instance());
}
} // namespace

extern "C" {

ViStatus viOpenDefaultRM(ViSession *sesn)
{
    return api().openDefaultRM(sesn);
}

// The desc array decays to a pointer, so its declared VI_FIND_BUFLEN size reaches findRsrc only as
// the caller's contract.
ViStatus viFindRsrc(ViSession sesn, ViConstString expr, ViFindList *findList, ViUInt32 *retCnt,
                    ViChar desc[])
{
    return api().findRsrc(sesn, expr, findList, retCnt, desc);
}

ViStatus viFindNext(ViFindList findList, ViChar desc[])
{
    return api().findNext(findList, desc);
}

ViStatus viOpen(ViSession sesn, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout,
                ViSession *vi)
{
    return api().open(sesn, name, mode, timeout, vi);
}

ViStatus viClose(ViObject vi)
{
    return api().close(vi);
}

ViStatus viGetAttribute(ViObject vi, ViAttr attrName, void *attrValue)
{
    return api().getAttribute(vi, attrName, attrValue);
}

ViStatus viStatusDesc(ViObject vi, ViStatus status, ViChar desc[])
{
    return api().statusDesc(vi, status, desc);
}
}
