// A second process on the bench, for the tests of the state cards keep across
// processes: opens one card through the driver and does the steps it is
// given, as another program on the same bench would.
//
//   bench_state_helper DESCRIPTOR FC STEP...
//     dir G in|out   set group G's direction (the others keep theirs)
//     dirs           print the six directions ("0 1 0 0 0 0")
//     write G V      write value V to group G
//     read G         print group G's value in decimal
//     reset          vk7248_reset
//     hold           print "holding", then wait for a line (or the end) on
//                    standard input, the card still open
//
// Exit status: 0 done, 1 usage, 2 the open failed (its status printed),
// 3 a step failed (its status printed).  The card is closed at the end.
#include "vk7248.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: bench_state_helper DESCRIPTOR FC STEP...\n");
    return 1;
}

bool failed(ViStatus status, const char *step)
{
    if (status >= 0)
        return false;
    std::printf("%s %ld\n", step, long(status));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return usage();
    ViSession vi = 0;
    const ViStatus opened = vk7248_init(argv[1], ViUInt16(std::atoi(argv[2])), 1, 0, &vi);
    if (failed(opened, "init"))
        return 2;
    int status = 0;
    for (int i = 3; i < argc && status == 0; ++i) {
        const std::string step = argv[i];
        const bool hasArg = i + 1 < argc;
        ViInt16 d[6] = {};
        if (step == "dirs" || step == "dir") {
            if (failed(vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]),
                       "getGroupsDirection")) {
                status = 3;
                break;
            }
        }
        if (step == "dirs") {
            std::printf("%d %d %d %d %d %d\n", d[0], d[1], d[2], d[3], d[4], d[5]);
        } else if (step == "dir" && i + 2 < argc) {
            const int g = std::atoi(argv[i + 1]);
            if (g < 1 || g > 6)
                return usage();
            d[g - 1] = std::strcmp(argv[i + 2], "out") == 0 ? 1 : 0;
            i += 2;
            if (failed(vk7248_setGroupsDirection(vi, d[0], d[1], d[2], d[3], d[4], d[5]),
                       "setGroupsDirection"))
                status = 3;
        } else if (step == "write" && i + 2 < argc) {
            const ViUInt16 g = ViUInt16(std::atoi(argv[i + 1]));
            const ViInt16 v = ViInt16(std::strtol(argv[i + 2], nullptr, 0));
            i += 2;
            if (failed(vk7248_writeGroup(vi, g, v), "writeGroup"))
                status = 3;
        } else if (step == "read" && hasArg) {
            ViInt16 v = 0;
            if (failed(vk7248_readGroup(vi, ViUInt16(std::atoi(argv[++i])), &v), "readGroup"))
                status = 3;
            else
                std::printf("%d\n", v & 0xFF);
        } else if (step == "reset") {
            if (failed(vk7248_reset(vi), "reset"))
                status = 3;
        } else if (step == "hold") {
            std::printf("holding\n");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                line[0] = 0;
        } else {
            vk7248_close(vi);
            return usage();
        }
        std::fflush(stdout);
    }
    vk7248_close(vi);
    return status;
}
