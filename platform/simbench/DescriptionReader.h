// Reads a bench description file (JSON) into a BenchDescription, checking
// every value, so that a broken file is refused as a whole with one message
// saying where it is broken.
#ifndef SIMBENCH_DESCRIPTIONREADER_H
#define SIMBENCH_DESCRIPTIONREADER_H

#include "BenchDescription.h"

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <string>

namespace simbench {

class DescriptionReader
{
public:
    bool read(const std::string &json, BenchDescription &out);
    bool readFile(const std::string &path, BenchDescription &out);
    const std::string &error() const { return m_error; }

private:
    using JsonValue = nlohmann::ordered_json;

    bool parse(const std::string &json, JsonValue &root);
    bool fail(const std::string &where, const std::string &what);
    bool checkMembers(const JsonValue &obj, const std::string &where,
                      std::initializer_list<const char *> allowed);
    bool integer(const JsonValue &v, const std::string &where, long long min, long long max,
                 long long &out);
    bool number(const JsonValue &v, const std::string &where, double min, double max, double &out);
    bool text(const JsonValue &v, const std::string &where, size_t maxLength, std::string &out);
    bool status(const JsonValue &v, const std::string &where, int32_t &out);
    bool resource(const JsonValue &v, const std::string &where, ResourceSpec &out);
    bool card(const JsonValue &v, const std::string &where, CardSpec &out);
    bool stimulus(const JsonValue &v, const std::string &where, StimulusSpec &out);
    bool fault(const JsonValue &v, const std::string &where, FaultSpec &out);

    std::string m_error;
};

} // namespace simbench

#endif
