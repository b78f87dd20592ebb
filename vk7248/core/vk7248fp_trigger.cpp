#include "vk7248fp_trigger.h"

#include <cstddef>

bool vk7248fp_trigger::fires(const uint8_t *previous, const uint8_t values[6]) const
{
    if (kind == Condition) {
        if (groupMask == 0)
            return false;
        for (int g = 0; g < 6; ++g)
            if ((groupMask >> g) & 1 && (values[g] & mask[std::size_t(g)]) !=
                                            (value[std::size_t(g)] & mask[std::size_t(g)]))
                return false;
        return true;
    }
    if (!previous || group < 0 || group > 5 || channel < 0 || channel > 7)
        return false;
    const bool before = (previous[group] >> channel) & 1;
    const bool now = (values[group] >> channel) & 1;
    if (before == now)
        return false;
    return edge == AnyEdge || (edge == Rising) == now;
}

int vk7248fp_trigger::neededGroups() const
{
    if (kind == Condition)
        return groupMask;
    return group >= 0 && group <= 5 ? 1 << group : 0;
}
