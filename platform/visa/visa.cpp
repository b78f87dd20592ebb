#include "visa.h"

#include <cstdio>
#include <cstring>

extern "C" {
ViStatus viOpenDefaultRM(ViSession *sesn)
{
    if (!sesn)
        return VI_ERROR_INV_PARAMETER;
    *sesn = 1;
    return VI_SUCCESS;
}
ViStatus viFindRsrc(ViSession, ViConstString, ViFindList *findList, ViUInt32 *retCnt, ViChar desc[])
{
    if (findList)
        *findList = 0;
    if (retCnt)
        *retCnt = 0;
    if (desc)
        desc[0] = 0;
    return VI_ERROR_RSRC_NFOUND;
}
ViStatus viFindNext(ViFindList, ViChar desc[])
{
    if (desc)
        desc[0] = 0;
    return VI_ERROR_RSRC_NFOUND;
}
ViStatus viOpen(ViSession, ViConstRsrc, ViAccessMode, ViUInt32, ViSession *vi)
{
    if (vi)
        *vi = 0;
    return VI_ERROR_RSRC_NFOUND;
}
ViStatus viClose(ViObject) { return VI_SUCCESS; }
ViStatus viGetAttribute(ViObject, ViAttr, void *) { return VI_ERROR_INV_OBJECT; }
ViStatus viStatusDesc(ViObject, ViStatus status, ViChar desc[])
{
    if (desc)
        std::snprintf(desc, 256, "Unknown status 0x%08X", static_cast<unsigned>(status));
    return VI_SUCCESS;
}
}
