#include "vk7248cli_cardCommands.h"

#include "vk5927fp_resourceSearch.h"
#include "vk7248.h"
#include "vk7248_fc.h"
#include "vk7248cli_parse.h"
#include "vk7248cli_session.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_statusText.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace parse = vk7248cli_parse;

namespace {
using vk7248fp_statusText::getDirectionsCall;
using vk7248fp_statusText::getFifoSizeCall;
using vk7248fp_statusText::readGroupCall;
using vk7248fp_statusText::readSerialNoCall;
using vk7248fp_statusText::setDirectionsCall;
using vk7248fp_statusText::writeGroupCall;

QString hexByte(int value)
{
    return QStringLiteral("0x") +
           QString::number(value & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}
} // namespace

bool vk7248cli_cardCommands::directions(uint32_t vi, int16_t dir[6])
{
    return check(
        vk7248_getGroupsDirection(vi, &dir[0], &dir[1], &dir[2], &dir[3], &dir[4], &dir[5]),
        QString::fromLatin1(getDirectionsCall));
}

bool vk7248cli_cardCommands::setDirections(uint32_t vi, const int16_t dir[6])
{
    return check(vk7248_setGroupsDirection(vi, dir[0], dir[1], dir[2], dir[3], dir[4], dir[5]),
                 QString::fromLatin1(setDirectionsCall));
}

int vk7248cli_cardCommands::list(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("list"),
            QStringLiteral("Searches every VISA instrument for carriers and lists their cards, as "
                           "\"Auto Find\" does: descriptor, carrier, position, model and "
                           "whether this tool can open the card."),
            false);
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    if (!words(parser).isEmpty())
        return usageError(parser, QStringLiteral("list takes no further words"));
    if (const int bench = checkBench())
        return bench;

    vk7248_fc card;
    vk5927fp_resourceSearch search(&card);
    QVector<resourceInfo_t> resources;
    if (search.begin()) {
        search.queryNetwork().waitForFinished();
        resources = search.results();
    }
    QJsonArray json;
    QStringList rows;
    for (const resourceInfo_t &r : qAsConst(resources)) {
        if (r.systemColumns.isEmpty())
            continue;
        const QString carrier = r.systemColumns.join(QLatin1Char(' ')).trimmed();
        for (int c = 0; c < r.cards.size() && c < r.fcNumbers.size(); ++c) {
            const QString position = r.cards[c].value(0);
            const QString model = r.cards[c].value(1);
            const bool selectable = r.fcNumbers[c] != 0;
            json.append(QJsonObject{{QStringLiteral("descriptor"), r.descriptor},
                                    {QStringLiteral("carrier"), carrier},
                                    {QStringLiteral("position"), position},
                                    {QStringLiteral("fc"), selectable ? r.fcNumbers[c] : 0},
                                    {QStringLiteral("model"), model},
                                    {QStringLiteral("selectable"), selectable}});
            rows << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                        .arg(r.descriptor, carrier, position, model,
                             selectable ? QStringLiteral("yes") : QStringLiteral("no"));
        }
    }
    if (parser.isSet(QStringLiteral("json")))
        writeOut(QJsonDocument(json).toJson(QJsonDocument::Indented));
    else if (!rows.isEmpty())
        writeOut(QStringLiteral("descriptor\tcarrier\tposition\tmodel\tselectable\n") +
                 rows.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (rows.isEmpty())
        message(QStringLiteral("No 7248 Function Card found on your system."));
    return failure();
}

int vk7248cli_cardCommands::info(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("info"),
            QStringLiteral("Prints what the card is: serial number, revision, model, driver "
                           "revision and FIFO size."),
            true);
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    if (!words(parser).isEmpty())
        return usageError(parser, QStringLiteral("info takes no further words"));
    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    const uint32_t vi = session.vi();

    ViUInt32 serial = 0;
    char subtype[vk7248_SUBTYPE_BUFLEN + 1] = {};
    const bool serialRead =
        check(vk7248_readSerialNo(vi, &serial, subtype), QString::fromLatin1(readSerialNoCall));
    subtype[vk7248_SUBTYPE_BUFLEN] = 0;
    char revision[vk7248_INSTR_REVISION_BUFLEN + 1] = {};
    char driverRevision[vk7248_DRIVER_REVISION_BUFLEN + 1] = {};
    check(vk7248_revision_query(vi, driverRevision, revision),
          QStringLiteral("vk7248_revision_query (d_vi, driverRevision, instrRevision)"));
    revision[vk7248_INSTR_REVISION_BUFLEN] = 0;
    driverRevision[vk7248_DRIVER_REVISION_BUFLEN] = 0;
    ViInt16 fifo = 0;
    const ViStatus fifoStatus = vk7248_getFifoSize(vi, &fifo);
    check(fifoStatus, QString::fromLatin1(getFifoSizeCall));

    const QString serialText = serialRead
                                   ? QString::asprintf("%08lx", static_cast<unsigned long>(serial))
                                   : QStringLiteral("unknown");
    const QString model = serialRead ? QStringLiteral("7248-%1").arg(QString::fromLatin1(subtype))
                                     : QStringLiteral("7248 (model unknown)");
    const int fifoWords = vk7248fp_patternMath::workingFifoSize(fifo, fifoStatus);
    if (parser.isSet(QStringLiteral("json"))) {
        const QJsonObject o{{QStringLiteral("serialNumber"), serialText},
                            {QStringLiteral("revision"), QString::fromLatin1(revision)},
                            {QStringLiteral("model"), model},
                            {QStringLiteral("driverRevision"), QString::fromLatin1(driverRevision)},
                            {QStringLiteral("fifoSize"), fifoWords}};
        writeOut(QJsonDocument(o).toJson(QJsonDocument::Indented));
    } else {
        writeOut(QStringLiteral("serial number    %1\nrevision         %2\nmodel            "
                                "%3\ndriver revision  %4\nFIFO size        %5 words\n")
                     .arg(serialText, QString::fromLatin1(revision), model,
                          QString::fromLatin1(driverRevision))
                     .arg(fifoWords));
    }
    return failure();
}

int vk7248cli_cardCommands::dir(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("dir"),
            QStringLiteral("Sets the direction of a group (in or out); the other groups keep "
                           "theirs. Without words, prints the six directions."),
            true);
    parser.addPositionalArgument(QStringLiteral("group"), QStringLiteral("Group 1 to 6."),
                                 QStringLiteral("[group in|out]"));
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    const QStringList w = words(parser);
    std::optional<int> group;
    std::optional<int> wanted;
    if (!w.isEmpty()) {
        if (w.size() != 2)
            return usageError(parser, QStringLiteral("dir takes a group and in or out"));
        group = parse::group(w[0]);
        wanted = parse::direction(w[1]);
        if (!group || !wanted)
            return usageError(parser, QStringLiteral("\"%1 %2\" is not a group (1 to 6) and a "
                                                     "direction (in or out)")
                                          .arg(w[0], w[1]));
    }
    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;
    int16_t d[6] = {};
    // After a failed read the other groups' directions are not known; writing
    // guesses back could turn a group around that drives something.
    if (!directions(session.vi(), d))
        return failure();
    if (group) {
        if (d[*group - 1] != *wanted) {
            d[*group - 1] = int16_t(*wanted);
            if (!setDirections(session.vi(), d))
                return failure();
        }
        return failure();
    }
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonObject o;
        for (int g = 0; g < 6; ++g)
            o.insert(QString::number(g + 1), d[g] ? QStringLiteral("out") : QStringLiteral("in"));
        writeOut(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    } else {
        QString text;
        for (int g = 0; g < 6; ++g)
            text += QStringLiteral("%1 %2\n").arg(g + 1).arg(d[g] ? QStringLiteral("out")
                                                                  : QStringLiteral("in"));
        writeOut(text);
    }
    return failure();
}

int vk7248cli_cardCommands::read(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("read"),
            QStringLiteral("Reads groups (all six without words) and prints each value in "
                           "hexadecimal, one per line."),
            true);
    parser.addPositionalArgument(QStringLiteral("groups"), QStringLiteral("Groups 1 to 6."),
                                 QStringLiteral("[group...]"));
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    QList<int> groups;
    for (const QString &word : words(parser)) {
        const std::optional<int> g = parse::group(word);
        if (!g)
            return usageError(parser, QStringLiteral("\"%1\" is not a group (1 to 6)").arg(word));
        groups << *g;
    }
    if (groups.isEmpty())
        groups = {1, 2, 3, 4, 5, 6};
    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;

    QString text;
    QJsonObject json;
    for (int g : groups) {
        ViInt16 value = 0;
        if (!check(vk7248_readGroup(session.vi(), ViUInt16(vk7248_8BIT_GROUP1 + g - 1), &value),
                   QString::fromLatin1(readGroupCall)))
            return failure();
        text += hexByte(value) + QLatin1Char('\n');
        json.insert(QString::number(g), value & 0xFF);
    }
    writeOut(parser.isSet(QStringLiteral("json"))
                 ? QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n'
                 : text.toUtf8());
    return failure();
}

int vk7248cli_cardCommands::write(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("write"),
            QStringLiteral("Writes values to groups in output. A group in input is an error "
                           "(status 3) unless --set-output switches it to output first."),
            true);
    parser.addPositionalArgument(QStringLiteral("values"),
                                 QStringLiteral("GROUP=VALUE, the value 0 to 255 in decimal, "
                                                "0x hexadecimal or 0b binary."),
                                 QStringLiteral("group=value..."));
    parser.addOption({QStringLiteral("set-output"),
                      QStringLiteral("Switch groups in input to output before writing.")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    QList<std::pair<int, int>> writes;
    int mask = 0;
    for (const QString &word : words(parser)) {
        const auto gv = parse::groupValue(word);
        if (!gv)
            return usageError(parser,
                              QStringLiteral("\"%1\" is not GROUP=VALUE (group 1 to 6, value 0 "
                                             "to 255)")
                                  .arg(word));
        writes << *gv;
        mask |= 1 << (gv->first - 1);
    }
    if (writes.isEmpty())
        return usageError(parser, QStringLiteral("write needs at least one GROUP=VALUE"));
    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;

    int16_t d[6] = {};
    if (!directions(session.vi(), d))
        return failure();
    int inputs = 0;
    for (int g = 0; g < 6; ++g)
        if ((mask >> g) & 1 && d[g] == 0)
            inputs |= 1 << g;
    if (inputs) {
        if (!parser.isSet(QStringLiteral("set-output"))) {
            QStringList names;
            for (int g = 0; g < 6; ++g)
                if ((inputs >> g) & 1)
                    names << QString::number(g + 1);
            fail(DriverFailure, QStringLiteral("group %1 is in input; nothing was written "
                                               "(--set-output switches it to output)")
                                    .arg(names.join(QStringLiteral(", "))));
            return failure();
        }
        for (int g = 0; g < 6; ++g)
            if ((inputs >> g) & 1)
                d[g] = 1;
        if (!setDirections(session.vi(), d))
            return failure();
    }
    for (const auto &[g, value] : writes)
        if (!check(vk7248_writeGroup(session.vi(), ViUInt16(vk7248_8BIT_GROUP1 + g - 1),
                                     ViInt16(value)),
                   QString::fromLatin1(writeGroupCall)))
            return failure();
    return failure();
}
