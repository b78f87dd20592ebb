// A recording's scans on their way to the disk: in order, the trigger's
// mark among them, what waits bounded however slow the sink, the first
// failure ending the writing and told, and the sink ended once.
#include "vk7248fp_scanSink.h"
#include "vk7248fp_sinkQueue.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// A sink that notes what it was given, and can be held (a stalled disk) or
// made to fail on a write.
class SlowSink : public vk7248fp_scanSink
{
public:
    bool write(const uint16_t *words, int scans, QString *error) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [this] { return !held; });
        if (failOn >= 0 && int(writes) == failOn) {
            *error = QStringLiteral("Input/output error");
            return false;
        }
        for (int i = 0; i < scans; ++i)
            got.push_back(words[i]);
        ++writes;
        return true;
    }
    bool markTrigger(int64_t scan, QString *) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        got.push_back(-int(scan) - 1);
        return true;
    }
    bool finish(bool overrun, QString *) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++finishes;
        endedInOverrun = overrun;
        return true;
    }
    int64_t bytes() const override { return 0; }

    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    int failOn = -1;
    size_t writes = 0;
    std::vector<int> got; // scan values; a trigger mark as -(scan + 1)
    int finishes = 0;
    bool endedInOverrun = false;
};

} // namespace

class tst_vk7248fp_sinkQueue : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheOrder();
    void waitsWhenTheSinkFallsBehind();
    void firstFailureEndsTheWriting();
};

// Blocks of one word a scan and a trigger mark between them reach the sink
// in the order they came, and finish() ends the sink once, with the overrun.
void tst_vk7248fp_sinkQueue::keepsTheOrder()
{
    auto sink = std::make_shared<SlowSink>();
    {
        vk7248fp_sinkQueue queue(sink, 1, 1000);
        uint16_t next = 0;
        for (int block = 1; block <= 40; ++block) {
            std::vector<uint16_t> words(static_cast<size_t>(block), 0);
            for (uint16_t &w : words)
                w = next++;
            QVERIFY(queue.push(words.data(), block));
            if (block == 20)
                queue.markTrigger(7);
        }
        QString error;
        QVERIFY(queue.finish(true, &error));
        QVERIFY(queue.finish(true, &error)); // once only
    }
    QCOMPARE(sink->finishes, 1);
    QVERIFY(sink->endedInOverrun);
    std::vector<int> expected;
    int next = 0;
    for (int block = 1; block <= 40; ++block) {
        for (int i = 0; i < block; ++i)
            expected.push_back(next++);
        if (block == 20)
            expected.push_back(-8);
    }
    QCOMPARE(sink->got, expected);
}

// A sink held up (a stalled disk): push() waits once more than the bound
// waits, so memory stays flat, and goes on as the sink catches up.
void tst_vk7248fp_sinkQueue::waitsWhenTheSinkFallsBehind()
{
    auto sink = std::make_shared<SlowSink>();
    sink->held = true;
    vk7248fp_sinkQueue queue(sink, 2, 100);
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        const std::vector<uint16_t> words(20, 1); // 10 scans of two groups
        for (int i = 0; i < 50; ++i) {
            queue.push(words.data(), 10);
            ++pushed;
        }
    });
    // Five blocks fill the bound (the one the held writer took still counts
    // until it is written); the producer then waits.
    QTRY_COMPARE(pushed.load(), 5);
    QVERIFY(queue.mostWaiting() <= 100);
    sink->release();
    producer.join();
    QString error;
    QVERIFY(queue.finish(false, &error));
    QCOMPARE(sink->got.size(), size_t(50 * 10)); // a value a scan
    QVERIFY(queue.mostWaiting() <= 100);
}

// The sink fails on its third write (a full disk): the failure is kept with
// its reason, nothing after it is written, push() says so, and the sink is
// still ended so that it closes what it kept.
void tst_vk7248fp_sinkQueue::firstFailureEndsTheWriting()
{
    auto sink = std::make_shared<SlowSink>();
    sink->failOn = 2;
    vk7248fp_sinkQueue queue(sink, 1, 1000);
    const uint16_t words[4] = {1, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        queue.push(words, 4);
    QTRY_VERIFY(queue.failed());
    QVERIFY(!queue.push(words, 4));
    QString error;
    QVERIFY(!queue.finish(false, &error));
    QCOMPARE(error, QString("Input/output error"));
    QCOMPARE(queue.error(), QString("Input/output error"));
    QCOMPARE(sink->got.size(), size_t(8));
    QCOMPARE(sink->finishes, 1);
}

QTEST_GUILESS_MAIN(tst_vk7248fp_sinkQueue)
#include "tst_vk7248fp_sinkQueue.moc"
