#ifndef VK7248FP_CSVWRITER_H
#define VK7248FP_CSVWRITER_H

#include <QByteArray>

struct vk7248fp_capture;

// A capture as comma-separated values: a first line starting with "#" that
// names the software, card, groups, clock and rate; the header
// "scan,time_s,G1,G3" (the groups saved); then one row per scan: the scan
// from 0, its time in seconds ("%.9g", empty with an external clock) and
// each group's value as 0x and two upper-case hex digits. Lines end in "\n".
namespace vk7248fp_csvWriter {

// The scans [first, first + count) of `capture`, cut to what it holds; they
// become rows 0 to count - 1, the first at time 0, and the comment line says
// which scans of the capture they were.
QByteArray write(const vk7248fp_capture &capture, int first, int count);

} // namespace vk7248fp_csvWriter

#endif
