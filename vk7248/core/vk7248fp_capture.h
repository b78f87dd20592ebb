#ifndef VK7248FP_CAPTURE_H
#define VK7248FP_CAPTURE_H

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// A capture as it is saved: the scans of a sample buffer with the layout,
// clock, channel names and card identity needed to make sense of them
// elsewhere. It views the caller's buffer and owns nothing else, unless a
// keeper keeps the buffer.
struct vk7248fp_capture {
    // Scan-major, one word per group of groupMask in ascending group order;
    // bits 0 to 7 are channels 1 to 8, the upper byte is ignored.
    const uint16_t *buffer = nullptr;
    int scans = 0;
    // Bit g: group g + 1 is in the buffer. The stride is the number of bits set.
    int groupMask = 0;
    // Scans per second; 0 when the clock is external and the rate unknown.
    double scanRateHz = 0;
    // 1 "Internal", 2 "Motherboard", 3 to 10 "Channel 1" to "Channel 8".
    int clockSource = 1;
    QString descriptor;
    int fcNumber = 0;
    QString serialNumber;
    bool demo = false;
    // The panel's name and version, as the caller names it.
    QString software;
    // When the capture was taken; invalid: the writers use the time of writing.
    QDateTime date;
    // The name of each of the 48 channels (group 1 channel 1 first), as a
    // file gave it; empty: the channel goes by its wire name, G<g>_CH<n>.
    std::array<QString, 48> channelNames;
    // Scans no card of this panel took (a file opened to be shown) say where
    // they came from ("file capture.vcd"), and the files name that instead
    // of the card.
    QString origin;
    // When set, it keeps `buffer` alive and unchanged for as long as any
    // copy of the capture is kept (scans read from a file), so whoever keeps
    // the capture needs no copy of its scans.
    std::shared_ptr<const void> keeper;
};

#endif
