// The regular expressions of a VISA resource search ("?*INSTR"): '?' any one
// character, '*' any repetition of what precedes it, '+' one or more, [set]
// and [^set] classes, compared without regard to case.
#ifndef SIMBENCH_VISAEXPRESSION_H
#define SIMBENCH_VISAEXPRESSION_H

#include <string>
#include <vector>

namespace simbench {

class VisaExpression
{
public:
    explicit VisaExpression(const std::string &expression);

    bool isValid() const { return m_valid; }
    bool matches(const std::string &text) const;

private:
    struct Atom {
        bool any = false;
        bool negated = false;
        std::string set; // upper case characters
        int min = 1;
        bool unbounded = false;
        bool accepts(char c) const;
    };
    bool matchFrom(size_t atom, const std::string &text, size_t pos) const;

    std::vector<Atom> m_atoms;
    bool m_valid = false;
};

} // namespace simbench

#endif
