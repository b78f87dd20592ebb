/*
 * Implements the measure command, which needs no card: it loads a capture file into a pattern and
 * lays the pattern's generation buffer out as a scan view. Each requested channel goes through the
 * channel-measure module, and the results come out as aligned text tables or as one indented JSON
 * document. channelNamed turns a --channel word into a zero-based group and bit. stat and
 * channelJson turn a result into JSON, with times in seconds only when the file states a usable
 * rate, and text lays out the rows that module formats. A file that fails to load and a channel
 * the file does not hold both end with UsageError.
 */
#include "vk7248cli_measureCommand.h"

#include "vk7248fp_channelMeasure.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_scanView.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace cm = vk7248fp_channelMeasure;

namespace {

// A channel by zero-based group and bit; name() gives the one-based form, so {0, 2} is "G1_CH3".
struct Channel {
    int group; // 0 to 5
    int bit;   // 0 to 7
    QString name() const { return QStringLiteral("G%1_CH%2").arg(group + 1).arg(bit + 1); }
};

// "G1_CH3" in any case.
std::optional<Channel> channelNamed(const QString &text)
{
    // Anchored and case-insensitive after trimming, so " g2_ch8 " gives group 1, bit 7, while G7,
    // CH0 and CH9 do not match; the static pattern is built only once.
    static const QRegularExpression pattern(QStringLiteral("^G([1-6])_CH([1-8])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return Channel{m.captured(1).toInt() - 1, m.captured(2).toInt() - 1};
}

QJsonValue stat(const cm::Stat &s, double scale)
{
    // A statistic with no samples is JSON null rather than zeros; otherwise mean, min and max are
    // multiplied by `scale`, 1 for scans and 1/rate for seconds: min 4 scans at 1000 Hz gives
    // 0.004.
    if (s.count == 0)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("count"), double(s.count)},
                       {QStringLiteral("mean"), s.mean() * scale},
                       {QStringLiteral("min"), double(s.min) * scale},
                       {QStringLiteral("max"), double(s.max) * scale}};
}

QJsonObject channelJson(const Channel &channel, const cm::Result &r, double rate)
{
    QJsonObject o{{QStringLiteral("channel"), channel.name()},
                  {QStringLiteral("risingEdges"), double(r.rising)},
                  {QStringLiteral("fallingEdges"), double(r.falling)},
                  {QStringLiteral("periodScans"), stat(r.period, 1.0)},
                  {QStringLiteral("positiveWidthScans"), stat(r.high, 1.0)},
                  {QStringLiteral("negativeWidthScans"), stat(r.low, 1.0)},
                  {QStringLiteral("dutyCycle"), r.duty() < 0.0 ? QJsonValue() : r.duty()}};
    // A rate of 0 means the file stated none: every seconds field and the frequency are then null,
    // while the scan counts stay. The lowest frequency comes from the longest period: periods of 4
    // to 5 scans at 1000 Hz give min 200 Hz and max 250 Hz.
    const bool known = rate > 0.0;
    o.insert(QStringLiteral("periodSeconds"), known ? stat(r.period, 1.0 / rate) : QJsonValue());
    o.insert(QStringLiteral("positiveWidthSeconds"),
             known ? stat(r.high, 1.0 / rate) : QJsonValue());
    o.insert(QStringLiteral("negativeWidthSeconds"),
             known ? stat(r.low, 1.0 / rate) : QJsonValue());
    // The mean frequency is the cycles over their time; the highest comes
    // from the shortest period.
    if (known && r.period.count > 0)
        o.insert(QStringLiteral("frequencyHz"),
                 QJsonObject{{QStringLiteral("mean"), rate / r.period.mean()},
                             {QStringLiteral("min"), rate / double(r.period.max)},
                             {QStringLiteral("max"), rate / double(r.period.min)}});
    else
        o.insert(QStringLiteral("frequencyHz"), QJsonValue());
    return o;
}

// The panel table's rows as aligned text.
QString text(const Channel &channel, const cm::Result &r, double rate)
{
    // The column width is the widest name, mean or min cell, at least 8, plus two spaces; Max is
    // the last column, so its cells are not measured.
    const QVector<cm::Row> rows = cm::rows(r, rate);
    int width = 8;
    for (const cm::Row &row : rows)
        width = std::max({width, int(row.name.size()), int(row.mean.size()), int(row.min.size())});
    width += 2;
    // The scan range is inclusive: first 0 with count 1000 gives "scans 0 to 999".
    QString out = QStringLiteral("%1, scans %2 to %3\n")
                      .arg(channel.name())
                      .arg(r.first)
                      .arg(r.first + r.count - 1);
    out += QStringLiteral("Quantity").leftJustified(width) +
           QStringLiteral("Mean").leftJustified(width) +
           QStringLiteral("Min").leftJustified(width) + QStringLiteral("Max\n");
    for (const cm::Row &row : rows) {
        QString line = row.name.leftJustified(width) + row.mean;
        // A row whose min and max are both empty ends after the mean; others are padded to two
        // columns before Min and Max.
        if (!row.min.isEmpty() || !row.max.isEmpty())
            line = line.leftJustified(2 * width) + row.min.leftJustified(width) + row.max;
        out += line + QLatin1Char('\n');
    }
    return out;
}

} // namespace

int vk7248cli_measureCommand::measure(const QStringList &arguments)
{
    QCommandLineParser parser;
    prepare(parser, QStringLiteral("measure"),
            QStringLiteral("Measures the channels of a capture file (VCD or CSV) as the panel's "
                           "table under the plot does: rising and falling edges, period and "
                           "frequency, positive and negative pulse widths (mean, min, max) and "
                           "duty cycle, over the whole file. Only whole periods and pulses count. "
                           "Times need the rate the file states; without one they are in scans."),
            false);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The capture file."),
                                 QStringLiteral("FILE"));
    parser.addOption({QStringLiteral("channel"),
                      QStringLiteral("The channel to measure, e.g. G1_CH3 (default: every "
                                     "channel of the file)."),
                      QStringLiteral("name")});
    int status = Done;
    if (!parse(parser, arguments, status))
        return status;
    const QStringList files = words(parser);
    // Exactly one positional word, the file, is accepted; none or two is a usage error.
    if (files.size() != 1)
        return usageError(parser, QStringLiteral("measure needs one capture file"));
    std::optional<Channel> only;
    if (parser.isSet(QStringLiteral("channel"))) {
        only = channelNamed(parser.value(QStringLiteral("channel")));
        if (!only)
            return usageError(parser, QStringLiteral("--channel needs a channel such as G1_CH3 "
                                                     "(groups G1 to G6, channels CH1 to CH8)"));
    }

    vk7248fp_loadedPattern pattern;
    QString error;
    // A file that does not load ends the command with UsageError and the loader's own text.
    if (!vk7248fp_patternFile::load(files.front(), &pattern, &error)) {
        fail(UsageError, error);
        return failure();
    }
    // Each of the loader's notes goes to standard error with the file's name before it, and
    // measuring goes on.
    for (const QString &note : qAsConst(pattern.notes))
        message(QStringLiteral("%1: %2").arg(files.front(), note));
    // Bit g of groupMask is set for each group the file holds; a --channel in an absent group is
    // refused rather than measured as empty.
    if (only && !((pattern.groupMask >> only->group) & 1)) {
        fail(UsageError, QStringLiteral("%1 is not in \"%2\": it holds no channel of group %3.")
                             .arg(only->name(), files.front())
                             .arg(only->group + 1));
        return failure();
    }

    // `words` must outlive the loop below, because the view points into its storage.
    const std::vector<uint16_t> words = pattern.generationBuffer();
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.groupMask = pattern.groupMask;
    view.stride = 0;
    // The stride counts the groups the mask holds: a mask of 0b000101 gives 2, and an empty mask
    // is raised to 1.
    for (int g = 0; g < 6; ++g)
        view.stride += (pattern.groupMask >> g) & 1;
    view.stride = std::max(view.stride, 1);
    view.scans = pattern.scans;
    // A missing, infinite, NaN, zero or negative rate becomes 0, which every output reads as no
    // rate, so times stay in scans.
    const double rate =
        pattern.scanRateHz && std::isfinite(*pattern.scanRateHz) && *pattern.scanRateHz > 0.0
            ? *pattern.scanRateHz
            : 0.0;

    std::vector<Channel> channels;
    if (only) {
        channels.push_back(*only);
    } else {
        // Without --channel, all eight bits of each held group, from G1_CH1 up to G6_CH8, skipping
        // groups outside the mask.
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; (pattern.groupMask >> g) & 1 && b < 8; ++b)
                channels.push_back({g, b});
        }
    }
    QJsonArray measured;
    QString out;
    for (const Channel &channel : channels) {
        // Each channel is measured over the whole file, from scan 0 for view.scans scans, at the
        // place of its group in the view.
        const cm::Result r =
            cm::measure(view, view.placeOf(channel.group), channel.bit, 0, view.scans);
        if (parser.isSet(QStringLiteral("json")))
            measured.append(channelJson(channel, r, rate));
        else
            out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + text(channel, r, rate);
    }
    if (parser.isSet(QStringLiteral("json"))) {
        const QJsonObject o{
            {QStringLiteral("file"), files.front()},
            {QStringLiteral("scans"), pattern.scans},
            {QStringLiteral("scanRateHz"), rate > 0.0 ? QJsonValue(rate) : QJsonValue()},
            {QStringLiteral("channels"), measured}};
        // The whole file is one JSON document, unlike log's one object a line; scanRateHz is null
        // when the rate was not usable.
        writeOut(QJsonDocument(o).toJson(QJsonDocument::Indented));
    } else {
        writeOut(out + QLatin1Char('\n'));
    }
    // A failed write has set the failure; otherwise the status is Done.
    return failure();
}
