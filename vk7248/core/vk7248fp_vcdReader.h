#ifndef VK7248FP_VCDREADER_H
#define VK7248FP_VCDREADER_H

#include "vk7248fp_loadedPattern.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct vk7248fp_loadProgress;

// Reads a Value Change Dump into a pattern.
//
// Signals: every variable except real, realtime, event and string ones; a
// vector of w bits counts as w channels, bit 0 first. They are placed by
// vk7248fp_importMath::placeSignals (G<g>_CH<n> and G<g> to their places,
// the rest in file order). Aliases (one identifier, several variables) each
// take their channels. Values x and z read as 0, with a note; a vector value
// shorter than its vector is extended with 0.
//
// Scans: the first time stamp is scan 0. The scan period is the one this
// panel's own $comment states (its rate, or one scan per 1 us), else the
// rate a comment states ("at 200 kHz" of sigrok), else the greatest common
// divisor of the time stamps' distances from the first (at least one unit).
// A change belongs to the scan its time rounds to. A last time stamp without
// changes marks the end (the scan it names is not one of the file's); after
// a last one with changes, that scan is the last. Scans past
// vk7248fp_loadedPattern::maxScans (or the limit the caller gives) are not
// read, with a note. A comment "Trigger: scan N." (a recording's, after its
// scans) gives the trigger scan.
namespace vk7248fp_vcdReader {

// False with one message (with the line number for a syntax error) when the
// text is not a VCD that can be loaded; `pattern` is then unchanged.
// `progress`, when given, is updated and may cancel the read from another
// thread.
bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress = nullptr);
// The same for `size` bytes at `data` (a file mapped into memory, of any
// size), keeping what `limits` says: as many scans, in that layout.
bool read(const char *data, int64_t size, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress, const vk7248fp_loadedPattern::Limits &limits);

} // namespace vk7248fp_vcdReader

#endif
