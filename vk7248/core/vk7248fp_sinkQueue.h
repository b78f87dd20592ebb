#ifndef VK7248FP_SINKQUEUE_H
#define VK7248FP_SINKQUEUE_H

#include "vk7248fp_scanSink.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A recording's scans on their way to its sink, on a thread of their own: a
// disk that stalls (a full page cache, a slow network folder) holds up the
// writing, never the run that drains the card's FIFO. What waits is
// bounded: a run that gets ahead of the sink by more than `maxWords` waits
// in push() (the card's FIFO then fills, and the run says so), so memory
// stays flat however long the recording. The first failure of the sink ends
// the writing; failed() tells the run.
class vk7248fp_sinkQueue
{
public:
    vk7248fp_sinkQueue(std::shared_ptr<vk7248fp_scanSink> sink, int stride, size_t maxWords);
    ~vk7248fp_sinkQueue();
    vk7248fp_sinkQueue(const vk7248fp_sinkQueue &) = delete;
    vk7248fp_sinkQueue &operator=(const vk7248fp_sinkQueue &) = delete;

    // Copies `scans` scans (stride words each) into the queue; false when
    // the sink has failed (nothing more is taken).
    bool push(const uint16_t *words, int scans);
    void markTrigger(int64_t scan);
    // Writes what waits, ends the sink and stops the thread; the sink's
    // error, if any, in `error`. Once only.
    bool finish(bool overrun, QString *error);

    bool failed() const { return m_failed; }
    QString error() const;
    int64_t bytes() const { return m_sink ? m_sink->bytes() : 0; }
    // The most words that ever waited at once.
    size_t mostWaiting() const { return m_mostWaiting; }

private:
    struct Item {
        std::vector<uint16_t> words;
        int scans = 0;
        int64_t trigger = -1; // a mark, not scans
    };
    void writeLoop();
    void fail(const QString &error);

    std::shared_ptr<vk7248fp_scanSink> m_sink;
    int m_stride;
    size_t m_maxWords;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_items;
    size_t m_waitingWords = 0;
    size_t m_mostWaiting = 0;
    bool m_closing = false;
    std::atomic<bool> m_failed{false};
    QString m_error;
    std::thread m_thread;
    bool m_finished = false;
};

#endif
