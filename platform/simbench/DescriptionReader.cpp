/*
 * Reads a JSON bench description into a BenchDescription, refusing anything it does not expect.
 * parse feeds the text to nlohmann's ordered_json parser with a ParseWatch callback, which refuses
 * a member given twice and nesting deeper than kMaxDepth. read then walks the tree from the root
 * to its resources, their cards and each card's stimuli, and then to the faults. Each helper
 * checks the types, ranges and unknown members of its own level and returns false at the first
 * problem. fail keeps only the first message, prefixed with a path such as
 * "resources[0].cards[1].id", and read fills the output only once everything has passed.
 */
#include "DescriptionReader.h"

#include "FaultTable.h"
#include "ResourceName.h"
#include "StatusCatalog.h"
#include "visa.h"
#include "vk5927.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace simbench {

namespace {

// Builds the member paths used in messages: at("", "faults") gives "faults", and
// at("resources[0]", "cards") gives "resources[0].cards".
std::string at(const std::string &where, const std::string &member)
{
    return where.empty() ? member : where + "." + member;
}

// at("faults", 2) gives "faults[2]".
std::string at(const std::string &where, size_t index)
{
    return where + "[" + std::to_string(index) + "]";
}

// "0x7070", "28784" or "-5" as written in a text value.
bool parseIntegerText(const std::string &s, long long &out)
{
    // Refused, because strtoll would return 0 with end already at the terminator.
    if (s.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    // Base 0 follows C prefixes: "0x7070" reads as 28784, and a leading 0 means octal, so "010"
    // reads as 8.
    out = std::strtoll(s.c_str(), &end, 0);
    // An overflow sets ERANGE. Trailing characters, as in "12abc" or "12 ", leave end short of the
    // terminator.
    return errno == 0 && end && *end == '\0';
}

using JsonValue = nlohmann::ordered_json;

// Deeper than any description needs; the limit keeps a hostile file from
// costing unbounded stack in whatever walks the tree.
constexpr size_t kMaxDepth = 64;

const char *typeName(const JsonValue &v)
{
    switch (v.type()) {
    case JsonValue::value_t::null: return "null";
    case JsonValue::value_t::boolean: return "true or false";
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned:
    case JsonValue::value_t::number_float: return "a number";
    case JsonValue::value_t::string: return "a text";
    case JsonValue::value_t::array: return "a list";
    case JsonValue::value_t::object: return "an object";
    default: return "a value of no JSON type";
    }
}

// Member by key, or null when absent.
const JsonValue *member(const JsonValue &obj, const char *key)
{
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const std::string &textOf(const JsonValue &v)
{
    // Throws if v is not a text; each caller checks is_string first or has already validated the
    // value.
    return v.get_ref<const std::string &>();
}

// A file refused while it is parsed: where in it, and why.
struct Refusal {
    std::string where;
    std::string what;
};

// Follows the parse to know where it is, refusing a member given twice (the
// tree would keep only one of them silently) and nesting beyond kMaxDepth.
class ParseWatch
{
public:
    // Keeps every value by returning true. It ignores the parser's depth argument and uses its own
    // stack, which also yields the paths for messages.
    bool operator()(int, JsonValue::parse_event_t event, JsonValue &parsed)
    {
        using Event = JsonValue::parse_event_t;
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            // Counted before the push, so a nested object or list counts as an item of the list
            // that holds it.
            enterValue();
            // Checked before the push: with 64 frames open, a 65th level is refused.
            if (m_stack.size() >= kMaxDepth)
                throw Refusal{std::string(), "nesting too deep (more than " +
                                                 std::to_string(kMaxDepth) + " levels)"};
            m_stack.push_back(Frame{event == Event::object_start, {}, 0, {}});
            break;
        case Event::key: {
            // Each object frame has its own key set, so the same key in two sibling objects is
            // accepted. The path names the object that holds the duplicate.
            Frame &top = m_stack.back();
            top.key = textOf(parsed);
            if (!top.keys.insert(top.key).second)
                throw Refusal{path(m_stack.size() - 1), "member \"" + top.key + "\" given twice"};
            break;
        }
        // Scalar items are counted here and nested ones at their start, so a list's count is the
        // number of items begun so far.
        case Event::value: enterValue(); break;
        case Event::object_end:
        case Event::array_end: m_stack.pop_back(); break;
        }
        return true;
    }

private:
    struct Frame {
        bool object = false;
        std::string key;  // objects: the member being read
        size_t count = 0; // lists: the items begun so far
        std::set<std::string> keys;
    };

    void enterValue()
    {
        // Only lists count their items; object members are named by key.
        if (!m_stack.empty() && !m_stack.back().object)
            ++m_stack.back().count;
    }

    // The member path of the first `frames` levels, as "resources[0].cards".
    std::string path(size_t frames) const
    {
        std::string where;
        for (size_t i = 0; i < frames; ++i) {
            const Frame &f = m_stack[i];
            // A stack of the root object on "resources", a list at count 1 and an object on
            // "cards" gives "resources[0].cards"; count - 1 is the index of the current item.
            if (f.object)
                where += (where.empty() ? "" : ".") + f.key;
            else
                where += "[" + std::to_string(f.count - 1) + "]";
        }
        return where;
    }

    std::vector<Frame> m_stack;
};

// Names accepted by a resource's "interface" member, with their VISA interface types.
const std::pair<const char *, int> kInterfaceNames[] = {
    {"VXI", VI_INTF_VXI},   {"GPIB-VXI", VI_INTF_GPIB_VXI}, {"GPIB", VI_INTF_GPIB},
    {"ASRL", VI_INTF_ASRL}, {"PXI", VI_INTF_PXI},           {"TCPIP", VI_INTF_TCPIP},
    {"USB", VI_INTF_USB},
};

} // namespace

bool DescriptionReader::fail(const std::string &where, const std::string &what)
{
    // Only the first message is kept, so failures passed up by the callers cannot overwrite the
    // cause. It always returns false, so a caller can write return fail(...).
    if (m_error.empty())
        m_error = where.empty() ? what : where + ": " + what;
    return false;
}

bool DescriptionReader::checkMembers(const JsonValue &obj, const std::string &where,
                                     std::initializer_list<const char *> allowed)
{
    if (!obj.is_object())
        return fail(where, std::string("expected an object, found ") + typeName(obj));
    // Reports the first member not in allowed. Members that are allowed but absent are left for
    // the caller to check.
    for (auto m = obj.begin(); m != obj.end(); ++m) {
        bool known = false;
        for (const char *a : allowed)
            known = known || m.key() == a;
        if (!known)
            return fail(where, "unknown member \"" + m.key() + "\"");
    }
    return true;
}

bool DescriptionReader::integer(const JsonValue &v, const std::string &where, long long min,
                                long long max, long long &out)
{
    // Values above LLONG_MAX are refused before the cast so they cannot wrap to negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (u > (unsigned long long)LLONG_MAX)
            return fail(where, std::to_string(u) + " is out of range " + std::to_string(min) +
                                   " to " + std::to_string(max));
        out = (long long)u;
    } else if (v.is_number_integer()) {
        out = v.get<long long>();
    } else if (v.is_number()) {
        double d = v.get<double>();
        // A floating value is accepted only if it is whole and no larger than 9e15, below 2^53, so
        // the conversion is exact: 3.0 gives 3, and 2.5 is refused.
        if (std::floor(d) != d || std::fabs(d) > 9.0e15)
            return fail(where, "expected a whole number");
        out = (long long)d;
    } else if (v.is_string()) {
        if (!parseIntegerText(textOf(v), out))
            return fail(where, "\"" + textOf(v) + "\" is no whole number");
    } else {
        return fail(where, std::string("expected a whole number, found ") + typeName(v));
    }
    // The range check applies to every form, text included, so "0x10000" is refused where the
    // maximum is 0xFFFF.
    if (out < min || out > max)
        return fail(where, std::to_string(out) + " is out of range " + std::to_string(min) +
                               " to " + std::to_string(max));
    return true;
}

bool DescriptionReader::number(const JsonValue &v, const std::string &where, double min, double max,
                               double &out)
{
    if (!v.is_number())
        return fail(where, std::string("expected a number, found ") + typeName(v));
    out = v.get<double>();
    // Written as a negated range test so that a NaN also fails.
    if (!(out >= min && out <= max)) {
        std::ostringstream s;
        s << out << " is out of range " << min << " to " << max;
        return fail(where, s.str());
    }
    return true;
}

bool DescriptionReader::text(const JsonValue &v, const std::string &where, size_t maxLength,
                             std::string &out)
{
    if (!v.is_string())
        return fail(where, std::string("expected a text, found ") + typeName(v));
    if (textOf(v).size() > maxLength)
        return fail(where, "longer than " + std::to_string(maxLength) + " characters");
    out = textOf(v);
    return true;
}

bool DescriptionReader::status(const JsonValue &v, const std::string &where, int32_t &out)
{
    // A name known to StatusCatalog is taken first; anything else must be a number.
    if (v.is_string() && StatusCatalog::fromName(textOf(v), out))
        return true;
    long long n = 0;
    // Statuses are often written as unsigned hexadecimal (0xBFFF0015).
    if (!integer(v, where, INT32_MIN, UINT32_MAX, n)) {
        // Clears integer's range message so that the message about numbers and names is the one
        // kept.
        m_error.clear();
        return fail(where, "expected a status number or name");
    }
    // The range takes both signed and unsigned writings: 0xBFFF0015 is 3221159957, which becomes
    // -1073807339 here, and -5 stays -5.
    out = int32_t(uint32_t(n));
    return true;
}

bool DescriptionReader::stimulus(const JsonValue &v, const std::string &where, StimulusSpec &out)
{
    if (!checkMembers(v, where, {"kind", "periodUs", "values", "value", "seed", "from"}))
        return false;
    const JsonValue *kind = member(v, "kind");
    if (!kind)
        return fail(where, "missing \"kind\"");
    static const std::pair<const char *, StimulusSpec::Kind> kinds[] = {
        {"counter", StimulusSpec::Kind::Counter},
        {"walkingOne", StimulusSpec::Kind::WalkingOne},
        {"walkingZero", StimulusSpec::Kind::WalkingZero},
        {"alternating", StimulusSpec::Kind::Alternating},
        {"random", StimulusSpec::Kind::Random},
        {"constant", StimulusSpec::Kind::Constant},
        {"loopback", StimulusSpec::Kind::Loopback},
    };
    bool found = false;
    for (const auto &k : kinds) {
        // A kind that is not a text simply matches nothing and gets the same message as an unknown
        // name.
        if (kind->is_string() && textOf(*kind) == k.first) {
            out.kind = k.second;
            found = true;
        }
    }
    if (!found)
        return fail(at(where, "kind"), "expected one of counter, walkingOne, walkingZero, "
                                       "alternating, random, constant, loopback");
    if (const JsonValue *p = member(v, "periodUs")) {
        double us;
        if (!number(*p, at(where, "periodUs"), 0.001, 3.6e9, us))
            return false;
        // Microseconds become nanoseconds, rounded, with at least 1: 2.5 gives 2500, and 0.0012
        // gives 1.2, which rounds to 1 and is kept at 1.
        out.periodNs = std::max<int64_t>(1, std::llround(us * 1000.0));
    }
    long long n;
    if (const JsonValue *p = member(v, "values")) {
        if (!p->is_array() || p->size() != 2)
            return fail(at(where, "values"), "expected a list of two values");
        if (!integer((*p)[0], at(at(where, "values"), 0), 0, 255, n))
            return false;
        out.first = uint8_t(n);
        if (!integer((*p)[1], at(at(where, "values"), 1), 0, 255, n))
            return false;
        out.second = uint8_t(n);
    }
    // Read after "values", so when both are given, "value" overrides the first of the pair.
    if (const JsonValue *p = member(v, "value")) {
        if (!integer(*p, at(where, "value"), 0, 255, n))
            return false;
        out.first = uint8_t(n);
    }
    if (const JsonValue *p = member(v, "seed")) {
        if (!integer(*p, at(where, "seed"), 0, LLONG_MAX, n))
            return false;
        out.seed = uint64_t(n);
    }
    // "from" is required only for a loopback, but any kind accepts it.
    if (const JsonValue *p = member(v, "from")) {
        if (!integer(*p, at(where, "from"), 1, 6, n))
            return false;
        out.source = int(n);
    } else if (out.kind == StimulusSpec::Kind::Loopback) {
        return fail(where, "a loopback needs \"from\", the group it is wired to");
    }
    return true;
}

bool DescriptionReader::card(const JsonValue &v, const std::string &where, CardSpec &out)
{
    if (!checkMembers(v, where,
                      {"position", "id", "serial", "subtype", "revision", "fifoSize",
                       "reportedFifoSize", "register252", "stimulus", "externalClocks"}))
        return false;
    long long n;
    const JsonValue *p = member(v, "position");
    if (!p)
        return fail(where, "missing \"position\"");
    if (!integer(*p, at(where, "position"), 1, VK5927_MAX_POSITIONS, n))
        return false;
    out.position = int(n);
    // An id of 0 is refused; the carrier attachment reads a card id of 0 as an empty position.
    if ((p = member(v, "id"))) {
        if (!integer(*p, at(where, "id"), 1, 0xFFFF, n))
            return false;
        out.rawId = uint16_t(n);
    }
    if ((p = member(v, "serial"))) {
        if (!integer(*p, at(where, "serial"), 0, 0xFFFFFFFFLL, n))
            return false;
        out.serial = uint32_t(n);
    }
    if ((p = member(v, "subtype")) && !text(*p, at(where, "subtype"), 7, out.subtype))
        return false;
    if ((p = member(v, "revision")) && !text(*p, at(where, "revision"), 15, out.revision))
        return false;
    if ((p = member(v, "fifoSize"))) {
        if (!integer(*p, at(where, "fifoSize"), 1, 65536, n))
            return false;
        out.fifoSize = int(n);
    }
    // May be negative, unlike fifoSize, and also turns on the reported-size flag.
    if ((p = member(v, "reportedFifoSize"))) {
        if (!integer(*p, at(where, "reportedFifoSize"), -65536, 65536, n))
            return false;
        out.reportFifoSize = true;
        out.reportedFifoSize = int(n);
    }
    if ((p = member(v, "register252"))) {
        if (!integer(*p, at(where, "register252"), 0, 0xFFFF, n))
            return false;
        out.register252 = uint16_t(n);
    }
    if ((p = member(v, "stimulus"))) {
        std::string w = at(where, "stimulus");
        if (!p->is_object())
            return fail(w, "expected an object with members \"1\" to \"6\"");
        for (auto m = p->begin(); m != p->end(); ++m) {
            // Keys are read with parseIntegerText, so "0x1" is taken as group 1. Group n is stored
            // at index n - 1.
            if (!parseIntegerText(m.key(), n) || n < 1 || n > 6)
                return fail(w, "member \"" + m.key() + "\" is no group 1 to 6");
            StimulusSpec s;
            if (!stimulus(m.value(), at(w, m.key()), s))
                return false;
            out.stimulus[size_t(n - 1)] = s;
        }
    }
    if ((p = member(v, "externalClocks"))) {
        std::string w = at(where, "externalClocks");
        if (!p->is_object())
            return fail(w, "expected an object with clock sources \"2\" to \"10\"");
        for (auto m = p->begin(); m != p->end(); ++m) {
            // Clock sources 2..10 are stored by their own number, not shifted down.
            if (!parseIntegerText(m.key(), n) || n < 2 || n > 10)
                return fail(w, "member \"" + m.key() + "\" is no external clock source 2 to 10");
            double rate;
            if (!number(m.value(), at(w, m.key()), 0.0, 1.0e7, rate))
                return false;
            out.externalRate[size_t(n)] = rate;
        }
    }
    return true;
}

bool DescriptionReader::resource(const JsonValue &v, const std::string &where, ResourceSpec &out)
{
    if (!checkMembers(v, where,
                      {"descriptor", "descriptors", "interface", "slot", "address", "hostname",
                       "carrierModel", "positions", "openLatencyMs", "callLatencyUs", "cards"}))
        return false;
    const JsonValue *p;
    // "descriptor" and "descriptors" may both be given; their values are joined, the single one
    // first.
    if ((p = member(v, "descriptor"))) {
        std::string d;
        if (!text(*p, at(where, "descriptor"), 255, d))
            return false;
        out.descriptors.push_back(d);
    }
    if ((p = member(v, "descriptors"))) {
        if (!p->is_array() || p->empty())
            return fail(at(where, "descriptors"), "expected a list of descriptors");
        for (size_t i = 0; i < p->size(); ++i) {
            std::string d;
            if (!text((*p)[i], at(at(where, "descriptors"), i), 255, d))
                return false;
            out.descriptors.push_back(d);
        }
    }
    if (out.descriptors.empty())
        return fail(where, "missing \"descriptor\"");
    // Every descriptor must have a canonical form, which read uses to find a resource named twice.
    for (const std::string &d : out.descriptors)
        if (ResourceName::canonical(d).empty())
            return fail(where, "\"" + d + "\" is no VISA resource descriptor");
    // The type comes from the first descriptor unless "interface" names one. An unknown name
    // leaves 0 and is refused.
    out.interfaceType = ResourceName::interfaceType(out.descriptors[0]);
    if ((p = member(v, "interface"))) {
        std::string name;
        if (!text(*p, at(where, "interface"), 16, name))
            return false;
        out.interfaceType = 0;
        for (const auto &i : kInterfaceNames)
            if (name == i.first)
                out.interfaceType = i.second;
        if (!out.interfaceType)
            return fail(at(where, "interface"),
                        "expected VXI, GPIB-VXI, GPIB, ASRL, PXI, TCPIP or USB");
    }
    long long n;
    if ((p = member(v, "slot"))) {
        if (!integer(*p, at(where, "slot"), -1, 255, n))
            return false;
        out.slot = int(n);
    }
    if ((p = member(v, "address")) && !text(*p, at(where, "address"), 255, out.address))
        return false;
    // A TCPIP address is taken from the first descriptor only when "address" is absent.
    if (out.address.empty() && out.interfaceType == VI_INTF_TCPIP)
        out.address = ResourceName::tcpipAddress(out.descriptors[0]);
    if ((p = member(v, "hostname")) && !text(*p, at(where, "hostname"), 255, out.hostname))
        return false;
    if ((p = member(v, "openLatencyMs"))) {
        double ms;
        if (!number(*p, at(where, "openLatencyMs"), 0.0, 600000.0, ms))
            return false;
        // Milliseconds become nanoseconds: 1.5 gives 1500000.
        out.openLatencyNs = std::llround(ms * 1e6);
    }
    if ((p = member(v, "callLatencyUs"))) {
        double us;
        if (!number(*p, at(where, "callLatencyUs"), 0.0, 10000000.0, us))
            return false;
        out.callLatencyNs = std::llround(us * 1e3);
    }
    // Read before "cards" and "positions", because both of those are refused unless this made the
    // resource a carrier.
    if ((p = member(v, "carrierModel"))) {
        if (!integer(*p, at(where, "carrierModel"), 0, 0xFFFF, n))
            return false;
        out.carrier = true;
        out.carrierModel = uint16_t(n);
    }
    const JsonValue *cards = member(v, "cards");
    if (cards && !out.carrier)
        return fail(where, "cards need a carrier: give \"carrierModel\"");
    std::set<int> taken;
    int highest = 0;
    if (cards) {
        if (!cards->is_array())
            return fail(at(where, "cards"), "expected a list of cards");
        for (size_t i = 0; i < cards->size(); ++i) {
            CardSpec c;
            if (!card((*cards)[i], at(at(where, "cards"), i), c))
                return false;
            // Each position can hold only one card.
            if (!taken.insert(c.position).second)
                return fail(at(at(where, "cards"), i),
                            "position " + std::to_string(c.position) + " holds two cards");
            highest = std::max(highest, c.position);
            out.cards.push_back(c);
        }
    }
    // By default a carrier has as many positions as its highest card position, and at least 1; a
    // non-carrier has 0. With cards at 2 and 5 the default is 5, and an explicit "positions" of 3
    // is refused by the minimum below.
    out.positions = out.carrier ? std::max(highest, 1) : 0;
    if ((p = member(v, "positions"))) {
        if (!out.carrier)
            return fail(where, "positions need a carrier: give \"carrierModel\"");
        if (!integer(*p, at(where, "positions"), std::max(highest, 1), VK5927_MAX_POSITIONS, n))
            return false;
        out.positions = int(n);
    }
    return true;
}

bool DescriptionReader::fault(const JsonValue &v, const std::string &where, FaultSpec &out)
{
    if (!checkMembers(v, where, {"call", "resource", "status", "times"}))
        return false;
    const JsonValue *p = member(v, "call");
    if (!p)
        return fail(where, "missing \"call\"");
    if (!text(*p, at(where, "call"), 64, out.call))
        return false;
    if ((p = member(v, "resource"))) {
        if (!text(*p, at(where, "resource"), 255, out.resource))
            return false;
        if (ResourceName::canonical(out.resource).empty())
            return fail(at(where, "resource"),
                        "\"" + out.resource + "\" is no VISA resource descriptor");
    }
    p = member(v, "status");
    if (!p)
        return fail(where, "missing \"status\"");
    if (!status(*p, at(where, "status"), out.status))
        return false;
    // One firing unless "times" says otherwise; "always" is stored as -1.
    out.count = 1;
    if ((p = member(v, "times"))) {
        long long n;
        // When integer refuses, the message it recorded is kept, since fail keeps only the first.
        if (p->is_string() && textOf(*p) == "always")
            out.count = -1;
        else if (integer(*p, at(where, "times"), 1, INT32_MAX, n))
            out.count = int(n);
        else
            return fail(at(where, "times"), "expected a count or \"always\"");
    }
    // FaultTable judges the whole fault. The message is put on "resource" when the call is known
    // and on "call" otherwise.
    const std::string problem = FaultTable::problem(out);
    if (!problem.empty())
        return fail(at(where, FaultTable::isCall(out.call) ? "resource" : "call"), problem);
    return true;
}

bool DescriptionReader::parse(const std::string &json, JsonValue &root)
{
    try {
        // ParseWatch throws a Refusal out of the parser, which is caught below beside the
        // library's own exceptions.
        root = JsonValue::parse(json, ParseWatch());
    } catch (const Refusal &r) {
        return fail(r.where, r.what);
    } catch (const JsonValue::exception &e) {
        // "[json.exception.parse_error.101] parse error at line 3, ...": the
        // library's own words, without its tag.
        std::string what = e.what();
        const size_t tag = what.rfind("] ", what.find(' '));
        return fail("", tag == std::string::npos ? what : what.substr(tag + 2));
    }
    return true;
}

bool DescriptionReader::read(const std::string &json, BenchDescription &out)
{
    // Cleared, so a message from an earlier read does not hide this one.
    m_error.clear();
    JsonValue root;
    if (!parse(json, root))
        return false;
    if (!checkMembers(root, "", {"resources", "faults", "writeTimeoutMs"}))
        return false;
    BenchDescription d;
    const JsonValue *p = member(root, "resources");
    // "resources" is required, and must be a list.
    if (!p || !p->is_array())
        return fail("", "expected \"resources\", a list");
    std::set<std::string> names;
    for (size_t i = 0; i < p->size(); ++i) {
        ResourceSpec r;
        std::string w = at("resources", i);
        if (!resource((*p)[i], w, r))
            return false;
        // Names are compared in canonical form across all resources, so the same resource written
        // two ways is refused.
        for (const std::string &name : r.descriptors)
            if (!names.insert(ResourceName::canonical(name)).second)
                return fail(w, "\"" + name + "\" names a resource twice");
        d.resources.push_back(r);
    }
    if ((p = member(root, "faults"))) {
        if (!p->is_array())
            return fail("faults", "expected a list");
        for (size_t i = 0; i < p->size(); ++i) {
            FaultSpec f;
            if (!fault((*p)[i], at("faults", i), f))
                return false;
            d.faults.push_back(f);
        }
    }
    if ((p = member(root, "writeTimeoutMs"))) {
        double ms;
        if (!number(*p, "writeTimeoutMs", 0.0, 600000.0, ms))
            return false;
        d.writeTimeoutNs = std::llround(ms * 1e6);
    }
    // The output is written only here, so a failed read leaves it untouched.
    out = d;
    return true;
}

bool DescriptionReader::readFile(const std::string &path, BenchDescription &out)
{
    // Cleared here as well because the failure just below happens before read clears it.
    m_error.clear();
    // Opened in binary so the bytes reach the parser unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("", "cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return read(s.str(), out);
}

} // namespace simbench
