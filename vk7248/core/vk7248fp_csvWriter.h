#ifndef VK7248FP_CSVWRITER_H
#define VK7248FP_CSVWRITER_H

#include "vk7248fp_capture.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// A capture as comma-separated values: a first line starting with "#" that
// names the software, card, groups, clock, rate and the scans saved; a line
// "# names G1_CH1 D0; G1_CH2 CLK" when channels have names of their own;
// the header "scan,time_s,G1,G3" (the groups saved); then one row per scan:
// its number in the capture, its time in seconds ("%.9g", empty with an
// external clock) and each group's value as 0x and two upper-case hex
// digits. Lines end in "\n".
namespace vk7248fp_csvWriter {

// The scans [first, first + count) of `capture`, cut to what it holds.
QByteArray write(const vk7248fp_capture &capture, int first, int count);

// The same file piece by piece: header() once, then scans() for each block
// in turn; nothing depends on how many scans follow.
class Stream
{
public:
    // `description` gives the groups, rate, clock, names and card; its buffer
    // is not read.
    explicit Stream(const vk7248fp_capture &description);

    // The comment lines and the header. `first` is the capture's number of
    // the first scan to come; `scans` says which scans the file holds, as
    // vk7248fp_exportMath::scansText words it.
    QByteArray header(int64_t first, const QString &scans);
    // The next `count` scans, laid out as the description's buffer.
    QByteArray scans(const uint16_t *words, int count);

private:
    vk7248fp_capture m_description;
    int m_stride = 0;
    int64_t m_next = 0;
};

} // namespace vk7248fp_csvWriter

#endif
