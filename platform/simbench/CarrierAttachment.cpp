/*
 * Takes a snapshot of a carrier resource when a caller attaches: its names, call latency, model,
 * position count, and each position's card id and register-252 value are copied into this object.
 * After that, readRegister and table answer only from these copies and never touch the Resource.
 * The record points at the info block and holds the lookup callback, and only table 1 carries an
 * operation, readRegister.
 */
#include "CarrierAttachment.h"

#include "Resource.h"

#include <algorithm>

namespace simbench {

CarrierAttachment::CarrierAttachment(const Resource &carrier, vk5927_interfaceLookup_t lookup,
                                     vk5927_readRegister_t readRegister)
    : m_names(carrier.canonicalNames()), m_callLatencyNs(carrier.callLatencyNs())
{
    // A negative count becomes 0, and a count above VK5927_MAX_POSITIONS is cut down to it, so the
    // cardId and m_register252 indexes stay in range.
    int count = std::min(std::max(carrier.positions(), 0), VK5927_MAX_POSITIONS);
    m_info.positionCount = ViUInt32(count);
    m_info.carrierModel = carrier.spec().carrierModel;
    for (int p = 1; p <= count; ++p) {
        // A position with no card keeps the value-initialised id 0, which readRegister reports as
        // VK5927_ERROR_EMPTY_POSITION.
        if (const Card *c = carrier.card(p)) {
            m_info.cardId[p - 1] = c->spec().rawId;
            m_register252[size_t(p - 1)] = c->spec().register252;
        }
    }
    // The record points into this object, which is why copying is deleted.
    m_record.info = &m_info;
    m_record.lookup = lookup;
    // Table 0 describes the carrier itself; none of its operations is offered.
    m_tables[1].readRegister = readRegister;
}

const vk5927_interfaceTable *CarrierAttachment::table(int index) const
{
    if (index < 0 || index > 1)
        return nullptr;
    return &m_tables[size_t(index)];
}

ViStatus CarrierAttachment::readRegister(int position, int offset, ViUInt16 &value) const
{
    // Positions are 1-based, from 1 up to the copied count.
    if (position < 1 || ViUInt32(position) > m_info.positionCount)
        return VK5927_ERROR_INVALID_POSITION;
    uint16_t id = m_info.cardId[position - 1];
    if (id == 0)
        return VK5927_ERROR_EMPTY_POSITION;
    // Offsets must be even and within 0..254, so 3 and 256 are refused and 254 is accepted.
    if (offset < 0 || offset > 254 || (offset & 1))
        return VK5927_ERROR_INVALID_REGISTER;
    // Offset 0 reads the card id, the card-id register reads the copied register-252 value, and
    // any other valid offset reads 0.
    if (offset == 0)
        value = id;
    else if (offset == VK5927_CARD_ID_REGISTER)
        value = m_register252[size_t(position - 1)];
    else
        value = 0;
    return VI_SUCCESS;
}

} // namespace simbench
