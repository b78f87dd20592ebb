// A VCD comes from any tool, so its reader meets any text. The input is the
// file's content; see PatternFileChecks.h for what is checked.

#include "PatternFileChecks.h"
#include "vk7248fp_vcdReader.h"
#include "vk7248fp_vcdWriter.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    patternfilecheck::check(input, vk7248fp_vcdReader::read, vk7248fp_vcdWriter::write,
                            vk7248fp_vcdReader::read);
    return 0;
}
