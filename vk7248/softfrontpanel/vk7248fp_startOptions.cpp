/*
 * Parses the command line with QCommandLineParser into a vk7248fp_startOptions. Parser registers
 * the panel's three options plus Qt's own, and parse() checks them in a fixed order: help, then
 * version, then stray arguments, then the address and position rules. The first failing check
 * fills outcome and message and returns; input that passes every check leaves outcome at Start.
 * Qt's options are accepted only so that parsing does not reject them, and their values are not
 * read here.
 */
#include "vk7248fp_startOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// One Qt option as text; a null valueName becomes an empty value name, which QCommandLineOption
// treats as a switch.
struct QtOption {
    const char *name;
    const char *valueName; // null: a switch
    const char *description;
};

// The options the Qt application takes itself (QCoreApplication,
// QGuiApplication, QApplication, and the X11 platform's): the panel reads
// past them and --help-all lists them.
const QtOption qtOptions[] = {
    {"platform", "platformName[:options]",
     "QPA plugin. See QGuiApplication documentation for available options for each plugin."},
    {"platformpluginpath", "path", "Path to the platform plugins."},
    {"platformtheme", "theme", "Platform theme."},
    {"plugin", "plugin", "Additional plugins to load, can be specified multiple times."},
    {"qwindowgeometry", "geometry",
     "Window geometry for the main window, using the X11-syntax, like 100x100+50+50."},
    {"geometry", "geometry", "Window geometry for the main window (X11), as -qwindowgeometry."},
    {"qwindowicon", "icon", "Default window icon."},
    {"icon", "icon", "Default window icon (X11), as -qwindowicon."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"title", "title", "Title of the first window (X11), as -qwindowtitle."},
    {"reverse", nullptr,
     "Sets the application's layout direction to Qt::RightToLeft (debugging helper)."},
    {"session", "session", "Restores the application from an earlier session."},
    {"display", "display", "Display name, overrides $DISPLAY."},
    {"name", "name", "Instance name according to ICCCM 4.1.2.5."},
    {"nograb", nullptr, "Never grab the mouse or the keyboard (X11)."},
    {"dograb", nullptr, "Grab the mouse and the keyboard even where -nograb is the default (X11)."},
    {"visual", "id", "The X11 visual to use (X11)."},
    {"style", "style", "Application GUI style."},
    {"stylesheet", "stylesheet", "Application style sheet."},
    {"widgetcount", nullptr,
     "Print debug message at the end about number of widgets left undestroyed and maximum "
     "number of widgets existing at the same time."},
    {"qmljsdebugger", "value",
     "Activates the QML/JS debugger with a specified port. The value must be of format "
     "port:1234[,block]. \"block\" makes the application wait for a connection."},
};

// Keeps the parser together with its option objects, so parse() can query it by those same
// objects.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption address{QStringLiteral("address"),
                               QStringLiteral("Open the card of this VISA resource descriptor "
                                              "(with --fc) without asking how to connect, e.g. "
                                              "TCPIP::192.168.2.100::INSTR."),
                               QStringLiteral("descriptor")};
    // Only a text here; parse() checks that it is a whole number from 1 to 8.
    QCommandLineOption fc{QStringLiteral("fc"),
                          QStringLiteral("The card's position on its carrier (FC 1 to 8)."),
                          QStringLiteral("n")};
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Run in demo mode, without a card.")};

    // showQtOptions decides at construction whether Qt's options appear in the help; a built
    // parser is not changed afterwards.
    explicit Parser(bool showQtOptions)
    {
        parser.setApplicationDescription(
            QStringLiteral("Soft front panel of the Kestrion 7248 48-channel digital I/O function "
                           "card. Without options it asks how to connect."));
        // Qt's own options are written with one dash.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // The help option set also defines --help-all, which parse() checks by name.
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(address);
        parser.addOption(fc);
        parser.addOption(demo);
        // Without these the parser would report -style or -platform as unknown options, and
        // parse() would end in UsageError.
        for (const QtOption &q : qtOptions) {
            QCommandLineOption o(QString::fromLatin1(q.name), QString::fromLatin1(q.description),
                                 QString::fromLatin1(q.valueName));
            if (!showQtOptions)
                o.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(o);
        }
    }

    // The parser's help with the program's name, not the path it was
    // started by.
    QString helpText() const
    {
        // Only the first line, the usage line, is replaced; the option list below stays as the
        // parser wrote it.
        QStringList lines = parser.helpText().split(QLatin1Char('\n'));
        if (!lines.isEmpty())
            lines.first() = QStringLiteral("Usage: vk7248fp [options]");
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace

vk7248fp_startOptions vk7248fp_startOptions::parse(const QStringList &arguments)
{
    // Qt's options stay hidden here; only --help-all shows them.
    Parser p(false);
    QCommandLineParser &parser = p.parser;

    vk7248fp_startOptions o;
    // Fails on an unknown option or an option missing its value; the parser's error text is passed
    // on unchanged.
    if (!parser.parse(arguments)) {
        o.outcome = UsageError;
        o.message = parser.errorText();
        return o;
    }
    const bool all = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(QStringLiteral("help")) || all) {
        o.outcome = ShowHelp;
        // Without an application object the outcome is still ShowHelp, but message stays empty.
        if (QCoreApplication::instance())
            o.message = all ? Parser(true).helpText() : p.helpText();
        return o;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        o.outcome = ShowVersion;
        return o;
    }
    // Nothing positional is taken; for "vk7248fp foo bar" the message names only foo.
    if (!parser.positionalArguments().isEmpty()) {
        o.outcome = UsageError;
        o.message =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        return o;
    }
    o.demo = parser.isSet(p.demo);
    // Trimmed so that an address of only spaces counts as empty below.
    o.address = parser.value(p.address).trimmed();
    // Either both or neither: --fc 2 alone is as wrong as --address alone.
    if (parser.isSet(p.address) != parser.isSet(p.fc)) {
        o.outcome = UsageError;
        o.message = QStringLiteral("--address and --fc go together.");
        return o;
    }
    if (parser.isSet(p.address)) {
        bool ok = false;
        o.fcNumber = parser.value(p.fc).toInt(&ok);
        // --fc 0, 9 or abc all fail here, as does an empty descriptor.
        if (o.address.isEmpty() || !ok || o.fcNumber < 1 || o.fcNumber > 8) {
            o.outcome = UsageError;
            o.message = QStringLiteral("--address needs a descriptor and --fc a position from 1 "
                                       "to 8.");
            return o;
        }
        // --demo is refused only next to --address; alone it returns Start with demo set.
        if (o.demo) {
            o.outcome = UsageError;
            o.message = QStringLiteral("--demo opens no card; it does not go with --address.");
            return o;
        }
    }
    return o;
}
