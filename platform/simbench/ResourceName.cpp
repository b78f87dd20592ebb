/*
 * Splits a VISA descriptor into an interface prefix, a board number and the parts after it, and
 * builds on that split a canonical upper-case form for comparison plus lookups of interface type,
 * board, and TCPIP address and device. Every public function parses its argument afresh and treats
 * a failed parse as no descriptor, answering with empty text or 0.
 */
#include "ResourceName.h"

#include "visa.h"

#include <cctype>
#include <vector>

namespace simbench {

namespace {

struct Parsed {
    std::string prefix; // upper case, e.g. "TCPIP"
    int board = 0;
    std::vector<std::string> parts; // as written, after the board
    // Set only when the prefix, board and every part were accepted; a failed parse may still have
    // filled board.
    bool ok = false;
};

struct Interface {
    const char *prefix;
    int type;
};

const Interface kInterfaces[] = {
    {"GPIB-VXI", VI_INTF_GPIB_VXI}, {"GPIB", VI_INTF_GPIB}, {"VXI", VI_INTF_VXI},
    {"ASRL", VI_INTF_ASRL},         {"PXI", VI_INTF_PXI},   {"TCPIP", VI_INTF_TCPIP},
    {"USB", VI_INTF_USB},
};

std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}

std::string trimmed(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

Parsed parse(const std::string &raw)
{
    Parsed p;
    std::string name = trimmed(raw);
    // toupper changes no length, so positions found in the upper-case copy index the original text
    // too, which is what the parts are cut from.
    std::string up = upper(name);
    const Interface *intf = nullptr;
    for (const Interface &i : kInterfaces) {
        size_t n = std::char_traits<char>::length(i.prefix);
        // GPIB must not swallow GPIB-VXI: the longer prefix is listed first.
        if (up.compare(0, n, i.prefix) == 0) {
            intf = &i;
            break;
        }
    }
    if (!intf)
        return p;
    size_t pos = std::char_traits<char>::length(intf->prefix);
    size_t digitsFrom = pos;
    while (pos < up.size() && std::isdigit((unsigned char)up[pos]))
        ++pos;
    // More than four board digits are refused, which also keeps stoi in range. No digits at all
    // means board 0, so "GPIB::5::INSTR" has board 0.
    if (pos - digitsFrom > 4)
        return p;
    p.board = pos > digitsFrom ? std::stoi(up.substr(digitsFrom, pos - digitsFrom)) : 0;
    if (up.compare(pos, 2, "::") != 0)
        return p;
    pos += 2;
    // Each part between "::" separators is kept as written; an empty one, as in a trailing "::" or
    // in "::::", makes the whole text ill-formed.
    for (;;) {
        size_t sep = name.find("::", pos);
        std::string part =
            name.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos);
        if (part.empty())
            return p;
        p.parts.push_back(part);
        if (sep == std::string::npos)
            break;
        pos = sep + 2;
    }
    p.prefix = intf->prefix;
    p.ok = true;
    return p;
}

} // namespace

std::string ResourceName::canonical(const std::string &name)
{
    Parsed p = parse(name);
    if (!p.ok)
        return std::string();
    std::vector<std::string> parts = p.parts;
    // A TCPIP instrument named by its address alone is device inst0.
    if (p.prefix == "TCPIP" && parts.size() == 2 && upper(parts[1]) == "INSTR")
        parts.insert(parts.begin() + 1, "inst0");
    std::string out = p.prefix + std::to_string(p.board);
    for (const std::string &part : parts)
        out += "::" + upper(part);
    return out;
}

bool ResourceName::same(const std::string &a, const std::string &b)
{
    std::string ca = canonical(a);
    // Two ill-formed names never count as the same, even when their texts are equal.
    return !ca.empty() && ca == canonical(b);
}

int ResourceName::interfaceType(const std::string &name)
{
    Parsed p = parse(name);
    if (!p.ok)
        return 0;
    for (const Interface &i : kInterfaces)
        if (p.prefix == i.prefix)
            return i.type;
    return 0;
}

int ResourceName::boardNumber(const std::string &name)
{
    Parsed p = parse(name);
    return p.ok ? p.board : 0;
}

std::string ResourceName::tcpipAddress(const std::string &name)
{
    Parsed p = parse(name);
    if (!p.ok || p.prefix != "TCPIP" || p.parts.size() < 2)
        return std::string();
    return p.parts[0];
}

std::string ResourceName::tcpipDeviceName(const std::string &name)
{
    Parsed p = parse(name);
    if (!p.ok || p.prefix != "TCPIP" || p.parts.size() < 2)
        return std::string();
    // When only the address and INSTR are given, the device is inst0, as canonical assumes.
    if (p.parts.size() == 2)
        return "inst0";
    return p.parts[1];
}

} // namespace simbench
