#ifndef VK7248FP_SRREADER_H
#define VK7248FP_SRREADER_H

#include "vk7248fp_loadedPattern.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct vk7248fp_loadProgress;

// Reads a sigrok session file (.sr, versions 1 and 2, as sigrok-cli,
// PulseView and vk7248fp_srWriter write them) into a pattern.
//
// The archive's "version" and "metadata" (an INI text) are read first. The
// first [device N] with a capturefile gives the logic channels: "total
// probes", the bytes a sample takes ("unitsize"), the rate ("samplerate")
// and the names of the enabled channels ("probe1=D0"; a channel without a
// name is disabled and not loaded). Analog channels are skipped, with a
// note. The samples are the entry the capturefile names ("logic-1") or its
// chunks "logic-1-1", "logic-1-2", ... in turn; bit p of a sample is channel
// p + 1. Signals are placed by vk7248fp_importMath::placeSignals; a
// [capture] section, which this panel's files add, puts each channel back in
// its group and gives the exact rate. At most
// vk7248fp_loadedPattern::maxScans samples (or the limit the caller gives)
// are decompressed, whatever the archive claims, with a note when it holds
// more; one entry of samples is in memory at a time.
namespace vk7248fp_srReader {

// False with one message when the data are no sigrok session that can be
// loaded; `pattern` is then unchanged. `progress`, when given, is updated
// and may cancel the read from another thread.
bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress = nullptr);
// The same for `size` bytes at `data` (a file mapped into memory, of any
// size), keeping what `limits` says: as many scans, in that layout.
bool read(const char *data, int64_t size, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress, const vk7248fp_loadedPattern::Limits &limits);

} // namespace vk7248fp_srReader

#endif
