#include "vk7248cli_session.h"

#include "vk7248cli_signals.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

vk7248cli_session::~vk7248cli_session()
{
    close();
}

int32_t vk7248cli_session::open(const QString &descriptor, int fcNumber,
                                const vk7248cli_signals *interrupts,
                                const std::function<void()> &whileWaiting)
{
    close();
    // The open runs on a thread of its own, so that a signal is answered
    // while the driver still waits for the carrier.
    struct Opening {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        int32_t status = 0;
        uint32_t vi = 0;
    };
    auto opening = std::make_shared<Opening>();
    const QByteArray name = descriptor.toLatin1();
    vk7248_fc *fc = &m_fc;
    std::thread opener([opening, name, fcNumber, fc] {
        const int16_t numbers[1] = {int16_t(fcNumber)};
        uint32_t vi = 0;
        const int32_t status = fc->init(name.constData(), numbers, 1, 0, &vi);
        std::lock_guard<std::mutex> lock(opening->mutex);
        opening->status = status;
        opening->vi = vi;
        opening->finished = true;
        opening->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(opening->mutex);
    while (!opening->done.wait_for(lock, std::chrono::milliseconds(10),
                                   [&] { return opening->finished; })) {
        if (interrupts && interrupts->received()) {
            // Nothing is open yet; the process ends by the signal, and the
            // driver's open goes with it.
            lock.unlock();
            opener.detach();
            interrupts->endAsSignalled();
        }
        if (whileWaiting) {
            // It may end the process; the opener must not be joined then.
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    lock.unlock();
    opener.join();
    if (opening->status >= 0 && opening->vi)
        m_card = m_fc.card(opening->vi);
    if (interrupts && interrupts->received()) {
        close();
        interrupts->endAsSignalled();
    }
    return opening->status;
}

vk7248fp_card::Result vk7248cli_session::close()
{
    if (!m_card)
        return vk7248fp_card::Result{};
    const vk7248fp_card::Result result = m_card->close();
    m_card = nullptr;
    return result;
}
