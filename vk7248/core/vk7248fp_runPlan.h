#ifndef VK7248FP_RUNPLAN_H
#define VK7248FP_RUNPLAN_H

#include "vk7248fp_fromFileMath.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_trigger.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct vk7248fp_loadedPattern;
class vk7248fp_scanSink;

// One pattern run as it will be made, whoever asked for it: the groups, the
// clock and rate, the length, and for a generation the pattern itself (the
// run keeps this copy, whatever happens to the caller's buffer). Built in
// one place, by the functions below, from what the set-up dialogs hold or
// what the tool was told; the run never knows which.
struct vk7248fp_runPlan {
    enum Kind { Acquisition, Generation, Recording };

    Kind kind = Acquisition;
    int groupMask = 1;         // bit g for group g + 1
    int clockSource = 1;       // 1 internal, 2 motherboard, 3..10 channel 1..8
    double scanRate = 10000.0; // scans per second (internal clock)
    // Acquisition: scans to collect; generation: the pattern's length.
    int32_t scans = 20;
    bool infinite = false;
    // Generation: scans x used groups words, word i * U + slot.
    std::vector<uint16_t> pattern;
    // The FIFO in words, as the card reported it; none when it did not say.
    std::optional<int> fifoSize;
    // What the plan decided that the user should know (a length cut to
    // what the FIFO holds, say).
    QStringList notes;

    // A recording: an acquisition drained as it fills, its scans streamed
    // to `sink` until one of the ends (none: until stopped).
    struct Record {
        int64_t scans = 0;    // scans in the file at most; 0: no end there
        double seconds = 0.0; // of the card's time; 0: no end there
        std::optional<vk7248fp_trigger> trigger;
        int pretrigger = 0;      // at most what the FIFO holds
        int64_t posttrigger = 0; // 0: no end there
        std::shared_ptr<vk7248fp_scanSink> sink;
    };
    Record record;

    // An acquisition of `scans` (held to the sample buffer: 32768 words).
    static vk7248fp_runPlan acquisition(int groupMask, int clockSource, double scanRate, int scans,
                                        std::optional<int> fifoSize);
    // A recording of the groups of `groupMask` (the pre-trigger count held
    // to what the FIFO holds).
    static vk7248fp_runPlan recording(int groupMask, int clockSource, double scanRate,
                                      std::optional<int> fifoSize, const Record &record);
    // The scans a recording of `seconds` at `scanRate` takes; 0 when the
    // rate is not known (an external clock: the time is then the wall's).
    static int64_t scansInSeconds(double seconds, double scanRate);

    // A generation of the pattern in `words` (`length` scans of the groups of
    // `groupMask`, laid out as above), as the generation tab built it.
    static vk7248fp_runPlan generation(int groupMask, int clockSource, double scanRate, int length,
                                       bool infinite, const uint16_t *words,
                                       std::optional<int> fifoSize);

    // A generation from pattern codes per group and, for "From File" groups,
    // a loaded file: the pattern is built here (Random draws rand()), its
    // length held to what the FIFO holds for the used groups (a note gives
    // the file's own count when it is cut) and, without a fill, to the
    // file's; with one, notes say what plays where the file has nothing
    // (vk7248fp_fromFileMath::fitNotes).
    struct Patterns {
        int codes[vk7248fp_patternMath::groupCount] = {};
        // 0: the file's length, or 20 without a file.
        int length = 0;
        const vk7248fp_loadedPattern *file = nullptr;
        int clockSource = 1;
        double scanRate = 10000.0;
        bool infinite = false;
        std::optional<int> fifoSize;
        // What "From File" groups play past the file's end; none: the
        // length is held to the file's.
        std::optional<vk7248fp_fromFileMath::Fill> fill;
    };
    static vk7248fp_runPlan generation(const Patterns &patterns);

    // The codes a loaded file gives: "From File" for each group it fills,
    // "Disabled" for the others.
    static void fileCodes(const vk7248fp_loadedPattern &file,
                          int codes[vk7248fp_patternMath::groupCount]);

    // The longest pattern of the used groups `usedMask` that the card is
    // known to take (the FIFO the card reported, else the documented one).
    static int longestPattern(std::optional<int> fifoSize, int usedMask);
    // Words of one scan: one per group of the mask (at least one).
    int groupsInScan() const;
};

#endif
