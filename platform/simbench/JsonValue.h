// A small JSON reader for bench description files; the bench depends on no
// outside library.
#ifndef SIMBENCH_JSONVALUE_H
#define SIMBENCH_JSONVALUE_H

#include <string>
#include <utility>
#include <vector>

namespace simbench {

class JsonValue
{
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;

    // Parses a whole document; on failure returns false and a message naming
    // the line.
    static bool parse(const std::string &text, JsonValue &out, std::string &error);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const { return m_bool; }
    double toNumber() const { return m_number; }
    const std::string &toString() const { return m_string; }
    const std::vector<JsonValue> &items() const { return m_items; }
    const std::vector<std::pair<std::string, JsonValue>> &members() const { return m_members; }
    // Member by key, or null when absent (or when this is no object).
    const JsonValue *find(const std::string &key) const;

    static const char *typeName(Type type);

private:
    friend class JsonParser;
    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0.0;
    std::string m_string;
    std::vector<JsonValue> m_items;
    std::vector<std::pair<std::string, JsonValue>> m_members;
};

} // namespace simbench

#endif
