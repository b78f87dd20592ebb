// What a bench is made of: resources (carriers and other instruments), the
// function cards in the carriers' positions, and the faults to inject.  Plain
// data, filled by the built-in default or from a description file.
#ifndef SIMBENCH_BENCHDESCRIPTION_H
#define SIMBENCH_BENCHDESCRIPTION_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace simbench {

struct StimulusSpec {
    enum class Kind { Counter, WalkingOne, WalkingZero, Alternating, Random, Constant, Loopback };
    Kind kind = Kind::Counter;
    int64_t periodNs = 100000; // one step of the sequence
    uint8_t first = 0x55;      // alternating: even steps; constant: the value
    uint8_t second = 0xAA;     // alternating: odd steps
    uint64_t seed = 1;         // random
    int source = 1;            // loopback: group (1..6) of the same card
};

struct CardSpec {
    int position = 1;
    uint16_t rawId = 0x7070;
    uint32_t serial = 0x72480001;
    std::string subtype = "AA";
    std::string revision = "1.0.1.0";
    int fifoSize = 16384;        // words the FIFO holds
    bool reportFifoSize = false; // report reportedFifoSize instead (a fault)
    int reportedFifoSize = 0;    // passed on as a signed 16-bit value
    uint16_t register252 = 0;
    std::array<StimulusSpec, 6> stimulus{};
    // Scans per second of clock sources 2..10 (index = source); 0 = no clock.
    std::array<double, 11> externalRate{};
};

struct ResourceSpec {
    std::vector<std::string> descriptors; // first is the main one
    int interfaceType = 0;                // VI_INTF_..., 0 = from the descriptor
    int slot = -1;                        // VXI slot; -1 = none
    std::string address;                  // TCPIP: dotted address
    std::string hostname;                 // TCPIP: host name
    bool carrier = false;
    uint16_t carrierModel = 0;
    int positions = 0;
    std::vector<CardSpec> cards;
    int64_t openLatencyNs = 0;
    int64_t callLatencyNs = -1; // time of each call on it; -1 = its interface's
};

struct FaultSpec {
    std::string call;     // e.g. "viOpen", "vk7248_readGroup"
    std::string resource; // empty: any resource
    int32_t status = 0;
    int count = -1; // calls still to fail; -1 = always
};

struct BenchDescription {
    std::vector<ResourceSpec> resources;
    std::vector<FaultSpec> faults;
    int64_t writeTimeoutNs = 2000000000; // bounded wait of vk7248_writeAsyncIO

    // The bench used when nothing else is configured.
    static BenchDescription builtIn();
};

} // namespace simbench

#endif
