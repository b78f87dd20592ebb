/*
 * prepare starts a map of the no-op function over items and keeps its future. A new warm-up is
 * refused while that future runs, and the destructor waits for it, since the map works in place on
 * items.
 */
#include "vk5927fp_searchThreads.h"

#include <QThreadPool>
#include <QtConcurrent>

namespace {
void nothing(int &) {}
} // namespace

vk5927fp_searchThreads::~vk5927fp_searchThreads()
{
    // The map works on `items`, which must outlive it.
    warmUp.waitForFinished();
}

void vk5927fp_searchThreads::prepare(int count)
{
    if (isWarming() || count < 1)
        return;
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(qMax(pool->maxThreadCount(), count));
    items.fill(0, count);
    warmUp = QtConcurrent::map(items, nothing);
}

bool vk5927fp_searchThreads::isWarming() const
{
    return warmUp.isRunning();
}
