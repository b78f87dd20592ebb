/*
 * Bounds a view's scans by the words it can read, and finds a group's word by counting the mask
 * bits below it. Example: stride 3, 10 words and 5 scans give 3 usable scans; mask 0b1101 puts
 * group 3 at place 2.
 */
#include "vk7248fp_scanView.h"

#include <algorithm>

int vk7248fp_scanView::usableScans() const
{
    if (!words || stride < 1 || wordCount <= 0 || scans <= 0)
        return 0;
    return int(std::min<int64_t>(scans, wordCount / stride));
}

int vk7248fp_scanView::placeOf(int group) const
{
    if (group < 0 || group > 5 || !((groupMask >> group) & 1))
        return -1;
    int place = 0;
    for (int g = 0; g < group; ++g)
        place += (groupMask >> g) & 1;
    return place < stride ? place : -1;
}
