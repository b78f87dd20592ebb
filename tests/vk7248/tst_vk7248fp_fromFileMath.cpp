/*
 * Tests the arithmetic for playing a pattern read from a file: which value each scan gets once the
 * file runs out, the notes shown when a group or the length is not covered, how the file's scan
 * rate is brought onto a rate the card can set, the cut message, and the round trip of the fill
 * words. Each data-driven slot reads the rows its `_data` twin builds, so a column name and type
 * must match in both.
 */
#include "vk7248fp_fromFileMath.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace ff = vk7248fp_fromFileMath;
using Fill = ff::Fill;

// Fill is carried in test rows and read back by QFETCH, which needs it registered as a metatype.
Q_DECLARE_METATYPE(ff::Fill)

class tst_vk7248fp_fromFileMath : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void fitNotes_data();
    void fitNotes();
    void cardRate_data();
    void cardRate();
    void everyPanelRateIsExact();
    void cutCountsTheFile();
    void fillWords();
};

void tst_vk7248fp_fromFileMath::values_data()
{
    QTest::addColumn<QVector<int>>("file");
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QVector<int>>("played"); // scans 0 to 6

    const QVector<int> file{1, 2, 3};
    // Repeat wraps by the file size: scan 3 gives index 3 % 3 = 0, so 1; scan 6 likewise plays 1.
    QTest::newRow("repeat the file") << file << Fill::Repeat << QVector<int>{1, 2, 3, 1, 2, 3, 1};
    QTest::newRow("hold the last value") << file << Fill::Hold << QVector<int>{1, 2, 3, 3, 3, 3, 3};
    QTest::newRow("zeros") << file << Fill::Zeros << QVector<int>{1, 2, 3, 0, 0, 0, 0};
    // An empty file plays 0x00 on every scan, even when repeating.
    QTest::newRow("a group the file does not fill")
        << QVector<int>{} << Fill::Repeat << QVector<int>{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("one scan repeated")
        << QVector<int>{7} << Fill::Repeat << QVector<int>{7, 7, 7, 7, 7, 7, 7};
}

void tst_vk7248fp_fromFileMath::values()
{
    QFETCH(QVector<int>, file);
    QFETCH(Fill, fill);
    QFETCH(QVector<int>, played);
    std::vector<uint8_t> v(file.begin(), file.end());
    for (int i = 0; i < played.size(); ++i)
        QCOMPARE(int(ff::value(v, i, fill)), played[i]);
    // A negative scan index plays 0x00 for every fill.
    QCOMPARE(int(ff::value(v, -1, fill)), 0);
    // The guard skips the empty file, where the modulus would divide by zero; the index past 32
    // bits checks that repeating wraps with the full 64-bit value.
    if (!v.empty() && fill == Fill::Repeat)
        QCOMPARE(int(ff::value(v, 3'000'000'001LL, fill)), int(v[3'000'000'001LL % v.size()]));
}

void tst_vk7248fp_fromFileMath::fitNotes_data()
{
    QTest::addColumn<int>("fromFile");
    QTest::addColumn<int>("fileMask");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("fileScans");
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("all from the file")
        << 0x03 << 0x03 << 300 << 300 << Fill::Repeat << QStringList{};
    QTest::newRow("shorter than the file")
        << 0x01 << 0x01 << 20 << 300 << Fill::Zeros << QStringList{};
    // Mask 0x09 asks for groups 1 and 4, but the file fills only group 1 (0x01), so group 4 gets
    // the note.
    QTest::newRow("a group the file does not fill")
        << 0x09 << 0x01 << 300 << 300 << Fill::Repeat
        << QStringList{"Group 4 plays \"From File\" but the file does not fill it: it plays 0x00."};
    QTest::newRow("longer: repeat") << 0x01 << 0x01 << 500 << 300 << Fill::Repeat
                                    << QStringList{"The pattern is 500 scans long, the file 300: "
                                                   "scans 300 to 499 repeat the file."};
    // One scan past a 300-scan file is still reported as a range, "300 to 300".
    QTest::newRow("longer: hold") << 0x01 << 0x03 << 301 << 300 << Fill::Hold
                                  << QStringList{"The pattern is 301 scans long, the file 300: "
                                                 "scans 300 to 300 hold its last value."};
    // When both notes apply, the group note comes before the length note.
    QTest::newRow("both, zeros")
        << 0x21 << 0x01 << 400 << 300 << Fill::Zeros
        << QStringList{"Group 6 plays \"From File\" but the file does not fill it: it plays 0x00.",
                       "The pattern is 400 scans long, the file 300: scans 300 to 399 are 0x00."};
    QTest::newRow("no group from the file: nothing to say")
        << 0x00 << 0x01 << 500 << 300 << Fill::Repeat << QStringList{};
    // Bits 6 and 7 name no group, so they draw no note; a length under the file's draws none
    // either.
    QTest::newRow("stray bits") << 0xC1 << 0x01 << 10 << 300 << Fill::Repeat << QStringList{};
}

void tst_vk7248fp_fromFileMath::fitNotes()
{
    QFETCH(int, fromFile);
    QFETCH(int, fileMask);
    QFETCH(int, length);
    QFETCH(int, fileScans);
    QFETCH(Fill, fill);
    QTEST(ff::fitNotes(fromFile, fileMask, length, fileScans, fill), "notes");
}

void tst_vk7248fp_fromFileMath::cardRate_data()
{
    QTest::addColumn<double>("file");
    QTest::addColumn<bool>("panel"); // else the tool: any rate of the driver's range
    QTest::addColumn<double>("played");
    QTest::addColumn<QString>("message");

    QTest::newRow("panel: a whole kHz") << 100e3 << true << 100e3 << "";
    // A rate off by rounding in its last digit still counts as a whole kHz and is exact.
    QTest::newRow("panel: written with a last-digit error") << 99999.9999999 << true << 100e3 << "";
    // 37.5 kHz lies halfway between the 37 and 38 kHz steps; the expected result takes the upper
    // one.
    QTest::newRow("panel: 37.5 kHz, the nearest up")
        << 37.5e3 << true << 38e3
        << "The file's rate of 37.5 kHz cannot be set; the nearest, 38 kHz, is used.";
    // The card's top rate, 2.5 MHz / 3, falls to the highest panel step, 833 kHz.
    QTest::newRow("panel: the card's top rate")
        << 2.5e6 / 3 << true << 833e3
        << "The file's rate of 833.333333 kHz cannot be set; the nearest, 833 kHz, is used.";
    QTest::newRow("panel: 1 MHz, above the box")
        << 1e6 << true << 833e3
        << "The file's rate of 1 MHz cannot be set; the nearest, 833 kHz, is used.";
    QTest::newRow("panel: 200 Hz, below the box")
        << 200.0 << true << 10e3
        << "The file's rate of 200 Hz cannot be set; the nearest, 10 kHz, is used.";
    QTest::newRow("tool: any rate of the card's clock") << 37123.5 << false << 37123.5 << "";
    QTest::newRow("tool: the card's top rate") << 2.5e6 / 3 << false << 2.5e6 / 3 << "";
    // The tool rows cap at 833334 Hz, so 5 MHz comes down to it.
    QTest::newRow("tool: 5 MHz")
        << 5e6 << false << 833334.0
        << "The file's rate of 5 MHz cannot be set; the nearest, 833.334 kHz, is used.";
    QTest::newRow("tool: half a hertz")
        << 0.5 << false << 1.0
        << "The file's rate of 0.5 Hz cannot be set; the nearest, 1 Hz, is used.";
    // A rate that cannot be played at all gets its own message and the lowest rate of the range:
    // 10 kHz on the panel, 1 Hz for the tool.
    QTest::newRow("no rate") << std::nan("") << true << 10e3
                             << "The file's rate cannot be played; 10 kHz is used.";
    QTest::newRow("negative") << -5.0 << false << 1.0
                              << "The file's rate cannot be played; 1 Hz is used.";
}

void tst_vk7248fp_fromFileMath::cardRate()
{
    QFETCH(double, file);
    QFETCH(bool, panel);
    QFETCH(double, played);
    QFETCH(QString, message);
    // The panel rows use panelRates; the tool rows build their own steps, whose results here run
    // from 1 Hz to 833334 Hz.
    const ff::CardRate r = ff::cardRate(file, panel ? ff::panelRates : ff::RateSteps{1, 833334, 0});
    QCOMPARE(r.rateHz, played);
    // A result is exact precisely when it carries no message.
    QCOMPARE(r.exact, message.isEmpty());
    QCOMPARE(r.message, message);
}

void tst_vk7248fp_fromFileMath::everyPanelRateIsExact()
{
    // Each whole kHz the panel offers, 10 to 833, must pass through unchanged.
    for (int kHz = 10; kHz <= 833; ++kHz) {
        const ff::CardRate r = ff::cardRate(kHz * 1e3, ff::panelRates);
        QVERIFY(r.exact);
        QCOMPARE(r.rateHz, kHz * 1e3);
    }
}

// The count announced is the file's, not the part of it that was read.
void tst_vk7248fp_fromFileMath::cutCountsTheFile()
{
    // Mask 0x03 is listed as groups 1 and 2.
    QCOMPARE(ff::cutText(1900000, 0x03, 8192),
             QStringLiteral("The file holds 1900000 scans; groups 1, 2 can play at most 8192, so "
                            "the pattern is cut to 8192 scans."));
}

void tst_vk7248fp_fromFileMath::fillWords()
{
    for (Fill f : {Fill::Repeat, Fill::Hold, Fill::Zeros}) {
        // The output starts from a different value, so a call that left it alone would fail the
        // compare.
        Fill back = f == Fill::Zeros ? Fill::Repeat : Fill::Zeros;
        // The word is upper-cased, so parsing must ignore case.
        QVERIFY(ff::fillOfWord(ff::fillWord(f).toUpper(), &back));
        QCOMPARE(back, f);
    }
    Fill untouched = Fill::Hold;
    // An unknown word returns false and leaves the output as it was.
    QVERIFY(!ff::fillOfWord("pad", &untouched));
    QCOMPARE(untouched, Fill::Hold);
}

// No application object is made; these helpers use no widgets.
QTEST_APPLESS_MAIN(tst_vk7248fp_fromFileMath)
#include "tst_vk7248fp_fromFileMath.moc"
