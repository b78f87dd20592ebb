/*
 * Parses JSON text into a JsonValue tree by recursive descent. value dispatches on the first
 * character to object, array, string, number or a literal, and each fills the type and contents of
 * the node it is given. The parser tracks its position and current line in the text, and records
 * only the first failure, which document prefixes with the line number. JsonValue::parse runs a
 * fresh parser over a reset value; find looks members up by name, and typeName gives words for
 * each type.
 */
#include "JsonValue.h"

#include <cstdio>
#include <cstdlib>

namespace simbench {

// Recursive descent over the text; depth is bounded so that a hostile file
// cannot exhaust the stack.
class JsonParser
{
public:
    // Only a reference to the text is kept, so the text must outlive the parser, as it does within
    // parse.
    explicit JsonParser(const std::string &text) : m_text(text) {}

    bool document(JsonValue &out, std::string &error)
    {
        bool ok = value(out, 0);
        if (ok) {
            skipSpace();
            // Text after the first complete value is refused, as in "{} x"; trailing whitespace is
            // allowed.
            if (m_pos != m_text.size())
                ok = fail("unexpected text after the end of the document");
        }
        if (!ok)
            error = "line " + std::to_string(m_line) + ": " + m_error;
        return ok;
    }

private:
    static constexpr int kMaxDepth = 64;

    // Keeps only the first message, so the innermost cause of a failure is reported, and each
    // caller's own return of false adds nothing.
    bool fail(const std::string &what)
    {
        if (m_error.empty())
            m_error = what;
        return false;
    }

    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            // m_line counts only newlines skipped here; a newline inside a string fails before it
            // could be counted.
            if (c == '\n')
                ++m_line;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                break;
            ++m_pos;
        }
    }

    bool literal(const char *word)
    {
        size_t n = std::char_traits<char>::length(word);
        // Matches a prefix only: "trueX" reads true, and the X then fails as trailing text or as a
        // missing comma.
        if (m_text.compare(m_pos, n, word) != 0)
            return false;
        m_pos += n;
        return true;
    }

    bool value(JsonValue &out, int depth)
    {
        // The root is depth 0 and each array or object adds 1, so a value at depth 65 is refused.
        if (depth > kMaxDepth)
            return fail("nesting too deep");
        skipSpace();
        if (m_pos >= m_text.size())
            return fail("unexpected end of the document");
        char c = m_text[m_pos];
        if (c == '{')
            return object(out, depth);
        if (c == '[')
            return array(out, depth);
        if (c == '"') {
            out.m_type = JsonValue::Type::String;
            return string(out.m_string);
        }
        if (literal("true")) {
            out.m_type = JsonValue::Type::Bool;
            out.m_bool = true;
            return true;
        }
        if (literal("false")) {
            out.m_type = JsonValue::Type::Bool;
            out.m_bool = false;
            return true;
        }
        if (literal("null")) {
            out.m_type = JsonValue::Type::Null;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return number(out);
        // A printable ASCII character is named as itself, and any other byte by its hex code.
        if (c > ' ' && c < 0x7F)
            return fail(std::string("unexpected character '") + c + "'");
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", unsigned((unsigned char)c));
        return fail(std::string("unexpected byte ") + code);
    }

    bool number(JsonValue &out)
    {
        size_t start = m_pos;
        // Accepts an optional minus, digits, an optional fraction and an optional signed exponent;
        // "1." and "1e" fail for want of digits.
        if (m_text[m_pos] == '-')
            ++m_pos;
        auto digits = [&] {
            size_t from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (!digits())
            return fail("malformed number");
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            if (!digits())
                return fail("malformed number");
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (!digits())
                return fail("malformed number");
        }
        out.m_type = JsonValue::Type::Number;
        // strtod converts only the checked span, so "-1.5e3" gives -1500.
        out.m_number = std::strtod(m_text.substr(start, m_pos - start).c_str(), nullptr);
        return true;
    }

    bool hex4(unsigned &code)
    {
        // Exactly four hex digits are read, in either case: "00e9" gives 0xE9.
        if (m_pos + 4 > m_text.size())
            return fail("malformed \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= unsigned(c - 'A' + 10);
            else
                return fail("malformed \\u escape");
        }
        return true;
    }

    static void appendUtf8(std::string &s, unsigned code)
    {
        // 0xE9 takes two bytes: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
        if (code < 0x80) {
            s += char(code);
        } else if (code < 0x800) {
            s += char(0xC0 | (code >> 6));
            s += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            s += char(0xE0 | (code >> 12));
            s += char(0x80 | ((code >> 6) & 0x3F));
            s += char(0x80 | (code & 0x3F));
        } else {
            s += char(0xF0 | (code >> 18));
            s += char(0x80 | ((code >> 12) & 0x3F));
            s += char(0x80 | ((code >> 6) & 0x3F));
            s += char(0x80 | (code & 0x3F));
        }
    }

    bool string(std::string &out)
    {
        // Expects m_pos at the opening quote; on success m_pos ends just past the closing one.
        ++m_pos; // opening quote
        out.clear();
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return true;
            // Raw control bytes below 0x20, newline included, must be escaped.
            if (c == '\n' || (unsigned char)c < 0x20)
                return fail("control character inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end leaves the loop and is reported as an unterminated
            // string.
            if (m_pos >= m_text.size())
                break;
            char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code;
                if (!hex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00 && m_text.compare(m_pos, 2, "\\u") == 0) {
                    m_pos += 2;
                    unsigned low;
                    if (!hex4(low))
                        return false;
                    if (low >= 0xDC00 && low < 0xE000)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default: return fail(std::string("unknown escape \\") + e);
            }
        }
        return fail("unterminated string");
    }

    bool array(JsonValue &out, int depth)
    {
        ++m_pos;
        out.m_type = JsonValue::Type::Array;
        skipSpace();
        // An empty list is handled first, since value would refuse ']'; for the same reason "[1,]"
        // fails.
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!value(item, depth + 1))
                return false;
            out.m_items.push_back(std::move(item));
            skipSpace();
            if (m_pos >= m_text.size())
                return fail("unterminated array");
            char c = m_text[m_pos++];
            if (c == ']')
                return true;
            if (c != ',')
                return fail("expected ',' or ']' in an array");
        }
    }

    bool object(JsonValue &out, int depth)
    {
        ++m_pos;
        out.m_type = JsonValue::Type::Object;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                return fail("expected a member name in quotes");
            std::string key;
            if (!string(key))
                return false;
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                return fail("expected ':' after \"" + key + "\"");
            ++m_pos;
            JsonValue member;
            if (!value(member, depth + 1))
                return false;
            // Members keep their order, and a repeated name is stored again; find returns the
            // first.
            out.m_members.emplace_back(std::move(key), std::move(member));
            skipSpace();
            if (m_pos >= m_text.size())
                return fail("unterminated object");
            char c = m_text[m_pos++];
            if (c == '}')
                return true;
            if (c != ',')
                return fail("expected ',' or '}' in an object");
        }
    }

    const std::string &m_text;
    size_t m_pos = 0;
    int m_line = 1;
    std::string m_error;
};

bool JsonValue::parse(const std::string &text, JsonValue &out, std::string &error)
{
    JsonParser parser(text);
    // out is reset first; on failure it may still hold the part read before the error.
    out = JsonValue();
    return parser.document(out, error);
}

const JsonValue *JsonValue::find(const std::string &key) const
{
    // Linear search in member order.
    for (const auto &m : m_members)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

const char *JsonValue::typeName(Type type)
{
    switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "true or false";
    case Type::Number: return "a number";
    case Type::String: return "a text";
    case Type::Array: return "a list";
    case Type::Object: return "an object";
    }
    // Reached only for a value outside the enum's six types.
    return "?";
}

} // namespace simbench
