/*
 * Opens the default VISA resource manager, lists every resource matching "?*INSTR", and queries
 * the non-TCPIP ones at once on the calling thread. The TCPIP records are left for queryNetwork,
 * which runs getResourceInfo over m_work on the global pool. results() then gathers the records,
 * drops duplicate carriers and sorts them. The calls must come in the order begin, queryNetwork,
 * wait for the future, then results. Both VISA handles are closed by the destructor.
 */
#include "vk5927fp_resourceSearch.h"

#include "visa.h"
#include "vk5927fp_descriptorOrder.h"

#include <QThreadPool>
#include <QtConcurrent>

vk5927fp_resourceSearch::vk5927fp_resourceSearch(vk5927fp_genFC *fc) : m_fc(fc) {}

vk5927fp_resourceSearch::~vk5927fp_resourceSearch()
{
    // Each handle is closed only if it was opened, that is, if it is nonzero.
    if (m_findList)
        viClose(m_findList);
    if (m_rm)
        viClose(m_rm);
}

bool vk5927fp_resourceSearch::begin()
{
    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS)
        return false;
    // Stored before the search so that the destructor closes it even when viFindRsrc fails.
    m_rm = rm;
    ViFindList findList = 0;
    ViUInt32 count = 0;
    // A spare byte keeps each descriptor terminated whatever the library wrote.
    char found[VI_FIND_BUFLEN + 1] = {};
    if (viFindRsrc(rm, "?*INSTR", &findList, &count, found) != VI_SUCCESS)
        return false;
    // Kept before the zero-count check so that the list is still closed when nothing was found.
    m_findList = findList;
    if (count == 0)
        return false;
    QVector<resourceInfo_t> resources;
    // The first descriptor comes from viFindRsrc and the rest from viFindNext. The loop stops when
    // count reaches zero or a viFindNext call fails.
    for (;;) {
        found[VI_FIND_BUFLEN] = 0;
        resourceInfo_t info;
        info.descriptor = QString::fromLatin1(found);
        resources.append(info);
        if (--count == 0 || viFindNext(findList, found) != VI_SUCCESS)
            break;
    }

    // The limit applies to the process-wide pool. It equals the resource count, capped at 128, and
    // is at least 1 because count was nonzero.
    QThreadPool::globalInstance()->setMaxThreadCount(qMin(resources.size(), 128));
    m_work.resize(resources.size());
    for (int i = 0; i < resources.size(); ++i) {
        m_work[i].fc = m_fc;
        m_work[i].rmSession = rm;
        m_work[i].info = resources[i];
        m_work[i].done = 0;
        // The match ignores case through toUpper. TCPIP records keep done = 0 for queryNetwork.
        if (!resources[i].descriptor.toUpper().contains(QLatin1String("TCPIP"))) {
            getResourceInfo(m_work[i]);
            m_work[i].done = 1;
        }
    }
    return true;
}

QFuture<void> vk5927fp_resourceSearch::queryNetwork()
{
    for (const getResourceInfo_params_t &record : qAsConst(m_work))
        workRecordReleased(record);
    // The map updates the elements of m_work in place, so m_work must not change until the future
    // finishes.
    return QtConcurrent::map(m_work, getResourceInfo);
}

QVector<resourceInfo_t> vk5927fp_resourceSearch::results()
{
    QVector<resourceInfo_t> resources(m_work.size());
    for (int i = 0; i < m_work.size(); ++i) {
        workRecordAcquired(m_work[i]);
        resources[i] = m_work[i].info;
    }
    // Keys are built once per resource, and an index array is sorted instead of the records, which
    // are copied out afterwards.
    resources = withoutDuplicateCarriers(resources);
    // Sorted by their keys, each read once.
    QVector<DescriptorSortKey> keys;
    keys.reserve(resources.size());
    QVector<int> order;
    order.reserve(resources.size());
    for (const resourceInfo_t &r : qAsConst(resources)) {
        order.append(keys.size());
        keys.append(descriptorSortKey(r.descriptor));
    }
    sortWithAnyOrder(order,
                     [&keys](int a, int b) { return descriptorKeyLessThan(keys[a], keys[b]); });
    QVector<resourceInfo_t> sorted;
    sorted.reserve(order.size());
    for (int index : qAsConst(order))
        sorted.append(resources.at(index));
    return sorted;
}
