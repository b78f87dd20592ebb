/*
 * Writes a capture's scans as CSV text. The text opens with a comment line (card, groups, clock,
 * rate and scan range), an optional line of channel names, and a heading with scan, time_s and one
 * G<g> column per saved group. Then comes one row per scan: its number, its time in seconds when
 * the rate is known, and each group's value as two hex digits. Stream keeps a copy of the
 * description, so rows can be produced in chunks after one header call. write does both steps for
 * one range of a capture.
 */
#include "vk7248fp_csvWriter.h"

#include "vk7248fp_exportMath.h"
#include "vk7248fp_patternMath.h"

#include <charconv>
#include <string>

namespace em = vk7248fp_exportMath;

namespace vk7248fp_csvWriter {

namespace {

constexpr int groupCount = vk7248fp_patternMath::groupCount;

// Blank separated words and ";" between the parts keep the comment line one
// field for spreadsheets and Python's csv module.
std::string commentLine(const vk7248fp_capture &capture, const QString &scans)
{
    QStringList parts;
    parts << QStringLiteral("# ") + capture.software;
    parts << QStringLiteral("card ") + em::cardText(capture);
    parts << QStringLiteral("groups ") + em::groupsText(capture.groupMask);
    parts << QStringLiteral("clock ") + em::clockSourceName(capture.clockSource);
    parts << (em::rateKnown(capture.scanRateHz)
                  ? QStringLiteral("scan rate %1 Hz").arg(em::rateText(capture.scanRateHz))
                  : QStringLiteral("scan rate unknown"));
    parts << QStringLiteral("scans ") + scans;
    return parts.join(QStringLiteral("; ")).toStdString() + '\n';
}

// The channels of the saved groups that have names of their own; file-safe
// names hold neither blanks nor ";", so the line parses back.
std::string namesLine(const vk7248fp_capture &capture)
{
    QStringList names;
    // c walks every channel: c / 8 is the group bit and c % 8 the channel in it, named 1-based, so
    // c = 10 is group 2, channel 3.
    for (int c = 0; c < 8 * groupCount; ++c) {
        if (!((capture.groupMask >> (c / 8)) & 1))
            continue;
        const QString wire = em::wireName(c / 8 + 1, c % 8 + 1);
        const QString name = em::channelName(capture, c);
        if (name != wire)
            names << wire + QLatin1Char(' ') + name;
    }
    if (names.isEmpty())
        return std::string();
    return "# names " + names.join(QStringLiteral("; ")).toStdString() + '\n';
}

} // namespace

Stream::Stream(const vk7248fp_capture &description)
    : m_description(description), m_stride(em::groupsIn(description.groupMask))
{
    // The stream never reads samples through the description; they arrive through scans().
    m_description.buffer = nullptr;
}

QByteArray Stream::header(int64_t first, const QString &scans)
{
    // m_next numbers the rows, so header() must come before scans().
    m_next = first;
    std::string out = commentLine(m_description, scans) + namesLine(m_description);
    out += "scan,time_s";
    for (int g = 0; g < groupCount; ++g)
        if ((m_description.groupMask >> g) & 1)
            out += ",G" + std::to_string(g + 1);
    out += '\n';
    return QByteArray(out.data(), int(out.size()));
}

QByteArray Stream::scans(const uint16_t *words, int count)
{
    // m_stride is the number of saved groups, which is also the number of words per scan.
    if (!words || count <= 0 || m_stride == 0)
        return QByteArray();
    static const char hex[] = "0123456789ABCDEF";
    const double rate = m_description.scanRateHz;
    const bool timed = em::rateKnown(rate);
    std::string out;
    // This estimates 28 characters for the number and time, plus 5 (",0xHH") per group.
    out.reserve(size_t(count) * (28 + size_t(m_stride) * 5));
    const uint16_t *scan = words;
    char number[32];
    // m_next carries on across calls, so chunks continue each other's numbering.
    for (int k = 0; k < count; ++k, ++m_next, scan += m_stride) {
        out.append(number, std::to_chars(number, number + sizeof number, m_next).ptr);
        out += ',';
        // to_chars, unlike printf, ignores the process locale: always a point.
        if (timed)
            out.append(number, std::to_chars(number, number + sizeof number, double(m_next) / rate,
                                             std::chars_format::general, 9)
                                   .ptr);
        for (int s = 0; s < m_stride; ++s) {
            // Only the low byte is written, e.g. 0x1A5 gives ",0xA5".
            const char value[] = {',', '0', 'x', hex[(scan[s] >> 4) & 0xF], hex[scan[s] & 0xF]};
            out.append(value, sizeof value);
        }
        out += '\n';
    }
    return QByteArray(out.data(), int(out.size()));
}

QByteArray write(const vk7248fp_capture &capture, int first, int count)
{
    // Without a buffer the range is empty and only the header lines come out.
    const em::ScanRange range =
        capture.buffer ? em::scanRange(capture.scans, first, count) : em::ScanRange{0, 0};
    Stream stream(capture);
    QByteArray out =
        stream.header(range.first, em::scansText(range.first, range.count, capture.scans));
    if (range.count > 0)
        out += stream.scans(capture.buffer +
                                size_t(range.first) * size_t(em::groupsIn(capture.groupMask)),
                            range.count);
    return out;
}

} // namespace vk7248fp_csvWriter
