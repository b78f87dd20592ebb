#ifndef VK7248CLI_SESSION_H
#define VK7248CLI_SESSION_H

#include "vk7248_fc.h"
#include "vk7248fp_card.h"

#include <QString>

#include <cstdint>
#include <functional>

class vk7248cli_signals;

// One card opened through the panel's card object for the length of a
// command, closed when it goes. Opening never resets the card: what an
// earlier command set (directions, outputs) stays. Every call on the card
// goes through card(), one at a time.
class vk7248cli_session
{
public:
    vk7248cli_session() = default;
    ~vk7248cli_session();
    vk7248cli_session(const vk7248cli_session &) = delete;
    vk7248cli_session &operator=(const vk7248cli_session &) = delete;

    // The driver's status; a warning opens the card all the same. An open
    // can take long (a carrier far away): a Ctrl+C, SIGTERM or SIGHUP that
    // comes meanwhile ends the process there and then, by that signal, with
    // the card closed again if the open got through after all.
    // `whileWaiting` is called every 10 ms while the driver still opens; it
    // may end the process (a time limit).
    int32_t open(const QString &descriptor, int fcNumber, const vk7248cli_signals *interrupts,
                 const std::function<void()> &whileWaiting = {});
    // Closes the card, once; what the driver said.
    vk7248fp_card::Result close();

    bool isOpen() const { return m_card != nullptr; }
    vk7248fp_card *card() const { return m_card; }

private:
    vk7248_fc m_fc;
    vk7248fp_card *m_card = nullptr;
};

#endif
