/*
 * Turns a capture into Value Change Dump text, either all at once through write() or block by
 * block through Stream. The Stream constructor lists the groups in the mask and picks the
 * timescale. header() writes the declarations and sets the scan counter to the capture number of
 * the first scan. scans() writes a $dumpvars block for the first scan it ever receives, and after
 * that only the bits that differ from each group's last value, stamping the time of each scan that
 * changed. end() stamps the scan after the last one. m_next, m_started and m_last carry state
 * between these calls, so the calls must come in that order.
 */
#include "vk7248fp_vcdWriter.h"

#include "vk7248fp_patternMath.h"

#include <charconv>
#include <string>

namespace em = vk7248fp_exportMath;

namespace vk7248fp_vcdWriter {

namespace {

constexpr int groupCount = vk7248fp_patternMath::groupCount;

// Identifiers of the 48 wires: one printable character each, from '!'.
char wireId(int group, int channel)
{
    // '!' is character 33, so the 48 identifiers run from '!' to 'P' and none repeats; for
    // example, group 1, channel 2 gives 33 + 10, which is '+'.
    return char('!' + group * 8 + channel);
}

void appendNumber(std::string &out, int64_t value)
{
    char digits[24];
    // An int64_t needs at most 19 digits and a sign, so 24 characters always suffice; result.ptr
    // marks the end, and no terminator is written.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendLine(std::string &out, const QString &text)
{
    out += text.toStdString();
    out += '\n';
}

void appendTime(std::string &out, int64_t time)
{
    out += '#';
    appendNumber(out, time);
    out += '\n';
}

QByteArray bytes(const std::string &out)
{
    return QByteArray(out.data(), int(out.size()));
}

} // namespace

Stream::Stream(const vk7248fp_capture &description)
    : m_description(description), m_timescale(em::timescaleFor(description.scanRateHz))
{
    // The stream keeps no pointer into the caller's scans; scans() receives each block's words as
    // its argument instead.
    m_description.buffer = nullptr;
    // m_groups holds the set bits of the mask in ascending order, and m_stride counts them, which
    // is the order of the words in a scan; mask 0b100101 gives groups 0, 2 and 5 and a stride of
    // 3.
    for (int g = 0; g < groupCount; ++g)
        if ((description.groupMask >> g) & 1)
            m_groups[size_t(m_stride++)] = g;
}

QByteArray Stream::header(int64_t first, const QString &scans)
{
    // Resetting m_next and m_started makes a new header start a fresh dump whose first scan stands
    // at the time of capture scan `first`.
    m_next = first;
    m_started = false;
    const vk7248fp_capture &c = m_description;
    const em::Timescale &ts = m_timescale;
    std::string out;
    // A capture without a valid date is stamped with the time of writing.
    const QDateTime date = c.date.isValid() ? c.date : QDateTime::currentDateTime();
    out += "$date\n  ";
    appendLine(out, date.toString(Qt::ISODate));
    out += "$end\n$version\n  ";
    appendLine(out, c.software);
    out += "$end\n$comment\n";
    appendLine(out, QStringLiteral("  Card: ") + em::cardText(c));
    appendLine(out, QStringLiteral("  Groups: ") + em::groupsText(c.groupMask));
    QString clock = QStringLiteral("  Clock: ") + em::clockSourceName(c.clockSource);
    if (em::rateKnown(c.scanRateHz))
        clock += QStringLiteral(", scan rate %1 Hz").arg(em::rateText(c.scanRateHz));
    else
        clock += QStringLiteral(", scan rate unknown");
    appendLine(out, clock);
    // Both notes depend on the timescale: it is not derived from the rate when the rate is unknown
    // or too slow, and it is not exact when scan times had to be rounded.
    if (!ts.fromRate)
        appendLine(out, em::rateKnown(c.scanRateHz)
                            ? QStringLiteral("  One scan per 1 us: the rate is too slow to time.")
                            : QStringLiteral("  One scan per 1 us: the scan rate is unknown."));
    else if (!ts.exact)
        appendLine(out, QStringLiteral("  Times rounded to the nearest %1: a scan is %2 of them.")
                            .arg(em::timescaleText(ts.multiplier, ts.exponent))
                            .arg(ts.periodUnits, 0, 'g', 12));
    appendLine(out, QStringLiteral("  Scans: ") + scans);
    out += "$end\n$timescale ";
    appendLine(out, em::timescaleText(ts.multiplier, ts.exponent) + QStringLiteral(" $end"));
    // There is one scope per group, in mask order, with 8 one-bit wires; each wire is named by its
    // channel index g * 8 + ch.
    for (int s = 0; s < m_stride; ++s) {
        const int g = m_groups[size_t(s)];
        appendLine(out, QStringLiteral("$scope module G%1 $end").arg(g + 1));
        for (int ch = 0; ch < 8; ++ch) {
            out += "$var wire 1 ";
            out += wireId(g, ch);
            out += ' ';
            appendLine(out, em::channelName(c, g * 8 + ch) + QStringLiteral(" $end"));
        }
        out += "$upscope $end\n";
    }
    out += "$enddefinitions $end\n";
    return bytes(out);
}

QByteArray Stream::scans(const uint16_t *words, int count)
{
    // On empty input the state is left untouched, so a stream that never received a scan stays
    // unstarted and end() returns nothing.
    if (!words || count <= 0 || m_stride == 0)
        return QByteArray();
    std::string out;
    // Time stamps and a few changes per scan: a guess that saves most regrowth.
    out.reserve(64 + size_t(count) * (16 + size_t(m_stride) * 6));
    const uint16_t *scan = words;
    int k = 0;
    // The first scan of the whole stream dumps every wire and seeds m_last. Only the low byte of
    // each word is used, one bit per channel.
    if (!m_started) {
        appendTime(out, em::scanTime(m_timescale, m_next));
        out += "$dumpvars\n";
        for (int s = 0; s < m_stride; ++s) {
            m_last[size_t(s)] = uint8_t(scan[s] & 0xFF);
            for (int ch = 0; ch < 8; ++ch) {
                out += char('0' + ((scan[s] >> ch) & 1));
                out += wireId(m_groups[size_t(s)], ch);
                out += '\n';
            }
        }
        out += "$end\n";
        m_started = true;
        ++m_next;
        ++k;
        scan += m_stride;
    }
    // XOR against the last value gives the changed bits: a last value of 0x0F and a new value of
    // 0x1E give 0x11, so only channels 0 and 4 are written. A scan with no change gets no time
    // stamp at all.
    for (; k < count; ++k, ++m_next, scan += m_stride) {
        bool stamped = false;
        for (int s = 0; s < m_stride; ++s) {
            const uint8_t value = uint8_t(scan[s] & 0xFF);
            const unsigned changed = value ^ m_last[size_t(s)];
            if (!changed)
                continue;
            m_last[size_t(s)] = value;
            if (!stamped) {
                appendTime(out, em::scanTime(m_timescale, m_next));
                stamped = true;
            }
            for (int ch = 0; ch < 8; ++ch) {
                if (!((changed >> ch) & 1))
                    continue;
                out += char('0' + ((value >> ch) & 1));
                out += wireId(m_groups[size_t(s)], ch);
                out += '\n';
            }
        }
    }
    return bytes(out);
}

QByteArray Stream::end()
{
    if (!m_started)
        return QByteArray();
    std::string out;
    // m_next is now one past the last scan written, so this stamp marks where that scan ends and
    // tells a reader how many scans there are.
    appendTime(out, em::scanTime(m_timescale, m_next));
    return bytes(out);
}

QByteArray write(const vk7248fp_capture &capture, int first, int count)
{
    // A capture without a buffer gives an empty range, so only the header is written.
    const em::ScanRange range =
        capture.buffer ? em::scanRange(capture.scans, first, count) : em::ScanRange{0, 0};
    const int stride = em::groupsIn(capture.groupMask);
    Stream stream(capture);
    QByteArray out =
        stream.header(range.first, em::scansText(range.first, range.count, capture.scans));
    if (range.count > 0 && stride > 0) {
        // The block begins range.first scans into the buffer, at a stride of one word per group.
        out += stream.scans(capture.buffer + size_t(range.first) * size_t(stride), range.count);
        out += stream.end();
    }
    return out;
}

} // namespace vk7248fp_vcdWriter
