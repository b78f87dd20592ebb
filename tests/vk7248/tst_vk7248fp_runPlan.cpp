// One run plan, whoever asks: the acquisition's scans held to the read-back
// buffer, the generation's pattern copied or built (a file's groups, its
// length cut to what the FIFO holds, with a note), and the longest pattern
// a card takes, told its FIFO or not.
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_runPlan.h"

#include <QtTest>

#include <optional>
#include <vector>

namespace pat = vk7248fp_patternMath;

namespace {
// Maps a FIFO size of zero or less to no size at all, which is how a card that did not report its
// FIFO reaches the plan.
std::optional<int> fifoOf(int words)
{
    return words > 0 ? std::optional<int>(words) : std::nullopt;
}

// A file filling the groups of `mask` with `scans` values that count up.
vk7248fp_loadedPattern file(int mask, int scans)
{
    vk7248fp_loadedPattern p;
    p.scans = scans;
    p.fileScans = scans;
    p.groupMask = mask;
    // Only groups whose bit is set get a column. Group g's scan i holds i + g cut to a byte, so
    // the columns differ and wrap past 255, which the checks mirror with & 0xFF.
    for (int g = 0; g < 6; ++g)
        if ((mask >> g) & 1)
            for (int i = 0; i < scans; ++i)
                p.values[size_t(g)].push_back(uint8_t(i + g));
    return p;
}
} // namespace

class tst_vk7248fp_runPlan : public QObject
{
    Q_OBJECT

private slots:
    void acquisition_data();
    void acquisition();
    void generationOfABuffer_data();
    void generationOfABuffer();
    void generationOfPatterns_data();
    void generationOfPatterns();
    void fileFilledPastItsEnd();
    void longestPattern_data();
    void longestPattern();
};

// The rows trace the cap set by the read-back buffer. The last row shows it holds 32768 scans for
// one group, so two groups keep 16384 and six keep 32768 / 6 = 5461. A mask of 0 counts as one
// group, and zero or fewer scans plan 0.
void tst_vk7248fp_runPlan::acquisition_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("planned");
    QTest::newRow("as asked") << 0x01 << 500 << 500;
    QTest::newRow("two groups fill the buffer") << 0x03 << 16384 << 16384;
    QTest::newRow("six groups: the buffer's most") << 0x3F << 16384 << 5461;
    QTest::newRow("none asked") << 0x01 << 0 << 0;
    QTest::newRow("less than none") << 0x01 << -5 << 0;
    QTest::newRow("no group counts as one") << 0x00 << 40000 << 32768;
}

void tst_vk7248fp_runPlan::acquisition()
{
    QFETCH(int, mask);
    QFETCH(int, scans);
    // The arguments are the mask, clock source 3, scan rate 2500, the scans asked and a FIFO of
    // 4096. An acquisition keeps the FIFO size even though it plays no pattern.
    const vk7248fp_runPlan plan = vk7248fp_runPlan::acquisition(mask, 3, 2500.0, scans, 4096);
    QCOMPARE(plan.kind, vk7248fp_runPlan::Acquisition);
    QCOMPARE(plan.groupMask, mask);
    QCOMPARE(plan.clockSource, 3);
    QCOMPARE(plan.scanRate, 2500.0);
    QTEST(plan.scans, "planned");
    QCOMPARE(plan.fifoSize.value_or(0), 4096);
    QVERIFY(plan.pattern.empty());
}

// Six groups asking 8000 scans are held to 5461, the same read-back limit as an acquisition.
// Without a buffer the plan still has the asked length, all zeros.
void tst_vk7248fp_runPlan::generationOfABuffer_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("words"); // a buffer is given
    QTest::addColumn<int>("planned");
    QTest::newRow("as built") << 0x12 << 100 << true << 100;
    QTest::newRow("held to the buffer") << 0x3F << 8000 << true << 5461;
    QTest::newRow("no buffer: zeros") << 0x01 << 10 << false << 10;
}

// The plan keeps its own copy of the tab's buffer: what the tab does with
// its buffer afterwards changes nothing of the run.
void tst_vk7248fp_runPlan::generationOfABuffer()
{
    QFETCH(int, mask);
    QFETCH(int, length);
    QFETCH(bool, words);
    QFETCH(int, planned);
    std::vector<uint16_t> buffer(32768);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint16_t(i * 3);
    const vk7248fp_runPlan plan = vk7248fp_runPlan::generation(
        mask, 1, 1e5, length, true, words ? buffer.data() : nullptr, std::nullopt);
    QCOMPARE(plan.kind, vk7248fp_runPlan::Generation);
    QVERIFY(plan.infinite);
    QCOMPARE(plan.scans, planned);
    QVERIFY(!plan.fifoSize);
    // __builtin_popcount counts the mask's groups, since the pattern holds one word per group per
    // scan.
    const size_t count = size_t(planned) * size_t(__builtin_popcount(unsigned(mask)));
    QCOMPARE(plan.pattern.size(), count);
    // Overwriting the source after the plan is built shows the plan copied its words: each must
    // still be i * 3 cut to 16 bits, or 0 without a buffer.
    std::fill(buffer.begin(), buffer.end(), 0xFFFF);
    for (size_t i = 0; i < count; ++i)
        QCOMPARE(int(plan.pattern[i]), words ? int(uint16_t(i * 3)) : 0);
}

// Nonzero codes pick the groups, so {6, 0, 2, ...} gives mask 0x05. With a file, its groups and
// scans rule, and a longer length asked falls back to the file's. A file beyond the FIFO is cut
// with a note: groups 1, 3 and 5 on a 16384-word FIFO play 2730 scans.
void tst_vk7248fp_runPlan::generationOfPatterns_data()
{
    QTest::addColumn<QVector<int>>("codes"); // empty: the file's groups
    QTest::addColumn<int>("fileMask");       // 0: no file
    QTest::addColumn<int>("fileScans");
    QTest::addColumn<int>("length"); // asked for; 0: the file's or 20
    QTest::addColumn<int>("fifo");   // 0: the card did not say
    QTest::addColumn<int>("planned");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("notes");
    const QStringList none;
    QTest::newRow("codes, the default length")
        << QVector<int>{6, 0, 2, 0, 0, 0} << 0 << 0 << 0 << 16384 << 20 << 0x05 << none;
    QTest::newRow("codes, a length asked for")
        << QVector<int>{0, 0, 0, 5, 0, 0} << 0 << 0 << 300 << 16384 << 300 << 0x08 << none;
    QTest::newRow("a file's groups and length")
        << QVector<int>{} << 0x21 << 1000 << 0 << 16384 << 1000 << 0x21 << none;
    QTest::newRow("a length beyond the file: the file's")
        << QVector<int>{} << 0x01 << 100 << 500 << 16384 << 100 << 0x01 << none;
    QTest::newRow("a file longer than the FIFO holds: cut, said")
        << QVector<int>{} << 0x15 << 5000 << 0 << 16384 << 2730 << 0x15
        << QStringList{"The file holds 5000 scans; groups 1, 3, 5 can play at most 2730, so the "
                       "pattern is cut to 2730 scans."};
    QTest::newRow("the card did not say: the documented FIFO")
        << QVector<int>{} << 0x01 << 9000 << 0 << 0 << 8192 << 0x01
        << QStringList{"The file holds 9000 scans; groups 1 can play at most 8192, so the "
                       "pattern is cut to 8192 scans."};
    QTest::newRow("a small FIFO") << QVector<int>{1, 0, 0, 0, 0, 0} << 0 << 0 << 0 << 64 << 20
                                  << 0x01 << none;
}

void tst_vk7248fp_runPlan::generationOfPatterns()
{
    QFETCH(QVector<int>, codes);
    QFETCH(int, fileMask);
    QFETCH(int, fileScans);
    QFETCH(int, length);
    QFETCH(int, fifo);
    QFETCH(int, planned);
    QFETCH(int, mask);
    const vk7248fp_loadedPattern loaded = file(fileMask, fileScans);
    vk7248fp_runPlan::Patterns p;
    // fileCodes sets the codes from the file. p.file points at a local that must outlive the
    // generation call.
    if (fileMask) {
        vk7248fp_runPlan::fileCodes(loaded, p.codes);
        p.file = &loaded;
    } else {
        std::copy(codes.begin(), codes.end(), p.codes);
    }
    p.length = length;
    p.fifoSize = fifoOf(fifo);
    p.scanRate = 12345.0;
    const vk7248fp_runPlan plan = vk7248fp_runPlan::generation(p);
    QCOMPARE(plan.groupMask, mask);
    QCOMPARE(plan.scans, planned);
    QCOMPARE(plan.scanRate, 12345.0);
    QCOMPARE(plan.fifoSize, p.fifoSize);
    QTEST(plan.notes, "notes");
    const int groups = __builtin_popcount(unsigned(mask));
    QCOMPARE(plan.pattern.size(), size_t(planned) * size_t(groups));
    if (fileMask) {
        // Each group plays its own file column, scan for scan.
        int slot = 0;
        // Words interleave scan by scan. With mask 0x21, group 1 is slot 0 and group 6 slot 1, so
        // group 6's scan i is word i * 2 + 1 and holds (i + 5) & 0xFF.
        for (int g = 0; g < 6; ++g) {
            if (!((mask >> g) & 1))
                continue;
            for (int i = 0; i < planned; ++i)
                QCOMPARE(int(plan.pattern[size_t(i * groups + slot)]), (i + g) & 0xFF);
            ++slot;
        }
    }
}

// One pair on 16384 words takes 8192 scans and groups 1, 3 and 5 take 2730. Six groups stay at the
// buffer's 5461 even on 65536 words, an unreported FIFO gives 8192, and no group gives 1.
void tst_vk7248fp_runPlan::longestPattern_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("longest");
    QTest::newRow("one pair") << 16384 << 0x01 << 8192;
    QTest::newRow("three pairs") << 16384 << 0x15 << 2730;
    QTest::newRow("six groups: the buffer") << 65536 << 0x3F << 5461;
    QTest::newRow("not told: the documented FIFO") << 0 << 0x03 << 8192;
    QTest::newRow("no group") << 16384 << 0 << 1;
}

void tst_vk7248fp_runPlan::longestPattern()
{
    QFETCH(int, fifo);
    QFETCH(int, mask);
    QTEST(vk7248fp_runPlan::longestPattern(fifoOf(fifo), mask), "longest");
}

// With a fill chosen, a length beyond the file plays it as chosen, and the
// notes say so, and say which "From File" group the file does not fill.
void tst_vk7248fp_runPlan::fileFilledPastItsEnd()
{
    // Group 1 comes from a 100-scan file. Group 2 is set to FromFile, but the file has no such
    // column, so it plays 0x00 and the plan notes it.
    const vk7248fp_loadedPattern loaded = file(0x01, 100);
    vk7248fp_runPlan::Patterns p;
    vk7248fp_runPlan::fileCodes(loaded, p.codes);
    p.codes[1] = vk7248fp_patternMath::FromFile;
    p.file = &loaded;
    // Asking 250 scans with Hold keeps that length and repeats the file's last value, 99, on scans
    // 100 to 249.
    p.length = 250;
    p.fill = vk7248fp_fromFileMath::Fill::Hold;
    const vk7248fp_runPlan plan = vk7248fp_runPlan::generation(p);
    QCOMPARE(plan.scans, 250);
    QCOMPARE(plan.notes,
             (QStringList{"Group 2 plays \"From File\" but the file does not fill it: it plays "
                          "0x00.",
                          "The pattern is 250 scans long, the file 100: scans 100 to 249 hold its "
                          "last value."}));
    for (int i = 0; i < 250; ++i) {
        QCOMPARE(int(plan.pattern[size_t(2 * i)]), std::min(i, 99) & 0xFF);
        QCOMPARE(int(plan.pattern[size_t(2 * i + 1)]), 0);
    }
}

QTEST_GUILESS_MAIN(tst_vk7248fp_runPlan)
#include "tst_vk7248fp_runPlan.moc"
