/*
 * Hands scans to the sink on a writer thread. push() copies each block into the deque under
 * m_mutex and may block on m_changed until the waiting words fit within m_maxWords. writeLoop()
 * takes the items in order and calls the sink's write or markTrigger. finish() sets m_closing,
 * joins the thread once the deque is drained, and then ends the sink. A sink failure goes through
 * fail(), which keeps the first message and drops whatever still waits.
 */
#include "vk7248fp_sinkQueue.h"

#include <algorithm>

vk7248fp_sinkQueue::vk7248fp_sinkQueue(std::shared_ptr<vk7248fp_scanSink> sink, int stride,
                                       size_t maxWords)
    : m_sink(std::move(sink)), m_stride(std::max(stride, 1)),
      m_maxWords(std::max<size_t>(maxWords, 1))
{
    m_thread = std::thread([this] { writeLoop(); });
}

vk7248fp_sinkQueue::~vk7248fp_sinkQueue()
{
    // What was taken is written and the sink ended, so its file stays whole.
    finish(false, nullptr);
}

bool vk7248fp_sinkQueue::push(const uint16_t *words, int scans)
{
    if (scans <= 0)
        return !m_failed;
    Item item;
    item.words.assign(words, words + size_t(scans) * size_t(m_stride));
    item.scans = scans;
    std::unique_lock<std::mutex> lock(m_mutex);
    // A block larger than the bound still goes, alone.
    m_changed.wait(lock, [&] {
        // Example: with maxWords 1000 and 800 words waiting, a 300-word block waits until the
        // writer brings the waiting words down to 700 or less.
        return m_failed || m_waitingWords == 0 || m_waitingWords + item.words.size() <= m_maxWords;
    });
    if (m_failed)
        return false;
    m_waitingWords += item.words.size();
    m_mostWaiting = std::max(m_mostWaiting, m_waitingWords);
    m_items.push_back(std::move(item));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void vk7248fp_sinkQueue::markTrigger(int64_t scan)
{
    Item item;
    // A mark carries no words, so it never counts against the bound and is queued even after a
    // failure; the writer then skips it.
    item.trigger = scan;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(item));
    }
    m_changed.notify_all();
}

void vk7248fp_sinkQueue::fail(const QString &error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failed)
        m_error = error;
    m_failed = true;
    m_items.clear();
    m_waitingWords = 0;
}

QString vk7248fp_sinkQueue::error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void vk7248fp_sinkQueue::writeLoop()
{
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_closing || !m_items.empty(); });
            // Closing returns only once the deque is empty, so every item pushed before finish()
            // still reaches the sink.
            if (m_items.empty())
                return;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        if (!m_failed) {
            QString error;
            const bool ok = item.trigger >= 0
                                ? m_sink->markTrigger(item.trigger, &error)
                                : m_sink->write(item.words.data(), item.scans, &error);
            if (!ok)
                fail(error);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // min() is needed because fail() may already have reset m_waitingWords to 0 while this
            // item was out of the deque.
            m_waitingWords -= std::min(m_waitingWords, item.words.size());
        }
        m_changed.notify_all();
    }
}

bool vk7248fp_sinkQueue::finish(bool overrun, QString *error)
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Also after a failure: the sink closes what it has, so the scans kept
    // before stay readable.
    QString e;
    if (!m_sink->finish(overrun, &e))
        fail(e);
    if (m_failed && error)
        *error = this->error();
    return !m_failed;
}
