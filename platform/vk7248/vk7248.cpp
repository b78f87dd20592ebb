#include "vk7248.h"

#include <cstdio>

extern "C" {
ViStatus vk7248_init(ViConstRsrc, ViUInt16, ViUInt16, ViUInt16, ViSession *vi)
{
    if (vi)
        *vi = 0;
    return VI_ERROR_RSRC_NFOUND;
}
ViStatus vk7248_close(ViSession) { return vk7248_ERROR_INVALID_SESSION; }
ViStatus vk7248_reset(ViSession) { return vk7248_ERROR_INVALID_SESSION; }
ViStatus vk7248_error_message(ViSession, ViStatus status, ViChar message[])
{
    if (!message)
        return vk7248_ERROR_NULL_POINTER;
    std::snprintf(message, vk7248_ERROR_MESSAGE_BUFLEN, "Unknown status 0x%08X (%d)",
                  static_cast<unsigned>(status), static_cast<int>(status));
    return VI_SUCCESS;
}
ViStatus vk7248_revision_query(ViSession, ViChar driverRevision[], ViChar instrRevision[])
{
    if (driverRevision)
        std::snprintf(driverRevision, vk7248_DRIVER_REVISION_BUFLEN, "%s", "2.1.0.0");
    if (instrRevision)
        instrRevision[0] = 0;
    return VI_SUCCESS;
}
}
