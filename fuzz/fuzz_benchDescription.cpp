// A bench description file is written by hand and named by the environment,
// so its reader meets any text.  The input is the file's content.  A file the
// reader accepts is then loaded and walked the way discovery walks a bench:
// every resource found is opened, asked for its attributes and, when it is a
// carrier, attached and its cards read, with the faults the file asks for.
// Nothing may be left open afterwards.

#include "DescriptionReader.h"
#include "SimBench.h"
#include "visa.h"
#include "vk5927.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Status texts of injected faults come from a catalog; any number must give a
// terminated text that fits.
void describe(ViStatus status)
{
    char text[VK5927_STATUS_BUFLEN];
    std::memset(text, 'x', sizeof text);
    vk5927_statusText(status, text);
    require(std::memchr(text, '\0', sizeof text) != nullptr, "unterminated status text");
}

void checkAccepted(const simbench::BenchDescription &d)
{
    for (const simbench::ResourceSpec &r : d.resources) {
        require(!r.descriptors.empty(), "a resource without a descriptor");
        require(r.positions >= 0 && r.positions <= VK5927_MAX_POSITIONS, "positions out of range");
        for (const simbench::CardSpec &c : r.cards)
            require(c.position >= 1 && c.position <= r.positions, "a card outside its carrier");
    }
}

void readText(ViSession vi, ViAttr attribute)
{
    char text[VI_FIND_BUFLEN];
    std::memset(text, 'x', sizeof text);
    if (viGetAttribute(vi, attribute, text) >= VI_SUCCESS)
        require(std::memchr(text, '\0', sizeof text) != nullptr, "unterminated attribute text");
}

void walkCarrier(ViSession rm, ViSession vi)
{
    vk5927_carrierContext context{};
    context.rmSession = rm;
    const ViStatus attached = vk5927_attachCarrier(vi, &context);
    describe(attached);
    if (attached < VI_SUCCESS || !context.handle)
        return;
    const auto *record = static_cast<const vk5927_carrierRecord *>(context.handle);
    const vk5927_interfaceTable *table1 = nullptr;
    if (record->lookup) {
        record->lookup(context.handle, 0, 1);
        table1 = record->lookup(context.handle, 1, 1);
    }
    if (const vk5927_carrierInfo *info = record->info) {
        require(info->positionCount <= VK5927_MAX_POSITIONS, "more positions than a carrier has");
        for (ViUInt32 p = 1; p <= info->positionCount; ++p) {
            ViUInt16 value = 0;
            if (info->cardId[p - 1] && table1 && table1->readRegister)
                describe(table1->readRegister(context.handle, ViInt16(p), VK5927_CARD_ID_REGISTER,
                                              &value));
        }
    }
    describe(vk5927_releaseCarrier(&context));
}

void walkBench()
{
    ViSession rm = 0;
    const ViStatus opened = viOpenDefaultRM(&rm);
    describe(opened);
    if (opened < VI_SUCCESS)
        return;
    ViFindList list = 0;
    ViUInt32 count = 0;
    char name[VI_FIND_BUFLEN];
    ViStatus status = viFindRsrc(rm, "?*INSTR", &list, &count, name);
    describe(status);
    while (status >= VI_SUCCESS && count > 0) {
        require(std::memchr(name, '\0', sizeof name) != nullptr, "unterminated resource name");
        ViSession vi = 0;
        const ViStatus open = viOpen(rm, name, VI_NULL, 0, &vi);
        describe(open);
        if (open >= VI_SUCCESS) {
            ViUInt16 number = 0;
            ViInt16 slot = 0;
            viGetAttribute(vi, VI_ATTR_INTF_TYPE, &number);
            viGetAttribute(vi, VI_ATTR_INTF_NUM, &number);
            viGetAttribute(vi, VI_ATTR_SLOT, &slot);
            readText(vi, VI_ATTR_RSRC_NAME);
            readText(vi, VI_ATTR_TCPIP_ADDR);
            readText(vi, VI_ATTR_TCPIP_HOSTNAME);
            readText(vi, VI_ATTR_TCPIP_DEVICE_NAME);
            walkCarrier(rm, vi);
            describe(viClose(vi));
        }
        if (--count > 0)
            status = viFindNext(list, name);
    }
    if (list)
        viClose(list);
    viClose(rm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string json(reinterpret_cast<const char *>(data), size);
    simbench::DescriptionReader reader;
    simbench::BenchDescription description;
    if (!reader.read(json, description)) {
        require(!reader.error().empty(), "a refused file without a message");
        return 0;
    }
    require(reader.error().empty(), "an accepted file with a message");
    checkAccepted(description);

    simbench::SimBench &bench = simbench::SimBench::instance();
    // Open latencies are stepped, not slept.
    bench.useManualClock();
    bench.load(description);
    // A carrier whose release an earlier file made fail stays attached across
    // loads, as a held attachment does on purpose; only this walk is judged.
    const size_t leftBefore = bench.openObjects();
    walkBench();
    // A file may make closing itself fail; only otherwise must all be closed.
    bool closingFails = false;
    for (const simbench::FaultSpec &f : description.faults)
        closingFails = closingFails || f.call == "viClose" || f.call == "vk5927_releaseCarrier";
    require(closingFails || bench.openObjects() == leftBefore, "sessions left open after the walk");
    return 0;
}
