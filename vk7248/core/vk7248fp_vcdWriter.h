#ifndef VK7248FP_VCDWRITER_H
#define VK7248FP_VCDWRITER_H

#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// A capture as a Value Change Dump: one 1-bit wire per channel, named after
// the channel (G<g>_CH<n> unless it has a name of its own), in a scope G<g>
// per group; the card, groups, clock, exact rate and the scans saved in the
// $comment; every wire's value at the first scan, then only changes, and a
// last time stamp where the scan after the last would start, so that a
// reader sees how many scans there are. Scans keep their numbers and times
// in the capture: scan k stands at the time of scan k.
namespace vk7248fp_vcdWriter {

// The scans [first, first + count) of `capture`, cut to what it holds. The
// timescale follows vk7248fp_exportMath::timescaleFor; with an external
// clock it is one scan per 1 us, and the $comment says so.
QByteArray write(const vk7248fp_capture &capture, int first, int count);

// The same file piece by piece, for scans that come in blocks and need not
// all be at hand: header() once, then scans() for each block in turn, then
// end(). Nothing depends on how many scans follow.
class Stream
{
public:
    // `description` gives the groups, rate, clock, names, card and date; its
    // buffer is not read.
    explicit Stream(const vk7248fp_capture &description);

    // The declarations. `first` is the capture's number of the first scan to
    // come; `scans` says which scans the file holds, as
    // vk7248fp_exportMath::scansText words it.
    QByteArray header(int64_t first, const QString &scans);
    // The next `count` scans, laid out as the description's buffer (one word
    // per group of its mask, scan after scan).
    QByteArray scans(const uint16_t *words, int count);
    // The time stamp after the last scan.
    QByteArray end();

private:
    vk7248fp_capture m_description;
    vk7248fp_exportMath::Timescale m_timescale;
    int m_stride = 0;
    std::array<int, 6> m_groups{};
    std::array<uint8_t, 6> m_last{};
    int64_t m_next = 0;
    bool m_started = false;
};

} // namespace vk7248fp_vcdWriter

#endif
