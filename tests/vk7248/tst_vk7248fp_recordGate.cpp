// Which scans of a recording reach its file: every one, or with a trigger
// the pre-trigger scans, the trigger scan and the post-trigger ones, exact
// whatever the blocks the card delivers them in.
#include "vk7248fp_recordGate.h"
#include "vk7248fp_trigger.h"

#include <QtTest>

#include <optional>
#include <vector>

namespace {

// Scans of groups 1 and 3 that say their own number: group 1 its low byte,
// group 3 its high byte.
std::vector<uint16_t> numberedScans(int count)
{
    std::vector<uint16_t> words;
    for (int i = 0; i < count; ++i) {
        words.push_back(uint16_t(i & 0xFF));
        words.push_back(uint16_t((i >> 8) & 0xFF));
    }
    return words;
}

// A trigger on scan `n` of numberedScans.
vk7248fp_trigger onScan(int n)
{
    vk7248fp_trigger t;
    t.groupMask = 0x05;
    t.value[0] = uint8_t(n & 0xFF);
    t.value[2] = uint8_t((n >> 8) & 0xFF);
    t.mask[0] = 0xFF;
    t.mask[2] = 0xFF;
    return t;
}

} // namespace

class tst_vk7248fp_recordGate : public QObject
{
    Q_OBJECT

private slots:
    void passesTheRightScans_data();
    void passesTheRightScans();
};

void tst_vk7248fp_recordGate::passesTheRightScans_data()
{
    QTest::addColumn<int>("block");     // scans per delivery
    QTest::addColumn<int>("triggerAt"); // -1: no trigger; past the stream: never
    QTest::addColumn<int>("pre");
    QTest::addColumn<int>("post");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("first"); // the first scan in the file; -1: none
    QTest::addColumn<int>("count"); // scans in the file
    QTest::addColumn<int>("mark");  // the trigger's place in the file; -1: none
    QTest::addColumn<bool>("done");
    const int stream = 5000;
    for (int block : {1, 7, 1000, stream}) {
        QTest::addRow("no trigger, blocks of %d", block)
            << block << -1 << 0 << 0 << 0 << 0 << stream << -1 << false;
        QTest::addRow("no trigger, 1234 scans, blocks of %d", block)
            << block << -1 << 0 << 0 << 1234 << 0 << 1234 << -1 << true;
        QTest::addRow("trigger, 100 before, 200 after, blocks of %d", block)
            << block << 2500 << 100 << 200 << 0 << 2400 << 301 << 100 << true;
        QTest::addRow("trigger near the start: fewer before, blocks of %d", block)
            << block << 3 << 100 << 10 << 0 << 0 << 14 << 3 << true;
        QTest::addRow("trigger on the first scan, blocks of %d", block)
            << block << 0 << 100 << 10 << 0 << 0 << 11 << 0 << true;
        QTest::addRow("trigger, no end after it, blocks of %d", block)
            << block << 4000 << 50 << 0 << 0 << 3950 << 1050 << 50 << false;
        QTest::addRow("trigger, the end count first, blocks of %d", block)
            << block << 1000 << 10 << 500 << 15 << 990 << 15 << 10 << true;
        QTest::addRow("trigger never fires, blocks of %d", block)
            << block << 9999 << 10 << 10 << 0 << -1 << 0 << -1 << false;
        QTest::addRow("the last scan triggers, blocks of %d", block)
            << block << stream - 1 << 5 << 100 << 0 << stream - 6 << 6 << 5 << false;
    }
}

// 5000 numbered scans delivered in blocks of 1, 7, 1000 or all at once: the
// file holds exactly the scans it should, in order, and the trigger's place
// in it is marked; a gate that is done takes no more.
void tst_vk7248fp_recordGate::passesTheRightScans()
{
    QFETCH(int, block);
    QFETCH(int, triggerAt);
    QFETCH(int, pre);
    QFETCH(int, post);
    QFETCH(int, max);
    const int stream = 5000;
    vk7248fp_recordGate::Settings s;
    s.groupMask = 0x05;
    if (triggerAt >= 0)
        s.trigger = onScan(triggerAt);
    s.pretrigger = pre;
    s.posttrigger = post;
    s.maxScans = max;
    std::vector<int> file;
    int64_t mark = -1;
    vk7248fp_recordGate gate(
        s,
        [&](const uint16_t *words, int scans) {
            for (int i = 0; i < scans; ++i)
                file.push_back(words[2 * i] | (words[2 * i + 1] << 8));
        },
        [&](int64_t at) { mark = at; });
    const std::vector<uint16_t> words = numberedScans(stream);
    int fed = 0;
    while (fed < stream && !gate.done()) {
        const int n = std::min(block, stream - fed);
        const int looked = gate.feed(words.data() + 2 * fed, n);
        QVERIFY(looked <= n);
        QVERIFY(looked == n || gate.done());
        fed += looked;
    }
    QTEST(int(file.size()), "count");
    QTEST(int(mark), "mark");
    QTEST(gate.done(), "done");
    QCOMPARE(gate.scansOut(), qint64(file.size()));
    QCOMPARE(gate.triggerScanOut(), qint64(mark));
    if (!file.empty()) {
        QTEST(file.front(), "first");
        for (size_t i = 1; i < file.size(); ++i)
            QCOMPARE(file[i], file[i - 1] + 1);
    }
    if (gate.done())
        QCOMPARE(gate.feed(words.data(), 1), 0);
}

QTEST_GUILESS_MAIN(tst_vk7248fp_recordGate)
#include "tst_vk7248fp_recordGate.moc"
