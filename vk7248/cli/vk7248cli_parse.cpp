/*
 * Turns command-line words into values for the card tool. Each function trims the text, and
 * lowercases it where case does not matter, then checks it against a fixed range or word list;
 * anything else gives std::nullopt. Compound forms (GROUP=VALUE, GROUP=CODE, G<g>=VALUE/MASK) are
 * split at the first '=' by one shared helper and then handed to the single-value parsers, so a
 * group, a byte or a code is checked the same way wherever it appears. The duration helpers
 * convert between typed times and nanoseconds in both directions, and outputFormat picks a capture
 * format from an option or from a file name.
 */
#include "vk7248cli_parse.h"

#include "vk7248fp_patternMath.h"

#include <QFileInfo>

#include <cmath>

namespace vk7248cli_parse {

namespace {
// The position i in this list is pattern code i + 1, so its order fixes the numbers patternCode()
// returns and the order patternNames() shows. Code 0 ("disabled") is kept out of it.
const QStringList codeNames = {QStringLiteral("random"),  QStringLiteral("flying1"),
                               QStringLiteral("flying0"), QStringLiteral("00ff"),
                               QStringLiteral("aa55"),    QStringLiteral("incremental")};

// Splits at the first '=' only, so "1=2=3" gives "1" and "2=3", which the value parsers then
// refuse. An '=' as the first or last character gives no pair. Both sides are trimmed, so a side
// made only of blanks comes back empty and is refused by the parser that gets it.
std::optional<std::pair<QString, QString>> splitAssignment(const QString &text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0 || eq == text.size() - 1)
        return std::nullopt;
    return std::make_pair(text.left(eq).trimmed(), text.mid(eq + 1).trimmed());
}
} // namespace

std::optional<int> group(const QString &text)
{
    bool ok = false;
    // Base 10 only, so "0x1" is no group. The range check keeps groups 1 to 6, the same bounds as
    // the bit shifts in groupList().
    const int g = text.trimmed().toInt(&ok, 10);
    if (!ok || g < 1 || g > 6)
        return std::nullopt;
    return g;
}

// Builds the bit mask from comma-separated groups: "1,3" sets bits 0 and 2, giving 5. A bad item,
// an empty item (as in "1,,3" or a trailing comma) or a repeated group refuses the whole list.
// Blanks around items pass because group() trims each one.
std::optional<int> groupList(const QString &text)
{
    int mask = 0;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const std::optional<int> g = group(part);
        if (!g || (mask & (1 << (*g - 1))))
            return std::nullopt;
        mask |= 1 << (*g - 1);
    }
    return mask ? std::optional<int>(mask) : std::nullopt;
}

std::optional<int> byteValue(const QString &text)
{
    // Lowercasing lets "0X1F" and "0B101" through the prefix tests. For example, "0x1f" becomes
    // "1f" in base 16, which is 31.
    const QString t = text.trimmed().toLower();
    bool ok = false;
    int value = -1;
    if (t.startsWith(QLatin1String("0x")))
        value = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0b")))
        value = t.mid(2).toInt(&ok, 2);
    else
        value = t.toInt(&ok, 10);
    // toInt takes a sign; a value has none.
    if (!ok || value < 0 || value > 0xFF || t.contains(QLatin1Char('-')) ||
        t.contains(QLatin1Char('+')))
        return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> groupValue(const QString &text)
{
    // For example "2=0x20" gives (2, 32). Either side failing refuses the pair.
    const auto parts = splitAssignment(text);
    if (!parts)
        return std::nullopt;
    const std::optional<int> g = group(parts->first);
    const std::optional<int> v = byteValue(parts->second);
    if (!g || !v)
        return std::nullopt;
    return std::make_pair(*g, *v);
}

std::optional<int> direction(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("in"))
        return 0;
    if (t == QLatin1String("out"))
        return 1;
    return std::nullopt;
}

std::optional<int> patternCode(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("disabled"))
        return 0;
    // indexOf is exact on the lowercased text. "flying1" is at index 1 and gives code 2; an
    // unknown word gives -1 and is refused.
    const int i = codeNames.indexOf(t);
    if (i < 0)
        return std::nullopt;
    return i + 1;
}

std::optional<std::pair<int, int>> groupCode(const QString &text)
{
    const auto parts = splitAssignment(text);
    if (!parts)
        return std::nullopt;
    const std::optional<int> g = group(parts->first);
    const std::optional<int> c = patternCode(parts->second);
    if (!g || !c)
        return std::nullopt;
    return std::make_pair(*g, *c);
}

QStringList patternNames()
{
    return codeNames;
}

std::optional<int> clockSource(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("internal"))
        return vk7248fp_patternMath::clockInternal;
    if (t == QLatin1String("motherboard"))
        return vk7248fp_patternMath::clockMotherboard;
    // Only "channel" followed by one digit is taken. "channel3" gives clockChannel1 + 2, while
    // "channel0", "channel9" and "channel10" (length 9) are refused.
    if (t.size() == 8 && t.startsWith(QLatin1String("channel"))) {
        const int n = t.at(7).digitValue();
        if (n >= 1 && n <= 8)
            return vk7248fp_patternMath::clockChannel1 + n - 1;
    }
    return std::nullopt;
}

std::optional<double> scanRate(const QString &text)
{
    QString t = text.trimmed();
    double factor = 1.0;
    if (t.endsWith(QLatin1Char('k'), Qt::CaseInsensitive)) {
        factor = 1e3;
        t.chop(1);
    } else if (t.endsWith(QLatin1Char('M'))) {
        factor = 1e6;
        t.chop(1);
    }
    bool ok = false;
    // "833.333k" gives 833.333 × 1000. isfinite keeps "inf" out, and the limits are the card's
    // internal-clock range from vk7248fp_patternMath.
    const double rate = t.toDouble(&ok) * factor;
    // The card's top rate is 833.333... kHz; what is typed may round up.
    if (!ok || !std::isfinite(rate) || rate < vk7248fp_patternMath::scanRateMinHz ||
        rate > vk7248fp_patternMath::scanRateMaxHz)
        return std::nullopt;
    return rate;
}

std::optional<int> count(const QString &text, int most)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    // When `most` is below 1, no text passes.
    if (!ok || n < 1 || n > most)
        return std::nullopt;
    return n;
}

std::optional<double> seconds(const QString &text)
{
    bool ok = false;
    const double s = text.trimmed().toDouble(&ok);
    // Refuses 0, negatives, "inf" and "nan", and caps the time at 10^7 s.
    if (!ok || !std::isfinite(s) || s <= 0.0 || s > 1e7)
        return std::nullopt;
    return s;
}

std::optional<int64_t> duration(const QString &text)
{
    QString t = text.trimmed().toLower();
    // Longest unit first: "ms" ends in "s" as well.
    static const std::pair<const char *, double> units[] = {
        {"us", 1e3}, {"ms", 1e6}, {"s", 1e9}, {"m", 60e9}, {"h", 3600e9}};
    double factor = 1e9;
    // Only the first matching unit is stripped. "500ms" fails "us", matches "ms" (10^6) and leaves
    // "500", giving 5 × 10^8 ns. "1.5" matches no unit and keeps the seconds factor, giving 1.5 ×
    // 10^9. "2 m" is minutes: 1.2 × 10^11 ns.
    for (const auto &[unit, ns] : units) {
        if (t.endsWith(QLatin1String(unit))) {
            factor = ns;
            t.chop(int(qstrlen(unit)));
            t = t.trimmed();
            break;
        }
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    const double ns = value * factor;
    // The range in nanoseconds is 1 ns to 10^16 ns (10^7 s). "0.0001us" is 0.1 ns and is refused,
    // even though its number is above 0.
    if (ns < 1.0 || ns > 1e16)
        return std::nullopt;
    // llround rounds to the nearest nanosecond, so "1.5us" becomes exactly 1500.
    return int64_t(std::llround(ns));
}

QString durationText(int64_t ns)
{
    // The unit switches at 1 ms and at 1 s. 250 000 000 ns prints "250 ms" and 1 500 000 000 ns
    // prints "1.5 s". The 'g' format drops trailing zeros and gives up to 6 significant digits, or
    // 9 for seconds.
    if (ns < 1'000'000)
        return QStringLiteral("%1 us").arg(double(ns) / 1e3, 0, 'g', 6);
    if (ns < 1'000'000'000)
        return QStringLiteral("%1 ms").arg(double(ns) / 1e6, 0, 'g', 6);
    return QStringLiteral("%1 s").arg(double(ns) / 1e9, 0, 'g', 9);
}

std::optional<GroupTerm> groupTerm(const QString &text)
{
    const QString t = text.trimmed();
    // The G is checked on the trimmed text and cut off before splitting, so "g2=0x30/0xF0" reaches
    // splitAssignment as "2=0x30/0xF0".
    if (!t.startsWith(QLatin1Char('G'), Qt::CaseInsensitive))
        return std::nullopt;
    const auto parts = splitAssignment(t.mid(1));
    if (!parts)
        return std::nullopt;
    const std::optional<int> g = group(parts->first);
    // "G 1=5" is no term: the group follows the G.
    if (!g || parts->first.size() != 1)
        return std::nullopt;
    const int slash = parts->second.indexOf(QLatin1Char('/'));
    const std::optional<int> value =
        byteValue(slash < 0 ? parts->second : parts->second.left(slash));
    const std::optional<int> mask =
        slash < 0 ? std::optional<int>(0xFF) : byteValue(parts->second.mid(slash + 1));
    // Without a slash the mask is 0xFF and the whole byte is compared. "G1=0x35/0xF0" is refused
    // because 0x35 & ~0xF0 leaves 0x05.
    if (!value || !mask || *mask == 0 || (*value & ~*mask) != 0)
        return std::nullopt;
    GroupTerm term;
    term.group = *g;
    term.value = *value;
    term.mask = *mask;
    return term;
}

QString termText(const GroupTerm &term)
{
    // Masked to 8 bits and zero-padded to two upper-case digits: 1 gives "0x01" and 240 gives
    // "0xF0".
    const auto hex = [](int v) {
        return QStringLiteral("0x") +
               QString::number(v & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    };
    QString text = QStringLiteral("G%1=%2").arg(term.group).arg(hex(term.value));
    // A full mask is left out, so a term typed without a slash prints the same way it was typed,
    // e.g. "G2=0x01".
    if (term.mask != 0xFF)
        text += QLatin1Char('/') + hex(term.mask);
    return text;
}

std::optional<vk7248fp_captureFile::Format> formatName(const QString &text)
{
    const QString t = text.trimmed().toLower();
    // Besides vcd and csv, "sr" is taken and gives the sigrok session format.
    if (t == QLatin1String("vcd"))
        return vk7248fp_captureFile::Format::Vcd;
    if (t == QLatin1String("csv"))
        return vk7248fp_captureFile::Format::Csv;
    if (t == QLatin1String("sr"))
        return vk7248fp_captureFile::Format::Sr;
    return std::nullopt;
}

std::optional<vk7248fp_captureFile::Format>
outputFormat(const QString &name, std::optional<vk7248fp_captureFile::Format> chosen)
{
    // An explicit choice wins over the name: "-o out.csv --format vcd" writes VCD into out.csv.
    if (chosen)
        return chosen;
    // Standard output has no name to take a format from, so it gets CSV.
    if (name == QLatin1String("-"))
        return vk7248fp_captureFile::Format::Csv;
    // QFileInfo::suffix is the text after the last dot, so "run.tar.VCD" gives "VCD", which
    // formatName lowercases to Vcd. A name with no dot gives no format.
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty())
        return std::nullopt;
    return formatName(suffix);
}

} // namespace vk7248cli_parse
