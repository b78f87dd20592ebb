#ifndef VK7248FP_SCANVIEW_H
#define VK7248FP_SCANVIEW_H

#include <cstdint>
#include <memory>

// Scans as the plot, its measurements and its search read them: a block of
// words owned elsewhere (a tab's sample buffer, a recording, a file read
// into memory), scan after scan, one word per group of `groupMask` in
// ascending group order; bits 0 to 7 of a word are channels 1 to 8, the
// upper byte is ignored. Whoever hands out a view promises that its first
// `scans` scans do not change while the view is in use (scans may only be
// appended); `keeper`, when set, keeps the words alive for as long as any
// copy of the view does.
struct vk7248fp_scanView {
    const uint16_t *words = nullptr;
    int64_t wordCount = 0; // words readable from `words`
    int stride = 1;        // words per scan
    int scans = 0;
    int groupMask = 0;       // bit g: group g + 1 is in the block
    double scanRateHz = 0.0; // 0: unknown (an external clock)
    std::shared_ptr<const void> keeper;

    // `scans` cut back to the scans whose every word lies inside wordCount;
    // 0 without words.
    int usableScans() const;
    // The place (0, 1, ...) of group `group` (0 to 5) among a scan's words;
    // -1 when the group is not in the block or lies beyond the stride.
    int placeOf(int group) const;
};

#endif
