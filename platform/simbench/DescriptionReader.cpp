#include "DescriptionReader.h"

#include "JsonValue.h"
#include "ResourceName.h"
#include "StatusCatalog.h"
#include "visa.h"
#include "vk5927.h"

#include <algorithm>
#include <climits>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace simbench {

namespace {

std::string at(const std::string &where, const std::string &member)
{
    return where.empty() ? member : where + "." + member;
}

std::string at(const std::string &where, size_t index)
{
    return where + "[" + std::to_string(index) + "]";
}

// "0x7070", "28784" or "-5" as written in a text value.
bool parseIntegerText(const std::string &s, long long &out)
{
    if (s.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    out = std::strtoll(s.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

const std::pair<const char *, int> kInterfaceNames[] = {
    {"VXI", VI_INTF_VXI},   {"GPIB-VXI", VI_INTF_GPIB_VXI}, {"GPIB", VI_INTF_GPIB},
    {"ASRL", VI_INTF_ASRL}, {"PXI", VI_INTF_PXI},           {"TCPIP", VI_INTF_TCPIP},
    {"USB", VI_INTF_USB},
};

} // namespace

bool DescriptionReader::fail(const std::string &where, const std::string &what)
{
    if (m_error.empty())
        m_error = where.empty() ? what : where + ": " + what;
    return false;
}

bool DescriptionReader::checkMembers(const JsonValue &obj, const std::string &where,
                                     std::initializer_list<const char *> allowed)
{
    if (!obj.isObject())
        return fail(where,
                    std::string("expected an object, found ") + JsonValue::typeName(obj.type()));
    for (const auto &m : obj.members()) {
        bool known = false;
        for (const char *a : allowed)
            known = known || m.first == a;
        if (!known)
            return fail(where, "unknown member \"" + m.first + "\"");
    }
    return true;
}

bool DescriptionReader::integer(const JsonValue &v, const std::string &where, long long min,
                                long long max, long long &out)
{
    if (v.isNumber()) {
        double d = v.toNumber();
        if (std::floor(d) != d || std::fabs(d) > 9.0e15)
            return fail(where, "expected a whole number");
        out = (long long)d;
    } else if (v.isString()) {
        if (!parseIntegerText(v.toString(), out))
            return fail(where, "\"" + v.toString() + "\" is no whole number");
    } else {
        return fail(where,
                    std::string("expected a whole number, found ") + JsonValue::typeName(v.type()));
    }
    if (out < min || out > max)
        return fail(where, std::to_string(out) + " is out of range " + std::to_string(min) +
                               " to " + std::to_string(max));
    return true;
}

bool DescriptionReader::number(const JsonValue &v, const std::string &where, double min, double max,
                               double &out)
{
    if (!v.isNumber())
        return fail(where,
                    std::string("expected a number, found ") + JsonValue::typeName(v.type()));
    out = v.toNumber();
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
    if (!v.isString())
        return fail(where, std::string("expected a text, found ") + JsonValue::typeName(v.type()));
    if (v.toString().size() > maxLength)
        return fail(where, "longer than " + std::to_string(maxLength) + " characters");
    out = v.toString();
    return true;
}

bool DescriptionReader::status(const JsonValue &v, const std::string &where, int32_t &out)
{
    if (v.isString() && StatusCatalog::fromName(v.toString(), out))
        return true;
    long long n = 0;
    // Statuses are often written as unsigned hexadecimal (0xBFFF0015).
    if (!integer(v, where, INT32_MIN, UINT32_MAX, n)) {
        m_error.clear();
        return fail(where, "expected a status number or name");
    }
    out = int32_t(uint32_t(n));
    return true;
}

bool DescriptionReader::stimulus(const JsonValue &v, const std::string &where, StimulusSpec &out)
{
    if (!checkMembers(v, where, {"kind", "periodUs", "values", "value", "seed", "from"}))
        return false;
    const JsonValue *kind = v.find("kind");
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
        if (kind->isString() && kind->toString() == k.first) {
            out.kind = k.second;
            found = true;
        }
    }
    if (!found)
        return fail(at(where, "kind"), "expected one of counter, walkingOne, walkingZero, "
                                       "alternating, random, constant, loopback");
    if (const JsonValue *p = v.find("periodUs")) {
        double us;
        if (!number(*p, at(where, "periodUs"), 0.001, 3.6e9, us))
            return false;
        out.periodNs = std::max<int64_t>(1, std::llround(us * 1000.0));
    }
    long long n;
    if (const JsonValue *p = v.find("values")) {
        if (!p->isArray() || p->items().size() != 2)
            return fail(at(where, "values"), "expected a list of two values");
        if (!integer(p->items()[0], at(at(where, "values"), 0), 0, 255, n))
            return false;
        out.first = uint8_t(n);
        if (!integer(p->items()[1], at(at(where, "values"), 1), 0, 255, n))
            return false;
        out.second = uint8_t(n);
    }
    if (const JsonValue *p = v.find("value")) {
        if (!integer(*p, at(where, "value"), 0, 255, n))
            return false;
        out.first = uint8_t(n);
    }
    if (const JsonValue *p = v.find("seed")) {
        if (!integer(*p, at(where, "seed"), 0, LLONG_MAX, n))
            return false;
        out.seed = uint64_t(n);
    }
    if (const JsonValue *p = v.find("from")) {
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
    const JsonValue *p = v.find("position");
    if (!p)
        return fail(where, "missing \"position\"");
    if (!integer(*p, at(where, "position"), 1, VK5927_MAX_POSITIONS, n))
        return false;
    out.position = int(n);
    if ((p = v.find("id"))) {
        if (!integer(*p, at(where, "id"), 1, 0xFFFF, n))
            return false;
        out.rawId = uint16_t(n);
    }
    if ((p = v.find("serial"))) {
        if (!integer(*p, at(where, "serial"), 0, 0xFFFFFFFFLL, n))
            return false;
        out.serial = uint32_t(n);
    }
    if ((p = v.find("subtype")) && !text(*p, at(where, "subtype"), 7, out.subtype))
        return false;
    if ((p = v.find("revision")) && !text(*p, at(where, "revision"), 15, out.revision))
        return false;
    if ((p = v.find("fifoSize"))) {
        if (!integer(*p, at(where, "fifoSize"), 1, 65536, n))
            return false;
        out.fifoSize = int(n);
    }
    if ((p = v.find("reportedFifoSize"))) {
        if (!integer(*p, at(where, "reportedFifoSize"), -65536, 65536, n))
            return false;
        out.reportFifoSize = true;
        out.reportedFifoSize = int(n);
    }
    if ((p = v.find("register252"))) {
        if (!integer(*p, at(where, "register252"), 0, 0xFFFF, n))
            return false;
        out.register252 = uint16_t(n);
    }
    if ((p = v.find("stimulus"))) {
        std::string w = at(where, "stimulus");
        if (!p->isObject())
            return fail(w, "expected an object with members \"1\" to \"6\"");
        for (const auto &m : p->members()) {
            if (!parseIntegerText(m.first, n) || n < 1 || n > 6)
                return fail(w, "member \"" + m.first + "\" is no group 1 to 6");
            StimulusSpec s;
            if (!stimulus(m.second, at(w, m.first), s))
                return false;
            out.stimulus[size_t(n - 1)] = s;
        }
    }
    if ((p = v.find("externalClocks"))) {
        std::string w = at(where, "externalClocks");
        if (!p->isObject())
            return fail(w, "expected an object with clock sources \"2\" to \"10\"");
        for (const auto &m : p->members()) {
            if (!parseIntegerText(m.first, n) || n < 2 || n > 10)
                return fail(w, "member \"" + m.first + "\" is no external clock source 2 to 10");
            double rate;
            if (!number(m.second, at(w, m.first), 0.0, 1.0e7, rate))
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
                       "carrierModel", "positions", "openLatencyMs", "cards"}))
        return false;
    const JsonValue *p;
    if ((p = v.find("descriptor"))) {
        std::string d;
        if (!text(*p, at(where, "descriptor"), 255, d))
            return false;
        out.descriptors.push_back(d);
    }
    if ((p = v.find("descriptors"))) {
        if (!p->isArray() || p->items().empty())
            return fail(at(where, "descriptors"), "expected a list of descriptors");
        for (size_t i = 0; i < p->items().size(); ++i) {
            std::string d;
            if (!text(p->items()[i], at(at(where, "descriptors"), i), 255, d))
                return false;
            out.descriptors.push_back(d);
        }
    }
    if (out.descriptors.empty())
        return fail(where, "missing \"descriptor\"");
    for (const std::string &d : out.descriptors)
        if (ResourceName::canonical(d).empty())
            return fail(where, "\"" + d + "\" is no VISA resource descriptor");
    out.interfaceType = ResourceName::interfaceType(out.descriptors[0]);
    if ((p = v.find("interface"))) {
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
    if ((p = v.find("slot"))) {
        if (!integer(*p, at(where, "slot"), -1, 255, n))
            return false;
        out.slot = int(n);
    }
    if ((p = v.find("address")) && !text(*p, at(where, "address"), 255, out.address))
        return false;
    if (out.address.empty() && out.interfaceType == VI_INTF_TCPIP)
        out.address = ResourceName::tcpipAddress(out.descriptors[0]);
    if ((p = v.find("hostname")) && !text(*p, at(where, "hostname"), 255, out.hostname))
        return false;
    if ((p = v.find("openLatencyMs"))) {
        double ms;
        if (!number(*p, at(where, "openLatencyMs"), 0.0, 600000.0, ms))
            return false;
        out.openLatencyNs = std::llround(ms * 1e6);
    }
    if ((p = v.find("carrierModel"))) {
        if (!integer(*p, at(where, "carrierModel"), 0, 0xFFFF, n))
            return false;
        out.carrier = true;
        out.carrierModel = uint16_t(n);
    }
    const JsonValue *cards = v.find("cards");
    if (cards && !out.carrier)
        return fail(where, "cards need a carrier: give \"carrierModel\"");
    std::set<int> taken;
    int highest = 0;
    if (cards) {
        if (!cards->isArray())
            return fail(at(where, "cards"), "expected a list of cards");
        for (size_t i = 0; i < cards->items().size(); ++i) {
            CardSpec c;
            if (!card(cards->items()[i], at(at(where, "cards"), i), c))
                return false;
            if (!taken.insert(c.position).second)
                return fail(at(at(where, "cards"), i),
                            "position " + std::to_string(c.position) + " holds two cards");
            highest = std::max(highest, c.position);
            out.cards.push_back(c);
        }
    }
    out.positions = out.carrier ? std::max(highest, 1) : 0;
    if ((p = v.find("positions"))) {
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
    const JsonValue *p = v.find("call");
    if (!p)
        return fail(where, "missing \"call\"");
    if (!text(*p, at(where, "call"), 64, out.call))
        return false;
    if ((p = v.find("resource"))) {
        if (!text(*p, at(where, "resource"), 255, out.resource))
            return false;
        if (ResourceName::canonical(out.resource).empty())
            return fail(at(where, "resource"),
                        "\"" + out.resource + "\" is no VISA resource descriptor");
    }
    p = v.find("status");
    if (!p)
        return fail(where, "missing \"status\"");
    if (!status(*p, at(where, "status"), out.status))
        return false;
    out.count = 1;
    if ((p = v.find("times"))) {
        long long n;
        if (p->isString() && p->toString() == "always")
            out.count = -1;
        else if (integer(*p, at(where, "times"), 1, INT32_MAX, n))
            out.count = int(n);
        else
            return fail(at(where, "times"), "expected a count or \"always\"");
    }
    return true;
}

bool DescriptionReader::read(const std::string &json, BenchDescription &out)
{
    m_error.clear();
    JsonValue root;
    std::string error;
    if (!JsonValue::parse(json, root, error))
        return fail("", error);
    if (!checkMembers(root, "", {"resources", "faults", "writeTimeoutMs"}))
        return false;
    BenchDescription d;
    const JsonValue *p = root.find("resources");
    if (!p || !p->isArray())
        return fail("", "expected \"resources\", a list");
    std::set<std::string> names;
    for (size_t i = 0; i < p->items().size(); ++i) {
        ResourceSpec r;
        std::string w = at("resources", i);
        if (!resource(p->items()[i], w, r))
            return false;
        for (const std::string &name : r.descriptors)
            if (!names.insert(ResourceName::canonical(name)).second)
                return fail(w, "\"" + name + "\" names a resource twice");
        d.resources.push_back(r);
    }
    if ((p = root.find("faults"))) {
        if (!p->isArray())
            return fail("faults", "expected a list");
        for (size_t i = 0; i < p->items().size(); ++i) {
            FaultSpec f;
            if (!fault(p->items()[i], at("faults", i), f))
                return false;
            d.faults.push_back(f);
        }
    }
    if ((p = root.find("writeTimeoutMs"))) {
        double ms;
        if (!number(*p, "writeTimeoutMs", 0.0, 600000.0, ms))
            return false;
        d.writeTimeoutNs = std::llround(ms * 1e6);
    }
    out = d;
    return true;
}

bool DescriptionReader::readFile(const std::string &path, BenchDescription &out)
{
    m_error.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("", "cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return read(s.str(), out);
}

} // namespace simbench
