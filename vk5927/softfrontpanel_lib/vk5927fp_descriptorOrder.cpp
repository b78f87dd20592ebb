/*
 * Turns resource descriptors into sort keys and compares them. Reader walks one string with a
 * cursor that moves only when a read succeeds, so a failed read leaves the position unchanged.
 * readTcpipNumbers and readBoardNumber both use it after skipping the leading letters.
 * descriptorSortKey chooses a rule from the upper-cased letter run. descriptorKeyLessThan compares
 * by raw text across different runs, and by the key's numbers within a TCPIP or board run.
 */
#include "vk5927fp_descriptorOrder.h"

#include <climits>

namespace {
bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Reads the way "%d" of the C library's scanf reads: blanks, an optional sign
// and digits; values beyond int saturate instead of overflowing.
class Reader
{
public:
    explicit Reader(const QString &s) : s(s) {}

    void skipLetters()
    {
        while (pos < s.size() && isAsciiLetter(s.at(pos)))
            ++pos;
    }
    // Matches all of text or nothing: pos moves past it only on a full match.
    bool literal(const char *text)
    {
        int p = pos;
        for (const char *c = text; *c; ++c, ++p)
            if (p >= s.size() || s.at(p) != QLatin1Char(*c))
                return false;
        pos = p;
        return true;
    }
    // Needs at least one digit: a lone sign, or blanks alone, fail and leave pos where it was.
    bool integer(int &out)
    {
        int p = pos;
        while (p < s.size() && (s.at(p) == QLatin1Char(' ') || s.at(p) == QLatin1Char('\t') ||
                                s.at(p) == QLatin1Char('\n') || s.at(p) == QLatin1Char('\r') ||
                                s.at(p) == QLatin1Char('\f') || s.at(p) == QLatin1Char('\v')))
            ++p;
        bool negative = false;
        if (p < s.size() && (s.at(p) == QLatin1Char('+') || s.at(p) == QLatin1Char('-'))) {
            negative = s.at(p) == QLatin1Char('-');
            ++p;
        }
        const int digitsStart = p;
        long long value = 0;
        while (p < s.size() && s.at(p).unicode() >= '0' && s.at(p).unicode() <= '9') {
            // Past INT_MAX, further digits are consumed but no longer added, so the long long
            // cannot overflow. For example, 99999999999 ends at INT_MAX and -99999999999 ends at
            // INT_MIN.
            if (value <= INT_MAX)
                value = value * 10 + (s.at(p).unicode() - '0');
            ++p;
        }
        if (p == digitsStart)
            return false;
        if (negative)
            value = -value;
        out = int(qBound<long long>(INT_MIN, value, INT_MAX));
        pos = p;
        return true;
    }

private:
    // Refers to the caller's string, so a Reader must not outlive it.
    const QString &s;
    int pos = 0;
};

QString leadingLetters(const QString &s)
{
    int n = 0;
    while (n < s.size() && isAsciiLetter(s.at(n)))
        ++n;
    return s.left(n);
}
} // namespace

TcpipNumbers readTcpipNumbers(const QString &descriptor)
{
    TcpipNumbers numbers;
    Reader reader(descriptor);
    reader.skipLetters();
    if (!reader.integer(numbers.board) || !reader.literal("::"))
        return numbers;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !reader.literal("."))
            break;
        if (!reader.integer(numbers.address[i]))
            break;
    }
    return numbers;
}

// For example, GPIB1::5::INSTR gives 1.
int readBoardNumber(const QString &descriptor)
{
    Reader reader(descriptor);
    reader.skipLetters();
    int board = 0;
    if (!reader.integer(board))
        return 0;
    return board;
}

DescriptorSortKey descriptorSortKey(const QString &descriptor)
{
    DescriptorSortKey key;
    key.descriptor = descriptor;
    // Upper-cased so tcpip0 and TCPIP0 take the same rule.
    key.run = leadingLetters(descriptor).toUpper();
    if (key.run == QLatin1String("TCPIP")) {
        key.rule = DescriptorSortKey::Rule::Tcpip;
        const TcpipNumbers n = readTcpipNumbers(descriptor);
        key.numbers[0] = n.board;
        for (int i = 0; i < 4; ++i)
            key.numbers[i + 1] = n.address[i];
    } else if (key.run == QLatin1String("VXI") || key.run == QLatin1String("GPIB") ||
               key.run == QLatin1String("SOCKET") || key.run == QLatin1String("BACKPLANE") ||
               key.run == QLatin1String("PXI") || key.run == QLatin1String("ASRL")) {
        key.rule = DescriptorSortKey::Rule::Board;
        key.numbers[0] = readBoardNumber(descriptor);
    }
    return key;
}

bool descriptorKeyLessThan(const DescriptorSortKey &a, const DescriptorSortKey &b)
{
    // Letters compared without regard to case: the upper-case runs are equal.
    if (a.run != b.run)
        return a.descriptor < b.descriptor;
    switch (a.rule) {
    case DescriptorSortKey::Rule::Tcpip:
        // Compares the board first, then the four address numbers; when all are equal it answers
        // false, so equal keys are not less in either direction.
        for (int i = 0; i < 5; ++i)
            if (a.numbers[i] != b.numbers[i])
                return a.numbers[i] < b.numbers[i];
        return false;
    // Only the board counts: GPIB0::5 and GPIB0::3 compare equal. They keep their incoming order
    // in sortWithAnyOrder, which takes the left item on ties.
    case DescriptorSortKey::Rule::Board: return a.numbers[0] < b.numbers[0];
    case DescriptorSortKey::Rule::Text: break;
    }
    return a.descriptor < b.descriptor;
}

bool descriptorLessThan(const QString &a, const QString &b)
{
    return descriptorKeyLessThan(descriptorSortKey(a), descriptorSortKey(b));
}

// For example, GPIB0::5::INSTR gives GPIB0.
QString interfacePrefix(const QString &descriptor)
{
    const int colon = descriptor.indexOf(QLatin1Char(':'));
    return colon < 0 ? descriptor : descriptor.left(colon);
}
