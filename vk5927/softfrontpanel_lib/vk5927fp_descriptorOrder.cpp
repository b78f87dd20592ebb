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
    bool literal(const char *text)
    {
        int p = pos;
        for (const char *c = text; *c; ++c, ++p)
            if (p >= s.size() || s.at(p) != QLatin1Char(*c))
                return false;
        pos = p;
        return true;
    }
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

int readBoardNumber(const QString &descriptor)
{
    Reader reader(descriptor);
    reader.skipLetters();
    int board = 0;
    if (!reader.integer(board))
        return 0;
    return board;
}

bool descriptorLessThan(const QString &a, const QString &b)
{
    const QString runA = leadingLetters(a);
    const QString runB = leadingLetters(b);
    if (runA.compare(runB, Qt::CaseInsensitive) != 0)
        return a < b;

    const QString run = runA.toUpper();
    if (run == QLatin1String("TCPIP")) {
        const TcpipNumbers na = readTcpipNumbers(a);
        const TcpipNumbers nb = readTcpipNumbers(b);
        if (na.board != nb.board)
            return na.board < nb.board;
        for (int i = 0; i < 4; ++i)
            if (na.address[i] != nb.address[i])
                return na.address[i] < nb.address[i];
        return false;
    }
    if (run == QLatin1String("VXI") || run == QLatin1String("GPIB") ||
        run == QLatin1String("SOCKET") || run == QLatin1String("BACKPLANE") ||
        run == QLatin1String("PXI") || run == QLatin1String("ASRL"))
        return readBoardNumber(a) < readBoardNumber(b);
    return a < b;
}

QString interfacePrefix(const QString &descriptor)
{
    const int colon = descriptor.indexOf(QLatin1Char(':'));
    return colon < 0 ? descriptor : descriptor.left(colon);
}
