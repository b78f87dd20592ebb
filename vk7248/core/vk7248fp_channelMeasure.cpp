/*
 * Finds one channel's edges over a span of scans and turns them into statistics and table rows.
 * measure walks the span once, comparing each scan's bit with the level held so far and passing
 * every change to the edge lambda. That lambda keeps the counts, the period and width statistics
 * and the duty sums in the Result. rows formats a Result for a given rate, and rowsText writes
 * those rows as tab-separated lines.
 */
#include "vk7248fp_channelMeasure.h"

#include "vk7248fp_measureMath.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vk7248fp_channelMeasure {

Result measure(const vk7248fp_scanView &view, int place, int bit, int64_t first, int64_t count,
               const vk7248fp_scanReduction *reduction)
{
    Result r;
    const int64_t scans = view.usableScans();
    // The span is cut to the usable scans. With 100 usable scans, first 90 and count 50 become
    // first 90 and count 10. A negative first becomes 0.
    first = std::clamp<int64_t>(first, 0, scans);
    count = std::clamp<int64_t>(count, 0, scans - first);
    r.first = first;
    r.count = count;
    if (count == 0 || place < 0 || place >= view.stride || bit < 0 || bit > 7)
        return r;

    // -1 means no edge of that kind yet. A width or period is only added once the edge it starts
    // from has been seen inside the span.
    int64_t lastRise = -1, lastFall = -1, firstRise = -1;
    int64_t highInPeriods = 0; // scans at 1 since the first rising edge
    const auto edge = [&](int64_t s, bool rising) {
        if (rising) {
            ++r.rising;
            if (lastFall >= 0)
                r.low.add(s - lastFall);
            if (lastRise >= 0) {
                r.period.add(s - lastRise);
                // The duty figures are copied only at a rising edge after the first, so they cover
                // whole periods. With rises at 10 and 20 and a fall at 14, dutyHigh is 4 and
                // dutySpan is 10, giving 0.4. High time after the last rise is left out.
                r.dutyHigh = highInPeriods;
                r.dutySpan = s - firstRise;
            } else {
                firstRise = s;
            }
            lastRise = s;
        } else {
            ++r.falling;
            if (lastRise >= 0) {
                r.high.add(s - lastRise);
                highInPeriods += s - lastRise;
            }
            lastFall = s;
        }
    };

    const unsigned mask = 1u << bit;
    const int stride = view.stride;
    const int64_t end = first + count;
    const uint16_t *words = view.words + place;
    // The first scan only sets the starting level. No edge is counted at `first`, because the scan
    // before it lies outside the span.
    bool high = words[first * stride] & mask;
    constexpr int64_t block = vk7248fp_scanReduction::firstBlock;
    for (int64_t s = first + 1; s < end;) {
        // At a block boundary whole blocks at the present level are
        // stepped over; between boundaries each scan is looked at.
        if (reduction && s % block == 0)
            s = reduction->skipAtLevel(view, place, bit, s, end, high ? 1 : 0);
        // The inner loop stops at the next block boundary or at the span's end, so the outer loop
        // can offer the reduction a skip at every boundary. Were the block 4, s = 5 would stop at
        // 8.
        const int64_t stop = std::min(end, (s / block + 1) * block);
        for (const uint16_t *word = words + s * stride; s < stop; ++s, word += stride) {
            const bool now = *word & mask;
            if (now != high) {
                high = now;
                edge(s, now);
            }
        }
    }
    return r;
}

namespace {

QString length(double scans, double rateHz)
{
    if (rateHz > 0.0)
        return vk7248fp_measureMath::formatTime(scans / rateHz, 1.0 / rateHz);
    // With no rate a length stays in scans, shown with up to seven significant digits.
    return scans == 1.0 ? QStringLiteral("1 scan")
                        : QStringLiteral("%1 scans").arg(QString::number(scans, 'g', 7));
}

Row lengthRow(const QString &name, const Stat &stat, double rateHz)
{
    if (stat.count == 0)
        return {name, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    return {name, length(stat.mean(), rateHz), length(double(stat.min), rateHz),
            length(double(stat.max), rateHz)};
}

} // namespace

QVector<Row> rows(const Result &result, double rateHz)
{
    namespace mm = vk7248fp_measureMath;
    // A rate that is zero, negative, infinite or NaN counts as 0, so lengths show in scans and the
    // frequency is "-".
    const double rate = rateHz > 0.0 && std::isfinite(rateHz) ? rateHz : 0.0;
    QVector<Row> out;
    // Counts fill the mean column only, leaving min and max empty.
    out.push_back({QStringLiteral("Rising edges"), QString::number(result.rising), {}, {}});
    out.push_back({QStringLiteral("Falling edges"), QString::number(result.falling), {}, {}});
    out.push_back(lengthRow(QStringLiteral("Period"), result.period, rate));
    // The mean frequency is the cycles over their time; the highest comes
    // from the shortest period.
    if (result.period.count > 0 && rate > 0.0)
        out.push_back({QStringLiteral("Frequency"),
                       mm::formatFrequency(rate / result.period.mean()),
                       mm::formatFrequency(rate / double(result.period.max)),
                       mm::formatFrequency(rate / double(result.period.min))});
    else
        out.push_back({QStringLiteral("Frequency"), QStringLiteral("-"), QStringLiteral("-"),
                       QStringLiteral("-")});
    out.push_back(lengthRow(QStringLiteral("Positive width"), result.high, rate));
    out.push_back(lengthRow(QStringLiteral("Negative width"), result.low, rate));
    // duty() is -1 without a whole period, which shows as "-". 0.4 shows as "40.0 %".
    const double duty = result.duty();
    out.push_back({QStringLiteral("Duty cycle"),
                   duty < 0.0 ? QStringLiteral("-")
                              : QStringLiteral("%1 %").arg(QString::number(duty * 100.0, 'f', 1)),
                   {},
                   {}});
    return out;
}

QString rowsText(const QVector<Row> &rows)
{
    QString text = QStringLiteral("Quantity\tMean\tMin\tMax\n");
    for (const Row &row : rows) {
        QStringList fields{row.name, row.mean};
        // A row with both min and max empty, such as the edge counts and the duty cycle, writes
        // only two fields, so its line is shorter than the heading.
        if (!row.min.isEmpty() || !row.max.isEmpty())
            fields << row.min << row.max;
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace vk7248fp_channelMeasure
