#ifndef VK7248FP_CSVREADER_H
#define VK7248FP_CSVREADER_H

#include "vk7248fp_loadedPattern.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct vk7248fp_loadProgress;

// Reads comma-separated values into a pattern.
//
// Lines starting with "#" or ";" are comments; before the first row they
// may state the rate ("scan rate 10000 Hz" of this panel's files,
// "Samplerate: 200 kHz" of sigrok's) and channel names ("names G1_CH1 D0;
// G1_CH2 CLK", this panel's). A byte order mark is skipped. The first other
// line is a header unless all its fields are numbers. Fields are separated
// by commas (by tabs or semicolons when the first line has no comma) and may
// be quoted.
//
// Where rows go: a column "scan", "sample" or "index" of whole numbers
// rising from row to row numbers the scans (row n is scan n - the first);
// else a time column places each row at its time: a column whose heading
// has "time" in it or is a unit ("t", "microseconds", "time [ms]"; seconds
// unless the heading names another unit), or, in a file without a header,
// the first column when its numbers rise and others follow. Times are
// sampled at the rate the comments state, else at their greatest common
// step, which then gives the rate. A row holds until the next one, so a
// file that lists only changes expands to one scan a step. Without such a
// column, or when its values do not rise from row to row (noted), every row
// is a scan.
//
// Other columns: one named G<g>_CH<n> is a channel (0 or 1), one named G<g>
// a group value, and any other a channel when it holds only 0 and 1, else a
// group value. Group values are decimal, 0x-prefixed hex, 0b-prefixed
// binary, or bare hex when any value of the column has a letter A to F
// (then all its values are hex); at most 255. Columns are placed by
// vk7248fp_importMath::placeSignals. In sigrok's CSV, columns headed by a
// unit other than "logic" and a time are skipped, with a note, and the logic
// ones take the names of its "Channels" comment. Rows past
// vk7248fp_loadedPattern::maxScans (or the limit the caller gives), and the
// scans past it, are checked but not kept, with a note. A comment "Trigger:
// scan N." (a recording's, after its rows) gives the trigger scan. A first
// line of more than 65536 fields is refused.
namespace vk7248fp_csvReader {

// False with one message (with the line number for a syntax error) when the
// text cannot be loaded; `pattern` is then unchanged. `progress`, when
// given, is updated and may cancel the read from another thread.
bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress = nullptr);
// The same for `size` bytes at `data` (a file mapped into memory, of any
// size), keeping what `limits` says: as many scans, in that layout.
bool read(const char *data, int64_t size, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress, const vk7248fp_loadedPattern::Limits &limits);

} // namespace vk7248fp_csvReader

#endif
