/*
 * Builds run plans of three kinds. planOf fills the fields every kind shares, then acquisition,
 * generation and recording each clamp their counts: scans to what the sample buffer holds of the
 * used groups, and pretrigger to the scans the FIFO holds. generation(Patterns) picks a length,
 * cuts it to the longest pattern the FIFO allows with a note, builds the words into a full-size
 * buffer and hands them to the word-level generation factory, which copies length times groups
 * words.
 */
#include "vk7248fp_runPlan.h"

#include "vk7248fp_loadedPattern.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace pat = vk7248fp_patternMath;

namespace {
int groupsIn(int mask)
{
    // Only the low pat::groupCount bits of the mask are counted.
    return int(std::bitset<pat::groupCount>(unsigned(mask)).count());
}

// What every kind of run has: its groups, clock and the card's FIFO.
vk7248fp_runPlan planOf(vk7248fp_runPlan::Kind kind, int groupMask, int clockSource,
                        double scanRate, std::optional<int> fifoSize)
{
    vk7248fp_runPlan plan;
    plan.kind = kind;
    plan.groupMask = groupMask;
    plan.clockSource = clockSource;
    plan.scanRate = scanRate;
    plan.fifoSize = fifoSize;
    return plan;
}
} // namespace

int vk7248fp_runPlan::groupsInScan() const
{
    // An empty mask counts as one group, so the division by this value never divides by zero.
    return std::max(groupsIn(groupMask), 1);
}

vk7248fp_runPlan vk7248fp_runPlan::acquisition(int groupMask, int clockSource, double scanRate,
                                               int scans, std::optional<int> fifoSize)
{
    vk7248fp_runPlan plan = planOf(Acquisition, groupMask, clockSource, scanRate, fifoSize);
    // The read-back buffer holds so many scans of these groups.
    plan.scans = std::clamp(scans, 0, pat::sampleBufferWords / plan.groupsInScan());
    return plan;
}

vk7248fp_runPlan vk7248fp_runPlan::generation(int groupMask, int clockSource, double scanRate,
                                              int length, bool infinite, const uint16_t *words,
                                              std::optional<int> fifoSize)
{
    vk7248fp_runPlan plan = planOf(Generation, groupMask, clockSource, scanRate, fifoSize);
    plan.infinite = infinite;
    // The driver reads length x used groups words from the buffer.
    plan.scans = std::clamp(length, 0, pat::sampleBufferWords / plan.groupsInScan());
    // `words`, when given, must hold this many words; without it the pattern is all zeros.
    const size_t count = size_t(plan.scans) * size_t(plan.groupsInScan());
    if (words)
        plan.pattern.assign(words, words + count);
    else
        plan.pattern.assign(count, 0);
    return plan;
}

vk7248fp_runPlan vk7248fp_runPlan::recording(int groupMask, int clockSource, double scanRate,
                                             std::optional<int> fifoSize, const Record &record)
{
    vk7248fp_runPlan plan = planOf(Recording, groupMask, clockSource, scanRate, fifoSize);
    plan.record = record;
    const int pairs = std::max(pat::pairsInUse(groupMask), 1);
    // The pretrigger ring is limited to the scans the FIFO holds, for the reported size or else
    // the default one.
    const int most = fifoSize.value_or(pat::defaultFifoSize) / pairs;
    plan.record.pretrigger = std::clamp(record.pretrigger, 0, most);
    plan.record.scans = std::max<int64_t>(record.scans, 0);
    plan.record.posttrigger = std::max<int64_t>(record.posttrigger, 0);
    // A recording has no fixed buffer length: its end is record.scans, or posttrigger after the
    // trigger.
    plan.scans = 0;
    return plan;
}

int64_t vk7248fp_runPlan::scansInSeconds(double seconds, double scanRate)
{
    if (!(seconds > 0.0) || !(scanRate > 0.0) || !std::isfinite(seconds * scanRate))
        return 0;
    // Never less than the time asked for.
    return int64_t(std::ceil(seconds * scanRate - 1e-9));
}

int vk7248fp_runPlan::longestPattern(std::optional<int> fifoSize, int usedMask)
{
    // When generationMaxLength gives no length, the longest pattern counts as 1 scan.
    return pat::generationMaxLength(fifoSize.value_or(pat::defaultFifoSize), usedMask).value_or(1);
}

void vk7248fp_runPlan::fileCodes(const vk7248fp_loadedPattern &file, int codes[pat::groupCount])
{
    for (int g = 0; g < pat::groupCount; ++g)
        codes[g] = (file.groupMask >> g) & 1 ? pat::FromFile : pat::Disabled;
}

vk7248fp_runPlan vk7248fp_runPlan::generation(const Patterns &p)
{
    const int mask = pat::usedGroupMask(p.codes);
    const int most = longestPattern(p.fifoSize, mask);
    // The length asked for wins; otherwise the file's scan count; otherwise 20 scans.
    int length = p.length > 0 ? p.length : p.file ? p.file->scans : 20;
    QStringList notes;
    // Without a fill rule, the pattern cannot run past the end of the file.
    if (p.file && !p.fill)
        length = std::min(length, p.file->scans);
    if (length > most) {
        if (p.file)
            notes << vk7248fp_fromFileMath::cutText(
                std::max<int64_t>(p.file->fileScans, p.file->scans), mask, most);
        length = most;
    }
    if (p.file && p.fill) {
        int fromFile = 0;
        // The mask of groups whose code takes them from the file, which fitNotes compares with the
        // groups the file holds.
        for (int g = 0; g < pat::groupCount; ++g)
            if (p.codes[g] == pat::FromFile)
                fromFile |= 1 << g;
        notes << vk7248fp_fromFileMath::fitNotes(fromFile, p.file->groupMask, length, p.file->scans,
                                                 *p.fill);
    }
    std::vector<uint16_t> buffer(size_t(pat::sampleBufferWords), 0);
    // The pattern is built into a buffer of full sample-buffer size; the generation factory then
    // copies only length times groups words.
    pat::buildPattern(p.codes, length, buffer.data(), int(buffer.size()),
                      p.file ? &p.file->values : nullptr,
                      p.fill.value_or(vk7248fp_fromFileMath::Fill::Zeros));
    vk7248fp_runPlan plan =
        generation(mask, p.clockSource, p.scanRate, length, p.infinite, buffer.data(), p.fifoSize);
    plan.notes = notes;
    return plan;
}
