#ifndef VK7248CLI_PARSE_H
#define VK7248CLI_PARSE_H

#include "vk7248fp_captureFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

// The words of the command line as the card tool reads them. Each function
// takes the text as typed and gives no value when it is not one of its
// words; nothing here throws or touches the card.
namespace vk7248cli_parse {

// A group: "1" to "6".
std::optional<int> group(const QString &text);
// Groups as "1,3,5" (blanks allowed, no repeats): bit g - 1 for group g.
std::optional<int> groupList(const QString &text);
// A group's 8-bit value: decimal, "0x" hexadecimal or "0b" binary, 0 to 255.
std::optional<int> byteValue(const QString &text);
// "GROUP=VALUE" as for a write: the group (1..6) and its value.
std::optional<std::pair<int, int>> groupValue(const QString &text);
// A direction: "in" (0) or "out" (1).
std::optional<int> direction(const QString &text);
// A pattern code by name: random 1, flying1 2, flying0 3, 00ff 4, aa55 5,
// incremental 6 (any case); "disabled" 0.
std::optional<int> patternCode(const QString &text);
// "GROUP=CODE" as for a generation.
std::optional<std::pair<int, int>> groupCode(const QString &text);
// The names patternCode() takes, in code order from 1.
QStringList patternNames();
// A clock source: internal 1, motherboard 2, channel1 .. channel8 3..10.
std::optional<int> clockSource(const QString &text);
// A scan rate in scans per second, "833333", "833.333k" or "1M" alike,
// within the card's internal clock (1 Hz to its top rate).
std::optional<double> scanRate(const QString &text);
// A positive whole number of scans, at most `most`.
std::optional<int> count(const QString &text, int most);
// A positive time in seconds.
std::optional<double> seconds(const QString &text);

// A positive time as "500ms", "2s", "1.5" (seconds), "1m" or "1h" ("us" too;
// blanks between the number and its unit allowed), at most 10^7 s: in
// nanoseconds.
std::optional<int64_t> duration(const QString &text);
// A duration as a message names it: "250 ms", "2 s", "1.5 s", "90 s".
QString durationText(int64_t ns);

// What `wait` waits for: a group's value in the bits of a mask.
struct GroupTerm {
    int group = 0; // 1..6
    int value = 0;
    int mask = 0xFF;
    bool matches(int groupValue) const { return (groupValue & mask) == value; }
};
// "G<g>=VALUE" or "G<g>=VALUE/MASK" (G in either case), VALUE and MASK
// decimal, 0x hexadecimal or 0b binary, 0 to 255. Refused: a MASK of 0
// (nothing to wait for) and a VALUE with bits outside its MASK (it could
// never match as typed).
std::optional<GroupTerm> groupTerm(const QString &text);
// The term as the tool prints it: "G1=0x30/0xF0", "G2=0x01".
QString termText(const GroupTerm &term);

// An output format by name: "vcd" or "csv" (any case).
std::optional<vk7248fp_captureFile::Format> formatName(const QString &text);
// The format of an output: `chosen` (--format) when given, else the name's
// extension (.vcd, .csv), else CSV for "-" (standard output); none when
// nothing says.
std::optional<vk7248fp_captureFile::Format>
outputFormat(const QString &name, std::optional<vk7248fp_captureFile::Format> chosen);

} // namespace vk7248cli_parse

#endif
