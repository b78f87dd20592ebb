/*
 * Reads all six group directions, overwrites the ones selected by mask, and writes all six back in
 * one call, reporting both driver calls.
 */
#include "vk7248fp_runDirections.h"

#include "reportDriverStatus.h"
#include "vk7248.h"

void vk7248fp_runDirections(uint32_t d_vi, int mask, int16_t direction)
{
    ViInt16 grpDir[6] = {};
    const ViStatus status = vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2],
                                                      &grpDir[3], &grpDir[4], &grpDir[5]);
    reportDriverStatus(status, "vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], "
                               "&grpDir[2], &grpDir[3], &grpDir[4], &grpDir[5])");
    if (status < 0)
        return;
    // Only bits 0 to 5 count: mask 5 with direction 1 makes groups 1 and 3 outputs and writes the
    // others back as they were read.
    for (int g = 0; g < 6; ++g)
        if (mask & (1 << g))
            grpDir[g] = direction;
    reportDriverStatus(vk7248_setGroupsDirection(d_vi, grpDir[0], grpDir[1], grpDir[2], grpDir[3],
                                                 grpDir[4], grpDir[5]),
                       "vk7248_setGroupsDirection(d_vi, grpDir[0], grpDir[1], grpDir[2], "
                       "grpDir[3], grpDir[4], grpDir[5])");
}
