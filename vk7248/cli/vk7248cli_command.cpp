#include "vk7248cli_command.h"

#include "vk7248cli_parse.h"
#include "vk7248cli_session.h"
#include "vk7248cli_signals.h"
#include "vk7248fp_statusText.h"

#include <QCommandLineParser>

namespace st = vk7248fp_statusText;

void vk7248cli_command::message(const QString &text) const
{
    const QByteArray line =
        (programName() + QStringLiteral(": ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), m_err);
    std::fflush(m_err);
}

void vk7248cli_command::writeOut(const QByteArray &data) const
{
    std::fwrite(data.constData(), 1, size_t(data.size()), m_out);
    std::fflush(m_out);
}

void vk7248cli_command::prepare(QCommandLineParser &parser, const QString &command,
                                const QString &summary, bool cardOptions) const
{
    parser.setApplicationDescription(summary);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addPositionalArgument(command, QString(), command);
    if (cardOptions) {
        parser.addOption({{QStringLiteral("a"), QStringLiteral("address")},
                          QStringLiteral("VISA resource descriptor of the card's carrier, e.g. "
                                         "TCPIP::192.168.2.100::INSTR or VXI0::1::INSTR."),
                          QStringLiteral("descriptor")});
        parser.addOption({{QStringLiteral("c"), QStringLiteral("fc")},
                          QStringLiteral("Position of the card on its carrier (FC 1 to 8)."),
                          QStringLiteral("n")});
    }
}

bool vk7248cli_command::parse(QCommandLineParser &parser, const QStringList &arguments,
                              int &status) const
{
    if (!parser.parse(arguments)) {
        status = usageError(parser, parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        writeOut(helpText(parser));
        status = Done;
        return false;
    }
    return true;
}

int vk7248cli_command::usageError(const QCommandLineParser &parser, const QString &problem) const
{
    message(problem);
    const QByteArray help = helpText(parser).toUtf8();
    std::fwrite(help.constData(), 1, size_t(help.size()), m_err);
    std::fflush(m_err);
    return UsageError;
}

QString vk7248cli_command::helpText(const QCommandLineParser &parser)
{
    QStringList lines = parser.helpText().split(QLatin1Char('\n'));
    // "Usage: <path> [options] <command> <words>": the command goes first.
    if (!lines.isEmpty()) {
        const QString first = lines.first();
        const int options = first.indexOf(QLatin1String(" [options] "));
        if (options >= 0) {
            const QString rest = first.mid(options + 11);
            const int space = rest.indexOf(QLatin1Char(' '));
            const QString name = space < 0 ? rest : rest.left(space);
            const QString after = space < 0 ? QString() : rest.mid(space);
            lines.first() =
                QStringLiteral("Usage: %1 %2 [options]%3").arg(programName(), name, after);
            // The command's own name is no argument to explain.
            lines.removeAll(QStringLiteral("  ") + name);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList vk7248cli_command::words(const QCommandLineParser &parser)
{
    QStringList w = parser.positionalArguments();
    if (!w.isEmpty())
        w.removeFirst(); // the command's own name
    return w;
}

int vk7248cli_command::openCard(const QCommandLineParser &parser, vk7248cli_session &session) const
{
    const QString descriptor = parser.value(QStringLiteral("address")).trimmed();
    if (descriptor.isEmpty())
        return usageError(parser, QStringLiteral("the card's address is missing (-a DESCRIPTOR)"));
    const std::optional<int> fc = vk7248cli_parse::count(parser.value(QStringLiteral("fc")), 256);
    if (!fc)
        return usageError(parser,
                          QStringLiteral("the card's position is missing or wrong (-c 1..8)"));
    const int32_t status = session.open(descriptor, *fc, m_signals);
    if (status < 0) {
        message(QStringLiteral("FC %1 on %2 is unavailable: %3")
                    .arg(*fc)
                    .arg(descriptor, st::driverText(status)));
        return Unavailable;
    }
    if (status > 0)
        message(st::warningText(st::driverText(status)));
    return Done;
}

void vk7248cli_command::closeCard(vk7248cli_session &session)
{
    const vk7248fp_card::Result closed = session.close();
    check(closed.status, QString::fromLatin1(closed.call));
}

bool vk7248cli_command::interrupted() const
{
    return m_signals && m_signals->received();
}

bool vk7248cli_command::check(int32_t status, const QString &callText)
{
    if (status == 0)
        return true;
    const QString text = st::driverText(status);
    if (status > 0) {
        message(st::warningText(text));
        return true;
    }
    message(st::errorText(callText, text));
    setFailure(DriverFailure);
    return false;
}
