// CSV files are made by scripts, spreadsheets and other tools, so the reader
// meets any text. The input is the file's content; see PatternFileChecks.h
// for what is checked.

#include "PatternFileChecks.h"
#include "vk7248fp_csvReader.h"
#include "vk7248fp_csvWriter.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    patternfilecheck::check(input, vk7248fp_csvReader::read, vk7248fp_csvWriter::write,
                            vk7248fp_csvReader::read);
    return 0;
}
