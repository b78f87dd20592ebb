/*
 * Builds the default bench out of three resources. The first is a VXI carrier with a digital card
 * in position 1 and a card of another raw ID in position 3. The second is a TCPIP carrier reached
 * by two descriptors, with digital cards in both positions. The third is a serial resource with no
 * cards. Faults stay empty and the write timeout keeps its default.
 */
#include "BenchDescription.h"

#include "visa.h"

namespace simbench {

namespace {

// Every kind of stimulus appears on a default card, and group 6 is looped back
// to group 5, so a bench user can watch one group drive another.
std::array<StimulusSpec, 6> defaultStimuli(uint64_t seed)
{
    std::array<StimulusSpec, 6> s{};
    s[0].kind = StimulusSpec::Kind::Counter;
    s[1].kind = StimulusSpec::Kind::WalkingOne;
    s[2].kind = StimulusSpec::Kind::WalkingZero;
    s[3].kind = StimulusSpec::Kind::Alternating;
    s[4].kind = StimulusSpec::Kind::Random;
    s[4].seed = seed;
    // Index 5 is group 6; source is 1-based, so 5 means group 5, the random one at index 4.
    s[5].kind = StimulusSpec::Kind::Loopback;
    s[5].source = 5;
    return s;
}

// Every digital card gets its own serial and random seed, so no two cards produce the same random
// group.
CardSpec dioCard(int position, uint32_t serial, uint64_t seed)
{
    CardSpec c;
    c.position = position;
    c.rawId = 0x7070;
    c.serial = serial;
    c.stimulus = defaultStimuli(seed);
    return c;
}

} // namespace

BenchDescription BenchDescription::builtIn()
{
    BenchDescription d;

    ResourceSpec vxi;
    vxi.descriptors = {"VXI0::1::INSTR"};
    vxi.interfaceType = VI_INTF_VXI;
    vxi.slot = 4;
    vxi.carrier = true;
    vxi.carrierModel = 4862;
    vxi.positions = 3;
    vxi.cards.push_back(dioCard(1, 0x72481001, 11));
    // Apart from raw ID and serial this card keeps the CardSpec defaults, so all six of its
    // stimuli are counters.
    CardSpec other;
    other.position = 3;
    other.rawId = 0x9010;
    other.serial = 0x61720042;
    vxi.cards.push_back(other);
    d.resources.push_back(vxi);

    ResourceSpec lxi;
    lxi.descriptors = {"TCPIP0::192.168.2.100::INSTR", "TCPIP0::192.168.2.100::hislip0::INSTR"};
    lxi.interfaceType = VI_INTF_TCPIP;
    lxi.address = "192.168.2.100";
    lxi.hostname = "k4871-lxi-100.local";
    lxi.carrier = true;
    lxi.carrierModel = 4862;
    lxi.positions = 2;
    lxi.cards.push_back(dioCard(1, 0x72482001, 21));
    lxi.cards.push_back(dioCard(2, 0x72482002, 22));
    d.resources.push_back(lxi);

    ResourceSpec serial;
    serial.descriptors = {"ASRL1::INSTR"};
    serial.interfaceType = VI_INTF_ASRL;
    d.resources.push_back(serial);

    return d;
}

} // namespace simbench
