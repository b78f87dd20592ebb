#ifndef VK7248FP_STARTOPTIONS_H
#define VK7248FP_STARTOPTIONS_H

#include <QString>
#include <QStringList>

// The panel's start options: how to connect without being asked.
//   --address DESCRIPTOR --fc N   open that card (FC 1 to 8)
//   --demo                        run in demo mode
//   --help, --help-all, --version
// Without options the panel asks how to connect, as always.  The options the
// window system takes (-platform, -style ...) pass: they are the
// application's, listed by --help-all as Qt has them.
//
// The command line is read before the application exists, so help, version
// and usage errors are answered on a terminal without a display; only the
// help text needs an application object (any, QCoreApplication will do).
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
