/*
 * Builds each group's generated pattern and derives the scan limits from group masks. Pattern
 * codes become a group mask through isUsed. bitCount and pairsInUse turn that mask into the
 * divisors for the sample buffer and the FIFO. buildPattern interleaves one word per used group
 * and scan. rateBoxKiloHertz maps a rate to the dialog box's whole-kilohertz value.
 */
#include "vk7248fp_patternMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vk7248fp_patternMath {

namespace {
// Counts only bits 0 to groupCount - 1: mask 0x45 gives 2, since bit 6 is ignored.
int bitCount(int mask)
{
    int count = 0;
    for (int g = 0; g < groupCount; ++g)
        count += (mask >> g) & 1;
    return count;
}
} // namespace

bool isUsed(int code)
{
    return code >= Random && code <= FromFile;
}

int usedGroupCount(const int codes[groupCount])
{
    return bitCount(usedGroupMask(codes));
}

int usedGroupMask(const int codes[groupCount])
{
    int mask = 0;
    for (int g = 0; g < groupCount; ++g)
        if (isUsed(codes[g]))
            mask |= 1 << g;
    return mask;
}

uint16_t patternValue(int code, int scan)
{
    // Unsigned so that no scan number can make the shift undefined.
    const unsigned i = unsigned(scan);
    switch (code) {
    case Random: return uint16_t(std::rand() & 0xFF);
    case FlyingOne: return uint16_t(1u << (i % 8));
    case FlyingZero: return uint16_t(0xFFu & ~(1u << (i % 8)));
    case ZeroFF: return i % 2 ? 0xFF : 0x00;
    case AA55: return i % 2 ? 0xAA : 0x55;
    case Incremental: return uint16_t(i % 256);
    default: return 0;
    }
}

int buildPattern(const int codes[groupCount], int length, uint16_t *buffer, int bufferWords,
                 const FileValues *file, vk7248fp_fromFileMath::Fill fill)
{
    const int used = usedGroupCount(codes);
    if (used == 0 || !buffer || bufferWords < 1)
        return used;
    // Keeps scans × used within the buffer, and a negative length builds nothing: 32768 words with
    // 3 used groups allow at most 10922 scans.
    const int scans = std::clamp(length, 0, bufferWords / used);
    int slot = 0;
    for (int g = 0; g < groupCount; ++g) {
        if (!isUsed(codes[g]))
            continue;
        if (codes[g] == FromFile) {
            // Without a file, a FromFile group reads from an empty list.
            const std::vector<uint8_t> none;
            const std::vector<uint8_t> &values = file ? (*file)[size_t(g)] : none;
            for (int i = 0; i < scans; ++i)
                buffer[i * used + slot] = vk7248fp_fromFileMath::value(values, i, fill);
        } else {
            for (int i = 0; i < scans; ++i)
                buffer[i * used + slot] = patternValue(codes[g], i);
        }
        ++slot;
    }
    return used;
}

int pairsInUse(int groupMask)
{
    int pairs = 0;
    for (int pair = 0; pair < groupCount / 2; ++pair)
        if ((groupMask >> (2 * pair)) & 3)
            ++pairs;
    return pairs;
}

int workingFifoSize(int16_t reported, int32_t status)
{
    return reportedFifoWords(reported, status).value_or(defaultFifoSize);
}

std::optional<int> reportedFifoWords(int16_t reported, int32_t status)
{
    if (status < 0 || reported <= 0)
        return std::nullopt;
    return int(reported);
}

std::optional<int> acquisitionMaxScans(int fifoSize, int groupMask)
{
    const int pairs = pairsInUse(groupMask);
    if (pairs == 0)
        return std::nullopt;
    const int groups = bitCount(groupMask);
    // FIFO 16384 with groups 1 to 3 gives 2 pairs and 3 groups, so min(8192, 10922) = 8192.
    return std::clamp(std::min(fifoSize / pairs, sampleBufferWords / groups), 1, sampleBufferWords);
}

std::optional<int> generationMaxLength(int fifoSize, int usedMask)
{
    const int pairs = pairsInUse(usedMask);
    if (pairs == 0)
        return std::nullopt;
    const int groups = bitCount(usedMask);
    // FIFO 16384 with groups 1, 3 and 5 gives 16384 / 6 = 2730, below 32768 / 3 = 10922.
    return std::clamp(std::min(fifoSize / (2 * pairs), sampleBufferWords / groups), 1,
                      sampleBufferWords);
}

std::optional<int> rateBoxKiloHertz(double scansPerSecond)
{
    if (!std::isfinite(scansPerSecond))
        return std::nullopt;
    const double kHz = scansPerSecond / 1000.0;
    const double whole = std::round(kHz);
    // A rate written as text may carry a last-digit error.
    if (std::fabs(kHz - whole) > 1e-9 * std::max(whole, 1.0) || whole < 10.0 || whole > 833.0)
        return std::nullopt;
    return int(whole);
}

} // namespace vk7248fp_patternMath
