#ifndef VK7248FP_VCDWRITER_H
#define VK7248FP_VCDWRITER_H

#include <QByteArray>

struct vk7248fp_capture;

// A capture as a Value Change Dump: one 1-bit wire per channel, named
// G<g>_CH<n>, in a scope per group; the card, groups, clock and rate in the
// $comment; every wire's value at time 0, then only changes, and a last
// time stamp where the scan after the last would start, so that a reader
// sees how many scans there are.
namespace vk7248fp_vcdWriter {

// The scans [first, first + count) of `capture`, cut to what it holds; they
// become scans 0 to count - 1, the first at time 0, and the $comment says
// which scans of the capture they were. The timescale follows
// vk7248fp_exportMath::timescaleFor; with an external clock it is one scan
// per 1 us, and the $comment says so.
QByteArray write(const vk7248fp_capture &capture, int first, int count);

} // namespace vk7248fp_vcdWriter

#endif
