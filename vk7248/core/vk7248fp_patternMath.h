#ifndef VK7248FP_PATTERNMATH_H
#define VK7248FP_PATTERNMATH_H

#include "vk7248fp_fromFileMath.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The arithmetic of pattern runs: the generated patterns and their buffer
// layout, and how many scans the card FIFO and the 32768-word sample buffer
// allow for an acquisition or a generation.
namespace vk7248fp_patternMath {

constexpr int groupCount = 6;
constexpr int sampleBufferWords = 32768;
// The card's FIFO as documented, and what demo mode assumes.
constexpr int defaultFifoSize = 16384;
// Clock source codes as runs pass them: the internal clock, the carrier's
// (motherboard) clock, and channels 1 to 8 as 3 to 10.
constexpr int clockInternal = 1;
constexpr int clockMotherboard = 2;
constexpr int clockChannel1 = 3;
constexpr int clockLast = 10;
// The internal clock's scan rates, in scans per second.
constexpr double scanRateMinHz = 1.0;
constexpr double scanRateMaxHz = 833334.0;

// Pattern codes: the item index of a group's pattern box.
enum PatternCode {
    Disabled = 0,
    Random = 1,
    FlyingOne = 2,
    FlyingZero = 3,
    ZeroFF = 4,
    AA55 = 5,
    Incremental = 6,
    // The group plays what a pattern file gave for it.
    FromFile = 7
};

// What a pattern file holds, group by group and scan by scan (the values of
// vk7248fp_loadedPattern); a group the file does not fill has none.
using FileValues = std::array<std::vector<uint8_t>, groupCount>;

// A group generates when its code names a pattern (1 to 7).
bool isUsed(int code);
int usedGroupCount(const int codes[groupCount]);
// Bit g set for each used group g (group g + 1).
int usedGroupMask(const int codes[groupCount]);

// The 8-bit value of pattern `code` in scan `scan` (from 0). Random draws
// the next rand() and keeps its low eight bits; Disabled, FromFile (which
// buildPattern takes from the file) and unknown codes give 0 and draw
// nothing.
uint16_t patternValue(int code, int scan);

// Fills buffer (bufferWords long) with `length` scans of the used groups, one
// word per used group and scan, the groups in ascending order: word
// i * U + slot. High bytes are 0; words past the pattern keep their contents.
// Random groups draw rand() scan by scan, lowest group first. FromFile groups
// take their values from `file` (vk7248fp_fromFileMath::value): past its
// end what `fill` says, 0 throughout for a group it does not fill. Scans
// that do not fit the buffer are not built (nor drawn). Returns U, the used
// groups.
int buildPattern(const int codes[groupCount], int length, uint16_t *buffer, int bufferWords,
                 const FileValues *file = nullptr,
                 vk7248fp_fromFileMath::Fill fill = vk7248fp_fromFileMath::Fill::Zeros);

// FIFO pairs (groups 1-2, 3-4, 5-6) with at least one group of `groupMask`.
int pairsInUse(int groupMask);

// The FIFO size the set-up dialogs work with, from what vk7248_getFifoSize
// gave. After a failed call the value is undefined, and a count of 0 or less
// cannot be a FIFO: both fall back to the documented 16384 words. Sizes
// above 16384 are taken as they are; the limits below keep them inside the
// sample buffer.
int workingFifoSize(int16_t reported, int32_t status);
// What vk7248_getFifoSize said, as a size: none when the call failed or gave
// a count of 0 or less, which cannot be a FIFO.
std::optional<int> reportedFifoWords(int16_t reported, int32_t status);

// Most scans an acquisition of `groupMask` may ask for: FIFO size / pairs in
// use, held to what the sample buffer holds (scans x groups <= 32768) and to
// at least 1. No value when no group is selected: the limit stays as it was.
std::optional<int> acquisitionMaxScans(int fifoSize, int groupMask);

// Longest pattern for the used groups `usedMask`: FIFO size / (2 x pairs in
// use), held to length x used groups <= 32768 and to at least 1. No value
// when no group is used: the limit stays as it was.
std::optional<int> generationMaxLength(int fifoSize, int usedMask);

// The set-up dialogs' scan-rate box shows whole kilohertz from 10 to 833. A
// rate in scans per second the box can show exactly gives its box value in
// kHz; any other (a fraction of a kilohertz, out of range, not a rate) none.
std::optional<int> rateBoxKiloHertz(double scansPerSecond);

} // namespace vk7248fp_patternMath

#endif
