/*
 * Opens a sigrok session held in memory as a zip archive and turns its logic samples into a
 * vk7248fp_loadedPattern. Archive wraps libzip over the caller's bytes. Reader::run checks the
 * "version" entry, parses "metadata" into sections, takes the first device section that names a
 * capturefile, places its named channels and builds a SampleTable from each sample byte to channel
 * bits. readSamples then streams the sample entries through that table. Errors are stored in
 * m_error by Reader::fail and handed to the caller by run's done(), and the notes gathered on the
 * way end up in the pattern.
 */
#include "vk7248fp_srReader.h"

#include "vk7248fp_exportMath.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"

#include <zip.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace im = vk7248fp_importMath;

namespace vk7248fp_srReader {

namespace {

// A sample of more bytes than this is no logic analyser's.
constexpr int maxUnitSize = 8;
// The few lines of metadata; more is not read.
constexpr zip_uint64_t maxMetadataBytes = 1024 * 1024;

// One section of the metadata, its keys in file order.
using Section = std::vector<std::pair<QString, QString>>;

// The first entry with `key` wins; an absent key and an empty value both give an empty string.
QString value(const Section &section, const QString &key)
{
    for (const auto &entry : section)
        if (entry.first == key)
            return entry.second;
    return QString();
}

// GLib's key file escapes: \s \n \t \r \\.
QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // A backslash as the last character is kept as it is; a backslash before any other character
    // gives that character, so a doubled backslash becomes one.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        out += c == QLatin1Char('s')   ? QLatin1Char(' ')
               : c == QLatin1Char('n') ? QLatin1Char('\n')
               : c == QLatin1Char('t') ? QLatin1Char('\t')
               : c == QLatin1Char('r') ? QLatin1Char('\r')
                                       : c;
    }
    return out;
}

// The sections of an INI text in file order.
std::vector<std::pair<QString, Section>> parseMetadata(const QByteArray &bytes)
{
    std::vector<std::pair<QString, Section>> sections;
    // Lines are trimmed, so CRLF endings work. Keys before the first section header are dropped,
    // as are lines whose '=' is first or missing. Only the first '=' splits, so "a=b=c" gives key
    // "a" and value "b=c".
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.emplace_back(line.mid(1, line.size() - 2), Section());
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || sections.empty())
            continue;
        sections.back().second.emplace_back(line.left(equals).trimmed(),
                                            unescape(line.mid(equals + 1).trimmed()));
    }
    return sections;
}

// The archive, opened on the bytes of the file.
class Archive
{
public:
    Archive(const char *data, int64_t size)
    {
        zip_error_init(&m_error);
        // With freep 0 libzip does not free the buffer, so the caller's bytes must outlive the
        // Archive; a negative size opens an empty buffer.
        zip_source_t *source =
            zip_source_buffer_create(data, zip_uint64_t(std::max<int64_t>(size, 0)), 0, &m_error);
        if (!source)
            return;
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &m_error);
        // On success the archive owns the source and zip_discard releases it; on failure it is
        // freed here.
        if (!m_zip)
            zip_source_free(source);
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
        zip_error_fini(&m_error);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    zip_t *zip() const { return m_zip; }
    // Reports why creating the source or opening the archive failed; it matters when zip() is
    // null.
    QString openError() { return QString::fromUtf8(zip_error_strerror(&m_error)); }
    QString error() const { return m_zip ? QString::fromUtf8(zip_strerror(m_zip)) : QString(); }

    // The size an entry claims when decompressed; no value when it is absent.
    std::optional<zip_uint64_t> size(const QByteArray &name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Callers test has_value(), so an entry of 0 bytes still counts as present.
        if (!m_zip || zip_stat(m_zip, name.constData(), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        return stat.size;
    }

    // Up to `most` bytes of entry `name` into `out`; false when it cannot be
    // read (damaged, encrypted, an unknown method).
    bool read(const QByteArray &name, zip_uint64_t most, QByteArray *out)
    {
        zip_file_t *file = zip_fopen(m_zip, name.constData(), 0);
        if (!file)
            return false;
        // The buffer starts at `most` bytes, capped at INT_MAX, and is cut back to what was read;
        // an entry shorter than `most` ends the loop at n == 0.
        out->resize(
            int(std::min<zip_uint64_t>(most, zip_uint64_t(std::numeric_limits<int>::max()))));
        zip_int64_t got = 0;
        while (got < out->size()) {
            const zip_int64_t n =
                zip_fread(file, out->data() + got, zip_uint64_t(out->size() - got));
            if (n < 0) {
                zip_fclose(file);
                return false;
            }
            if (n == 0)
                break;
            got += n;
        }
        // Read to the end of a whole entry: that is where libzip checks its CRC.
        char past = 0;
        // The extra byte is read only when the buffer filled exactly at the entry's stated end; a
        // read cut short by `most` never reaches the end, so its CRC is not checked.
        if (got == out->size() && zip_uint64_t(got) == size(name).value_or(0) &&
            zip_fread(file, &past, 1) < 0) {
            zip_fclose(file);
            return false;
        }
        out->resize(int(got));
        zip_fclose(file);
        return true;
    }

private:
    zip_error_t m_error;
    zip_t *m_zip = nullptr;
};

// What each byte of a sample adds to the six groups' values: entry
// [byte][value] holds group g's bits in its byte g.
using SampleTable = std::vector<std::array<uint64_t, 256>>;

// Holds one load's state: the archive, the caller's progress and limits, the first error message
// and the notes that run() adds to the pattern.
class Reader
{
public:
    Reader(const char *data, int64_t size, vk7248fp_loadProgress *progress,
           const vk7248fp_loadedPattern::Limits &limits)
        : m_archive(data, size), m_progress(progress), m_limits(limits)
    {
    }
    bool run(vk7248fp_loadedPattern *pattern, QString *error);

private:
    // Stores the message and returns false, so a failing step can write `return fail(...)`; run's
    // done() passes the message on.
    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }
    std::vector<QByteArray> chunksOf(const QByteArray &capture, int unitSize, int64_t *fileSamples);
    bool readSamples(const std::vector<QByteArray> &chunks, int unitSize, const SampleTable &table,
                     vk7248fp_loadedPattern *result);

    Archive m_archive;
    vk7248fp_loadProgress *m_progress;
    vk7248fp_loadedPattern::Limits m_limits;
    QString m_error;
    QStringList m_notes;
};

// The entries that hold the samples: the one the capturefile names (version
// 1), or its chunks -1, -2, ... in turn; and the samples they claim.
std::vector<QByteArray> Reader::chunksOf(const QByteArray &capture, int unitSize,
                                         int64_t *fileSamples)
{
    std::vector<QByteArray> chunks;
    // A single version-1 entry takes precedence. Otherwise chunks are looked up from -1 until the
    // first missing number, so a gap ends the list. No entries at all give an empty list and 0
    // samples.
    if (m_archive.size(capture)) {
        chunks.push_back(capture);
    } else {
        for (int n = 1; m_archive.size(capture + '-' + QByteArray::number(n)); ++n)
            chunks.push_back(capture + '-' + QByteArray::number(n));
    }
    // What the entries claim, added up without passing 2^63.
    zip_uint64_t total = 0;
    for (const QByteArray &chunk : chunks)
        total += std::min<zip_uint64_t>(*m_archive.size(chunk), uint64_t(INT64_MAX) - total);
    *fileSamples = int64_t(total / zip_uint64_t(unitSize));
    if (total % zip_uint64_t(unitSize) != 0)
        m_notes << QStringLiteral("The last %1 bytes of the samples make no whole sample and "
                                  "were not read.")
                       .arg(total % zip_uint64_t(unitSize));
    return chunks;
}

// The samples of `chunks`, one after the other, into `result` (room made
// for result->scans), one chunk in memory at a time; at most result->scans
// of them are ever decompressed. An entry that holds less than it claims
// gives what it holds: result->scans is cut back to the samples read.
bool Reader::readSamples(const std::vector<QByteArray> &chunks, int unitSize,
                         const SampleTable &table, vk7248fp_loadedPattern *result)
{
    const int64_t wanted = result->scans;
    int64_t done = 0;
    QByteArray part;
    QByteArray carry; // the start of a sample that goes on in the next entry
    for (const QByteArray &chunk : chunks) {
        // Stops before opening any further entry once all the wanted scans are in.
        if (done >= wanted)
            break;
        if (m_progress) {
            if (m_progress->cancel.load(std::memory_order_relaxed))
                return fail(QStringLiteral("Loading was cancelled."));
            // Reading spans 0 to 900 permille; run() sets 1000 when the pattern is complete.
            m_progress->permille.store(int(900 * done / std::max<int64_t>(wanted, 1)),
                                       std::memory_order_relaxed);
        }
        // This is the bytes still needed, less the carried partial sample already in hand, and the
        // read is also capped at the entry's stated size. Example: unitSize 3, 5 samples wanted,
        // none done and 1 byte carried: 14 bytes are read.
        const zip_uint64_t left =
            zip_uint64_t(wanted - done) * zip_uint64_t(unitSize) - zip_uint64_t(carry.size());
        if (!m_archive.read(chunk, std::min(left, *m_archive.size(chunk)), &part))
            return fail(QStringLiteral("\"%1\" in the archive cannot be read: %2.")
                            .arg(QString::fromLatin1(chunk), m_archive.error()));
        if (!carry.isEmpty()) {
            part.prepend(carry);
            carry.clear();
        }
        // Only whole samples are decoded; a trailing partial sample becomes the carry for the next
        // entry. Example: unitSize 3 and 10 bytes give 3 samples and a 1-byte carry.
        const int64_t samples = std::min<int64_t>(part.size() / unitSize, wanted - done);
        const auto *bytes = reinterpret_cast<const uint8_t *>(part.constData());
        for (int64_t k = 0; k < samples; ++k) {
            // Each byte of the sample ORs in its row of the table; byte g of the result holds
            // group g's eight channels.
            uint64_t packed = 0;
            for (int j = 0; j < unitSize; ++j)
                packed |= table[size_t(j)][bytes[k * unitSize + j]];
            std::array<uint8_t, 6> groups;
            for (size_t g = 0; g < groups.size(); ++g)
                groups[g] = uint8_t(packed >> (8 * g));
            // One scan at a time: the six group bytes go to scan done + k.
            result->fill(done + k, done + k + 1, groups);
        }
        done += samples;
        carry = part.mid(int(samples * unitSize));
    }
    result->cutTo(int(done));
    return true;
}

bool Reader::run(vk7248fp_loadedPattern *pattern, QString *error)
{
    // Copies m_error out on failure, for every early return below.
    const auto done = [&](bool ok) {
        if (!ok && error)
            *error = m_error;
        return ok;
    };
    if (!m_archive.zip())
        return done(fail(QStringLiteral("It is no zip archive that can be read (%1), so no "
                                        "sigrok session.")
                             .arg(m_archive.openError())));
    QByteArray versionText;
    // At most 16 bytes of "version" are read, enough for the number; the error message quotes at
    // most those 16.
    if (!m_archive.size("version") || !m_archive.read("version", 16, &versionText))
        return done(fail(QStringLiteral("The zip archive has no \"version\": it is no sigrok "
                                        "session.")));
    bool ok = false;
    const int version = QString::fromLatin1(versionText).trimmed().toInt(&ok);
    if (!ok || version < 1 || version > 2)
        return done(fail(QStringLiteral("The sigrok session is of version \"%1\"; versions 1 and "
                                        "2 are read.")
                             .arg(QString::fromLatin1(versionText.left(16)).trimmed())));
    QByteArray metadataText;
    // Metadata beyond maxMetadataBytes is not read, and lines past that cut are lost.
    if (!m_archive.size("metadata") || !m_archive.read("metadata", maxMetadataBytes, &metadataText))
        return done(fail(QStringLiteral("The sigrok session has no \"metadata\".")));
    const auto sections = parseMetadata(metadataText);

    const Section *device = nullptr;
    const Section *ours = nullptr;
    int devices = 0;
    // Device sections without a capturefile are ignored and not counted; only the first [capture]
    // section is used.
    for (const auto &section : sections) {
        if (section.first.startsWith(QLatin1String("device ")) &&
            !value(section.second, QStringLiteral("capturefile")).isEmpty()) {
            ++devices;
            if (!device)
                device = &section.second;
        } else if (section.first == QLatin1String("capture") && !ours) {
            ours = &section.second;
        }
    }
    if (!device)
        return done(fail(QStringLiteral("The sigrok session has no logic channels.")));
    if (devices > 1)
        m_notes
            << QStringLiteral("Only the first of the session's %1 devices was read.").arg(devices);

    const int total = value(*device, QStringLiteral("total probes")).toInt();
    // Without a usable unitsize, the byte count follows from the channel count, rounding up: 12
    // probes give 2 bytes.
    int unitSize = value(*device, QStringLiteral("unitsize")).toInt(&ok);
    if (!ok)
        unitSize = (total + 7) / 8;
    // Example: 12 probes in 1-byte samples fail, since 12 > 8; 0 probes, which includes a missing
    // "total probes", fail too.
    if (total < 1 || unitSize < 1 || unitSize > maxUnitSize || total > unitSize * 8)
        return done(fail(QStringLiteral("The sigrok session's %1 logic channels in samples of "
                                        "%2 bytes cannot be read.")
                             .arg(total)
                             .arg(unitSize)));
    const int analog = value(*device, QStringLiteral("total analog")).toInt();
    if (analog > 0)
        m_notes << (analog == 1 ? QStringLiteral("1 analog channel was skipped.")
                                : QStringLiteral("%1 analog channels were skipped.").arg(analog));

    // This panel's files say which group each eight channels came from.
    std::vector<int> groups;
    // Entry k of "groups" gives the group of probes 8k+1 to 8k+8. Values outside 1 to 6, or too
    // few entries, leave those signals' place at -1.
    if (ours)
        for (const QString &g :
             value(*ours, QStringLiteral("groups")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            groups.push_back(g.toInt());

    std::vector<im::Signal> signalList;
    std::vector<int> bits;
    // Probes without a name are not loaded, so `bits` records, in step with signalList, which
    // sample bit each kept signal reads.
    for (int p = 0; p < total; ++p) {
        const QString name = value(*device, QStringLiteral("probe%1").arg(p + 1));
        if (name.isEmpty())
            continue;
        im::Signal signal{name, 1, -1};
        if (size_t(p / 8) < groups.size() && groups[size_t(p / 8)] >= 1 &&
            groups[size_t(p / 8)] <= 6)
            signal.place = (groups[size_t(p / 8)] - 1) * 8 + p % 8;
        signalList.push_back(signal);
        bits.push_back(p);
    }
    if (int64_t(signalList.size()) > im::channelCount)
        return done(
            fail(im::tooManySignals(int64_t(signalList.size()), int64_t(signalList.size()))));
    im::Placement placement;
    if (!im::placeSignals(signalList, &placement, &m_error))
        return done(false);

    int64_t fileSamples = 0;
    const std::vector<QByteArray> chunks =
        chunksOf(value(*device, QStringLiteral("capturefile")).toUtf8(), unitSize, &fileSamples);
    // Each sample byte's bits on their channels.
    SampleTable table(static_cast<size_t>(unitSize), std::array<uint64_t, 256>{});
    // Only the first channel of each signal's placement is used. Example: probe index 10 placed on
    // channel 19 sets bit 19 (group byte 2, bit 3) in row 1 for every byte value whose bit 2 is
    // set.
    for (size_t i = 0; i < signalList.size(); ++i) {
        const int p = bits[i];
        const int channel = placement.channels[i][0];
        for (unsigned v = 0; v < 256; ++v)
            if ((v >> (p % 8)) & 1)
                table[size_t(p / 8)][v] |= uint64_t(1) << (8 * (channel / 8) + channel % 8);
    }

    vk7248fp_loadedPattern result;
    // The scan count is the file's samples capped by the limit, with the limit taken as at least
    // 1; makeRoom then sizes the pattern in the caller's layout.
    result.scans = int(std::min<int64_t>(fileSamples, std::max(m_limits.scans, 1)));
    result.groupMask = placement.groupMask;
    result.makeRoom(m_limits.layout);
    if (!readSamples(chunks, unitSize, table, &result))
        return done(false);
    const int scans = result.scans;
    if (scans == 0)
        return done(fail(QStringLiteral("The file holds no scans.")));
    // An entry that held less than it claimed ends the file there.
    if (scans < std::min<int64_t>(fileSamples, std::max(m_limits.scans, 1)))
        fileSamples = scans;
    // After a short entry fileSamples equals scans, so the note below never claims scans that were
    // not in the file.
    result.fileScans = std::max<int64_t>(fileSamples, scans);
    result.mapping = placement.mapping;
    result.format =
        ours ? QStringLiteral("sigrok session (this panel)") : QStringLiteral("sigrok session");
    // Only a non-empty "scan rate" in a [capture] section overrides the device's samplerate;
    // statedRate is given key and value as one line.
    const QString exact = ours ? value(*ours, QStringLiteral("scan rate")) : QString();
    // This panel's exact rate (or "unknown"), else sigrok's in whole Hz.
    if (ours && !exact.isEmpty())
        result.scanRateHz = im::statedRate(QStringLiteral("scan rate ") + exact);
    else
        result.scanRateHz = im::sigrokRate(value(*device, QStringLiteral("samplerate")));
    // This happens only when the limit, not a short entry, cut the reading.
    if (result.fileScans > scans)
        result.notes << QStringLiteral("The file holds %1 scans; only the first %2 were read.")
                            .arg(result.fileScans)
                            .arg(scans);
    // Notes run in this order: the truncation note, then the reader's own, then placement's.
    result.notes << m_notes << placement.notes;
    for (size_t i = 0; i < signalList.size(); ++i) {
        // Each signal gets one bit name, from bitName for bit 0; nameChannels writes it into the
        // pattern's channelNames.
        vk7248fp_loadedPattern::PlacedSignal placed{
            signalList[i].name, placement.channels[i], {im::bitName(signalList[i].name, 1, 0)}};
        im::nameChannels(placed.bitNames, placed.channels, &result.channelNames);
        result.placedSignals.push_back(std::move(placed));
    }
    if (m_progress)
        m_progress->permille.store(1000, std::memory_order_relaxed);
    *pattern = std::move(result);
    return done(true);
}

} // namespace

bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress)
{
    // The empty braces give Limits' default values.
    return read(data.constData(), data.size(), pattern, error, progress, {});
}

bool read(const char *data, int64_t size, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress, const vk7248fp_loadedPattern::Limits &limits)
{
    Reader reader(data, size, progress, limits);
    return reader.run(pattern, error);
}

} // namespace vk7248fp_srReader
