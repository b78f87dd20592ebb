#ifndef VK7248CLI_SESSION_H
#define VK7248CLI_SESSION_H

#include "vk7248_fc.h"

#include <QString>

#include <cstdint>

// One card opened through the panel's card object for the length of a
// command, closed when it goes. Opening never resets the card: what an
// earlier command set (directions, outputs) stays.
class vk7248cli_session
{
public:
    vk7248cli_session() = default;
    ~vk7248cli_session();
    vk7248cli_session(const vk7248cli_session &) = delete;
    vk7248cli_session &operator=(const vk7248cli_session &) = delete;

    // The driver's status; a warning opens the card all the same.
    int32_t open(const QString &descriptor, int fcNumber);
    void close();

    uint32_t vi() const { return m_vi; }
    vk7248_fc &card() { return m_fc; }

private:
    vk7248_fc m_fc;
    uint32_t m_vi = 0;
};

#endif
