// Resource descriptors reach the discovery tree from VISA searches and from
// what the user types, so the order and the number reading behind it must take
// any text.  The input is one descriptor per line, read as UTF-8 so that
// non-ASCII text and broken sequences arrive too.

#include "vk5927fp_descriptorOrder.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

QVector<QString> sortedByText(QVector<QString> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

bool caseInsensitiveLess(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

void checkOneDescriptor(const QString &d)
{
    require(!descriptorLessThan(d, d), "a descriptor sorts before itself");

    const QString prefix = interfacePrefix(d);
    require(d.startsWith(prefix), "the interface prefix is no prefix");
    require(!prefix.contains(QLatin1Char(':')), "the interface prefix holds a ':'");
    require(prefix.size() == d.size() || d.at(prefix.size()) == QLatin1Char(':'),
            "the interface prefix stops before the first ':'");

    // Both read the board the same way: letters, then a number.
    require(readTcpipNumbers(d).board == readBoardNumber(d),
            "TCPIP board and board number disagree");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QVector<QString> items = text.split(QLatin1Char('\n')).toVector();

    for (const QString &d : items)
        checkOneDescriptor(d);
    // Every rule compares both ways alike, so no pair can sort before each
    // other; transitivity is not promised (mixed-case interface names).
    for (int i = 0; i + 1 < items.size(); ++i)
        require(!(descriptorLessThan(items[i], items[i + 1]) &&
                  descriptorLessThan(items[i + 1], items[i])),
                "two descriptors sort before each other");

    const QVector<QString> expected = sortedByText(items);

    QVector<QString> byDescriptor = items;
    sortWithAnyOrder(byDescriptor, descriptorLessThan);
    require(sortedByText(byDescriptor) == expected, "sorting descriptors lost or made elements");

    // An order that answers from the input's bits, i.e. anything at all: the
    // sort must still stay inside the sequence and keep every element.
    size_t bit = 0;
    auto arbitrary = [&](const QString &, const QString &) {
        const bool answer = size > 0 && (data[(bit / 8) % size] >> (bit % 8)) & 1;
        ++bit;
        return answer;
    };
    QVector<QString> byAnything = items;
    sortWithAnyOrder(byAnything, arbitrary);
    require(sortedByText(byAnything) == expected, "sorting by any answer lost or made elements");

    // A consistent order with ties must come out in order.
    QVector<QString> byCase = items;
    sortWithAnyOrder(byCase, caseInsensitiveLess);
    require(sortedByText(byCase) == expected, "sorting by text lost or made elements");
    for (int i = 0; i + 1 < byCase.size(); ++i)
        require(!caseInsensitiveLess(byCase[i + 1], byCase[i]),
                "a consistent order came out unsorted");
    return 0;
}
