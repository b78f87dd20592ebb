#ifndef VK7248FP_SCANSINK_H
#define VK7248FP_SCANSINK_H

#include <QString>

#include <cstdint>

// Where a recording's scans go as they come: a file being written, a check
// in a test. Scans arrive in order, one word per group of the recording's
// groups per scan (bits 0 to 7 the channels); the sink knows the layout
// from whoever made it. Each call answers false, with the reason, when the
// scans could not be kept (a full disk, a folder gone): the recording then
// ends, and what was kept before stays valid.
class vk7248fp_scanSink
{
public:
    virtual ~vk7248fp_scanSink() = default;

    virtual bool write(const uint16_t *words, int scans, QString *error) = 0;
    // The trigger fired on scan `scan` of what was written (from 0), which
    // the next write holds.
    virtual bool markTrigger(int64_t scan, QString *error) = 0;
    // The recording is over: every scan that came was written (or a write
    // failed, and the sink keeps what it had). `overrun` when the card's
    // FIFO filled before it was read, so the card stopped there.
    virtual bool finish(bool overrun, QString *error) = 0;
    // Bytes kept so far, for the labels; any thread may ask.
    virtual int64_t bytes() const = 0;
};

#endif
