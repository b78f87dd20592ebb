// Sigrok session archives taken apart and made by hand, with libzip, for the
// tests of the session writer and reader.
#ifndef SESSIONTESTSUPPORT_H
#define SESSIONTESTSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <zip.h>

namespace sessiontest {

// The entries of a zip archive by name, decompressed; empty for no archive.
inline QMap<QString, QByteArray> entries(const QByteArray &archive)
{
    QMap<QString, QByteArray> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        QByteArray data(int(stat.size), '\0');
        zip_file_t *f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, data.data(), stat.size);
            zip_fclose(f);
        }
        out.insert(QString::fromUtf8(stat.name), data);
    }
    zip_discard(zip);
    zip_error_fini(&error);
    return out;
}

// A zip archive of these entries, in this order, deflated or stored.
inline QByteArray archive(const QList<QPair<QString, QByteArray>> &files, bool deflate = true)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t *zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const auto &file : files) {
        zip_source_t *s =
            zip_source_buffer(zip, file.second.constData(), zip_uint64_t(file.second.size()), 0);
        const zip_int64_t index =
            zip_file_add(zip, file.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        if (!deflate)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(zip);
    QByteArray bytes;
    zip_source_open(target);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(target, &stat);
    bytes.resize(int(stat.size));
    zip_source_read(target, bytes.data(), stat.size);
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace sessiontest

#endif
