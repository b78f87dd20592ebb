/*
 * Implements the card tool's list, info, dir, read and write commands on the shared command base.
 * Each command builds its own parser with prepare(), runs parse() and checks its words before
 * touching hardware, then opens the card through openCard() into a local session and closes it
 * with closeCard() before printing anything. Driver results pass through check(), which records
 * failures, and each command's normal end returns failure(), so the exit status carries whatever
 * was recorded on the way. Between card calls interrupted() is polled, so a signal or --timeout
 * stops the work early.
 */
#include "vk7248cli_cardCommands.h"

#include "vk5927fp_resourceSearch.h"
#include "vk7248_fc.h"
#include "vk7248cli_parse.h"
#include "vk7248cli_session.h"
#include "vk7248cli_signals.h"
#include "vk7248fp_card.h"
#include "vk7248fp_patternMath.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <thread>

namespace parse = vk7248cli_parse;

namespace {

// Formats the low eight bits as two upper-case hex digits. For example, 10 gives 0x0A, and an
// int16_t of -1 gives 0xFF; the card API carries group bytes in int16_t.
QString hexByte(int value)
{
    return QStringLiteral("0x") +
           QString::number(value & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}
} // namespace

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
    // list opens no card itself, so the bench check that openCard() would make is done here before
    // any search starts.
    if (const int bench = checkBench())
        return bench;

    // The search opens carriers, some far away; it runs on a thread of its
    // own, so that a signal ends it, and the process, at once.
    vk7248_fc card;
    vk5927fp_resourceSearch search(&card);
    QVector<resourceInfo_t> resources;
    // Not a thread of the global pool: the network queries run there.
    std::atomic<bool> done{false};
    // The flag is atomic because the main thread polls it while the worker sets it. The lambda
    // holds locals by reference, and the thread is detached only on the way out through the signal
    // or timeout ends.
    std::thread searching([&search, &resources, &done] {
        // If begin() fails, resources stays empty and the command reports that no card was found.
        if (search.begin()) {
            search.queryNetwork().waitForFinished();
            resources = search.results();
        }
        done = true;
    });
    // Polling every 10 ms keeps the signal and timeout checks responsive; join() is reached only
    // after the worker has set done.
    while (!done) {
        if (signalled()) {
            searching.detach();
            m_signals->endAsSignalled();
        }
        if (timeUp()) {
            searching.detach();
            endTimedOut(QStringLiteral("while searching for cards"));
        }
        QThread::msleep(10);
    }
    searching.join();
    QJsonArray json;
    QStringList rows;
    for (const resourceInfo_t &r : qAsConst(resources)) {
        // An instrument that reports no carrier columns adds no rows.
        if (r.systemColumns.isEmpty())
            continue;
        const QString carrier = r.systemColumns.join(QLatin1Char(' ')).trimmed();
        // Cards and fcNumbers are walked in step, stopping at the shorter list, so a length
        // mismatch never indexes past either.
        for (int c = 0; c < r.cards.size() && c < r.fcNumbers.size(); ++c) {
            const QString position = r.cards[c].value(0);
            const QString model = r.cards[c].value(1);
            // An FC number of 0 marks a card the tool cannot open; it is still listed, with
            // selectable false.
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
    // With --json an array is printed even when it is empty, while text mode prints the header
    // only when there is a row. The not-found message goes to standard error either way.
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
    vk7248fp_card *card = session.card();

    vk7248fp_card::Result serialRead;
    const vk7248fp_card::Identity id = card->identity(&serialRead);
    // A failing serial read is recorded, but the remaining reads still run unless a signal or the
    // time limit has intervened.
    check(serialRead);
    QString revision;
    QString driverRevision;
    if (!interrupted())
        check(card->revision(&revision, &driverRevision));
    std::optional<int> fifo;
    if (!interrupted())
        check(card->fifoSize(&fifo));
    // The card is closed before anything is printed, so an interruption during the reads leaves no
    // output at all.
    closeCard(session);
    if (interrupted())
        return failure();

    const QString serialText = id.serialNumber;
    const QString model = id.deviceModel;
    // When the driver gives no FIFO size, the pattern-math default is shown instead, so the field
    // is always a number.
    const int fifoWords = fifo.value_or(vk7248fp_patternMath::defaultFifoSize);
    if (parser.isSet(QStringLiteral("json"))) {
        const QJsonObject o{{QStringLiteral("serialNumber"), serialText},
                            {QStringLiteral("revision"), revision},
                            {QStringLiteral("model"), model},
                            {QStringLiteral("driverRevision"), driverRevision},
                            {QStringLiteral("fifoSize"), fifoWords}};
        writeOut(QJsonDocument(o).toJson(QJsonDocument::Indented));
    } else {
        writeOut(QStringLiteral("serial number    %1\nrevision         %2\nmodel            "
                                "%3\ndriver revision  %4\nFIFO size        %5 words\n")
                     .arg(serialText, revision, model, driverRevision)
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
        // The words are all or nothing: with none the directions are listed, and exactly two set
        // one group.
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
    vk7248fp_card *card = session.card();
    if (group) {
        // The card object's rule: after a failed read nothing is written,
        // and nothing when the group already has that direction.
        const vk7248fp_card::DirectionChange change =
            card->setGroupsDirection(1 << (*group - 1), int16_t(*wanted), true);
        // Group 3 becomes mask 1 << 2 = 4. The write result is checked only when the read
        // succeeded and a write was actually made.
        if (check(change.read) && change.write)
            check(*change.write);
        closeCard(session);
        return failure();
    }
    // Any nonzero direction word prints as out and zero as in, in both output forms.
    int16_t d[6] = {};
    const bool read = check(card->getDirections(d));
    closeCard(session);
    // A failed read or an interruption prints nothing.
    if (!read || interrupted())
        return failure();
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonObject o;
        for (int g = 0; g < 6; ++g)
            o.insert(QString::number(g + 1), d[g] ? QStringLiteral("out") : QStringLiteral("in"));
        // One compact JSON line keyed by group number, such as {"1":"in",...}.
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
    // groupWords() supplies all six groups when no words are given and keeps repeated groups,
    // which are then read twice.
    if (!groupWords(parser, groups, status))
        return status;
    vk7248cli_session session;
    if (const int opened = openCard(parser, session))
        return opened;

    QString text;
    QJsonObject json;
    for (int g : groups) {
        int16_t value = 0;
        // Groups are 1 to 6 on the command line and 0 to 5 for the card. The first failure or
        // interruption closes the card and discards every value read so far, so nothing is
        // printed.
        if (interrupted() || !check(session.card()->readGroup(g - 1, &value))) {
            closeCard(session);
            return failure();
        }
        text += hexByte(value) + QLatin1Char('\n');
        // JSON carries the byte as a decimal number, while the text form shows it in hex.
        json.insert(QString::number(g), value & 0xFF);
    }
    closeCard(session);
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
    // Each word becomes a (group, value) pair in command-line order, and mask collects the groups
    // touched. For example, 2=0x10 5=7 gives 0b10 | 0b10000 = 18. A group named twice is written
    // twice, the later value last.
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

    vk7248fp_card *card = session.card();
    int16_t d[6] = {};
    // The directions are read before any write, so no value is sent to a group that is in input.
    if (!check(card->getDirections(d))) {
        closeCard(session);
        return failure();
    }
    int inputs = 0;
    // inputs keeps only the groups that are both targeted and at direction 0, which means input.
    for (int g = 0; g < 6; ++g)
        if ((mask >> g) & 1 && d[g] == 0)
            inputs |= 1 << g;
    if (inputs) {
        if (!parser.isSet(QStringLiteral("set-output"))) {
            QStringList names;
            for (int g = 0; g < 6; ++g)
                if ((inputs >> g) & 1)
                    names << QString::number(g + 1);
            // Without --set-output the whole command is refused before any write, and every
            // offending group is named.
            fail(DriverFailure, QStringLiteral("group %1 is in input; nothing was written "
                                               "(--set-output switches it to output)")
                                    .arg(names.join(QStringLiteral(", "))));
            closeCard(session);
            return failure();
        }
        // Only the targeted input groups change to 1 (output); setDirections() receives the other
        // groups as they were just read.
        for (int g = 0; g < 6; ++g)
            if ((inputs >> g) & 1)
                d[g] = 1;
        if (interrupted() || !check(card->setDirections(d))) {
            closeCard(session);
            return failure();
        }
    }
    // Writes stop at the first failure or interruption, but values already written stay on the
    // card.
    for (const auto &[g, value] : writes) {
        if (interrupted() || !check(card->writeGroup(g - 1, int16_t(value))))
            break;
    }
    closeCard(session);
    return failure();
}
