// Names and texts of every status that VISA, the common library and the card
// driver return; all three libraries describe statuses from this one table.
#ifndef SIMBENCH_STATUSCATALOG_H
#define SIMBENCH_STATUSCATALOG_H

#include <cstdint>
#include <string>

namespace simbench {

class StatusCatalog
{
public:
    // Text of a known status; false when unknown.
    static bool find(int32_t status, std::string &text);
    // Text of any status: unknown ones are described as unknown, with their
    // number.
    static std::string describe(int32_t status);
    // Symbolic name ("VI_ERROR_TMO") to status; false when unknown.
    static bool fromName(const std::string &name, int32_t &status);
};

} // namespace simbench

#endif
