/*
 * Data-driven tests for the helpers behind a plot's cursor readouts: deciding whether a scan rate
 * is known, formatting times and frequencies, parsing a typed rate, finding edges of one bit in an
 * interleaved word buffer, reading group values at a scan, and composing the cursor, delta and
 * range lines and their wrap points. Edge tests build buffers with wordsFor, where only the
 * watched bit follows a level string and every other bit is inverted, so reading the wrong word or
 * bit changes the answer. Another test pads the buffer with guard words so any read past its end
 * turns up as an extra edge.
 */
#include "vk7248fp_measureMath.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace mm = vk7248fp_measureMath;

using Words = QVector<quint16>;

class tst_vk7248fp_measureMath : public QObject
{
    Q_OBJECT

private slots:
    void knownScanRate_data();
    void knownScanRate();
    void typedRate_data();
    void typedRate();
    void formatTime_data();
    void formatTime();
    void formatFrequency_data();
    void formatFrequency();
    void edges_data();
    void edges();
    void edgesStayInsideBuffer_data();
    void edgesStayInsideBuffer();
    void nearestEdge_data();
    void nearestEdge();
    void groupValues_data();
    void groupValues();
    void cursorLine_data();
    void cursorLine();
    void deltaLine_data();
    void deltaLine();
    void rangeLine_data();
    void rangeLine();
    void readoutCuts_data();
    void readoutCuts();
};

namespace {

// Non-finite inputs are fed to several helpers; they must be rejected or printed as "-".
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinite = std::numeric_limits<double>::infinity();

// A buffer of `stride` words per scan whose bit `bit` of the word at
// `place` follows `levels` ('0' and '1'); every other bit and word is the
// opposite of its scan's level, so reading the wrong one shows.
std::vector<uint16_t> wordsFor(const QString &levels, int stride, int place, int bit)
{
    // For example, levels "01" with stride 2, place 1 and bit 3 give scan 0 the words 0xFFFF,
    // 0xFFF7 and scan 1 the words 0x0000, 0x0008.
    std::vector<uint16_t> words(size_t(levels.size()) * size_t(stride));
    for (int i = 0; i < levels.size(); ++i) {
        const bool high = levels[i] == QLatin1Char('1');
        for (int k = 0; k < stride; ++k)
            words[size_t(i * stride + k)] = high ? 0x0000 : 0xFFFF;
        uint16_t &word = words[size_t(i * stride + place)];
        word = uint16_t(high ? (1u << bit) : (0xFFFFu & ~(1u << bit)));
    }
    return words;
}

} // namespace

void tst_vk7248fp_measureMath::knownScanRate_data()
{
    QTest::addColumn<int>("clock");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("known");

    // The rate comes back only for clock 1 with a finite positive rate; every other row expects 0.
    QTest::newRow("internal") << 1 << 10000.0 << 10000.0;
    QTest::newRow("motherboard") << 2 << 10000.0 << 0.0;
    QTest::newRow("channel 8") << 10 << 10000.0 << 0.0;
    QTest::newRow("internal, rate 0") << 1 << 0.0 << 0.0;
    QTest::newRow("internal, negative rate") << 1 << -5.0 << 0.0;
    QTest::newRow("internal, rate not a number") << 1 << notANumber << 0.0;
    QTest::newRow("internal, infinite rate") << 1 << infinite << 0.0;
}

void tst_vk7248fp_measureMath::knownScanRate()
{
    QFETCH(int, clock);
    QFETCH(double, rate);
    QTEST(mm::knownScanRate(clock, rate), "known");
}

void tst_vk7248fp_measureMath::formatTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<QString>("text");

    // A nonzero resolution adds decimals so neighbouring scans read differently; a resolution of 0
    // leaves four significant digits.
    QTest::newRow("zero") << 0.0 << 1e-4 << "0 s";
    QTest::newRow("one scan at 833.333 kHz") << 1.2e-6 << 1.2e-6 << "1.200 us";
    QTest::newRow("one scan at 10 kHz") << 1e-4 << 1e-4 << "100.0 us";
    QTest::newRow("milliseconds, four digits") << 0.0123456 << 0.0 << "12.35 ms";
    // Neighbouring scans must read differently: 1.2 us steps need a third
    // decimal of a millisecond.
    QTest::newRow("16384 scans at 833.333 kHz") << 16384 / 833333.333 << 1.2e-6 << "19.661 ms";
    // Steps of 1e-4 s need a fourth decimal of a second, so 1.6383 is kept whole.
    QTest::newRow("16383 scans at 10 kHz") << 1.6383 << 1e-4 << "1.6383 s";
    // 999.96 us rounds to 1000.0 us, which must move up to the next unit rather than print five
    // digits.
    QTest::newRow("rounding carries into ms") << 999.96e-6 << 0.0 << "1.000 ms";
    QTest::newRow("rounding carries a digit") << 9.99996e-3 << 0.0 << "10.00 ms";
    QTest::newRow("negative") << -0.002 << 1e-4 << "-2.000 ms";
    QTest::newRow("below a microsecond") << 5e-7 << 0.0 << "0.5000 us";
    QTest::newRow("seconds") << 3.2768 << 0.0 << "3.277 s";
    QTest::newRow("not a number") << notANumber << 0.0 << "-";
    QTest::newRow("infinite") << infinite << 0.0 << "-";
    // A resolution that is not a number is ignored and the value keeps its usual four digits.
    QTest::newRow("resolution not a number") << 0.002 << notANumber << "2.000 ms";
}

void tst_vk7248fp_measureMath::formatTime()
{
    QFETCH(double, seconds);
    QFETCH(double, resolution);
    QTEST(mm::formatTime(seconds, resolution), "text");
}

void tst_vk7248fp_measureMath::formatFrequency_data()
{
    QTest::addColumn<double>("hertz");
    QTest::addColumn<QString>("text");

    // Four significant digits with the unit chosen from Hz, kHz and MHz; zero, negative and
    // non-finite values print "-".
    QTest::newRow("top scan rate") << 833333.333 << "833.3 kHz";
    QTest::newRow("hertz") << 500.0 << "500.0 Hz";
    QTest::newRow("one hertz") << 1.0 << "1.000 Hz";
    QTest::newRow("below one hertz") << 0.5 << "0.5000 Hz";
    QTest::newRow("megahertz") << 1e6 << "1.000 MHz";
    // 999999 Hz rounds to 1000 kHz, which must be shown as 1.000 MHz.
    QTest::newRow("rounding carries into MHz") << 999999.0 << "1.000 MHz";
    QTest::newRow("zero") << 0.0 << "-";
    QTest::newRow("negative") << -5.0 << "-";
    QTest::newRow("infinite") << infinite << "-";
    QTest::newRow("not a number") << notANumber << "-";
}

void tst_vk7248fp_measureMath::formatFrequency()
{
    QFETCH(double, hertz);
    QTEST(mm::formatFrequency(hertz), "text");
}

void tst_vk7248fp_measureMath::edges_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");

    // Edges of "0011100" lie between scans 1|2 (e = 1) and 4|5 (e = 4).
    const QString pulse = QStringLiteral("0011100");
    QTest::newRow("from the first scan") << pulse << 1 << 0 << 0 << 0 << 1 << -1;
    QTest::newRow("on an edge: the next one") << pulse << 1 << 0 << 0 << 1 << 4 << -1;
    QTest::newRow("inside the pulse") << pulse << 1 << 0 << 0 << 2 << 4 << 1;
    QTest::newRow("on the last edge") << pulse << 1 << 0 << 0 << 4 << -1 << 1;
    QTest::newRow("from the last scan") << pulse << 1 << 0 << 0 << 6 << -1 << 4;
    QTest::newRow("unplaced: from before the start") << pulse << 1 << 0 << 0 << -1 << 1 << -1;
    QTest::newRow("from past the end") << pulse << 1 << 0 << 0 << 1000 << -1 << 4;
    // An edge between scans 0 and 1 is edge 0, found from an unplaced cursor at -1.
    QTest::newRow("edge between the first two scans") << "1000" << 1 << 0 << 0 << -1 << 0 << -1;
    QTest::newRow("edge between the last two scans") << "0001" << 1 << 0 << 0 << 3 << -1 << 2;
    QTest::newRow("constant: no edge") << "1111" << 1 << 0 << 0 << 1 << -1 << -1;
    QTest::newRow("one scan") << "1" << 1 << 0 << 0 << 0 << -1 << -1;
    QTest::newRow("bit 7 of the third of three groups") << pulse << 3 << 2 << 7 << 2 << 4 << 1;
    QTest::newRow("bit 0 of the first of six groups") << pulse << 6 << 0 << 0 << 0 << 1 << -1;
    // The only edge lies between scans 16099 and 16100, about 16000 scans past the start point, so
    // the search must not stop early.
    QTest::newRow("16000 scans to the next edge")
        << QString(16100, QLatin1Char('0')) + QString(284, QLatin1Char('1')) << 1 << 0 << 3 << 50
        << 16099 << -1;
    QTest::newRow("16000 scans back to the previous edge")
        << QString(100, QLatin1Char('1')) + QString(16284, QLatin1Char('0')) << 1 << 0 << 3 << 16383
        << -1 << 99;
}

void tst_vk7248fp_measureMath::edges()
{
    QFETCH(QString, levels);
    QFETCH(int, stride);
    QFETCH(int, place);
    QFETCH(int, bit);
    QFETCH(int, from);

    const std::vector<uint16_t> words = wordsFor(levels, stride, place, bit);
    const int size = int(words.size());
    // The buffer's word count and the number of scans are passed separately, so the helper must
    // keep within both.
    QTEST(mm::nextEdge(words.data(), size, stride, place, bit, levels.size(), from), "next");
    QTEST(mm::previousEdge(words.data(), size, stride, place, bit, levels.size(), from),
          "previous");
}

void tst_vk7248fp_measureMath::edgesStayInsideBuffer_data()
{
    QTest::addColumn<int>("bufferWords");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");

    // The words alternate 0x00, 0xFF, so every scan is an edge of every bit
    // at stride 1, and none at stride 2.
    QTest::newRow("more scans than the buffer holds") << 10 << 1 << 0 << 0 << 1000 << 0 << 8;
    QTest::newRow("last scan only partly in the buffer") << 11 << 2 << 1 << 0 << 100 << -1 << -1;
    // A place equal to the stride falls outside each scan and yields no edge.
    QTest::newRow("place outside the stride") << 10 << 2 << 2 << 0 << 5 << -1 << -1;
    QTest::newRow("bit 8") << 10 << 1 << 0 << 8 << 10 << -1 << -1;
    QTest::newRow("negative bit") << 10 << 1 << 0 << -1 << 10 << -1 << -1;
    QTest::newRow("stride 0") << 10 << 0 << 0 << 0 << 10 << -1 << -1;
    QTest::newRow("negative scans") << 10 << 1 << 0 << 0 << -3 << -1 << -1;
    QTest::newRow("empty buffer") << 0 << 1 << 0 << 0 << 10 << -1 << -1;
}

// Guard words after the buffer would turn any read past it into an edge.
void tst_vk7248fp_measureMath::edgesStayInsideBuffer()
{
    QFETCH(int, bufferWords);
    QFETCH(int, stride);
    QFETCH(int, place);
    QFETCH(int, bit);
    QFETCH(int, scans);

    // Eight guard words of 0x5A5A follow the real words.
    std::vector<uint16_t> words(size_t(bufferWords) + 8, 0x5A5A);
    for (int i = 0; i < bufferWords; ++i)
        words[size_t(i)] = i % 2 ? 0xFF : 0x00;
    QTEST(mm::nextEdge(words.data(), bufferWords, stride, place, bit, scans, -1), "next");
    // 1 << 30 lies past any scan, so the search starts from the buffer's end.
    QTEST(mm::previousEdge(words.data(), bufferWords, stride, place, bit, scans, 1 << 30),
          "previous");
    // A null buffer gives no edge instead of a read.
    QCOMPARE(mm::nextEdge(nullptr, bufferWords, stride, place, bit, scans, -1), -1);
}

void tst_vk7248fp_measureMath::typedRate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("rate");

    // The k, M and G suffixes work in either case, with an optional Hz, and surrounding spaces are
    // ignored.
    QTest::newRow("MHz") << "1 MHz" << 1e6;
    QTest::newRow("k") << "250k" << 250e3;
    QTest::newRow("kHz, upper-case K") << " 250 KHz " << 250e3;
    QTest::newRow("Hz") << "100hz" << 100.0;
    QTest::newRow("exponent") << "2.5e6" << 2.5e6;
    QTest::newRow("the card's top rate") << "833.333k" << 833333.0;
    QTest::newRow("GHz") << "1G" << 1e9;
    // Blank text means no rate and gives 0, while every unreadable or out-of-range rate gives -1.
    QTest::newRow("empty: none") << "  " << 0.0;
    QTest::newRow("zero") << "0" << -1.0;
    QTest::newRow("negative") << "-5k" << -1.0;
    QTest::newRow("words") << "fast" << -1.0;
    // A lower-case m is not read as milli, so the text is rejected.
    QTest::newRow("milli is no rate") << "5m" << -1.0;
    QTest::newRow("beyond 10 GHz") << "20G" << -1.0;
    QTest::newRow("infinite") << "inf" << -1.0;
}

void tst_vk7248fp_measureMath::typedRate()
{
    QFETCH(QString, text);
    QTEST(mm::typedRate(text), "rate");
}

void tst_vk7248fp_measureMath::nearestEdge_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("at");
    QTest::addColumn<int>("edge");

    // Edges at x = 2 (between scans 2 and 3), 5, 6 and 8.
    const QString levels = QStringLiteral("000111011000");
    // From 4.4 the distances are 2.4 to edge 2 and 0.6 to edge 5, so 5 wins; from 3.4 they are 1.4
    // and 1.6, so 2 wins.
    QTest::newRow("nearest of three") << levels << 0.0 << 11.0 << 4.4 << 5;
    QTest::newRow("left one nearer") << levels << 0.0 << 11.0 << 3.4 << 2;
    QTest::newRow("right of them all") << levels << 0.0 << 11.0 << 9.0 << 8;
    // Edges outside the window are ignored even when they are nearer than none at all.
    QTest::newRow("only inside the window") << levels << 3.0 << 4.9 << 4.0 << -1;
    // The window includes both its ends, so edges at exactly 5.0 or 2.0 count.
    QTest::newRow("window ends on an edge") << levels << 3.0 << 5.0 << 3.1 << 5;
    QTest::newRow("window starts on an edge") << levels << 2.0 << 4.0 << 4.0 << 2;
    QTest::newRow("no edges") << QStringLiteral("1111") << -1.0 << 4.0 << 1.0 << -1;
    QTest::newRow("window beyond the scans") << levels << 20.0 << 30.0 << 25.0 << -1;
    // A window with from after to holds nothing.
    QTest::newRow("upside-down window") << levels << 6.0 << 2.0 << 4.0 << -1;
    QTest::newRow("point not a number") << levels << 0.0 << 11.0 << notANumber << -1;
}

void tst_vk7248fp_measureMath::nearestEdge()
{
    QFETCH(QString, levels);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, at);
    // Stride 2 with the watched bit 3 in word 1, so word 0 and the other bits must be skipped.
    const std::vector<uint16_t> words = wordsFor(levels, 2, 1, 3);
    QTEST(
        mm::nearestEdge(words.data(), int64_t(words.size()), 2, 1, 3, levels.size(), from, to, at),
        "edge");
}

void tst_vk7248fp_measureMath::groupValues_data()
{
    QTest::addColumn<Words>("words");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("scan");
    QTest::addColumn<QString>("text");

    const Words twoGroups{0x3F, 0x00, 0x12, 0xAB};
    // Each scan's words follow the set mask bits in order, and bit g is labelled G(g + 1), so mask
    // 0x05 names the two words G1 and G3.
    QTest::newRow("groups 1 and 3, scan 0") << twoGroups << 2 << 0x05 << 0 << "G1=0x3F G3=0x00";
    QTest::newRow("groups 1 and 3, scan 1") << twoGroups << 2 << 0x05 << 1 << "G1=0x12 G3=0xAB";
    QTest::newRow("groups 5 and 6") << twoGroups << 2 << 0x30 << 1 << "G5=0x12 G6=0xAB";
    // Only the low byte of each word is printed, so 0x1F3F shows as 0x3F.
    QTest::newRow("only the low byte") << Words{0x1F3F} << 1 << 0x01 << 0 << "G1=0x3F";
    QTest::newRow("all six groups") << Words{1, 2, 3, 4, 5, 0xFF} << 6 << 0x3F << 0
                                    << "G1=0x01 G2=0x02 G3=0x03 G4=0x04 G5=0x05 G6=0xFF";
    QTest::newRow("scan past the buffer") << twoGroups << 2 << 0x05 << 2 << "";
    // The G3 word of scan 1 would be at index 3, past the three words, so only G1 is printed.
    QTest::newRow("second group past the buffer")
        << Words{0x3F, 0, 0x12} << 2 << 0x05 << 1 << "G1=0x12";
    QTest::newRow("negative scan") << twoGroups << 2 << 0x05 << -1 << "";
    QTest::newRow("no groups") << twoGroups << 2 << 0x00 << 0 << "";
}

void tst_vk7248fp_measureMath::groupValues()
{
    QFETCH(Words, words);
    QFETCH(int, stride);
    QFETCH(int, mask);
    QFETCH(int, scan);
    QTEST(mm::groupValues(words.constData(), words.size(), stride, mask, scan), "text");
}

void tst_vk7248fp_measureMath::cursorLine_data()
{
    QTest::addColumn<char>("name");
    QTest::addColumn<int>("scan");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");

    QTest::newRow("A not placed") << 'A' << -1 << 0 << 1e4 << "A: click on the plot to place it";
    QTest::newRow("B not placed") << 'B' << -1 << 0 << 1e4
                                  << "B: Shift+click on the plot to place it";
    // Scan 10 at 10 kHz is 10 / 1e4 s, printed as 1.000 ms.
    QTest::newRow("shown, 10 kHz") << 'A' << 10 << 0 << 1e4 << "A: scan 10, 1.000 ms, G1=0x0A";
    QTest::newRow("scan 0") << 'A' << 0 << 0 << 1e4 << "A: scan 0, 0 s, G1=0x0A";
    // A negative side marks a cursor left of the view and a positive one right of it; 0 means it
    // is in view.
    QTest::newRow("left of the view")
        << 'B' << 250 << -1 << 1e4 << "B: scan 250 (left of view), 25.00 ms, G1=0x0A";
    QTest::newRow("right of the view")
        << 'A' << 250 << 3 << 1e4 << "A: scan 250 (right of view), 25.00 ms, G1=0x0A";
    // A rate of 0 or not a number replaces the time with "external clock".
    QTest::newRow("external clock")
        << 'A' << 10 << 0 << 0.0 << "A: scan 10, external clock, G1=0x0A";
    QTest::newRow("rate not a number")
        << 'A' << 10 << 0 << notANumber << "A: scan 10, external clock, G1=0x0A";
}

void tst_vk7248fp_measureMath::cursorLine()
{
    QFETCH(char, name);
    QFETCH(int, scan);
    QFETCH(int, side);
    QFETCH(double, rate);
    QTEST(mm::cursorLine(name, scan, side, rate, QStringLiteral("G1=0x0A")), "text");
}

void tst_vk7248fp_measureMath::deltaLine_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");

    const QString unplaced = QStringLiteral("B-A: place both cursors to measure between them");
    QTest::newRow("neither placed") << -1 << -1 << 1e4 << unplaced;
    QTest::newRow("only A") << 5 << -1 << 1e4 << unplaced;
    QTest::newRow("only B") << -1 << 5 << 1e4 << unplaced;
    // 30 - 10 scans at 10 kHz is 2 ms, and its inverse 500 Hz.
    QTest::newRow("B after A") << 10 << 30 << 1e4
                               << QString::fromUtf8(
                                      "B-A: 20 scans, Δt = 2.000 ms, 1/Δt = 500.0 Hz");
    // Swapping the cursors makes the scans and the time negative, but the frequency stays
    // positive.
    QTest::newRow("B before A") << 30 << 10 << 1e4
                                << QString::fromUtf8(
                                       "B-A: -20 scans, Δt = -2.000 ms, 1/Δt = 500.0 Hz");
    // One scan takes the singular word "scan".
    QTest::newRow("one scan at the top rate")
        << 5 << 6 << 833333.333
        << QString::fromUtf8("B-A: 1 scan, Δt = 1.200 us, 1/Δt = 833.3 kHz");
    // With both cursors on one scan the time is 0 and no frequency is printed.
    QTest::newRow("same scan") << 7 << 7 << 1e4 << QString::fromUtf8("B-A: 0 scans, Δt = 0 s");
    QTest::newRow("external clock") << 10 << 30 << 0.0 << "B-A: 20 scans, external clock";
}

void tst_vk7248fp_measureMath::deltaLine()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(double, rate);
    QTEST(mm::deltaLine(a, b, rate), "text");
}

void tst_vk7248fp_measureMath::rangeLine_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("scans");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");

    // The last shown scan is first + count - 1, here 202 + 15 - 1 = 216, and the time is count /
    // rate: 15 / 833333.333 s is 18.00 us.
    QTest::newRow("zoomed, top rate")
        << 202 << 15 << 16384 << 833333.333 << "Shown: scans 202-216 of 16384, 18.00 us";
    QTest::newRow("a page at 10 kHz")
        << 0 << 40 << 1000 << 1e4 << "Shown: scans 0-39 of 1000, 4.000 ms";
    QTest::newRow("external clock") << 0 << 40 << 1000 << 0.0 << "Shown: scans 0-39 of 1000";
    QTest::newRow("one scan") << 0 << 1 << 1 << 0.0 << "Shown: scan 0 of 1";
    QTest::newRow("no scans") << 0 << 0 << 0 << 1e4 << "Shown: no scans";
    // At 1 MHz the 1 us step needs six decimals, so 16777216 scans read as 16.777216 s.
    QTest::newRow("16 M scans") << 0 << 16777216 << 16777216 << 1e6
                                << "Shown: scans 0-16777215 of 16777216, 16.777216 s";
}

void tst_vk7248fp_measureMath::rangeLine()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, scans);
    QFETCH(double, rate);
    QTEST(mm::rangeLine(first, count, scans, rate), "text");
}

void tst_vk7248fp_measureMath::readoutCuts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVector<int>>("cuts");

    // "A: scan 10, 1.000 ms, G1=0x0A G3=0x00": after "10," and "ms," and
    // between the groups, never inside "scan 10" or "1.000 ms".
    QTest::newRow("cursor line") << "A: scan 10, 1.000 ms, G1=0x0A G3=0x00"
                                 << QVector<int>{11, 21, 29};
    // In this line cut 25 follows "view)," and cut 41 follows "clock," just before "G6=".
    QTest::newRow("off view") << "B: scan 3 (left of view), external clock, G6=0xF6"
                              << QVector<int>{25, 41};
    QTest::newRow("no values") << "A: click on the plot to place it" << QVector<int>{};
    // Only the space before "G1=" is a cut; "G" and "G1" without an equals sign start no value.
    QTest::newRow("a G that is no value") << "A: G G1 G1= x" << QVector<int>{7};
    QTest::newRow("empty") << "" << QVector<int>{};
}

void tst_vk7248fp_measureMath::readoutCuts()
{
    QFETCH(QString, line);
    QTEST(mm::readoutCuts(line), "cuts");
}

QTEST_APPLESS_MAIN(tst_vk7248fp_measureMath)
#include "tst_vk7248fp_measureMath.moc"
