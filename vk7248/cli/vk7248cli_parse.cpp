#include "vk7248cli_parse.h"

#include "vk7248fp_patternMath.h"

#include <cmath>

namespace vk7248cli_parse {

namespace {
const QStringList codeNames = {QStringLiteral("random"),  QStringLiteral("flying1"),
                               QStringLiteral("flying0"), QStringLiteral("00ff"),
                               QStringLiteral("aa55"),    QStringLiteral("incremental")};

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
    const int g = text.trimmed().toInt(&ok, 10);
    if (!ok || g < 1 || g > 6)
        return std::nullopt;
    return g;
}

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
    if (!ok || n < 1 || n > most)
        return std::nullopt;
    return n;
}

std::optional<double> seconds(const QString &text)
{
    bool ok = false;
    const double s = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(s) || s <= 0.0 || s > 1e7)
        return std::nullopt;
    return s;
}

} // namespace vk7248cli_parse
