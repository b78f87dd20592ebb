// A sigrok session comes from any tool, so its reader meets any archive.
// Two kinds of input: one that starts like a zip archive is the file itself
// (the archive's own structure fuzzed); any other is split at its first NUL
// into a "metadata" text and the samples, which go into a sound archive of
// stored entries with a "version", so that mutations reach the reader's own
// parsing past libzip's checks. See PatternFileChecks.h for what is checked.

#include "PatternFileChecks.h"
#include "vk7248fp_srReader.h"
#include "vk7248fp_srWriter.h"

#include <zip.h>

#include <cstdint>
#include <deque>

namespace {

QByteArray storedArchive(const QByteArray &metadata, const QByteArray &samples)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t *zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    const std::deque<std::pair<const char *, QByteArray>> files{
        {"version", QByteArrayLiteral("2")}, {"metadata", metadata}, {"logic-1-1", samples}};
    for (const auto &file : files) {
        zip_source_t *s =
            zip_source_buffer(zip, file.second.constData(), zip_uint64_t(file.second.size()), 0);
        const zip_int64_t index = zip_file_add(zip, file.first, s, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(zip);
    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_open(target) == 0 && zip_source_stat(target, &stat) == 0) {
        bytes.resize(int(stat.size));
        zip_source_read(target, bytes.data(), stat.size);
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QByteArray archive = input;
    if (!input.startsWith("PK")) {
        const int split = input.indexOf('\0');
        archive = split < 0 ? storedArchive(input, QByteArray())
                            : storedArchive(input.left(split), input.mid(split + 1));
    }
    patternfilecheck::check(archive, vk7248fp_srReader::read, vk7248fp_srWriter::write,
                            vk7248fp_srReader::read);
    return 0;
}
