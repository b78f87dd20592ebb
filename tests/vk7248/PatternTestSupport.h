// Loaded patterns in a form a test table can state and compare.
#ifndef PATTERNTESTSUPPORT_H
#define PATTERNTESTSUPPORT_H

#include "CaptureTestSupport.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

#include <algorithm>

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

// A pattern that a refused file must leave as it was.
inline vk7248fp_loadedPattern untouched()
{
    vk7248fp_loadedPattern p;
    p.scans = 3;
    p.groupMask = 0x04;
    p.values[2] = {1, 2, 3};
    return p;
}

using Writer = QByteArray (*)(const vk7248fp_capture &, int, int);
using Reader = bool (*)(const QByteArray &, vk7248fp_loadedPattern *, QString *,
                        vk7248fp_loadProgress *);

// The columns of a table of files a reader loads (besides the file):
// "values" (valuesText), "rate" (0: none stated), "format", "notes" (each
// among the notes) and "mapping" (empty: not checked).
inline void loadsColumns()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("mapping");
}

inline void loads(Reader read, const QByteArray &file)
{
    QFETCH(double, rate);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, mapping);
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(read(file, &p, &error, nullptr), qPrintable(error));
    QTEST(valuesText(p), "values");
    QCOMPARE(p.scanRateHz.value_or(0.0), rate);
    QTEST(p.format, "format");
    for (const QString &note : notes)
        QVERIFY2(p.notes.contains(note), qPrintable(p.notes.join('\n')));
    if (!mapping.isEmpty())
        QCOMPARE(p.mapping, mapping);
    QVERIFY(p.fileScans >= p.scans);
}

// One message, the table's "message", and the pattern stays as it was.
inline void refused(Reader read, const QByteArray &file)
{
    vk7248fp_loadedPattern p = untouched();
    QString error;
    QVERIFY(!read(file, &p, &error, nullptr));
    QTEST(error, "message");
    QCOMPARE(valuesText(p), valuesText(untouched()));
}

// A read with progress reaches 1000 permille; one cancelled before it starts
// fails and leaves the pattern alone. `file` must be large enough for the
// reader to look at the flag.
inline void cancelAndProgress(Reader read, const QByteArray &file)
{
    vk7248fp_loadProgress progress;
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(read(file, &p, &error, &progress), qPrintable(error));
    QCOMPARE(progress.permille.load(), 1000);

    progress.cancel = true;
    p = untouched();
    QVERIFY(!read(file, &p, &error, &progress));
    QCOMPARE(error, QStringLiteral("Loading was cancelled."));
    QCOMPARE(valuesText(p), valuesText(untouched()));
}

// Layouts, rates, clocks and ranges for roundTrip(); a first scan of -1
// stands for a capture whose values never change, whose file then says
// nothing but its header and its period.
inline void roundTripData()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("clock");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("first");

    QTest::newRow("group 1, 10 kHz") << 0x01 << 10e3 << 1 << 300 << 0;
    QTest::newRow("groups 1 3, top rate") << 0x05 << 833.333333e3 << 1 << 300 << 0;
    QTest::newRow("six groups, 3 kHz") << 0x3F << 3e3 << 1 << 2000 << 0;
    QTest::newRow("groups 2 5, external clock") << 0x12 << 0.0 << 4 << 300 << 0;
    QTest::newRow("group 6, 12.5 kHz, one scan") << 0x20 << 12.5e3 << 1 << 1 << 0;
    QTest::newRow("groups 3 4 5, 1 Hz, a later page") << 0x1C << 1.0 << 2 << 500 << 120;
    QTest::newRow("group 2, too slow to time") << 0x02 << 3e-6 << 1 << 40 << 0;
    QTest::newRow("groups 1 2, standing still") << 0x03 << 10e3 << 1 << 64 << -1;
    QTest::newRow("group 4, standing still, external clock") << 0x08 << 0.0 << 3 << 64 << -1;
}

// What `write` writes, `read` reads back: every value of every group, the
// groups, the rate and the channel names exactly, as a file of this panel's
// `format`.
inline void roundTrip(Writer write, Reader read, const QString &format)
{
    QFETCH(int, mask);
    QFETCH(double, rate);
    QFETCH(int, clock);
    QFETCH(int, scans);
    QFETCH(int, first);
    auto t = capturetest::make(mask, scans, rate, 5, clock);
    // Names of their own on a few channels of the lowest group, one to be made safe.
    int lowest = 0;
    while (!((mask >> lowest) & 1))
        ++lowest;
    t->capture.channelNames[size_t(8 * lowest)] = QStringLiteral("CLK");
    t->capture.channelNames[size_t(8 * lowest + 5)] = QStringLiteral("data out");
    if (first < 0) {
        std::fill(t->words.begin(), t->words.end(), 0x5A);
        first = 0;
    }
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(read(write(t->capture, first, scans), &p, &error, nullptr), qPrintable(error));
    const vk7248fp_loadedPattern want =
        vk7248fp_loadedPattern::fromCapture(t->capture, first, scans);
    QCOMPARE(p.scans, want.scans);
    QCOMPARE(p.groupMask, mask);
    QCOMPARE(valuesText(p), valuesText(want));
    QCOMPARE(p.scanRateHz.has_value(), rate > 0);
    QCOMPARE(p.scanRateHz.value_or(0), rate);
    QCOMPARE(p.format, format);
    QVERIFY2(p.notes.isEmpty(), qPrintable(p.notes.join('\n')));
    for (int c = 0; c < 48; ++c)
        QCOMPARE(p.channelNames[size_t(c)], want.channelNames[size_t(c)]);
    QCOMPARE(p.channelNames[size_t(8 * lowest + 5)], QStringLiteral("data_out"));
}

} // namespace patterntest

#endif
