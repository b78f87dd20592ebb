#ifndef VK7248FP_CHANNELMAP_H
#define VK7248FP_CHANNELMAP_H

#include "vk7248fp_loadedPattern.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// Where the user sends a loaded pattern's signals on the card: for each of
// the 48 channels the reader placed the file on, the card channel it plays
// on instead. A map is always a permutation, so every channel of the file
// plays somewhere and no two play on the same card channel; sending a
// signal somewhere moves what played there to the place it left. Every
// function takes any map, signal or channel number and stays within its
// arrays.
namespace vk7248fp_channelMap {

using PlacedSignal = vk7248fp_loadedPattern::PlacedSignal;
// map[c]: the card channel (0 to 47) that channel c of the pattern as read
// plays on.
using Map = std::array<int, 48>;

// Every channel on its own place.
Map identity();
// True when every card channel appears exactly once.
bool isPermutation(const Map &map);

// The card channels `signal`'s bits play on under `map`, bit 0 first.
std::vector<int> channelsOf(const Map &map, const PlacedSignal &signal);

// The card channels a signal of `width` bits (1 to 8) can start on: those
// from which all its bits fit one group.
std::vector<int> startsFor(int width);
// "group 2, channel 3", "group 2" (8 bits from channel 1), "group 2, channels
// 3 to 6".
QString startText(int start, int width);
// Where `signal` starts under `map` when its bits lie side by side in one
// group, bit 0 first; -1 when they do not.
int startOf(const Map &map, const PlacedSignal &signal);

// `map` with `signal`'s bits on `start`, `start` + 1, ...; no change for a
// start from which they do not fit one group.
Map sendSignal(Map map, const PlacedSignal &signal, int start);

// `map` with the eight channels the reader placed in group `group` (0 to 5)
// on card group `to`, in order.
Map sendGroup(Map map, int group, int to);
// The card group that group `group` of the pattern as read plays on, when its
// eight channels play there in order; -1 when they do not.
int groupOf(const Map &map, int group);

// `read` as `map` places it: values, groups, channel names, the mapping's
// lines and the signals' channels follow the map; the rest stays.
vk7248fp_loadedPattern applied(const vk7248fp_loadedPattern &read, const Map &map);

// The map as text for the settings ("0 1 2 ... 47"), and back; no value for
// a text that is not a permutation of the 48 channels.
QString toText(const Map &map);
std::optional<Map> fromText(const QString &text);

// A text that tells one file's signals from another's, to keep a map only
// for the file it was made for: names and widths in order.
QString signature(const vk7248fp_loadedPattern &read);

} // namespace vk7248fp_channelMap

#endif
