/*
 * Tests vk7248fp_patternMath. It checks each built-in code's value per scan and how buildPattern
 * interleaves enabled groups in a word buffer, with From File values and rand() draws. It also
 * checks the FIFO-based limits acquisitionMaxScans, generationMaxLength and workingFifoSize, and
 * rateBoxKiloHertz. Buffers start filled with a marker word so a test can see where a build
 * stopped writing. Random slots are checked against the values rand() gives next, drawn in a
 * forked child so this process's own sequence does not advance.
 */
#include "vk7248fp_patternMath.h"

#include <QtTest>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pat = vk7248fp_patternMath;

using Words = QVector<quint16>;
using Codes = QVector<int>;

namespace {

// Any word still equal to this marker was not written by the build.
constexpr quint16 untouched = 0xBEEF;

// The next `count` values rand() will give in this process, drawn in a forked
// copy of it so that this process's own sequence is left where it stands.
QVector<int> nextRandValues(int count)
{
    int fds[2];
    // On failure the empty result makes the caller's size check fail.
    if (pipe(fds) != 0)
        return {};
    // The child inherits a copy of the rand() state, so its draws equal what this process will
    // draw next, while this process's own state stays where it was.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        for (int i = 0; i < count; ++i) {
            const int value = std::rand();
            if (write(fds[1], &value, sizeof value) != sizeof value)
                _exit(1);
        }
        // _exit ends the child without running the exit handlers it shares with the test process.
        _exit(0);
    }
    close(fds[1]);
    QVector<int> values(count);
    const ssize_t want = ssize_t(sizeof(int)) * count;
    ssize_t got = 0;
    // child > 0 skips the read when fork failed. The loop covers reads that return fewer bytes
    // than asked for.
    while (child > 0 && got < want) {
        const ssize_t n = read(fds[0], reinterpret_cast<char *>(values.data()) + got, want - got);
        if (n <= 0)
            break;
        got += n;
    }
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    // Anything short of count whole values gives an empty vector.
    return got == want ? values : QVector<int>();
}

// A buffer whose every word starts as `untouched`.
std::vector<uint16_t> freshBuffer()
{
    // sampleBufferWords words, all set to the marker.
    return std::vector<uint16_t>(pat::sampleBufferWords, untouched);
}

} // namespace

class tst_vk7248fp_patternMath : public QObject
{
    Q_OBJECT

private slots:
    void patternValue_data();
    void patternValue();
    void buildLayout_data();
    void buildLayout();
    void randomDrawOrder();
    void fileGroups();
    void buildStaysInsideBuffer_data();
    void buildStaysInsideBuffer();
    void acquisitionMaxScans_data();
    void acquisitionMaxScans();
    void generationMaxLength_data();
    void generationMaxLength();
    void workingFifoSize_data();
    void workingFifoSize();
    void rateBoxKiloHertz_data();
    void rateBoxKiloHertz();
};

void tst_vk7248fp_patternMath::patternValue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Words>("values"); // scans 0, 1, 2 ...

    // The single 1 bit moves one place per scan and comes back to 0x01 at scan 8.
    QTest::newRow("Flying '1'") << int(pat::FlyingOne) << Words{0x01, 0x02, 0x04, 0x08, 0x10,
                                                                0x20, 0x40, 0x80, 0x01, 0x02};
    QTest::newRow("Flying '0' for 9 scans")
        << int(pat::FlyingZero) << Words{0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F, 0xFE};
    QTest::newRow("'00'/'FF'") << int(pat::ZeroFF) << Words{0x00, 0xFF, 0x00, 0xFF, 0x00};
    QTest::newRow("'AA'/'55' starts with 0x55") << int(pat::AA55) << Words{0x55, 0xAA, 0x55};
    QTest::newRow("Incremental starts at 0") << int(pat::Incremental) << Words{0, 1, 2, 3};
    // Disabled, From File and the unknown code 8 all give 0 for every scan.
    QTest::newRow("Disabled") << int(pat::Disabled) << Words{0, 0};
    QTest::newRow("From File: the file gives the values") << int(pat::FromFile) << Words{0, 0};
    QTest::newRow("unknown code") << 8 << Words{0, 0};
}

void tst_vk7248fp_patternMath::patternValue()
{
    QFETCH(int, code);
    QFETCH(Words, values);
    Words got;
    for (int i = 0; i < values.size(); ++i)
        got << pat::patternValue(code, i);
    QCOMPARE(got, values);
}

// From File groups take the file's values in their slots beside built-in
// groups, 0 past the file's end or for a group the file does not fill, and
// draw no random numbers.
void tst_vk7248fp_patternMath::fileGroups()
{
    pat::FileValues file;
    // Groups 1 and 3 (indices 0 and 2) get file values; group 4 is From File with no values.
    file[0] = {0x11, 0x22, 0x33};
    file[2] = {0xA1, 0xA2, 0xA3, 0xA4};
    const int codes[6] = {pat::FromFile, pat::Incremental, pat::FromFile,
                          pat::FromFile, pat::Disabled,    pat::Random};
    // One Random group over 4 scans draws four values, read here before the build.
    const QVector<int> draws = nextRandValues(4);
    QCOMPARE(draws.size(), 4);
    std::vector<uint16_t> buffer = freshBuffer();
    // Five of the six groups are enabled (group 5 is disabled), so each scan takes 5 words.
    QCOMPARE(pat::buildPattern(codes, 4, buffer.data(), int(buffer.size()), &file), 5);
    // One row per scan. Group 1 has 3 file values, so scan 3 gives 0 in slot 0; group 4 gives 0
    // throughout.
    const Words expected{0x11, 0x00, 0xA1, 0x00, quint16(draws[0] & 0xFF),
                         0x22, 0x01, 0xA2, 0x00, quint16(draws[1] & 0xFF),
                         0x33, 0x02, 0xA3, 0x00, quint16(draws[2] & 0xFF),
                         0x00, 0x03, 0xA4, 0x00, quint16(draws[3] & 0xFF)};
    QCOMPARE(Words(buffer.begin(), buffer.begin() + 20), expected);
    // 4 scans × 5 words = 20 words, so word 20 must be untouched.
    QCOMPARE(buffer[20], untouched);
    // Without a file the group plays 0.
    QCOMPARE(pat::buildPattern(codes, 2, buffer.data(), int(buffer.size())), 5);
    QCOMPARE(buffer[0], quint16(0));
    QCOMPARE(buffer[2], quint16(0));
}

void tst_vk7248fp_patternMath::buildLayout_data()
{
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("used");
    QTest::addColumn<Words>("words"); // the first words; the next one must be untouched

    // Groups 2 and 5 are enabled, so there are 2 words per scan, in group order.
    QTest::newRow("groups 2 Flying '1' and 5 Incremental, L 10")
        << Codes{0, 2, 0, 0, 6, 0} << 10 << 2
        << Words{0x01, 0x00, 0x02, 0x01, 0x04, 0x02, 0x08, 0x03, 0x10, 0x04,
                 0x20, 0x05, 0x40, 0x06, 0x80, 0x07, 0x01, 0x08, 0x02, 0x09};
    // Group 1 (Incremental) takes slot 0 and group 6 takes slot 1, though group 6's code is listed
    // first in the row's name.
    QTest::newRow("slots follow group order, not pattern order")
        << Codes{6, 0, 0, 0, 0, 2} << 3 << 2 << Words{0x00, 0x01, 0x01, 0x02, 0x02, 0x04};
    QTest::newRow("three groups interleave")
        << Codes{0, 4, 5, 0, 3, 0} << 2 << 3 << Words{0x00, 0x55, 0xFE, 0xFF, 0xAA, 0xFD};
    QTest::newRow("odd length ends on an even scan")
        << Codes{5, 0, 0, 0, 0, 0} << 3 << 1 << Words{0x55, 0xAA, 0x55};
    // All disabled returns 0 words per scan. Length 0 still returns 1 but writes nothing.
    QTest::newRow("all disabled writes nothing") << Codes{0, 0, 0, 0, 0, 0} << 20 << 0 << Words{};
    QTest::newRow("length 0 writes nothing") << Codes{2, 0, 0, 0, 0, 0} << 0 << 1 << Words{};
}

// High bytes are 0 and the word after L x U is left as it was.
void tst_vk7248fp_patternMath::buildLayout()
{
    QFETCH(Codes, codes);
    QFETCH(int, length);
    QFETCH(Words, words);

    auto buffer = freshBuffer();
    // The returned count of words per scan is compared with the "used" column.
    QTEST(pat::buildPattern(codes.constData(), length, buffer.data(), int(buffer.size())), "used");
    const Words got(buffer.begin(), buffer.begin() + words.size());
    QCOMPARE(got, words);
    // The word right after the expected ones must still be the marker.
    QCOMPARE(buffer[words.size()], untouched);
}

// All scans of the lowest random group first, then the next; nothing else
// draws. The reference is what rand() gives next, drawn just before the build.
void tst_vk7248fp_patternMath::randomDrawOrder()
{
    const int codes[pat::groupCount] = {pat::Random, pat::FlyingOne, pat::Disabled,
                                        pat::Random, pat::Disabled,  pat::Random};
    const int length = 5;
    // 3 × 5 = 15 draws for the build, plus one to show that nothing more was drawn.
    const QVector<int> draws = nextRandValues(3 * length + 1);
    QCOMPARE(draws.size(), 3 * length + 1);

    auto buffer = freshBuffer();
    QCOMPARE(pat::buildPattern(codes, length, buffer.data(), int(buffer.size())), 4);
    const int randomSlots[] = {0, 2, 3}; // groups 1, 4 and 6
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < length; ++i)
            QCOMPARE(buffer[i * 4 + randomSlots[r]], quint16(draws[r * length + i] & 0xFF));
    QCOMPARE(std::rand(), draws.last()); // exactly 3 x L values were drawn
}

void tst_vk7248fp_patternMath::buildStaysInsideBuffer_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("bufferWords");
    QTest::addColumn<int>("written");

    // Incremental gives i % 256, so scan 256 gives 0 again.
    QTest::newRow("Incremental 300 scans wraps at 256") << 300 << 32768 << 300;
    // One group and 40000 scans: writing stops at the 32768 words the buffer is given.
    QTest::newRow("more scans than the buffer holds") << 40000 << 32768 << 32768;
    QTest::newRow("small buffer") << 20 << 7 << 7;
    // A negative length writes nothing.
    QTest::newRow("negative length") << -5 << 32768 << 0;
}

void tst_vk7248fp_patternMath::buildStaysInsideBuffer()
{
    QFETCH(int, length);
    QFETCH(int, bufferWords);
    QFETCH(int, written);

    const int codes[pat::groupCount] = {pat::Incremental, 0, 0, 0, 0, 0};
    // The build starts one word in, leaving a guard word on each side of the region it may write.
    std::vector<uint16_t> buffer(bufferWords + 2, untouched);
    pat::buildPattern(codes, length, buffer.data() + 1, bufferWords);
    QCOMPARE(buffer.front(), untouched);
    for (int i = 0; i < written; ++i)
        QCOMPARE(buffer[1 + i], quint16(i % 256));
    QCOMPARE(buffer[1 + written], untouched);
}

void tst_vk7248fp_patternMath::acquisitionMaxScans_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("max"); // 0: no limit given, the old one stays

    QTest::newRow("group 1") << 16384 << 0x01 << 16384;
    // Groups 1 and 2 form one pair, so two pairs limit 16384 to 16384 / 2 = 8192 scans, and three
    // pairs to 16384 / 3 = 5461.
    QTest::newRow("groups 1+2 share a pair") << 16384 << 0x03 << 16384;
    QTest::newRow("groups 1+3") << 16384 << 0x05 << 8192;
    QTest::newRow("groups 1+2+3") << 16384 << 0x07 << 8192;
    QTest::newRow("groups 1+3+5") << 16384 << 0x15 << 5461;
    QTest::newRow("all six") << 16384 << 0x3F << 5461;
    // With no group there is no limit, and value_or gives 0.
    QTest::newRow("no group") << 16384 << 0x00 << 0;
    QTest::newRow("large FIFO, one group") << 32767 << 0x01 << 32767;
    // With the larger FIFO the word buffer sets the limit, not the FIFO.
    QTest::newRow("large FIFO, full pair held to buffer") << 32767 << 0x03 << 16384;
    QTest::newRow("large FIFO, all six held to buffer") << 32767 << 0x3F << 5461;
    // 2 / 3 rounds to 0 and is raised to 1.
    QTest::newRow("tiny FIFO never below 1") << 2 << 0x15 << 1;
}

void tst_vk7248fp_patternMath::acquisitionMaxScans()
{
    QFETCH(int, fifo);
    QFETCH(int, mask);
    QTEST(pat::acquisitionMaxScans(fifo, mask).value_or(0), "max");
}

void tst_vk7248fp_patternMath::generationMaxLength_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("max"); // 0: no limit given, the old one stays

    // Generation halves the FIFO per pair: 16384 / 2 = 8192 for one pair, 16384 / 6 = 2730 for
    // three.
    QTest::newRow("group 1") << 16384 << 0x01 << 8192;
    QTest::newRow("groups 1+2 one pair") << 16384 << 0x03 << 8192;
    QTest::newRow("groups 1+3 two pairs") << 16384 << 0x05 << 4096;
    QTest::newRow("three pairs") << 16384 << 0x15 << 2730;
    QTest::newRow("all six") << 16384 << 0x3F << 2730;
    QTest::newRow("none used") << 16384 << 0x00 << 0;
    // 32767 / 6 = 5461 for all six groups.
    QTest::newRow("largest FIFO within buffer") << 32767 << 0x3F << 5461;
    QTest::newRow("tiny FIFO never below 1") << 1 << 0x01 << 1;
}

void tst_vk7248fp_patternMath::generationMaxLength()
{
    QFETCH(int, fifo);
    QFETCH(int, mask);
    QTEST(pat::generationMaxLength(fifo, mask).value_or(0), "max");
}

void tst_vk7248fp_patternMath::workingFifoSize_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fifo");

    QTest::newRow("as reported") << 16384 << 0 << 16384;
    QTest::newRow("smaller FIFO") << 4096 << 0 << 4096;
    QTest::newRow("above 16384 kept") << 32767 << 0 << 32767;
    // The first status keeps the reported size. The failed-call row replaces it with 16384, as do
    // a zero or negative size.
    QTest::newRow("warning keeps the value") << 8192 << 0x3FFC0801 << 8192;
    QTest::newRow("zero") << 0 << 0 << 16384;
    QTest::newRow("negative") << -32768 << 0 << 16384;
    QTest::newRow("failed call") << 8192 << int(0xBFFC0801) << 16384;
}

void tst_vk7248fp_patternMath::workingFifoSize()
{
    QFETCH(int, reported);
    QFETCH(int, status);
    // The reported value goes in as int16_t, and 32767 and -32768 both fit that range.
    QTEST(pat::workingFifoSize(int16_t(reported), status), "fifo");
}

void tst_vk7248fp_patternMath::rateBoxKiloHertz_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("kHz"); // -1: the box cannot show it
    // Only whole kHz from 10 to 833 are shown. 99999.9999999 rounds to 100, while 12.5 kHz,
    // 833333.333333 Hz, rates outside the box, 0 and NaN give no value.
    QTest::newRow("10 kHz") << 10000.0 << 10;
    QTest::newRow("833 kHz") << 833000.0 << 833;
    QTest::newRow("written with a last-digit error") << 99999.9999999 << 100;
    QTest::newRow("12.5 kHz") << 12500.0 << -1;
    QTest::newRow("the card's top rate") << 833333.333333 << -1;
    QTest::newRow("below the box") << 9000.0 << -1;
    QTest::newRow("above the box") << 1000000.0 << -1;
    QTest::newRow("zero") << 0.0 << -1;
    QTest::newRow("not a number") << qQNaN() << -1;
}

void tst_vk7248fp_patternMath::rateBoxKiloHertz()
{
    QFETCH(double, rate);
    QTEST(pat::rateBoxKiloHertz(rate).value_or(-1), "kHz");
}

// Runs the tests with no application object.
QTEST_APPLESS_MAIN(tst_vk7248fp_patternMath)
#include "tst_vk7248fp_patternMath.moc"
