#ifndef VK7248FP_SRWRITER_H
#define VK7248FP_SRWRITER_H

#include <QByteArray>

struct vk7248fp_capture;

// A capture as a sigrok session file (.sr, version 2), as sigrok-cli and
// PulseView open it: a zip archive of "version" ("2"), "metadata" and the
// samples in chunks "logic-1-1", "logic-1-2", ... One bit per channel of the
// saved groups, group after group (bit 8k + c: channel c + 1 of the k-th
// saved group), each sample as many bytes as groups; the probes are named
// after the channels (G<g>_CH<n> unless they have names of their own).
//
// "metadata" is an INI text: [global], then [device 1] with capturefile,
// total probes, samplerate (whole Hz, as sigrok states it: "200 kHz"; "1
// MHz", one scan per 1 us, for an external clock, as in this panel's VCD),
// total analog 0, probe1 ... and unitsize;
// then [capture], which sigrok passes over, with what this panel's files
// say besides: software, card, groups, clock, the exact rate and the scans
// saved.
namespace vk7248fp_srWriter {

// The scans [first, first + count) of `capture`, cut to what it holds.
// Empty only when the archive could not be made (no memory).
QByteArray write(const vk7248fp_capture &capture, int first, int count);

} // namespace vk7248fp_srWriter

#endif
