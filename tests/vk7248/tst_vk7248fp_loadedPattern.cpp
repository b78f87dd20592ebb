/*
 * Checks the loaded pattern's three ways of moving data. writeTo copies per-group byte values into
 * a buffer of one word per used group per scan. generationBuffer produces that layout for the
 * pattern's own groups, and fromCapture cuts a run of scans out of a capture. The pattern helper
 * encodes group and scan in every value, and the writeTo rows prefill the buffer with 0xEEEE, so a
 * misplaced or stray write shows in the compared words.
 */
#include "CaptureTestSupport.h"
#include "vk7248fp_loadedPattern.h"

#include <QtTest>

using Words = QVector<quint16>;

namespace {

// Groups of `mask`, each group g holding 0x10 * (g + 1) + scan.
vk7248fp_loadedPattern pattern(int mask, int scans)
{
    // For example, mask 0x05 with 3 scans fills values[0] with 0x10, 0x11, 0x12 and values[2] with
    // 0x30, 0x31, 0x32; groups outside the mask stay empty.
    vk7248fp_loadedPattern p;
    p.scans = scans;
    p.groupMask = mask;
    for (int g = 0; g < 6; ++g)
        if ((mask >> g) & 1)
            for (int i = 0; i < scans; ++i)
                p.values[g].push_back(uint8_t(0x10 * (g + 1) + i));
    return p;
}

} // namespace

class tst_vk7248fp_loadedPattern : public QObject
{
    Q_OBJECT

private slots:
    void writeTo_data();
    void writeTo();
    void generationBuffer();
    void fromCapture_data();
    void fromCapture();
};

void tst_vk7248fp_loadedPattern::writeTo_data()
{
    QTest::addColumn<int>("mask");     // the pattern's groups
    QTest::addColumn<int>("usedMask"); // the buffer's groups
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("bufferWords");
    QTest::addColumn<Words>("buffer"); // starts as 0xEEEE

    const quint16 e = 0xEEEE;
    QTest::newRow("one group") << 0x01 << 0x01 << 3 << 4 << Words{0x10, 0x11, 0x12, e};
    // With usedMask 0x07 each scan takes three words, and group bit 2 is the third of them, so its
    // two scans land at indices 2 and 5.
    QTest::newRow("its slot among other groups")
        << 0x04 << 0x07 << 2 << 6 << Words{e, e, 0x30, e, e, 0x31};
    QTest::newRow("two groups interleaved")
        << 0x05 << 0x05 << 2 << 4 << Words{0x10, 0x30, 0x11, 0x31};
    QTest::newRow("groups outside the buffer's are left out")
        << 0x03 << 0x02 << 2 << 2 << Words{0x20, 0x21};
    // Only the pattern's three scans are written; the length beyond them leaves the last two words
    // untouched.
    QTest::newRow("length past the pattern")
        << 0x01 << 0x01 << 9 << 5 << Words{0x10, 0x11, 0x12, e, e};
    // Three words hold one whole scan of two groups; the second scan does not fit entirely, so
    // even its first word stays 0xEEEE.
    QTest::newRow("buffer shorter than the pattern")
        << 0x03 << 0x03 << 3 << 3 << Words{0x10, 0x20, e};
    QTest::newRow("no groups in the buffer") << 0x01 << 0x00 << 3 << 2 << Words{e, e};
    QTest::newRow("negative length") << 0x01 << 0x01 << -1 << 2 << Words{e, e};
}

void tst_vk7248fp_loadedPattern::writeTo()
{
    QFETCH(int, mask);
    QFETCH(int, usedMask);
    QFETCH(int, length);
    QFETCH(int, bufferWords);
    Words buffer(bufferWords, 0xEEEE);
    // Every row uses a three-scan pattern, so each written word is 0x10 * (group + 1) + scan.
    pattern(mask, 3).writeTo(buffer.data(), bufferWords, usedMask, length);
    QTEST(buffer, "buffer");
}

void tst_vk7248fp_loadedPattern::generationBuffer()
{
    // Mask 0x22 selects the groups at bits 1 and 5, giving 0x20, 0x21 and 0x60, 0x61 interleaved
    // two words per scan.
    const std::vector<uint16_t> buffer = pattern(0x22, 2).generationBuffer();
    QCOMPARE(Words(buffer.begin(), buffer.end()), (Words{0x20, 0x60, 0x21, 0x61}));
    QVERIFY(vk7248fp_loadedPattern().generationBuffer().empty());
}

void tst_vk7248fp_loadedPattern::fromCapture_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("whole, one group") << 0x08 << 10e3 << 0 << 50;
    QTest::newRow("a page of three groups") << 0x31 << 833.333333e3 << 10 << 20;
    // A rate of 0 means no known rate, so scanRateHz must come back empty.
    QTest::newRow("six groups, external clock") << 0x3F << 0.0 << 0 << 50;
    QTest::newRow("past the end") << 0x03 << 10e3 << 45 << 20;
}

// A capture made into a pattern and back into the buffer layout is the
// capture again, without the upper bytes.
void tst_vk7248fp_loadedPattern::fromCapture()
{
    QFETCH(int, mask);
    QFETCH(double, rate);
    QFETCH(int, first);
    QFETCH(int, count);
    auto t = capturetest::make(mask, 50, rate);
    const vk7248fp_loadedPattern p = vk7248fp_loadedPattern::fromCapture(t->capture, first, count);
    // The range is cut at the capture's end: the past-the-end row, first 45 and count 20 of 50
    // scans, keeps 5.
    const int scans = qMin(count, 50 - first);
    QCOMPARE(p.scans, scans);
    QCOMPARE(p.groupMask, mask);
    QCOMPARE(p.scanRateHz.has_value(), rate > 0);
    QCOMPARE(p.scanRateHz.value_or(0), rate);
    const std::vector<uint16_t> buffer = p.generationBuffer();
    const int stride = vk7248fp_exportMath::groupsIn(mask);
    QCOMPARE(int(buffer.size()), scans * stride);
    // Each generated word must equal the capture word at the same place, offset by first * stride,
    // with only its low byte kept.
    for (int i = 0; i < scans * stride; ++i)
        QCOMPARE(buffer[i], uint16_t(t->words[first * stride + i] & 0xFF));
}

QTEST_APPLESS_MAIN(tst_vk7248fp_loadedPattern)
#include "tst_vk7248fp_loadedPattern.moc"
