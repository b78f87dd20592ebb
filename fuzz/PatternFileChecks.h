// What every pattern reader must keep to, whatever the file: a refused file
// has a message and leaves the pattern alone; an accepted one is within the
// limits and, written out again as this panel's file, reads back the same:
// values, groups, rate and channel names. Read as a capture (scans laid out
// as words, as "Open Capture" reads files), it is the same pattern.
#ifndef PATTERNFILECHECKS_H
#define PATTERNFILECHECKS_H

#include "vk7248fp_capture.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace patternfilecheck {

inline void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

using Reader = bool (*)(const QByteArray &, vk7248fp_loadedPattern *, QString *,
                        vk7248fp_loadProgress *);
using Writer = QByteArray (*)(const vk7248fp_capture &, int, int);
using CaptureReader = bool (*)(const char *, int64_t, vk7248fp_loadedPattern *, QString *,
                               vk7248fp_loadProgress *, const vk7248fp_loadedPattern::Limits &);

inline void checkLoaded(const vk7248fp_loadedPattern &p)
{
    require(p.scans >= 1 && p.scans <= vk7248fp_loadedPattern::maxScans, "scans out of range");
    require(p.fileScans >= p.scans, "fewer scans in the file than were read");
    require(p.groupMask >= 1 && p.groupMask <= 0x3F, "group mask out of range");
    for (int g = 0; g < 6; ++g)
        require(int(p.values[g].size()) == (((p.groupMask >> g) & 1) ? p.scans : 0),
                "a group's values do not match the mask");
    require(!p.mapping.isEmpty(), "no mapping");
    require(!p.format.isEmpty(), "no format");
    require(!p.scanRateHz || *p.scanRateHz > 0, "a rate of 0 or less");
}

// Larger patterns take long to write and read again; their reading is what
// the fuzzer is after.
constexpr int roundTripScans = 4096;

// The same file read as a capture with `limits`: refused as the pattern
// was, or the pattern's scans as words and all else the same.
inline void checkCapture(const QByteArray &input, const vk7248fp_loadedPattern *pattern,
                         CaptureReader read, const vk7248fp_loadedPattern::Limits &limits)
{
    vk7248fp_loadedPattern c;
    c.scans = -7;
    QString error;
    const bool ok = read(input.constData(), input.size(), &c, &error, nullptr, limits);
    require(ok == bool(pattern), "read as a capture, refused or accepted otherwise");
    if (!ok) {
        require(c.scans == -7, "a refused capture changed the result");
        return;
    }
    require(c.scans == pattern->scans && c.groupMask == pattern->groupMask &&
                c.fileScans == pattern->fileScans,
            "as a capture: layout differs");
    require(c.words == pattern->generationBuffer(), "as a capture: scans differ");
    require(std::all_of(c.values.begin(), c.values.end(), [](const auto &v) { return v.empty(); }),
            "as a capture: values kept per group too");
    require(c.scanRateHz == pattern->scanRateHz && c.channelNames == pattern->channelNames &&
                c.notes == pattern->notes && c.mapping == pattern->mapping &&
                c.format == pattern->format && c.triggerScan == pattern->triggerScan,
            "as a capture: what the file says differs");
}

inline void check(const QByteArray &input, Reader read, Writer write, CaptureReader readCapture)
{
    vk7248fp_loadedPattern p;
    p.scans = -7;
    QString error;
    const vk7248fp_loadedPattern::Limits asPattern{vk7248fp_loadedPattern::maxScans,
                                                   vk7248fp_loadedPattern::Layout::Words};
    if (!read(input, &p, &error, nullptr)) {
        require(!error.isEmpty(), "a refused file without a message");
        require(p.scans == -7, "a refused file changed the pattern");
        checkCapture(input, nullptr, readCapture, asPattern);
        return;
    }
    require(error.isEmpty(), "an accepted file with a message");
    checkLoaded(p);
    checkCapture(input, &p, readCapture, asPattern);
    // Whole, as "Open Capture" reads it; a file of more scans than a pattern
    // keeps would be read further.
    if (p.fileScans == p.scans)
        checkCapture(input, &p, readCapture, vk7248fp_loadedPattern::captureLimits());
    if (p.scans > roundTripScans)
        return;

    const std::vector<uint16_t> buffer = p.generationBuffer();
    vk7248fp_capture capture;
    capture.buffer = buffer.data();
    capture.scans = p.scans;
    capture.groupMask = p.groupMask;
    capture.scanRateHz = p.scanRateHz.value_or(0);
    capture.demo = true;
    capture.software = QStringLiteral("fuzz");
    capture.channelNames = p.channelNames;
    vk7248fp_loadedPattern back;
    require(read(write(capture, 0, p.scans), &back, &error, nullptr), "own file refused");
    require(back.scans == p.scans && back.groupMask == p.groupMask, "round trip: layout differs");
    require(back.values == p.values, "round trip: values differ");
    require(back.scanRateHz == p.scanRateHz, "round trip: rate differs");
    require(back.channelNames == p.channelNames, "round trip: channel names differ");
}

} // namespace patternfilecheck

#endif
