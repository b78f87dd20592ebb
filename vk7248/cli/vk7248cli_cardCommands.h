#ifndef VK7248CLI_CARDCOMMANDS_H
#define VK7248CLI_CARDCOMMANDS_H

#include "vk7248cli_command.h"

// The card tool's static commands: the cards "Auto Find" finds (list), what a
// card is (info), the directions of
// its groups (dir), and reading and writing the groups (read, write). Each
// takes the whole argument list (program name, command, words) and returns
// the exit status.
class vk7248cli_cardCommands : public vk7248cli_command
{
public:
    using vk7248cli_command::vk7248cli_command;

    int list(const QStringList &arguments);
    int info(const QStringList &arguments);
    int dir(const QStringList &arguments);
    int read(const QStringList &arguments);
    int write(const QStringList &arguments);
};

#endif
