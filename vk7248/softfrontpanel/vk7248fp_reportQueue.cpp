/*
 * Queues driver statuses and error texts and shows them one box at a time. Each post method
 * enqueues and calls showWaiting(), which drains the queue unless a drain is already running
 * further down the stack or the queue is closed. follow() routes a run's signals into the two post
 * methods and unfollow() cuts them. close() empties the queue, and every post after it is dropped.
 */
#include "vk7248fp_reportQueue.h"

#include "reportDriverStatus.h"
#include "vk5927fp_messages.h"
#include "vk7248fp_patternRun.h"

#include <QPointer>

namespace {
// Marks a queued text for the error box as it stands.
constexpr int plainError = 0;
} // namespace

vk7248fp_reportQueue::vk7248fp_reportQueue(QObject *parent) : QObject(parent) {}

void vk7248fp_reportQueue::postDriverStatus(int status, const QString &callText)
{
    // A zero status is dropped, which also leaves zero free to mark plain errors in the queue.
    if (status == 0 || m_closed)
        return;
    m_queue.enqueue(Report{status, callText});
    showWaiting();
}

void vk7248fp_reportQueue::postError(const QString &text)
{
    if (m_closed)
        return;
    m_queue.enqueue(Report{plainError, text});
    showWaiting();
}

void vk7248fp_reportQueue::follow(vk7248fp_patternRun *run)
{
    connect(run, &vk7248fp_patternRun::driverReport, this, &vk7248fp_reportQueue::postDriverStatus);
    connect(run, &vk7248fp_patternRun::underrun, this, [this] {
        postError(QStringLiteral("FIFO underrun happend. Pattern Generation is stopped."));
    });
    connect(run, &vk7248fp_patternRun::overrun, this, [this] {
        postError(QStringLiteral("FIFO overrun happened: the card's FIFO filled before it was "
                                 "read. The recording is stopped; its file keeps every scan up "
                                 "to there."));
    });
    connect(run, &vk7248fp_patternRun::recordFailed, this,
            [this](const QString &reason) { postError(reason); });
    connect(run, &vk7248fp_patternRun::stopNotConfirmed, this, [this] {
        postError(QStringLiteral("The card did not confirm the stop. The run is no longer "
                                 "watched and may still be going on the card; Reset Device "
                                 "brings the card to a known state."));
    });
}

void vk7248fp_reportQueue::unfollow(vk7248fp_patternRun *run)
{
    // Cuts every connection from run to this, including follow()'s lambdas, since this is their
    // context object; reports already queued still show.
    disconnect(run, nullptr, this, nullptr);
}

void vk7248fp_reportQueue::close()
{
    m_closed = true;
    m_queue.clear();
}

void vk7248fp_reportQueue::showWaiting()
{
    // The box of an earlier report is open further down the stack; it takes
    // this one when it is answered.
    if (m_showing || m_closed)
        return;
    m_showing = true;
    // A box runs while this loop waits. If this object is deleted meanwhile, the guard ends the
    // loop before any member is touched again.
    const QPointer<vk7248fp_reportQueue> alive(this);
    while (!m_queue.isEmpty() && !m_closed) {
        const Report report = m_queue.dequeue();
        if (report.status == plainError)
            showErrorMessage(report.text);
        else
            reportDriverStatus(report.status, report.text.toLatin1().constData());
        if (!alive)
            return;
    }
    m_showing = false;
}
