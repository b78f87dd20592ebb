// What the common library hands out on a carrier attach: the carrier record,
// its information block and interface tables, laid out as the callers read
// them.  A snapshot of the carrier, so it stays valid and consistent until it
// is released, whatever happens to the bench meanwhile.
#ifndef SIMBENCH_CARRIERATTACHMENT_H
#define SIMBENCH_CARRIERATTACHMENT_H

#include "vk5927.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace simbench {

class Resource;

class CarrierAttachment
{
public:
    CarrierAttachment(const Resource &carrier, vk5927_interfaceLookup_t lookup,
                      vk5927_readRegister_t readRegister);
    CarrierAttachment(const CarrierAttachment &) = delete;
    CarrierAttachment &operator=(const CarrierAttachment &) = delete;

    void *handle() { return &m_record; }
    const vk5927_interfaceTable *table(int index) const;
    ViStatus readRegister(int position, int offset, ViUInt16 &value) const;
    // The carrier's names, for faults that name it, and its call time.
    const std::vector<std::string> &carrierNames() const { return m_names; }
    int64_t callLatencyNs() const { return m_callLatencyNs; }

private:
    vk5927_carrierRecord m_record{};
    vk5927_carrierInfo m_info{};
    std::array<vk5927_interfaceTable, 2> m_tables{};
    std::array<uint16_t, VK5927_MAX_POSITIONS> m_register252{};
    std::vector<std::string> m_names;
    int64_t m_callLatencyNs = 0;
};

} // namespace simbench

#endif
