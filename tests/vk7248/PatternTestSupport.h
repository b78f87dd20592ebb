// Loaded patterns in a form a test table can state and compare.
#ifndef PATTERNTESTSUPPORT_H
#define PATTERNTESTSUPPORT_H

#include "vk7248fp_loadedPattern.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace patterntest {

// "G1: 01 03 02 | G3: 80 80 00": each filled group's values in hex, scan by scan.
inline QString valuesText(const vk7248fp_loadedPattern &p)
{
    QStringList groups;
    for (int g = 0; g < 6; ++g) {
        if (!((p.groupMask >> g) & 1))
            continue;
        QStringList values;
        for (uint8_t v : p.values[g])
            values << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        groups << QStringLiteral("G%1: ").arg(g + 1) + values.join(' ');
    }
    return groups.join(QStringLiteral(" | "));
}

// Every scan's 48 channels as 0/1, channel 1 of group 1 first, for comparing
// with a tool that lists channels.
inline QVector<int> channelsOf(const vk7248fp_loadedPattern &p, int scan, int count)
{
    QVector<int> bits;
    for (int c = 0; c < count; ++c) {
        const std::vector<uint8_t> &v = p.values[size_t(c / 8)];
        bits << (scan < int(v.size()) ? (v[size_t(scan)] >> (c % 8)) & 1 : -1);
    }
    return bits;
}

} // namespace patterntest

#endif
