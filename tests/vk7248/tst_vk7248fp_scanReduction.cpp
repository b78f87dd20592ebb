#include "vk7248fp_plotMath.h"
#include "vk7248fp_scanReduction.h"

#include <QtTest>

#include <random>
#include <vector>

using Fold = vk7248fp_scanReduction::Fold;

namespace {

// Words of `scans` scans of `stride` groups: mostly quiet channels with
// pulses of one and a few scans here and there, so both levels and long
// stretches of one level occur at every size of block.
std::vector<uint16_t> capture(int scans, int stride, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint16_t> words(size_t(scans) * size_t(stride));
    std::vector<uint8_t> level(size_t(stride), 0x0F);
    for (int s = 0; s < scans; ++s) {
        for (int p = 0; p < stride; ++p) {
            uint8_t &l = level[size_t(p)];
            if (random() % 97 == 0)
                l ^= uint8_t(1u << (random() % 8));
            // A pulse of one scan, now and then, in the upper byte too.
            const uint8_t pulse = random() % 389 == 0 ? uint8_t(1u << (random() % 8)) : 0;
            words[size_t(s) * size_t(stride) + size_t(p)] =
                uint16_t((l ^ pulse) | ((random() & 0xFF) << 8));
        }
    }
    return words;
}

Fold bruteFold(const std::vector<uint16_t> &words, int stride, int place, int64_t first,
               int64_t count)
{
    Fold f;
    for (int64_t s = first; s < first + count; ++s) {
        const uint8_t v = uint8_t(words[size_t(s * stride + place)]);
        if (s == first)
            f.first = v;
        f.last = v;
        f.all &= v;
        f.any |= v;
    }
    return f;
}

vk7248fp_scanView viewOf(const std::vector<uint16_t> &words, int stride, int scans)
{
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.stride = stride;
    view.scans = scans;
    view.groupMask = (1 << stride) - 1;
    return view;
}

QString describe(const Fold &f)
{
    return QStringLiteral("all %1 any %2 first %3 last %4")
        .arg(f.all, 0, 16)
        .arg(f.any, 0, 16)
        .arg(f.first, 0, 16)
        .arg(f.last, 0, 16);
}

} // namespace

class tst_vk7248fp_scanReduction : public QObject
{
    Q_OBJECT

private slots:
    void foldsLikeEveryScan_data();
    void foldsLikeEveryScan();
    void appendedScans();
    void columnsSplitEvenly_data();
    void columnsSplitEvenly();
    void oddArguments();
    void nextChangeLikeEveryScan_data();
    void nextChangeLikeEveryScan();
    void foldedPointsAreTheSquareWave_data();
    void foldedPointsAreTheSquareWave();
    void onePulseAmongAMillionScans();
};

void tst_vk7248fp_scanReduction::foldsLikeEveryScan_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("prepared");

    QTest::newRow("one group, prepared") << 70000 << 1 << 0 << true;
    QTest::newRow("six groups, the last") << 20000 << 6 << 5 << true;
    QTest::newRow("three groups, the middle") << 33333 << 3 << 1 << true;
    QTest::newRow("not a whole block") << 1001 << 2 << 0 << true;
    QTest::newRow("fewer scans than a block") << 11 << 1 << 0 << true;
    QTest::newRow("never prepared: word by word") << 5000 << 2 << 1 << false;
}

// Spans of every length and place fold to what their scans held, whether
// they start and end on block boundaries or not.
void tst_vk7248fp_scanReduction::foldsLikeEveryScan()
{
    QFETCH(int, scans);
    QFETCH(int, stride);
    QFETCH(int, place);
    QFETCH(bool, prepared);

    const std::vector<uint16_t> words = capture(scans, stride, 7u + unsigned(scans));
    const vk7248fp_scanView view = viewOf(words, stride, scans);
    vk7248fp_scanReduction reduction;
    if (prepared) {
        reduction.prepare(view, place);
        QCOMPARE(reduction.reducedScans(place), int64_t(scans));
    }
    std::mt19937 random(3);
    for (int i = 0; i < 1000; ++i) {
        const int64_t first = random() % scans;
        // Short and long spans alike, up to the last scan.
        const int64_t longest = scans - first;
        const int64_t count = i % 3 == 0 ? 1 + int64_t(random() % std::min<int64_t>(longest, 40))
                                         : 1 + int64_t(random() % longest);
        const Fold got = reduction.fold(view, place, first, count);
        const Fold want = bruteFold(words, stride, place, first, count);
        QVERIFY2(got.all == want.all && got.any == want.any && got.first == want.first &&
                     got.last == want.last,
                 qPrintable(QStringLiteral("scans %1 + %2: %3, not %4")
                                .arg(first)
                                .arg(count)
                                .arg(describe(got), describe(want))));
    }
    const Fold whole = reduction.fold(view, place, 0, scans);
    const Fold wholeWant = bruteFold(words, stride, place, 0, scans);
    QCOMPARE(whole.all, wholeWant.all);
    QCOMPARE(whole.any, wholeWant.any);
}

// Scans appended to a capture are reduced on their own; the blocks that
// held the old last scans are built anew, so folds over the seam are right.
void tst_vk7248fp_scanReduction::appendedScans()
{
    const int total = 50000;
    const std::vector<uint16_t> words = capture(total, 2, 11);
    vk7248fp_scanReduction reduction;
    for (int scans : {5, 1000, 1003, 1024, 30001, total}) {
        const vk7248fp_scanView view = viewOf(words, 2, scans);
        reduction.prepare(view, 1);
        QCOMPARE(reduction.reducedScans(1), int64_t(scans));
        for (int64_t first : {int64_t(0), int64_t(scans / 3), int64_t(scans - 1)}) {
            const Fold got = reduction.fold(view, 1, first, scans - first);
            const Fold want = bruteFold(words, 2, 1, first, scans - first);
            QCOMPARE(got.all, want.all);
            QCOMPARE(got.any, want.any);
            QCOMPARE(got.last, want.last);
        }
    }
    // Little more than level 0 for the whole capture (its blocks, 2 bytes each).
    const size_t level0 = size_t(total / vk7248fp_scanReduction::firstBlock + 1) * 2;
    QVERIFY2(reduction.bytes() < level0 * 2, qPrintable(QString::number(reduction.bytes())));
    reduction.clear();
    QCOMPARE(reduction.reducedScans(1), int64_t(0));
}

void tst_vk7248fp_scanReduction::columnsSplitEvenly_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("runs");

    QTest::newRow("many scans a column") << 100 << 100000 << 700 << 700;
    QTest::newRow("fewer scans than columns") << 5 << 30 << 700 << 30;
    QTest::newRow("beyond the capture: cut") << 190000 << 100000 << 100 << 100;
    QTest::newRow("no columns") << 0 << 100 << 0 << 0;
    QTest::newRow("no scans") << 10 << 0 << 100 << 0;
}

void tst_vk7248fp_scanReduction::columnsSplitEvenly()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, columns);
    const int scans = 200000;
    const std::vector<uint16_t> words = capture(scans, 1, 5);
    const vk7248fp_scanView view = viewOf(words, 1, scans);
    vk7248fp_scanReduction reduction;
    reduction.prepare(view, 0);
    std::vector<Fold> folds;
    reduction.foldColumns(view, 0, first, count, columns, &folds);
    QTEST(int(folds.size()), "runs");
    const int64_t shown = std::min<int64_t>(count, scans - first);
    const int64_t runs = int64_t(folds.size());
    for (int64_t j = 0; j < runs; ++j) {
        const int64_t a = first + j * shown / runs;
        const int64_t b = first + (j + 1) * shown / runs;
        const Fold want = bruteFold(words, 1, 0, a, b - a);
        QCOMPARE(folds[size_t(j)].any, want.any);
        QCOMPARE(folds[size_t(j)].all, want.all);
        QCOMPARE(folds[size_t(j)].first, want.first);
    }
}

// Whatever the caller has, the reduction stays inside the words.
void tst_vk7248fp_scanReduction::oddArguments()
{
    const std::vector<uint16_t> words = capture(100, 2, 1);
    vk7248fp_scanView view = viewOf(words, 2, 100);
    view.scans = 5000; // more than the words hold
    vk7248fp_scanReduction reduction;
    reduction.prepare(view, 1);
    QCOMPARE(reduction.reducedScans(1), int64_t(100));
    reduction.prepare(view, 2); // beyond the stride
    reduction.prepare(view, -1);
    QCOMPARE(reduction.reducedScans(2), int64_t(0));
    const Fold beyond = reduction.fold(view, 1, 150, 10);
    QCOMPARE(beyond.any, uint8_t(0));
    QCOMPARE(beyond.all, uint8_t(0xFF));
    const Fold cut = reduction.fold(view, 1, 90, 1000);
    QCOMPARE(cut.last, bruteFold(words, 2, 1, 99, 1).last);
    QCOMPARE(reduction.fold(view, 1, -20, 30).first, bruteFold(words, 2, 1, 0, 1).first);
    vk7248fp_scanView none;
    reduction.prepare(none, 0);
    QCOMPARE(reduction.fold(none, 0, 0, 10).any, uint8_t(0));
}

void tst_vk7248fp_scanReduction::nextChangeLikeEveryScan_data()
{
    QTest::addColumn<int>("reduced"); // scans reduced before searching

    QTest::newRow("all reduced") << 60000;
    QTest::newRow("partly reduced") << 21013;
    QTest::newRow("not reduced") << 0;
}

// The next change of each channel, from many places, is the one a walk
// through every scan finds, whether the blocks on the way are reduced or
// not: busy channels (the counter's low bits), quiet ones and pulses.
void tst_vk7248fp_scanReduction::nextChangeLikeEveryScan()
{
    QFETCH(int, reduced);
    const int scans = 60000;
    std::vector<uint16_t> words = capture(scans, 2, 17);
    for (int s = 0; s < scans; ++s)
        words[size_t(2 * s + 1)] = uint16_t(s >> 3); // bit b changes every 8 * 2^b scans
    const vk7248fp_scanView whole = viewOf(words, 2, scans);
    vk7248fp_scanReduction reduction;
    if (reduced > 0) {
        reduction.prepare(viewOf(words, 2, reduced), 0);
        reduction.prepare(viewOf(words, 2, reduced), 1);
    }
    std::mt19937 random(5);
    for (int i = 0; i < 4000; ++i) {
        const int place = i % 2;
        const int bit = int(random() % 8);
        const int64_t from = random() % scans;
        const int64_t end = i % 5 == 0 ? from + 1 + random() % 100 : scans;
        int64_t want = std::min<int64_t>(end, scans);
        const auto level = [&](int64_t s) { return (words[size_t(2 * s + place)] >> bit) & 1; };
        for (int64_t s = from + 1; s < std::min<int64_t>(end, scans); ++s) {
            if (level(s) != level(from)) {
                want = s;
                break;
            }
        }
        QCOMPARE(reduction.nextChange(whole, place, bit, from, end), want);
    }
    QCOMPARE(reduction.nextChange(whole, 2, 0, 0, scans), int64_t(scans)); // no such place
    QCOMPARE(reduction.nextChange(whole, 0, 0, scans - 1, scans), int64_t(scans));
}

using Levels = QString;

void tst_vk7248fp_scanReduction::foldedPointsAreTheSquareWave_data()
{
    QTest::addColumn<Levels>("levels");
    QTest::addColumn<int>("first");
    QTest::addColumn<QVector<QPointF>>("points");

    // Level 0 is y 0.2, level 1 y 1.0 (channel 1's lane); scan s from
    // x = s - 1 to s.
    QTest::newRow("0110 from scan 0")
        << Levels("0110") << 0
        << QVector<QPointF>{{-1, 0.2}, {0, 0.2}, {0, 1.0}, {2, 1.0}, {2, 0.2}, {3, 0.2}};
    QTest::newRow("flat: two points")
        << Levels("1111") << 10 << QVector<QPointF>{{9, 1.0}, {13, 1.0}};
    QTest::newRow("one scan") << Levels("1") << 0 << QVector<QPointF>{{-1, 1.0}, {0, 1.0}};
}

// One scan a run: the exact square wave, with flat stretches in one line.
void tst_vk7248fp_scanReduction::foldedPointsAreTheSquareWave()
{
    QFETCH(Levels, levels);
    QFETCH(int, first);
    QFETCH(QVector<QPointF>, points);
    std::vector<uint16_t> words(size_t(first + levels.size()), 0);
    for (int i = 0; i < levels.size(); ++i)
        words[size_t(first + i)] = levels[i] == QLatin1Char('1') ? 0x01 : 0xFE;
    const vk7248fp_scanView view = viewOf(words, 1, int(words.size()));
    vk7248fp_scanReduction reduction;
    std::vector<Fold> folds;
    reduction.foldColumns(view, 0, first, levels.size(), 1000, &folds);
    std::vector<double> x(100), y(100);
    const int n = vk7248fp_plotMath::foldedPoints(folds, first, levels.size(), 0, 0.2, x.data(),
                                                  y.data(), 100);
    QVector<QPointF> got;
    for (int i = 0; i < n; ++i)
        got << QPointF(x[size_t(i)], y[size_t(i)]);
    QCOMPARE(got, points);
}

// A pulse of one scan among 2^20 survives a fold into 700 columns: its
// column draws both levels, and no other column does.
void tst_vk7248fp_scanReduction::onePulseAmongAMillionScans()
{
    const int scans = 1048576;
    const int pulse = 654321;
    std::vector<uint16_t> words(size_t(scans), 0x00);
    words[size_t(pulse)] = 0x04; // channel 3
    const vk7248fp_scanView view = viewOf(words, 1, scans);
    vk7248fp_scanReduction reduction;
    reduction.prepare(view, 0);
    std::vector<Fold> folds;
    reduction.foldColumns(view, 0, 0, scans, 700, &folds);
    std::vector<double> x(3000), y(3000);
    const int n =
        vk7248fp_plotMath::foldedPoints(folds, 0, scans, 2, 2.6, x.data(), y.data(), 3000);
    QVector<QPointF> got;
    for (int i = 0; i < n; ++i)
        got << QPointF(x[size_t(i)], y[size_t(i)]);
    const int column = int(int64_t(pulse) * 700 / scans);
    const double at = double(int64_t(column) * scans / 700) - 1.0;
    const QVector<QPointF> want{{-1, 2.6}, {at, 2.6}, {at, 3.4}, {at, 2.6}, {scans - 1.0, 2.6}};
    QCOMPARE(got, want);
}

QTEST_APPLESS_MAIN(tst_vk7248fp_scanReduction)
#include "tst_vk7248fp_scanReduction.moc"
