/*
 * Reads edges and values out of an interleaved scan buffer and turns cursor positions into readout
 * text. In the buffer, each scan takes `stride` words and a group's word sits at `place` within
 * it. readableScans bounds every walk through the buffer. nextEdge and previousEdge find level
 * changes of one bit, and nearestEdge repeats nextEdge over a window of x. formatTime and
 * formatFrequency share withUnit's choice of unit and decimals. The cursor, range and delta lines
 * show times only when knownScanRate accepts the rate, and say "external clock" otherwise.
 */
#include "vk7248fp_measureMath.h"

#include <algorithm>
#include <cmath>

namespace vk7248fp_measureMath {

namespace {

// The lines below pass this code themselves, so for them any positive finite rate counts as known.
constexpr int clockInternal = 1; // the driver's code of the internal clock

// Scans whose word of the group at `place` lies inside the buffer.
int64_t readableScans(int64_t bufferWords, int stride, int place, int scans)
{
    if (stride < 1 || place < 0 || place >= stride || bufferWords <= place)
        return 0;
    // held = ceil((bufferWords - place) / stride). With 10 words, stride 3 and place 1 this gives
    // 3 (words 1, 4 and 7), since scan 3 would need word 10.
    const int64_t held = (bufferWords - place + stride - 1) / stride;
    return std::min<int64_t>(std::max(scans, 0), held);
}

struct Unit {
    double scale;
    const char *name;
};

// `value` in the largest of `units` (each 1000 times the next, largest
// first) that keeps it below 1000, with `significant` digits, and with as
// many more decimals as a step of `resolution` needs to show. A value that
// rounds up to 1000 moves on to the larger unit.
template <size_t N>
QString withUnit(double value, const Unit (&units)[N], int significant, double resolution)
{
    // Starts at the smallest unit and moves to larger ones while the value there reaches 1000:
    // 0.00125 s is 1250 us, so it is shown in ms as "1.250 ms".
    size_t u = N - 1;
    while (u > 0 && std::fabs(value) * units[u].scale >= 1000.0)
        --u;
    for (;;) {
        const double v = value * units[u].scale;
        const int magnitude = int(std::floor(std::log10(std::fabs(v))));
        int stepDecimals = 0;
        // stepDecimals is the number of decimals one step of `resolution` needs in this unit: a 1
        // us step needs 3 in ms and none in us. The 1e-9 keeps an exact power of ten from asking
        // for one decimal more.
        if (resolution > 0.0 && std::isfinite(resolution))
            stepDecimals = int(std::ceil(-std::log10(resolution * units[u].scale) - 1e-9));
        // 1.25 ms has magnitude 0, so 4 significant digits give 3 decimals; the result is held to
        // 0 to 9 decimals.
        int decimals = std::clamp(std::max(significant - 1 - magnitude, stepDecimals), 0, 9);
        QString digits = QString::number(v, 'f', decimals);
        // Rounding up may add a digit in front (9.9996 to 10.000): one
        // decimal fewer keeps the significant digits.
        if (decimals > std::max(stepDecimals, 0) &&
            std::fabs(digits.toDouble()) >= std::pow(10.0, magnitude + 1))
            digits = QString::number(v, 'f', --decimals);
        // 999.96 ms prints as "1000.0", then "1000", so it is redone in s: 0.99996 gives "1.0000",
        // cut back to "1.000 s".
        if (u > 0 && std::fabs(digits.toDouble()) >= 1000.0) {
            --u;
            continue;
        }
        return digits + QLatin1Char(' ') + QLatin1String(units[u].name);
    }
}

} // namespace

double knownScanRate(int clockSourceCode, double scanRateHz)
{
    // Returns 0, meaning no known rate, for any clock but the internal one or for a rate that is
    // not positive and finite (NaN included).
    if (clockSourceCode != clockInternal || !(scanRateHz > 0.0) || !std::isfinite(scanRateHz))
        return 0.0;
    return scanRateHz;
}

double typedRate(const QString &text)
{
    // Returns 0 for empty text, -1 for text that is not a rate in (0, 1e10] Hz, and the rate
    // otherwise: "2.5 kHz" loses "Hz" and "k" and gives 2500.
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (t.endsWith(QLatin1String("hz"), Qt::CaseInsensitive))
        t.chop(2);
    t = t.trimmed();
    double factor = 1.0;
    if (!t.isEmpty()) {
        const QChar last = t.back();
        // Only k is taken in either case; M and G must be capitals, so "5 mHz" leaves "5 m", which
        // does not parse and gives -1.
        if (last == QLatin1Char('k') || last == QLatin1Char('K'))
            factor = 1e3;
        else if (last == QLatin1Char('M'))
            factor = 1e6;
        else if (last == QLatin1Char('G'))
            factor = 1e9;
        if (factor != 1.0)
            t.chop(1);
    }
    bool ok = false;
    const double rate = t.trimmed().toDouble(&ok) * factor;
    if (!ok || !std::isfinite(rate) || rate <= 0.0 || rate > 1e10)
        return -1.0;
    return rate;
}

QString formatTime(double seconds, double resolution)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("-");
    // Zero is answered here because withUnit takes the logarithm of the value.
    if (seconds == 0.0)
        return QStringLiteral("0 s");
    // Four significant digits, from seconds down to microseconds.
    static const Unit units[] = {{1.0, "s"}, {1e3, "ms"}, {1e6, "us"}};
    return withUnit(seconds, units, 4, resolution);
}

QString formatFrequency(double hertz)
{
    if (!(hertz > 0.0) || !std::isfinite(hertz))
        return QStringLiteral("-");
    // Frequencies have no resolution term, so only the four significant digits set their decimals.
    static const Unit units[] = {{1e-6, "MHz"}, {1e-3, "kHz"}, {1.0, "Hz"}};
    return withUnit(hertz, units, 4, 0.0);
}

int nextEdge(const uint16_t *buffer, int64_t bufferWords, int stride, int place, int bit, int scans,
             int from)
{
    if (!buffer || bit < 0 || bit > 7)
        return -1;
    const int64_t n = readableScans(bufferWords, stride, place, scans);
    // Edge e is a change between scans e and e+1. Starting at from + 1 returns only edges after
    // `from`: levels 0,0,1,1 with from -1 give 1.
    const int64_t first = std::max<int64_t>(int64_t(from) + 1, 0);
    if (first + 1 >= n)
        return -1;
    const unsigned mask = 1u << bit;
    const uint16_t *word = buffer + first * stride + place;
    unsigned level = *word & mask;
    for (int64_t e = first; e + 1 < n; ++e) {
        word += stride;
        const unsigned next = *word & mask;
        if (next != level)
            return int(e);
        level = next;
    }
    return -1;
}

int previousEdge(const uint16_t *buffer, int64_t bufferWords, int stride, int place, int bit,
                 int scans, int from)
{
    if (!buffer || bit < 0 || bit > 7)
        return -1;
    const int64_t n = readableScans(bufferWords, stride, place, scans);
    // The last edge that can lie before `from` is between scans from - 1 and
    // from, held to the scans there are.
    const int64_t last = std::min<int64_t>(int64_t(from) - 1, n - 2);
    if (last < 0)
        return -1;
    const unsigned mask = 1u << bit;
    // Walks back from scan last + 1: with levels 0,0,1,1 and from 3, last is 2, scans 3, 2 and 1
    // are read, and edge 1 is returned.
    const uint16_t *word = buffer + (last + 1) * stride + place;
    unsigned level = *word & mask;
    for (int64_t e = last; e >= 0; --e) {
        word -= stride;
        const unsigned before = *word & mask;
        if (before != level)
            return int(e);
        level = before;
    }
    return -1;
}

int nearestEdge(const uint16_t *buffer, int64_t bufferWords, int stride, int place, int bit,
                int scans, double fromX, double toX, double at)
{
    if (!(fromX <= toX) || !std::isfinite(at))
        return -1;
    // Edges stand at whole x; those from ceil(fromX) to floor(toX) count.
    const double lowest = std::max(std::ceil(fromX), -1.0);
    const double highest = std::min(std::floor(toX), double(std::max(scans, 0)));
    if (lowest > highest)
        return -1;
    int best = -1;
    double bestDistance = 0.0;
    // Starting nextEdge at lowest - 1 makes the first edge found the first one at or after lowest.
    int edge = nextEdge(buffer, bufferWords, stride, place, bit, scans, int(lowest) - 1);
    while (edge >= 0 && edge <= highest) {
        const double distance = std::fabs(edge - at);
        // On a tie the earlier edge is kept, since only a strictly smaller distance replaces it.
        if (best < 0 || distance < bestDistance) {
            best = edge;
            bestDistance = distance;
        } else if (edge > at) {
            break; // the edges only get farther
        }
        edge = nextEdge(buffer, bufferWords, stride, place, bit, scans, edge);
    }
    return best;
}

QString groupValues(const uint16_t *buffer, int64_t bufferWords, int stride, int groupMask,
                    int scan)
{
    QString text;
    if (!buffer || stride < 1 || scan < 0)
        return text;
    int place = 0;
    // A scan's words follow the groups of groupMask in ascending order. The loop stops at the
    // stride or at the buffer's end, so a short buffer gives fewer groups, e.g. "G1=0x0A G3=0xFF".
    for (int g = 0; g < 6 && place < stride; ++g) {
        if (!((groupMask >> g) & 1))
            continue;
        const int64_t index = int64_t(scan) * stride + place++;
        if (index >= bufferWords)
            break;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        const QString hex = QString::number(buffer[index] & 0xFF, 16).toUpper();
        text += QStringLiteral("G%1=0x%2").arg(g + 1).arg(hex.rightJustified(2, QLatin1Char('0')));
    }
    return text;
}

QString cursorLine(char name, int scan, int side, double rateHz, const QString &values)
{
    if (scan < 0) {
        // A negative scan stands for a cursor that is not placed; B's hint names Shift+click, the
        // others a plain click.
        return name == 'B' ? QStringLiteral("B: Shift+click on the plot to place it")
                           : QStringLiteral("%1: click on the plot to place it").arg(name);
    }
    QString text = QStringLiteral("%1: scan %2").arg(name).arg(scan);
    if (side != 0)
        text += side < 0 ? QStringLiteral(" (left of view)") : QStringLiteral(" (right of view)");
    const double rate = knownScanRate(clockInternal, rateHz);
    text += QStringLiteral(", ");
    // The time is shown to the resolution of one scan period: scan 1500 at 1 MHz gives "A: scan
    // 1500, 1.500 ms".
    text += rate > 0.0 ? formatTime(scan / rate, 1.0 / rate) : QStringLiteral("external clock");
    if (!values.isEmpty())
        text += QStringLiteral(", ") + values;
    return text;
}

QString rangeLine(int first, int count, int scans, double rateHz)
{
    if (scans <= 0 || count <= 0)
        return QStringLiteral("Shown: no scans");
    QString text = count == 1 ? QStringLiteral("Shown: scan %1 of %2").arg(first).arg(scans)
                              : QStringLiteral("Shown: scans %1-%2 of %3")
                                    .arg(first)
                                    .arg(int64_t(first) + count - 1)
                                    .arg(scans);
    const double rate = knownScanRate(clockInternal, rateHz);
    if (rate > 0.0)
        text += QStringLiteral(", ") + formatTime(count / rate, 1.0 / rate);
    return text;
}

QVector<int> readoutCuts(const QString &line)
{
    QVector<int> cuts;
    // Collects the spaces where a readout line can be split: a space after a comma, or one before
    // a group value "G<digit>=". Spaces at the line's ends are never taken. "A: scan 5, 5.000 us,
    // G1=0x0A G2=0xFF" gives the spaces after both commas and the one before G2.
    for (int i = 1; i + 1 < line.size(); ++i) {
        if (line[i] != QLatin1Char(' '))
            continue;
        const bool afterComma = line[i - 1] == QLatin1Char(',');
        const bool beforeGroup = line[i + 1] == QLatin1Char('G') && i + 3 < line.size() &&
                                 line[i + 2].isDigit() && line[i + 3] == QLatin1Char('=');
        if (afterComma || beforeGroup)
            cuts << i;
    }
    return cuts;
}

QString deltaLine(int scanA, int scanB, double rateHz)
{
    if (scanA < 0 || scanB < 0)
        return QStringLiteral("B-A: place both cursors to measure between them");
    // Computed in 64 bits so B - A cannot overflow; the result is negative when B lies left of A.
    const int64_t delta = int64_t(scanB) - scanA;
    QString text =
        QStringLiteral("B-A: %1 %2")
            .arg(delta)
            .arg(std::llabs(delta) == 1 ? QStringLiteral("scan") : QStringLiteral("scans"));
    const double rate = knownScanRate(clockInternal, rateHz);
    if (rate <= 0.0)
        return text + QStringLiteral(", external clock");
    const double dt = double(delta) / rate;
    text += QStringLiteral(", Δt = ") + formatTime(dt, 1.0 / rate);
    // 1/Δt is left out when delta is 0, where dt is 0, and uses |dt| so it stays positive. A at
    // 100 and B at 350 at 1 kHz give "B-A: 250 scans, Δt = 250.0 ms, 1/Δt = 4.000 Hz".
    if (delta != 0)
        text += QStringLiteral(", 1/Δt = ") + formatFrequency(1.0 / std::fabs(dt));
    return text;
}

} // namespace vk7248fp_measureMath
