#ifndef VK7248FP_STARTOPTIONS_H
#define VK7248FP_STARTOPTIONS_H

#include <QString>
#include <QStringList>

// The panel's start options: how to connect without being asked.
//   --address DESCRIPTOR --fc N   open that card
//   --demo                        run in demo mode
//   --help, --version
// Without options the panel asks how to connect, as always.
struct vk7248fp_startOptions {
    enum Outcome { Start, ShowHelp, ShowVersion, UsageError };

    Outcome outcome = Start;
    bool demo = false;
    QString address;
    int fcNumber = 0;
    QString message; // UsageError: what is wrong; ShowHelp: the help text

    // Reads the program's arguments (the program's name first).
    static vk7248fp_startOptions parse(const QStringList &arguments);
};

#endif
