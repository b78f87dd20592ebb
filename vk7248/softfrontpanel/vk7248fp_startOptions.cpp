#include "vk7248fp_startOptions.h"

#include <QCommandLineParser>

vk7248fp_startOptions vk7248fp_startOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Soft front panel of the Kestrion 7248 48-channel digital I/O function "
                       "card. Without options it asks how to connect."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption address(
        QStringLiteral("address"),
        QStringLiteral("Open the card of this VISA resource descriptor (with --fc) without "
                       "asking how to connect, e.g. TCPIP::192.168.2.100::INSTR."),
        QStringLiteral("descriptor"));
    const QCommandLineOption fc(QStringLiteral("fc"),
                                QStringLiteral("The card's position on its carrier (FC 1 to 8)."),
                                QStringLiteral("n"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run in demo mode, without a card."));
    parser.addOption(address);
    parser.addOption(fc);
    parser.addOption(demo);

    vk7248fp_startOptions o;
    if (!parser.parse(arguments)) {
        o.outcome = UsageError;
        o.message = parser.errorText();
        return o;
    }
    if (parser.isSet(help)) {
        o.outcome = ShowHelp;
        o.message = parser.helpText();
        return o;
    }
    if (parser.isSet(version)) {
        o.outcome = ShowVersion;
        return o;
    }
    if (!parser.positionalArguments().isEmpty()) {
        o.outcome = UsageError;
        o.message =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        return o;
    }
    o.demo = parser.isSet(demo);
    o.address = parser.value(address).trimmed();
    if (parser.isSet(address) != parser.isSet(fc)) {
        o.outcome = UsageError;
        o.message = QStringLiteral("--address and --fc go together.");
        return o;
    }
    if (parser.isSet(address)) {
        bool ok = false;
        o.fcNumber = parser.value(fc).toInt(&ok);
        if (o.address.isEmpty() || !ok || o.fcNumber < 1 || o.fcNumber > 256) {
            o.outcome = UsageError;
            o.message = QStringLiteral("--address needs a descriptor and --fc a position from 1.");
            return o;
        }
        if (o.demo) {
            o.outcome = UsageError;
            o.message = QStringLiteral("--demo opens no card; it does not go with --address.");
            return o;
        }
    }
    return o;
}
