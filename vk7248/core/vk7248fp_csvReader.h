#ifndef VK7248FP_CSVREADER_H
#define VK7248FP_CSVREADER_H

#include <QByteArray>
#include <QString>

struct vk7248fp_loadedPattern;
struct vk7248fp_loadProgress;

// Reads comma-separated values into a pattern, one row per scan.
//
// Lines starting with "#" or ";" are comments; before the first row they
// may state the rate ("scan rate 10000 Hz" of this panel's files,
// "Samplerate: 200 kHz" of sigrok's). The first other line is a header
// unless all its fields are numbers. Fields are separated by commas (by
// tabs or semicolons when the first line has no comma) and may be quoted.
//
// Columns: "scan", "sample", "index", "t" and names starting with "time"
// are skipped. A column named G<g>_CH<n> is a channel (0 or 1), one named
// G<g> a group value, and any other column a channel when it holds only 0
// and 1, else a group value. Group values are decimal, 0x-prefixed hex, or
// bare hex when any value of the column has a letter A to F (then all its
// values are hex); at most 255. Columns are placed by
// vk7248fp_importMath::placeSignals. In sigrok's CSV, columns headed by a
// unit other than "logic" are skipped and the logic ones take the names of
// its "Channels" comment. Rows past vk7248fp_loadedPattern::maxScans are
// checked but not kept, with a note.
namespace vk7248fp_csvReader {

// False with one message (with the line number for a syntax error) when the
// text cannot be loaded; `pattern` is then unchanged. `progress`, when
// given, is updated and may cancel the read from another thread.
bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress = nullptr);

} // namespace vk7248fp_csvReader

#endif
