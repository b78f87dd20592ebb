#include "vk7248fp_csvWriter.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_patternMath.h"

#include <charconv>
#include <string>

namespace em = vk7248fp_exportMath;

namespace vk7248fp_csvWriter {

namespace {

// Blank separated words and ";" between the parts keep the comment line one
// field for spreadsheets and Python's csv module.
std::string commentLine(const vk7248fp_capture &capture, em::ScanRange range)
{
    QStringList parts;
    parts << QStringLiteral("# ") + capture.software;
    parts << QStringLiteral("card ") + em::cardText(capture);
    parts << QStringLiteral("groups ") + em::groupsText(capture.groupMask);
    parts << QStringLiteral("clock ") + em::clockSourceName(capture.clockSource);
    parts << (em::rateKnown(capture.scanRateHz)
                  ? QStringLiteral("scan rate %1 Hz").arg(em::rateText(capture.scanRateHz))
                  : QStringLiteral("scan rate unknown"));
    parts << (range.count > 0 ? QStringLiteral("scans %1 to %2 of %3")
                                    .arg(range.first)
                                    .arg(range.first + range.count - 1)
                                    .arg(capture.scans)
                              : QStringLiteral("scans none of %1").arg(capture.scans));
    return parts.join(QStringLiteral("; ")).toStdString() + '\n';
}

} // namespace

QByteArray write(const vk7248fp_capture &capture, int first, int count)
{
    const em::ScanRange range =
        capture.buffer ? em::scanRange(capture.scans, first, count) : em::ScanRange{0, 0};
    const int stride = em::groupsIn(capture.groupMask);
    const bool timed = em::rateKnown(capture.scanRateHz);

    std::string out = commentLine(capture, range);
    out += "scan,time_s";
    for (int g = 0; g < vk7248fp_patternMath::groupCount; ++g)
        if ((capture.groupMask >> g) & 1)
            out += ",G" + std::to_string(g + 1);
    out += '\n';
    if (stride == 0)
        return QByteArray(out.data(), int(out.size()));

    static const char hex[] = "0123456789ABCDEF";
    out.reserve(out.size() + size_t(range.count) * (24 + size_t(stride) * 5));
    const uint16_t *scan = capture.buffer + size_t(range.first) * size_t(stride);
    char number[32];
    for (int k = 0; k < range.count; ++k, scan += stride) {
        out.append(number, std::to_chars(number, number + sizeof number, k).ptr);
        out += ',';
        // to_chars, unlike printf, ignores the process locale: always a point.
        if (timed)
            out.append(number,
                       std::to_chars(number, number + sizeof number, double(k) / capture.scanRateHz,
                                     std::chars_format::general, 9)
                           .ptr);
        for (int s = 0; s < stride; ++s) {
            const char value[] = {',', '0', 'x', hex[(scan[s] >> 4) & 0xF], hex[scan[s] & 0xF]};
            out.append(value, sizeof value);
        }
        out += '\n';
    }
    return QByteArray(out.data(), int(out.size()));
}

} // namespace vk7248fp_csvWriter
