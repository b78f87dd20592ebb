/*
 * Compiles a VISA search expression into a list of atoms, each a one-character test with an
 * optional repetition, and matches whole strings against it by recursive backtracking. The
 * constructor parses once, and matches then walks the atoms from the first, trying the longest
 * repetition first. A malformed expression leaves the object invalid, and an invalid object
 * matches nothing.
 */
#include "VisaExpression.h"

#include <cctype>

namespace simbench {

namespace {
char up(char c)
{
    // The cast to unsigned char keeps toupper defined for characters with the high bit set.
    return char(std::toupper((unsigned char)c));
}
} // namespace

VisaExpression::VisaExpression(const std::string &expression)
{
    if (expression.empty())
        return;
    for (size_t i = 0; i < expression.size(); ++i) {
        char c = expression[i];
        if (c == '*' || c == '+') {
            if (m_atoms.empty() || m_atoms.back().unbounded)
                return; // nothing to repeat
            m_atoms.back().unbounded = true;
            m_atoms.back().min = c == '*' ? 0 : 1;
            continue;
        }
        Atom atom;
        if (c == '?') {
            atom.any = true;
        } else if (c == '[') {
            size_t close = expression.find(']', i + 1);
            if (close == std::string::npos)
                return;
            std::string body = expression.substr(i + 1, close - i - 1);
            if (!body.empty() && body[0] == '^') {
                atom.negated = true;
                body.erase(0, 1);
            }
            if (body.empty())
                return;
            for (size_t k = 0; k < body.size(); ++k) {
                // a-z ranges
                if (k + 2 < body.size() && body[k + 1] == '-') {
                    // The bounds compare as unsigned bytes, so a reversed range such as z-a adds
                    // nothing.
                    for (int ch = (unsigned char)body[k]; ch <= (unsigned char)body[k + 2]; ++ch)
                        atom.set += up(char(ch));
                    k += 2;
                } else {
                    atom.set += up(body[k]);
                }
            }
            i = close;
        } else if (c == '\\' && i + 1 < expression.size()) {
            atom.set = std::string(1, up(expression[++i]));
        } else {
            atom.set = std::string(1, up(c));
        }
        m_atoms.push_back(atom);
    }
    m_valid = true;
}

bool VisaExpression::Atom::accepts(char c) const
{
    if (any)
        return true;
    bool in = set.find(up(c)) != std::string::npos;
    return negated ? !in : in;
}

bool VisaExpression::matches(const std::string &text) const
{
    return m_valid && matchFrom(0, text, 0);
}

bool VisaExpression::matchFrom(size_t atom, const std::string &text, size_t pos) const
{
    if (atom == m_atoms.size())
        return pos == text.size();
    const Atom &a = m_atoms[atom];
    if (!a.unbounded)
        return pos < text.size() && a.accepts(text[pos]) && matchFrom(atom + 1, text, pos + 1);
    // Greedy repetition; descriptors are short, so backtracking stays cheap.
    size_t end = pos;
    while (end < text.size() && a.accepts(text[end]))
        ++end;
    // Counting down from end makes the repeat greedy. With "A+B" on "AAB", end is 2, so stop 2
    // leaves "B" for the next atom. A stop below pos + min ends the loop.
    for (size_t stop = end + 1; stop-- > pos;) {
        if (stop - pos < size_t(a.min))
            break;
        if (matchFrom(atom + 1, text, stop))
            return true;
    }
    return false;
}

} // namespace simbench
