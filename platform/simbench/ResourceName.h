// VISA resource descriptors as VISA compares them: without regard to case, with
// board 0 implied when the interface carries no board number, and with the
// default device inst0 implied for a TCPIP instrument.
#ifndef SIMBENCH_RESOURCENAME_H
#define SIMBENCH_RESOURCENAME_H

#include <string>

namespace simbench {

class ResourceName
{
public:
    // Canonical form ("TCPIP0::192.168.2.100::INST0::INSTR"), or empty when
    // the text is no well-formed descriptor.
    static std::string canonical(const std::string &name);
    static bool same(const std::string &a, const std::string &b);

    // Interface type (VI_INTF_...) of a descriptor, 0 when unknown.
    static int interfaceType(const std::string &name);
    static int boardNumber(const std::string &name);
    // The address and device parts of a TCPIP instrument descriptor, empty
    // for others.
    static std::string tcpipAddress(const std::string &name);
    static std::string tcpipDeviceName(const std::string &name);
};

} // namespace simbench

#endif
