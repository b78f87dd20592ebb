/*
 * Builds a sigrok session (version 2) as zip bytes in memory. write() adds an uncompressed
 * "version", the metadata INI from metadata() and the chosen scans' low bytes as entries
 * logic-1-1, logic-1-2, and so on, then takes the closed archive's bytes. Archive keeps each
 * entry's data in m_kept until zip_close reads it, and writes into a buffer source it holds past
 * the close. Any failed step makes write() return an empty array.
 */
#include "vk7248fp_srWriter.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_patternMath.h"

#include <zip.h>

#include <algorithm>
#include <deque>
#include <limits>

namespace em = vk7248fp_exportMath;

namespace vk7248fp_srWriter {

namespace {

constexpr int groupCount = vk7248fp_patternMath::groupCount;
// Samples a chunk holds at most, as sigrok's own files cut them.
constexpr size_t chunkBytes = 4 * 1024 * 1024;

// A value as sigrok's INI reader (GLib's key files) takes it back.
QString keyFileValue(const QString &value)
{
    // Backslashes are escaped first, so the ones added for newlines are not doubled. Only a
    // leading space needs \s: " clk" becomes "\sclk".
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QLatin1String("\\s"));
    return escaped;
}

QByteArray metadata(const vk7248fp_capture &capture, em::ScanRange range)
{
    // Each sample has one byte per group, so unitsize and total probes follow from the group
    // count: three groups give 24 probes in 3-byte samples.
    const int stride = em::groupsIn(capture.groupMask);
    QStringList lines;
    lines << QStringLiteral("[global]") << QString() << QStringLiteral("[device 1]");
    lines << QStringLiteral("capturefile=logic-1");
    lines << QStringLiteral("total probes=%1").arg(8 * stride);
    lines << QStringLiteral("samplerate=") + em::sigrokRateText(capture.scanRateHz);
    lines << QStringLiteral("total analog=0");
    // Probes are numbered from 1 across the groups in ascending order, eight per group, matching
    // the byte order write() emits.
    int probe = 1;
    for (int g = 0; g < groupCount; ++g)
        if ((capture.groupMask >> g) & 1)
            for (int c = 0; c < 8; ++c)
                lines << QStringLiteral("probe%1=").arg(probe++) +
                             keyFileValue(em::channelName(capture, g * 8 + c));
    lines << QStringLiteral("unitsize=%1").arg(stride);
    // The [capture] section carries what the device keys cannot: the group each byte came from and
    // the exact or unknown rate, which the reader restores.
    lines << QString() << QStringLiteral("[capture]");
    lines << QStringLiteral("software=") + keyFileValue(capture.software);
    lines << QStringLiteral("card=") + keyFileValue(em::cardText(capture));
    lines << QStringLiteral("groups=") + em::groupsText(capture.groupMask);
    lines << QStringLiteral("clock=") + em::clockSourceName(capture.clockSource);
    lines << QStringLiteral("scan rate=") +
                 (em::rateKnown(capture.scanRateHz)
                      ? QStringLiteral("%1 Hz").arg(em::rateText(capture.scanRateHz))
                      : QStringLiteral("unknown"));
    lines << QStringLiteral("scans=") + em::scansText(range.first, range.count, capture.scans);
    if (capture.date.isValid())
        lines << QStringLiteral("date=") + capture.date.toString(Qt::ISODate);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The archive being built in memory, and the data its entries point to
// until it is closed.
class Archive
{
public:
    Archive()
    {
        zip_error_init(&m_error);
        m_target = zip_source_buffer_create(nullptr, 0, 0, &m_error);
        if (!m_target)
            return;
        // Kept beyond the archive, whose bytes it receives when it closes.
        zip_source_keep(m_target);
        // On success the archive takes one reference to m_target; the reference kept above remains
        // for finish() and the destructor.
        m_zip = zip_open_from_source(m_target, ZIP_TRUNCATE, &m_error);
        if (!m_zip)
            zip_source_free(m_target); // the archive's share, never taken
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
        // Drops the reference kept in the constructor.
        if (m_target)
            zip_source_free(m_target);
        zip_error_fini(&m_error);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool add(const char *name, QByteArray bytes, bool compress, time_t when)
    {
        if (!m_zip)
            return false;
        // zip_source_buffer with freep 0 keeps a pointer to these bytes until zip_close, so they
        // stay in m_kept for the archive's whole life.
        m_kept.push_back(std::move(bytes));
        const QByteArray &data = m_kept.back();
        zip_source_t *source =
            zip_source_buffer(m_zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source)
            return false;
        const zip_int64_t index = zip_file_add(m_zip, name, source, ZIP_FL_ENC_UTF_8);
        // The source is freed here only because no entry took it.
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        if (!compress)
            zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // `when` is 0 for a capture without a valid date, and then no time is set here.
        if (when > 0)
            zip_file_set_mtime(m_zip, zip_uint64_t(index), when, 0);
        return true;
    }

    // The archive's bytes; empty when it could not be written.
    QByteArray finish()
    {
        if (!m_zip)
            return QByteArray();
        // zip_close writes every entry into m_target; on failure m_zip stays set and the
        // destructor discards it.
        const int closed = zip_close(m_zip);
        if (closed < 0)
            return QByteArray();
        // The archive no longer exists after a successful close, so the destructor must not
        // discard it.
        m_zip = nullptr;
        QByteArray bytes;
        if (zip_source_open(m_target) < 0)
            return QByteArray();
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An archive of INT_MAX bytes or more, or a short read, gives an empty array.
        if (zip_source_stat(m_target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size < zip_uint64_t(std::numeric_limits<int>::max())) {
            bytes.resize(int(stat.size));
            if (zip_source_read(m_target, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
        }
        zip_source_close(m_target);
        return bytes;
    }

private:
    zip_error_t m_error;
    zip_source_t *m_target = nullptr;
    zip_t *m_zip = nullptr;
    std::deque<QByteArray> m_kept; // a deque: what the entries point to never moves
};

} // namespace

QByteArray write(const vk7248fp_capture &capture, int first, int count)
{
    // Without a buffer the range is empty, and only version and metadata are written.
    const em::ScanRange range =
        capture.buffer ? em::scanRange(capture.scans, first, count) : em::ScanRange{0, 0};
    const int stride = em::groupsIn(capture.groupMask);
    // A date that is not valid gives 0, which add() takes as no time to set.
    const time_t when = capture.date.isValid() ? time_t(capture.date.toSecsSinceEpoch()) : 0;

    Archive archive;
    if (!archive.add("version", QByteArrayLiteral("2"), false, when) ||
        !archive.add("metadata", metadata(capture, range), true, when))
        return QByteArray();
    if (stride > 0 && range.count > 0) {
        const size_t total = size_t(range.count) * size_t(stride);
        // Rounded down to whole scans, so no scan is split across chunks: with 3 groups, 4194304
        // becomes 4194303 bytes, which is 1398101 scans.
        const size_t perChunk = chunkBytes / size_t(stride) * size_t(stride);
        const uint16_t *words = capture.buffer + size_t(range.first) * size_t(stride);
        int chunk = 1;
        // Chunks are numbered from 1, which is where the reader looks when the plain capturefile
        // entry is missing.
        for (size_t done = 0; done < total; done += perChunk, ++chunk) {
            const size_t n = std::min(perChunk, total - done);
            QByteArray samples(int(n), Qt::Uninitialized);
            for (size_t i = 0; i < n; ++i)
                samples[int(i)] = char(words[done + i] & 0xFF);
            const QByteArray name = "logic-1-" + QByteArray::number(chunk);
            if (!archive.add(name.constData(), std::move(samples), true, when))
                return QByteArray();
        }
    }
    return archive.finish();
}

} // namespace vk7248fp_srWriter
