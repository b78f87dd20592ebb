#include "vk5927.h"

#include <cstdio>

extern "C" {
ViStatus vk5927_revisionQuery(ViChar revision[])
{
    if (!revision)
        return VI_ERROR_INV_PARAMETER;
    std::snprintf(revision, VK5927_REVISION_BUFLEN, "%s", "1.4.2.0");
    return VI_SUCCESS;
}
ViStatus vk5927_attachCarrier(ViSession, vk5927_carrierContext *) { return VI_ERROR_INV_OBJECT; }
ViStatus vk5927_releaseCarrier(vk5927_carrierContext *) { return VI_SUCCESS; }
ViStatus vk5927_statusText(ViStatus status, ViChar text[])
{
    if (!text)
        return VI_ERROR_INV_PARAMETER;
    std::snprintf(text, VK5927_STATUS_BUFLEN, "Unknown status 0x%08X (%d)",
                  static_cast<unsigned>(status), static_cast<int>(status));
    return VI_SUCCESS;
}
}
