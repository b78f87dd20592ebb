#ifndef VK7248CLI_MEASURECOMMAND_H
#define VK7248CLI_MEASURECOMMAND_H

#include "vk7248cli_command.h"

// The card tool's measure command: the edges, periods, frequency, pulse
// widths and duty cycle of the channels of a capture file (a VCD or CSV the
// panel or the tool wrote, sigrok-cli's, or a hand-made one), measured by
// the same rules and written in the same words as the panel's table under
// the plot. Needs no card.
class vk7248cli_measureCommand : public vk7248cli_command
{
public:
    using vk7248cli_command::vk7248cli_command;

    int measure(const QStringList &arguments);
};

#endif
