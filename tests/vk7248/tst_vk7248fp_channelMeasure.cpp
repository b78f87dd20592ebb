/*
 * Tests how vk7248fp_channelMeasure::measure finds rising and falling edges on one bit of a scan
 * view, and the lengths it derives from them: periods, high widths and low widths, each kept as
 * count, min, max and mean, plus a duty cycle. wordsFor builds the raw scan words from a string of
 * levels, and lengths turns each Stat into a vector that QTEST can compare. The tests cover spans
 * inside the capture, rows and rowsText rendering the result as tab-separated text at a known or
 * unknown rate, arguments that leave nothing to measure, and the requirement that the optional
 * vk7248fp_scanReduction gives the same result as a walk over every scan.
 */
#include "vk7248fp_channelMeasure.h"

#include <QtTest>

#include <random>
#include <vector>

namespace cm = vk7248fp_channelMeasure;

// count, min, max, mean of the lengths seen (in scans); count 0: none.
using Lengths = QVector<double>;

namespace {

// `stride` words a scan whose bit `bit` of the word at `place` follows
// `levels`; every other bit and word is the opposite, so reading the wrong
// one shows.
std::vector<uint16_t> wordsFor(const QString &levels, int stride, int place, int bit)
{
    // Each level takes `stride` words, so scan i fills words i*stride to i*stride+stride-1; e.g.
    // levels "10" with stride 3, place 2 and bit 5 give 0x00,0x00,0x20 then 0xFF,0xFF,0xDF.
    std::vector<uint16_t> words(size_t(levels.size()) * size_t(stride));
    for (int i = 0; i < levels.size(); ++i) {
        const bool high = levels[i] == QLatin1Char('1');
        for (int k = 0; k < stride; ++k)
            words[size_t(i * stride + k)] = high ? 0x00 : 0xFF;
        // Only the word at `place` is overwritten, and the 0xFF mask keeps it to the low byte like
        // its neighbours.
        words[size_t(i * stride + place)] = uint16_t(high ? (1u << bit) : (0xFFu & ~(1u << bit)));
    }
    return words;
}

Lengths lengths(const cm::Stat &stat)
{
    // A Stat with no lengths compares as the one-element {0}, so the data rows can write
    // Lengths{0} for "none".
    if (stat.count == 0)
        return {0};
    return {double(stat.count), double(stat.min), double(stat.max), stat.mean()};
}

// Rising edges fall at 1, 3, 7 and 13 and falling edges at 2, 5 and 10, giving periods of 2, 4 and
// 6 scans; measure_data, rows and oddArguments all use it.
const QString jittered = QStringLiteral("01011001110001");

} // namespace

class tst_vk7248fp_channelMeasure : public QObject
{
    Q_OBJECT

private slots:
    void measure_data();
    void measure();
    void rows_data();
    void rows();
    void oddArguments();
    void sameWithTheReduction();
};

void tst_vk7248fp_channelMeasure::measure_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rising");
    QTest::addColumn<int>("falling");
    QTest::addColumn<Lengths>("period");
    QTest::addColumn<Lengths>("high");
    QTest::addColumn<Lengths>("low");
    QTest::addColumn<double>("duty");

    // Rising at 8, 16, 24, 32; falling at 3, 11, 19, 27, 35: 3 of every 8
    // scans at 1.
    const QString clock = QStringLiteral("11100000").repeated(4) + QStringLiteral("1110");
    // Three of every 8 scans are high, so the duty is 3/8 = 0.375; the final "1110" adds a rise at
    // 32 and a fall at 35, but no further period.
    QTest::newRow("clock of known duty")
        << clock << 0 << clock.size() << 4 << 5 << Lengths{3, 8, 8, 8} << Lengths{4, 3, 3, 3}
        << Lengths{4, 5, 5, 5} << 0.375;
    // The rise at 3 and fall at 7 give one high width of 4 but no period; every row without a
    // period expects duty -1.0.
    QTest::newRow("single pulse") << "0001111000" << 0 << 10 << 1 << 1 << Lengths{0}
                                  << Lengths{1, 4, 4, 4} << Lengths{0} << -1.0;
    QTest::newRow("no edge") << "1111" << 0 << 4 << 0 << 0 << Lengths{0} << Lengths{0} << Lengths{0}
                             << -1.0;
    QTest::newRow("one edge") << "0011" << 0 << 4 << 1 << 0 << Lengths{0} << Lengths{0}
                              << Lengths{0} << -1.0;
    // The fall at 1 and rise at 6 give one low width of 5; the high scans at either end have no
    // edge on both sides, so they add no high width.
    QTest::newRow("edges at both ends")
        << "1000001" << 0 << 7 << 1 << 1 << Lengths{0} << Lengths{0} << Lengths{1, 5, 5, 5} << -1.0;
    // Rising at 1, 3, 7, 13; falling at 2, 5, 10.
    QTest::newRow("periods of 2, 4 and 6")
        << jittered << 0 << jittered.size() << 4 << 3 << Lengths{3, 2, 6, 4} << Lengths{3, 1, 3, 2}
        << Lengths{3, 1, 3, 2} << 0.5;
    // Scans 2 to 7, "011001": the pulse before scan 2 does not count.
    QTest::newRow("a span inside") << "0101100110" << 2 << 6 << 2 << 1 << Lengths{1, 4, 4, 4}
                                   << Lengths{1, 2, 2, 2} << Lengths{1, 2, 2, 2} << 0.5;
    // Scans 3 to 6 are all 1; the rise between scans 2 and 3 is not counted, because scan 2 lies
    // outside the span.
    QTest::newRow("an edge just outside the span")
        << "0001111" << 3 << 4 << 0 << 0 << Lengths{0} << Lengths{0} << Lengths{0} << -1.0;
    // A count of 99 from scan 1 leaves scans 1 to 3, "110", with one falling edge at 3, and
    // r.count comes back as 3.
    QTest::newRow("span cut to the scans")
        << "0110" << 1 << 99 << 0 << 1 << Lengths{0} << Lengths{0} << Lengths{0} << -1.0;
    QTest::newRow("one scan") << "1" << 0 << 1 << 0 << 0 << Lengths{0} << Lengths{0} << Lengths{0}
                              << -1.0;
}

void tst_vk7248fp_channelMeasure::measure()
{
    QFETCH(QString, levels);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(double, duty);

    // Group 3 of three, channel 6: the neighbours carry the opposite.
    const std::vector<uint16_t> words = wordsFor(levels, 3, 2, 5);
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.stride = 3;
    view.scans = levels.size();
    view.groupMask = 0x07;
    const cm::Result r = cm::measure(view, 2, 5, first, count);
    QTEST(int(r.rising), "rising");
    QTEST(int(r.falling), "falling");
    QTEST(lengths(r.period), "period");
    QTEST(lengths(r.high), "high");
    QTEST(lengths(r.low), "low");
    QCOMPARE(r.duty(), duty);
    QCOMPARE(r.first, int64_t(first));
    // The returned count is cut to the scans left after first, e.g. min(99, 4 - 1) = 3.
    QCOMPARE(r.count, std::min<int64_t>(count, levels.size() - first));
}

void tst_vk7248fp_channelMeasure::rows_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QStringList>("lines");

    // At 10 kHz a scan lasts 100 us, so periods of 2, 4 and 6 scans read 200, 400 and 600 us; the
    // frequency minimum 1.667 kHz comes from the longest period, and its mean 2.5 kHz is 1 over
    // the mean period, not the mean of 5, 2.5 and 1.667 kHz.
    QTest::newRow("10 kHz") << 1e4
                            << QStringList{"Quantity\tMean\tMin\tMax",
                                           "Rising edges\t4",
                                           "Falling edges\t3",
                                           "Period\t400.0 us\t200.0 us\t600.0 us",
                                           "Frequency\t2.500 kHz\t1.667 kHz\t5.000 kHz",
                                           "Positive width\t200.0 us\t100.0 us\t300.0 us",
                                           "Negative width\t200.0 us\t100.0 us\t300.0 us",
                                           "Duty cycle\t50.0 %"};
    // With rate 0, lengths stay in scans, "1 scan" is singular, and every frequency cell is "-".
    QTest::newRow("external clock") << 0.0
                                    << QStringList{"Quantity\tMean\tMin\tMax",
                                                   "Rising edges\t4",
                                                   "Falling edges\t3",
                                                   "Period\t4 scans\t2 scans\t6 scans",
                                                   "Frequency\t-\t-\t-",
                                                   "Positive width\t2 scans\t1 scan\t3 scans",
                                                   "Negative width\t2 scans\t1 scan\t3 scans",
                                                   "Duty cycle\t50.0 %"};
}

void tst_vk7248fp_channelMeasure::rows()
{
    QFETCH(double, rate);
    const std::vector<uint16_t> words = wordsFor(jittered, 1, 0, 0);
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.scans = jittered.size();
    view.groupMask = 0x01;
    const QString text = cm::rowsText(cm::rows(cm::measure(view, 0, 0, 0, view.scans), rate));
    QTEST(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts), "lines");
}

// Nothing to measure: the rows say so with "-".
void tst_vk7248fp_channelMeasure::oddArguments()
{
    const std::vector<uint16_t> words = wordsFor(jittered, 1, 0, 0);
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.scans = jittered.size();
    // Place 1 and place -1 lie outside the one word each scan has, and bit 8 is 0 in every word
    // wordsFor writes, so none of these can yield an edge.
    for (const auto &[place, bit] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 8}}) {
        const cm::Result r = cm::measure(view, place, bit, 0, view.scans);
        QCOMPARE(r.rising + r.falling, int64_t(0));
    }
    // A default-constructed view measures nothing, even when 10 scans are asked for.
    QCOMPARE(cm::measure(vk7248fp_scanView(), 0, 0, 0, 10).count, int64_t(0));
    // rows gives seven rows without the header line that rowsText adds; index 2 is Period and
    // index 6 is Duty cycle, in the order seen in rows_data.
    const QVector<cm::Row> rows = cm::rows(cm::Result(), 1e4);
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[2].mean, QStringLiteral("-"));
    QCOMPARE(rows[6].mean, QStringLiteral("-"));
}

// Stepping over quiet blocks with the reduction measures what a walk
// through every scan measures, for busy and quiet channels and spans that
// start and end anywhere.
void tst_vk7248fp_channelMeasure::sameWithTheReduction()
{
    const int scans = 100000;
    std::vector<uint16_t> words(static_cast<size_t>(scans));
    // The fixed seed 11 keeps the data and the spans the same on every run.
    std::mt19937 random(11);
    unsigned level = 0;
    for (int s = 0; s < scans; ++s) {
        // About one scan in 300 flips one of bits 0 to 3, so these bits stay constant over long
        // stretches.
        if (random() % 300 == 0)
            level ^= 1u << (random() % 4); // quiet channels 1 to 4
        // Bit 4 toggles every scan, bit 5 every three scans, bit 7 is set about once in 997 scans,
        // and bit 6 is always 0, so `i % 8` below reaches busy, quiet, glitching and flat bits
        // alike.
        words[size_t(s)] = uint16_t(level | ((s & 1) << 4) | (((s / 3) & 1) << 5) |
                                    (random() % 997 == 0 ? 0x80 : 0)); // clocks, glitches
    }
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = scans;
    view.scans = scans;
    view.groupMask = 0x01;
    vk7248fp_scanReduction reduction;
    // The reduction is prepared once, for place 0, and is passed only to the second measure call
    // of each pair.
    reduction.prepare(view, 0);
    for (int i = 0; i < 200; ++i) {
        const int bit = i % 8;
        const int64_t first = random() % scans;
        // Every third span is 1 to 500 scans long and may run past the end; the others run from
        // first to the last scan.
        const int64_t count = i % 3 == 0 ? 1 + random() % 500 : scans - first;
        const cm::Result a = cm::measure(view, 0, bit, first, count);
        const cm::Result b = cm::measure(view, 0, bit, first, count, &reduction);
        QCOMPARE(b.rising, a.rising);
        QCOMPARE(b.falling, a.falling);
        QCOMPARE(lengths(b.period), lengths(a.period));
        QCOMPARE(lengths(b.high), lengths(a.high));
        QCOMPARE(lengths(b.low), lengths(a.low));
        QCOMPARE(b.dutyHigh, a.dutyHigh);
        QCOMPARE(b.dutySpan, a.dutySpan);
    }
}

QTEST_APPLESS_MAIN(tst_vk7248fp_channelMeasure)
#include "tst_vk7248fp_channelMeasure.moc"
