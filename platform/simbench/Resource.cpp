/*
 * Builds an instrument from its spec: each descriptor is canonicalised once, and a carrier gets
 * one slot per position, filled from its card specs. The accessors then answer interface, latency
 * and card lookups from that state.
 */
#include "Resource.h"

#include "ResourceName.h"
#include "visa.h"

#include <algorithm>

namespace simbench {

Resource::Resource(const ResourceSpec &spec) : m_spec(spec)
{
    for (const std::string &d : m_spec.descriptors)
        m_canonical.push_back(ResourceName::canonical(d));
    if (m_spec.carrier) {
        // A negative position count gives no slots. A card whose position lies outside
        // 1..positions is dropped, and of two cards in one position the later replaces the
        // earlier.
        m_cards.resize(size_t(std::max(m_spec.positions, 0)));
        for (const CardSpec &c : m_spec.cards)
            if (c.position >= 1 && c.position <= m_spec.positions)
                m_cards[size_t(c.position - 1)] = std::make_unique<Card>(c);
    }
}

int Resource::interfaceType() const
{
    // A nonzero type in the spec wins; otherwise the first descriptor decides, and an ill-formed
    // one gives 0.
    if (m_spec.interfaceType)
        return m_spec.interfaceType;
    return m_spec.descriptors.empty() ? 0 : ResourceName::interfaceType(m_spec.descriptors[0]);
}

int64_t Resource::callLatencyNs() const
{
    // Only a negative value means unset, so 0 is a latency of its own.
    return m_spec.callLatencyNs >= 0 ? m_spec.callLatencyNs : defaultCallLatencyNs(interfaceType());
}

int64_t Resource::defaultCallLatencyNs(int interfaceType)
{
    // A round trip to the instrument: a VXI register access, a network
    // exchange, a few characters each way on a serial line.
    switch (interfaceType) {
    case VI_INTF_PXI: return 5000;
    case VI_INTF_VXI: return 20000;
    case VI_INTF_GPIB:
    case VI_INTF_GPIB_VXI: return 50000;
    case VI_INTF_USB: return 125000;
    case VI_INTF_TCPIP: return 150000;
    case VI_INTF_ASRL: return 1000000;
    default: return 20000;
    }
}

Card *Resource::card(int position) const
{
    if (position < 1 || size_t(position) > m_cards.size())
        return nullptr;
    return m_cards[size_t(position - 1)].get();
}

std::vector<Card *> Resource::cards() const
{
    std::vector<Card *> out;
    for (const auto &c : m_cards)
        if (c)
            out.push_back(c.get());
    return out;
}

} // namespace simbench
