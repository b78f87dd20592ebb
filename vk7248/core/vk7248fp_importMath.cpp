/*
 * Holds the rules for reading capture and pattern files back. placeSignals lays a file's signals
 * onto the card's channels and describes the result. bitName and nameChannels carry names over to
 * channels. The stated* functions and sigrokRate pull a rate, a clock note or a trigger out of a
 * file's text. parseDecimal, parseTimescale, parseUnsigned, seconds and periodUnits turn a file's
 * numbers into values. The patterns of channelOfName and groupOfName match the names exportMath's
 * wireName writes, so a signal named that way goes back to that wire.
 */
#include "vk7248fp_importMath.h"

#include "vk7248fp_exportMath.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace vk7248fp_importMath {

namespace {

QString place(int channel)
{
    // Channel 13 gives "group 2, channel 6".
    return QStringLiteral("group %1, channel %2").arg(channel / 8 + 1).arg(channel % 8 + 1);
}

double scaled(const QString &number, const QString &prefix)
{
    bool ok = false;
    double value = number.toDouble(&ok);
    // Text that is not a number gives 0, which every caller then rejects as no rate.
    if (!ok)
        return 0;
    // Prefixes are matched in exact case here; sigrokRate normalises them before calling.
    if (prefix == QLatin1String("k"))
        value *= 1e3;
    else if (prefix == QLatin1String("M"))
        value *= 1e6;
    else if (prefix == QLatin1String("G"))
        value *= 1e9;
    return value;
}

} // namespace

bool placeSignals(const std::vector<Signal> &signalList, Placement *placement, QString *error)
{
    Placement result;
    int64_t bits = 0;
    // Negative widths count as zero bits, and the int64 sum cannot overflow.
    for (const Signal &s : signalList)
        bits += std::max(s.width, 0);
    if (bits == 0) {
        *error = QStringLiteral("The file has no signal that can be loaded.");
        return false;
    }
    if (bits > channelCount) {
        *error = tooManySignals(int64_t(signalList.size()), bits);
        return false;
    }

    // `taken` marks occupied channels across all three passes, so a later pass only fills what
    // earlier ones left free.
    std::array<bool, channelCount> taken{};
    result.channels.resize(signalList.size());
    // Checks only that the run stays inside the channel range and is unoccupied; the group
    // boundary is up to each caller.
    const auto freeRun = [&taken](int start, int width) {
        for (int c = start; c < start + width; ++c)
            if (c >= channelCount || taken[size_t(c)])
                return false;
        return true;
    };
    const auto take = [&](size_t index, int start) {
        for (int b = 0; b < signalList[index].width; ++b) {
            result.channels[index].push_back(start + b);
            taken[size_t(start + b)] = true;
        }
    };

    // Places the file states first, then named places, so that a signal
    // earlier in the file cannot take them.
    std::vector<bool> placed(signalList.size(), false);
    for (size_t i = 0; i < signalList.size(); ++i) {
        const Signal &s = signalList[i];
        // A stated place must keep the run inside one group: place 5 with width 4 gives 5 + 4 = 9
        // > 8, so it is skipped and left for the later passes.
        if (s.place < 0 || s.width < 1 || s.place % 8 + s.width > 8 || !freeRun(s.place, s.width))
            continue;
        take(i, s.place);
        placed[i] = true;
    }
    for (size_t i = 0; i < signalList.size(); ++i) {
        const Signal &s = signalList[i];
        if (placed[i])
            continue;
        int start = -1;
        if (s.width == 1) {
            // A one-bit signal named "G2_CH3" gets channel (2-1)*8 + 3-1 = 10.
            if (const auto name = channelOfName(s.name))
                start = (name->group - 1) * 8 + name->channel - 1;
        } else if (s.width >= 2 && s.width <= 8) {
            // A bus of 2 to 8 bits named "G3" starts at channel 16.
            if (const auto group = groupOfName(s.name))
                start = (*group - 1) * 8;
        }
        if (start < 0)
            continue;
        // Only a named place that collides gets a note; a stated place that does not fit is passed
        // over silently.
        if (!freeRun(start, s.width)) {
            result.notes << QStringLiteral("%1: its place was already taken; it was placed "
                                           "in file order.")
                                .arg(s.name);
            continue;
        }
        take(i, start);
        placed[i] = true;
    }
    for (size_t i = 0; i < signalList.size(); ++i) {
        const Signal &s = signalList[i];
        // A signal of width below 1 gets no channels, and so no mapping line and no group bit.
        if (placed[i] || s.width < 1)
            continue;
        int start = -1;
        // A bus first tries a free run starting at some group's first channel, lowest group first.
        if (s.width > 1)
            for (int g = 0; g < channelCount / 8 && start < 0; ++g)
                if (freeRun(g * 8, s.width))
                    start = g * 8;
        if (start >= 0) {
            take(i, start);
            continue;
        }
        // Bit by bit into the lowest free channels; the count above leaves room.
        for (int b = 0, c = 0; b < s.width; ++b) {
            while (taken[size_t(c)])
                ++c;
            result.channels[i].push_back(c);
            taken[size_t(c)] = true;
        }
    }
    for (size_t i = 0; i < signalList.size(); ++i) {
        // Only signals that got channels are described and add to the mask.
        if (result.channels[i].empty())
            continue;
        result.mapping << describe(signalList[i].name, result.channels[i]);
        for (int c : result.channels[i])
            result.groupMask |= 1 << (c / 8);
    }
    *placement = std::move(result);
    return true;
}

QStringList describe(const QString &name, const std::vector<int> &bits)
{
    if (bits.empty())
        return {};
    if (bits.size() == 1)
        return {name + QStringLiteral(": ") + place(bits[0])};
    bool together = true;
    for (size_t b = 1; b < bits.size(); ++b)
        together = together && bits[b] == bits[0] + int(b) && bits[b] / 8 == bits[0] / 8;
    // Bits 8 to 15 give "X: group 2".
    if (together && bits[0] % 8 == 0 && bits.size() == 8)
        return {name + QStringLiteral(": group %1").arg(bits[0] / 8 + 1)};
    if (together)
        return {name + QStringLiteral(": group %1, channels %2 to %3")
                           .arg(bits[0] / 8 + 1)
                           .arg(bits[0] % 8 + 1)
                           .arg(bits.back() % 8 + 1)};
    QStringList lines;
    for (size_t b = 0; b < bits.size(); ++b)
        lines << name + QStringLiteral("[%1]: ").arg(b) + place(bits[b]);
    return lines;
}

QString bitName(const QString &name, int width, int bit)
{
    if (width == 1)
        return vk7248fp_exportMath::fileSafeName(name);
    // Each bit of a bus named "G3" of up to 8 bits takes its wire name, G3_CH1 upward.
    if (const auto group = groupOfName(name); group && width <= 8)
        return vk7248fp_exportMath::wireName(*group, bit + 1);
    // Any other bus bit is named like "bus[2]"; fileSafeName leaves the brackets in place.
    return vk7248fp_exportMath::fileSafeName(name + QStringLiteral("[%1]").arg(bit));
}

void nameChannels(const QStringList &bitNames, const std::vector<int> &channels,
                  std::array<QString, 48> *names)
{
    // Stops at the shorter of the two lists.
    for (size_t b = 0; b < channels.size() && int(b) < bitNames.size(); ++b) {
        const int c = channels[b];
        if (c < 0 || c >= channelCount)
            continue;
        const QString &name = bitNames[int(b)];
        (*names)[size_t(c)] =
            name == vk7248fp_exportMath::wireName(c / 8 + 1, c % 8 + 1) ? QString() : name;
    }
}

QString tooManySignals(int64_t signalCount, int64_t bits)
{
    // Equal counts mean every signal is one bit wide, so only one number is stated.
    if (bits == signalCount)
        return QStringLiteral("The file has %1 signals; the card has 48 channels.").arg(bits);
    return QStringLiteral("The file's %1 signals have %2 bits; the card has 48 channels.")
        .arg(signalCount)
        .arg(bits);
}

std::optional<ChannelName> channelOfName(const QString &name)
{
    // The whole name must match, in any case: "g2_ch3" gives group 2, channel 3.
    static const QRegularExpression pattern(QStringLiteral("^G([1-6])_CH([1-8])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return ChannelName{m.captured(1).toInt(), m.captured(2).toInt()};
}

std::optional<int> groupOfName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^G([1-6])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

std::optional<double> statedRate(const QString &text)
{
    // Takes the first number after "scan rate", "Samplerate:" or "at", with an optional k, M or G
    // before "Hz": "scan rate 200 kHz" gives 200000.
    static const QRegularExpression pattern(
        QStringLiteral("(?:\\bscan rate|\\bSamplerate:|\\bat)\\s+"
                       "([0-9]+(?:\\.[0-9]*)?(?:[eE][-+]?[0-9]+)?)\\s*([kMG]?)Hz\\b"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double rate = scaled(m.captured(1), m.captured(2));
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

bool statesOneScanPerMicrosecond(const QString &text)
{
    // Matches this exact phrase only, with case respected.
    return text.contains(QLatin1String("One scan per 1 us"));
}

std::optional<int64_t> statedTrigger(const QString &text)
{
    // Up to 19 digits can still exceed int64; toLongLong then fails and no trigger is returned.
    static const QRegularExpression pattern(QStringLiteral("Trigger: scan ([0-9]{1,19})\\."));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong scan = m.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int64_t(scan);
}

std::optional<double> sigrokRate(const QString &text)
{
    // The whole text must be one rate, with the prefix in any case and "Hz" optional: "200 kHz"
    // and "1M" both match, but an exponent does not.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]*)?)\\s*([kKmMgG]?)\\s*(?:Hz)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // "k" is passed through as it is and any other prefix is upper-cased, so "m" reads as mega,
    // not milli.
    const double rate = scaled(m.captured(1), m.captured(2).toLower() == QLatin1String("k")
                                                  ? QStringLiteral("k")
                                                  : m.captured(2).toUpper());
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

std::optional<double> timeUnit(const QString &heading)
{
    static const struct {
        const char *word;
        double seconds;
    } units[] = {{"picoseconds", 1e-12},
                 {"nanoseconds", 1e-9},
                 {"microseconds", 1e-6},
                 {"milliseconds", 1e-3},
                 {"seconds", 1},
                 {"ps", 1e-12},
                 {"ns", 1e-9},
                 {"us", 1e-6},
                 {"\u00b5s", 1e-6},
                 {"ms", 1e-3},
                 {"s", 1}};
    // Each word must equal a unit name exactly.
    const auto unitOf = [](const QString &word) -> std::optional<double> {
        for (const auto &u : units)
            if (word == QString::fromUtf8(u.word))
                return u.seconds;
        return std::nullopt;
    };
    // A heading that is just a unit, such as "ms", is taken first.
    const QString h = heading.trimmed().toLower();
    if (const auto unit = unitOf(h))
        return unit;
    // A heading without "time" in it is not a time column.
    if (!h.contains(QLatin1String("time")))
        return std::nullopt;
    // "time_us", "Time [ms]", "elapsed time (s)": a unit among the words.
    static const QRegularExpression words(QStringLiteral("[^a-z\\x{00b5}]+"));
    for (const QString &word : h.split(words, Qt::SkipEmptyParts))
        if (const auto unit = unitOf(word))
            return unit;
    // A time heading that names no unit is read as seconds.
    return 1.0;
}

// Reads a decimal exactly, as digits × 10^exponent: "12.50" gives {1250, -2} and "0.005" gives {5,
// -3}.
std::optional<Decimal> parseDecimal(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t digits = 0;
    int count = 0;
    int exponent = 0;
    bool any = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A second point is not skipped; it ends the digits, and the trailing-text check below
        // then rejects it.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any = true;
        // Leading zeros take no place; more than 18 places do not fit.
        if (digits == 0 && c == '0') {
            if (point)
                --exponent;
            continue;
        }
        // More than 18 significant digits gives no number; trailing zeros count toward the 18.
        if (++count > 18)
            return std::nullopt;
        digits = digits * 10 + (c - '0');
        if (point)
            --exponent;
    }
    if (!any)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            minus = text[i++] == '-';
        int e = 0;
        bool eDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            eDigits = true;
            // Capping the exponent at 1000 keeps int from overflowing, and the range check below
            // rejects anything that large.
            e = std::min(e * 10 + (text[i] - '0'), 1000);
        }
        if (!eDigits)
            return std::nullopt;
        exponent += minus ? -e : e;
    }
    // Any text left over, as in "1.5x", rejects the number.
    if (i != text.size() || exponent < -1000 || exponent > 1000)
        return std::nullopt;
    // Zero always comes out as {0, 0}, whatever its exponent or sign.
    if (digits == 0)
        exponent = 0;
    return Decimal{negative ? -digits : digits, exponent};
}

std::optional<Timescale> parseTimescale(const QString &text)
{
    // Only 1, 10 or 100 of the six units, in lower case: "10 ns" gives {10, -9}.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(1|10|100)\\s*(s|ms|us|ns|ps|fs)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    static const QStringList units = {QStringLiteral("s"),  QStringLiteral("ms"),
                                      QStringLiteral("us"), QStringLiteral("ns"),
                                      QStringLiteral("ps"), QStringLiteral("fs")};
    // The unit's index times -3 gives the exponent.
    return Timescale{m.captured(1).toInt(), -3 * int(units.indexOf(m.captured(2)))};
}

double seconds(const Timescale &timescale)
{
    // {10, -9} gives 1e-8 s.
    return timescale.multiplier * std::pow(10.0, timescale.exponent);
}

std::optional<uint64_t> parseUnsigned(const char *begin, const char *end)
{
    // A null or empty range gives no number.
    if (!begin || begin >= end)
        return std::nullopt;
    uint64_t value = 0;
    for (const char *p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        const uint64_t digit = uint64_t(*p - '0');
        // Checks before multiplying that value × 10 + digit stays within uint64.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<double> periodUnits(double rateHz, const Timescale &timescale)
{
    // At 12.5 kHz with 10 us this is 1/(12500 × 1e-5) = 8; a zero, negative or NaN rate fails the
    // check below.
    const double period = 1.0 / (rateHz * seconds(timescale));
    if (!std::isfinite(period) || period <= 0)
        return std::nullopt;
    return period;
}

} // namespace vk7248fp_importMath
