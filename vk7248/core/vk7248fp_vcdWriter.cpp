#include "vk7248fp_vcdWriter.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"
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
    return char('!' + group * 8 + channel);
}

void appendNumber(std::string &out, int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendLine(std::string &out, const QString &text)
{
    out += text.toStdString();
    out += '\n';
}

void appendHeader(std::string &out, const vk7248fp_capture &capture, em::ScanRange range,
                  const em::Timescale &ts)
{
    const QDateTime date = capture.date.isValid() ? capture.date : QDateTime::currentDateTime();
    out += "$date\n  ";
    appendLine(out, date.toString(Qt::ISODate));
    out += "$end\n$version\n  ";
    appendLine(out, capture.software);
    out += "$end\n$comment\n";
    appendLine(out, QStringLiteral("  Card: ") + em::cardText(capture));
    appendLine(out, QStringLiteral("  Groups: ") + em::groupsText(capture.groupMask));
    QString clock = QStringLiteral("  Clock: ") + em::clockSourceName(capture.clockSource);
    if (em::rateKnown(capture.scanRateHz))
        clock += QStringLiteral(", scan rate %1 Hz").arg(em::rateText(capture.scanRateHz));
    else
        clock += QStringLiteral(", scan rate unknown");
    appendLine(out, clock);
    if (!ts.fromRate)
        appendLine(out, em::rateKnown(capture.scanRateHz)
                            ? QStringLiteral("  One scan per 1 us: the rate is too slow to time.")
                            : QStringLiteral("  One scan per 1 us: the scan rate is unknown."));
    if (range.count > 0)
        appendLine(out, QStringLiteral("  Scans: %1 to %2 of %3, scan %1 at time 0")
                            .arg(range.first)
                            .arg(range.first + range.count - 1)
                            .arg(capture.scans));
    else
        appendLine(out, QStringLiteral("  Scans: none of %1").arg(capture.scans));
    out += "$end\n$timescale ";
    appendLine(out, em::timescaleText(ts.multiplier, ts.exponent) + QStringLiteral(" $end"));
    for (int g = 0; g < groupCount; ++g) {
        if (!((capture.groupMask >> g) & 1))
            continue;
        appendLine(out, QStringLiteral("$scope module G%1 $end").arg(g + 1));
        for (int c = 0; c < 8; ++c) {
            out += "$var wire 1 ";
            out += wireId(g, c);
            out += ' ';
            appendLine(out, em::wireName(g + 1, c + 1) + QStringLiteral(" $end"));
        }
        out += "$upscope $end\n";
    }
    out += "$enddefinitions $end\n";
}

} // namespace

QByteArray write(const vk7248fp_capture &capture, int first, int count)
{
    const em::ScanRange range =
        capture.buffer ? em::scanRange(capture.scans, first, count) : em::ScanRange{0, 0};
    const em::Timescale ts = em::timescaleFor(capture.scanRateHz, range.count);
    const int stride = em::groupsIn(capture.groupMask);

    std::string out;
    // Time stamps and a few changes per scan: a guess that saves most regrowth.
    out.reserve(2048 + size_t(range.count) * (16 + size_t(stride) * 6));
    appendHeader(out, capture, range, ts);
    if (range.count == 0 || stride == 0)
        return QByteArray(out.data(), int(out.size()));

    int groups[groupCount];
    for (int g = 0, slot = 0; g < groupCount; ++g)
        if ((capture.groupMask >> g) & 1)
            groups[slot++] = g;

    const uint16_t *scan = capture.buffer + size_t(range.first) * size_t(stride);
    out += "#0\n$dumpvars\n";
    for (int s = 0; s < stride; ++s)
        for (int c = 0; c < 8; ++c) {
            out += char('0' + ((scan[s] >> c) & 1));
            out += wireId(groups[s], c);
            out += '\n';
        }
    out += "$end\n";
    for (int k = 1; k < range.count; ++k) {
        const uint16_t *previous = scan;
        scan += stride;
        bool stamped = false;
        for (int s = 0; s < stride; ++s) {
            const unsigned changed = (scan[s] ^ previous[s]) & 0xFFu;
            if (!changed)
                continue;
            if (!stamped) {
                out += '#';
                appendNumber(out, int64_t(k) * ts.periodUnits);
                out += '\n';
                stamped = true;
            }
            for (int c = 0; c < 8; ++c) {
                if (!((changed >> c) & 1))
                    continue;
                out += char('0' + ((scan[s] >> c) & 1));
                out += wireId(groups[s], c);
                out += '\n';
            }
        }
    }
    out += '#';
    appendNumber(out, int64_t(range.count) * ts.periodUnits);
    out += '\n';
    return QByteArray(out.data(), int(out.size()));
}

} // namespace vk7248fp_vcdWriter
