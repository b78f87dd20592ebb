#ifndef VK5927FP_RESOURCESEARCH_H
#define VK5927FP_RESOURCESEARCH_H

#include "vk5927fp_resourceInfo.h"

#include <QFuture>
#include <QVector>

class vk5927fp_genFC;

// The search of "Auto Find" without its window: every VISA instrument is
// listed, the ones on the network are queried in parallel on the global
// thread pool (at most 128 at once), the others in turn, and the answers come
// back without duplicate carriers, in descriptor order. The selection dialog
// waits for it behind its progress dialog; the command-line tool simply
// waits.
class vk5927fp_resourceSearch
{
public:
    explicit vk5927fp_resourceSearch(vk5927fp_genFC *fc);
    ~vk5927fp_resourceSearch();
    vk5927fp_resourceSearch(const vk5927fp_resourceSearch &) = delete;
    vk5927fp_resourceSearch &operator=(const vk5927fp_resourceSearch &) = delete;

    // Lists the instruments and queries those not on the network, on the
    // caller's thread. False when VISA lists none (or cannot be opened).
    bool begin();
    // Starts the network queries; the caller waits for the future as it
    // likes. Call once, after a successful begin().
    QFuture<void> queryNetwork();
    // Once the queries have ended: what was learnt, carriers answering under
    // several names kept once, in descriptor order.
    QVector<resourceInfo_t> results();

private:
    vk5927fp_genFC *m_fc;
    uint32_t m_rm = 0;
    uint32_t m_findList = 0;
    QVector<getResourceInfo_params_t> m_work;
};

#endif
