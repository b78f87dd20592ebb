/*
 * Describes statuses from one fixed table that pairs each code with its symbolic name and text.
 * find() and fromName() scan the table in order, and describe() builds a numbered unknown-status
 * text when find() fails.
 */
#include "StatusCatalog.h"

#include "visa.h"
#include "vk5927.h"
#include "vk7248.h"

#include <cstdio>

namespace simbench {

namespace {

// One table row: the code's value, its macro name as a string, and the text returned for it.
struct Entry {
    int32_t status;
    const char *name;
    const char *text;
};

// Stringizes the code argument, so ENTRY(VI_ERROR_TMO, ...) stores the name "VI_ERROR_TMO",
// exactly as written in the table.
#define ENTRY(code, text)                                                                          \
    {                                                                                              \
        code, #code, text                                                                          \
    }

// Searches go in table order; if two codes ever share a value, the earlier row wins for find() and
// describe().
const Entry kEntries[] = {
    ENTRY(VI_SUCCESS, "Operation completed successfully."),
    ENTRY(VI_WARN_UNKNOWN_STATUS,
          "The status code passed to the operation could not be interpreted."),
    ENTRY(VI_ERROR_SYSTEM_ERROR, "Unknown system error."),
    ENTRY(VI_ERROR_INV_OBJECT, "The given session or object reference is invalid."),
    ENTRY(VI_ERROR_RSRC_LOCKED, "The resource is locked; the operation cannot be performed."),
    ENTRY(VI_ERROR_INV_EXPR, "Invalid expression specified for the search."),
    ENTRY(VI_ERROR_RSRC_NFOUND, "Insufficient location information, or the requested resource is "
                                "not present in the system."),
    ENTRY(VI_ERROR_INV_RSRC_NAME, "Invalid resource reference specified. Parsing error."),
    ENTRY(VI_ERROR_TMO, "Timeout expired before the operation completed."),
    ENTRY(VI_ERROR_NSUP_ATTR,
          "The specified attribute is not defined or not supported by the referenced session."),
    ENTRY(VI_ERROR_INV_SETUP, "Unable to start the operation because the setup is invalid."),
    ENTRY(VI_ERROR_ALLOC, "Insufficient system resources to perform the allocation."),
    ENTRY(VI_ERROR_INV_MASK, "Invalid mask specified."),
    ENTRY(VI_ERROR_IO, "Could not perform the operation because of an I/O error."),
    ENTRY(VI_ERROR_INV_PARAMETER, "The value of a parameter is invalid."),
    ENTRY(VI_ERROR_INV_ACC_MODE, "Invalid access mode."),
    ENTRY(VI_ERROR_RSRC_BUSY, "The resource is valid, but VISA cannot currently access it."),
    ENTRY(VI_ERROR_NSUP_OPER, "The given session does not support this operation."),
    ENTRY(VI_ERROR_LIBRARY_NFOUND,
          "A code library required by VISA could not be located or loaded."),
    ENTRY(VI_ERROR_MACHINE_NAVAIL,
          "The remote machine does not exist or is not accepting connections."),

    ENTRY(VK5927_ERROR_NOT_A_CARRIER, "The instrument is not a function-card carrier."),
    ENTRY(VK5927_ERROR_ATTACH_FAILED, "The carrier did not answer; it could not be attached."),
    ENTRY(VK5927_ERROR_INVALID_CONTEXT,
          "The carrier context is invalid (no resource-manager session)."),
    ENTRY(VK5927_ERROR_INVALID_HANDLE, "The carrier handle is invalid or already released."),
    ENTRY(VK5927_ERROR_INVALID_POSITION, "The carrier has no such card position."),
    ENTRY(VK5927_ERROR_EMPTY_POSITION, "No function card sits in that carrier position."),
    ENTRY(VK5927_ERROR_INVALID_REGISTER, "Invalid card register offset."),
    ENTRY(VK5927_ERROR_NULL_POINTER, "A required pointer argument is null."),

    ENTRY(vk7248_ERROR_NOT_A_CARD, "No function card in the given position of the carrier."),
    ENTRY(vk7248_ERROR_WRONG_MODEL,
          "The function card in the given position is not a 48-channel digital I/O card."),
    ENTRY(vk7248_ERROR_CARD_IN_USE, "The function card is already open in another session."),
    ENTRY(vk7248_ERROR_INVALID_SESSION, "Invalid session handle."),
    ENTRY(vk7248_ERROR_INVALID_GROUP, "Invalid group number or group selection."),
    ENTRY(vk7248_ERROR_GROUP_NOT_OUTPUT, "The group is configured as input and cannot be written."),
    ENTRY(vk7248_ERROR_INVALID_DIRECTION, "Invalid group direction: 0 is input, 1 is output."),
    ENTRY(vk7248_ERROR_INVALID_CLOCK,
          "Invalid clock source: 1 is internal, 2 motherboard, 3 to 10 channel 1 to 8."),
    ENTRY(vk7248_ERROR_INVALID_RATE,
          "Scan rate out of the range of the internal clock (1 to 833334 scans per second)."),
    ENTRY(vk7248_ERROR_INVALID_SCANS,
          "Invalid number of scans, or more scans than the FIFO holds."),
    ENTRY(vk7248_ERROR_RUN_ACTIVE, "A pattern acquisition or generation is in progress."),
    ENTRY(vk7248_ERROR_NO_RUN, "No pattern acquisition or generation of that kind is in progress."),
    ENTRY(vk7248_ERROR_FIFO_TIMEOUT,
          "Timeout: the FIFO did not free enough room in time; nothing was written."),
    ENTRY(vk7248_ERROR_NULL_POINTER, "A required pointer argument is null."),
    ENTRY(vk7248_ERROR_INVALID_FC, "Invalid function card number for this carrier."),
    ENTRY(vk7248_ERROR_INVALID_PARAMETER, "A parameter is out of range."),
    ENTRY(vk7248_ERROR_NOT_A_CARRIER, "The resource is not a function-card carrier."),
    ENTRY(vk7248_WARN_NSUP_ID_QUERY, "The identification query is not supported."),
};

#undef ENTRY

// Linear scan over the whole table, returning the first row whose value matches, or null.
const Entry *lookup(int32_t status)
{
    for (const Entry &e : kEntries)
        if (e.status == status)
            return &e;
    return nullptr;
}

} // namespace

bool StatusCatalog::find(int32_t status, std::string &text)
{
    const Entry *e = lookup(status);
    if (!e)
        return false;
    // On false, text is left as the caller passed it.
    text = e->text;
    return true;
}

std::string StatusCatalog::describe(int32_t status)
{
    std::string text;
    if (find(status, text))
        return text;
    char buf[80];
    // Unknown codes print as unsigned hex and signed decimal; for example, -1 gives "Unknown
    // status 0xFFFFFFFF (-1)."
    std::snprintf(buf, sizeof buf, "Unknown status 0x%08X (%d).", unsigned(status), int(status));
    return buf;
}

// Exact, case-sensitive comparison against the stringized macro names; status is untouched on
// false.
bool StatusCatalog::fromName(const std::string &name, int32_t &status)
{
    for (const Entry &e : kEntries) {
        if (name == e.name) {
            status = e.status;
            return true;
        }
    }
    return false;
}

} // namespace simbench
