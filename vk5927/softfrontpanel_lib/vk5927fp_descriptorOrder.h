#ifndef VK5927FP_DESCRIPTORORDER_H
#define VK5927FP_DESCRIPTORORDER_H

#include <QString>
#include <QVector>

#include <functional>

// Order of VISA resource descriptors in the discovery tree: by interface, and
// within TCPIP by board and address, within VXI, GPIB, ... by board.
bool descriptorLessThan(const QString &a, const QString &b);

// What descriptorLessThan reads of a descriptor, read once: sorting many
// descriptors then compares numbers instead of reading texts again.
struct DescriptorSortKey {
    enum class Rule { Text, Tcpip, Board };
    QString descriptor;
    QString run; // the leading ASCII letters, upper case
    Rule rule = Rule::Text;
    int numbers[5] = {0, 0, 0, 0, 0}; // TCPIP: board, address; Board: board
};
DescriptorSortKey descriptorSortKey(const QString &descriptor);
// descriptorLessThan of the two descriptors, from their keys.
bool descriptorKeyLessThan(const DescriptorSortKey &a, const DescriptorSortKey &b);

// The descriptor up to its first ':' (all of it when there is none).
QString interfacePrefix(const QString &descriptor);

// The numbers a TCPIP descriptor reads as: board, then the four address
// numbers; reading stops at the first field that cannot be read and unread
// fields are 0.
struct TcpipNumbers {
    int board = 0;
    int address[4] = {0, 0, 0, 0};
};
TcpipNumbers readTcpipNumbers(const QString &descriptor);
// The board number after the leading letters; 0 when it cannot be read.
int readBoardNumber(const QString &descriptor);

// A merge sort that stays inside the sequence whatever the order function
// answers: typed descriptors need not be consistently ordered (mixed case
// interface names compare by number within their interface but by text
// against others), and an inconsistent order must not break the sort.
template <typename T, typename Less> void sortWithAnyOrder(QVector<T> &items, Less less)
{
    const int n = items.size();
    QVector<T> scratch(n);
    for (int width = 1; width < n; width *= 2) {
        for (int left = 0; left < n; left += 2 * width) {
            const int mid = qMin(left + width, n);
            const int right = qMin(left + 2 * width, n);
            int i = left, j = mid, k = left;
            while (i < mid && j < right)
                scratch[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid)
                scratch[k++] = items[i++];
            while (j < right)
                scratch[k++] = items[j++];
        }
        items.swap(scratch);
    }
}

#endif
