/*
 * Builds and edits the 48-entry maps that move a loaded pattern's channels to other card channels,
 * and rebuilds the pattern under a map. Every edit goes through sendChannel, which swaps two
 * entries, so a map that starts as a permutation stays one. sendSignal and sendGroup return any
 * map that is not a permutation unchanged. applied rebuilds the groups' values bit by bit from the
 * pattern as read, and toText and fromText carry a map through the settings text.
 */
#include "vk7248fp_channelMap.h"

#include "vk7248fp_importMath.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

namespace vk7248fp_channelMap {

namespace {

constexpr int channels = 48;

bool inRange(int c)
{
    return c >= 0 && c < channels;
}

// `map` with channel `from` of the file on card channel `to`; the channel
// that played there takes `from`'s old place.
void sendChannel(Map &map, int from, int to)
{
    if (!inRange(from) || !inRange(to))
        return;
    // The slot that already plays on `to` is searched for, because the map goes from file channel
    // to card channel. Swapping the two entries keeps every card channel used once. When no slot
    // holds `to`, nothing changes.
    const auto owner = std::find(map.begin(), map.end(), to);
    if (owner == map.end())
        return;
    std::swap(map[size_t(from)], *owner);
}

} // namespace

Map identity()
{
    Map map;
    std::iota(map.begin(), map.end(), 0);
    return map;
}

bool isPermutation(const Map &map)
{
    std::array<bool, channels> seen{};
    for (int c : map) {
        if (!inRange(c) || seen[size_t(c)])
            return false;
        seen[size_t(c)] = true;
    }
    return true;
}

std::vector<int> channelsOf(const Map &map, const PlacedSignal &signal)
{
    std::vector<int> out;
    for (int c : signal.channels)
        out.push_back(inRange(c) ? map[size_t(c)] : c);
    return out;
}

std::vector<int> startsFor(int width)
{
    std::vector<int> starts;
    if (width < 1 || width > 8)
        return starts;
    // A start fits when the last bit stays in the start's group. Width 3 allows offsets 0 to 5 in
    // each group, which gives 36 starts in all.
    for (int c = 0; c < channels; ++c)
        if (c % 8 + width <= 8)
            starts.push_back(c);
    return starts;
}

QString startText(int start, int width)
{
    // Groups and channels are counted from 1 in the text. Start 10 with width 4 gives "group 2,
    // channels 3 to 6".
    const int group = start / 8 + 1;
    const int channel = start % 8 + 1;
    if (width <= 1)
        return QStringLiteral("group %1, channel %2").arg(group).arg(channel);
    if (width == 8 && channel == 1)
        return QStringLiteral("group %1").arg(group);
    return QStringLiteral("group %1, channels %2 to %3")
        .arg(group)
        .arg(channel)
        .arg(channel + width - 1);
}

int startOf(const Map &map, const PlacedSignal &signal)
{
    const std::vector<int> on = channelsOf(map, signal);
    if (on.empty() || !inRange(on[0]))
        return -1;
    // Each bit must sit one card channel past the one before it and in bit 0's group. Card
    // channels 9, 10 and 11 give 9, while 7 and 8 cross from group 1 into group 2 and give -1.
    for (size_t b = 1; b < on.size(); ++b)
        if (on[b] != on[0] + int(b) || on[b] / 8 != on[0] / 8)
            return -1;
    return on[0];
}

Map sendSignal(Map map, const PlacedSignal &signal, int start)
{
    const int width = int(signal.channels.size());
    if (!isPermutation(map) || !inRange(start) || width < 1 || start % 8 + width > 8)
        return map;
    // A later bit's search never finds an earlier bit's slot, because that slot now holds a
    // different card channel. So each swap leaves the bits already placed where they are.
    for (int b = 0; b < width; ++b)
        sendChannel(map, signal.channels[size_t(b)], start + b);
    return map;
}

Map sendGroup(Map map, int group, int to)
{
    if (!isPermutation(map) || group < 0 || group > 5 || to < 0 || to > 5)
        return map;
    for (int c = 0; c < 8; ++c)
        sendChannel(map, group * 8 + c, to * 8 + c);
    return map;
}

int groupOf(const Map &map, int group)
{
    if (group < 0 || group > 5)
        return -1;
    const int first = map[size_t(group * 8)];
    // The group plays as a whole only when its first channel lands on a group boundary and the
    // other seven follow in order. For example, entries 8 to 15 holding 24 to 31 give card group
    // 3.
    if (first % 8 != 0)
        return -1;
    for (int c = 1; c < 8; ++c)
        if (map[size_t(group * 8 + c)] != first + c)
            return -1;
    return first / 8;
}

vk7248fp_loadedPattern applied(const vk7248fp_loadedPattern &read, const Map &map)
{
    if (!isPermutation(map))
        return read;
    vk7248fp_loadedPattern out = read;
    // The values, names and mapping lines are rebuilt from scratch. groupMask comes only from the
    // signals' new channels, so a card group reached by no signal gets no values.
    out.groupMask = 0;
    out.mapping.clear();
    out.channelNames = {};
    for (auto &v : out.values)
        v.clear();
    for (auto &signal : out.placedSignals) {
        signal.channels = channelsOf(map, signal);
        for (int c : signal.channels)
            if (inRange(c))
                out.groupMask |= 1 << (c / 8);
    }
    // A negative scan count is taken as no scans.
    const size_t scans = size_t(std::max(read.scans, 0));
    for (int g = 0; g < 6; ++g)
        if ((out.groupMask >> g) & 1)
            out.values[size_t(g)].assign(scans, 0);
    // read and out have their signals in the same order, because out is a copy whose signals
    // differ only in their channels. So index s pairs each bit's old channel with its new one.
    for (size_t s = 0; s < read.placedSignals.size(); ++s) {
        const PlacedSignal &from = read.placedSignals[s];
        const PlacedSignal &to = out.placedSignals[s];
        for (size_t b = 0; b < from.channels.size(); ++b) {
            const int c = from.channels[b];
            const int d = to.channels[b];
            if (!inRange(c) || !inRange(d))
                continue;
            const std::vector<uint8_t> &source = read.values[size_t(c / 8)];
            std::vector<uint8_t> &target = out.values[size_t(d / 8)];
            // File channel c becomes card channel d bit by bit. File channel 10 (group 1, bit 2)
            // on card channel 33 sets bit 1 of group 4. Scans past a short source stay 0.
            const uint8_t mask = uint8_t(1u << (d % 8));
            for (size_t i = 0; i < scans && i < source.size(); ++i)
                if ((source[i] >> (c % 8)) & 1)
                    target[i] |= mask;
        }
        vk7248fp_importMath::nameChannels(to.bitNames, to.channels, &out.channelNames);
        out.mapping << vk7248fp_importMath::describe(to.name, to.channels);
    }
    return out;
}

QString toText(const Map &map)
{
    QStringList parts;
    for (int c : map)
        parts << QString::number(c);
    return parts.join(QLatin1Char(' '));
}

std::optional<Map> fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Runs of spaces are skipped. Anything other than exactly 48 integers, or a set that is not a
    // permutation, gives no map.
    if (parts.size() != channels)
        return std::nullopt;
    Map map;
    for (int i = 0; i < channels; ++i) {
        bool ok = false;
        map[size_t(i)] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!isPermutation(map))
        return std::nullopt;
    return map;
}

QString signature(const vk7248fp_loadedPattern &read)
{
    // A pattern with an 8-bit signal "data" and a 1-bit "clk" gives "data/8 clk/1".
    QStringList parts;
    for (const PlacedSignal &s : read.placedSignals)
        parts << QStringLiteral("%1/%2").arg(s.name).arg(s.channels.size());
    return parts.join(QLatin1Char(' '));
}

} // namespace vk7248fp_channelMap
