/*
 * Tests scans against a software trigger and turns a trigger to and from the text an engineer
 * types. fires() either compares the masked values of the chosen groups in one scan, or compares
 * one channel's bit between a scan and the one before it. neededGroups() reports the groups that
 * this test reads, so the caller can tell whether they are captured. parse() tries the edge form
 * first and passes any other text to the scan-condition parser, and text() writes a trigger back
 * in a form parse() accepts.
 */
#include "vk7248fp_trigger.h"

#include "vk7248fp_scanCondition.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstddef>

bool vk7248fp_trigger::fires(const uint8_t *previous, const uint8_t values[6]) const
{
    if (kind == Condition) {
        // A condition with no groups never fires, so an empty trigger does not match every scan.
        if (groupMask == 0)
            return false;
        // Only groups in groupMask are compared, and only in their mask bits; e.g. value 0x80 with
        // mask 0xF0 accepts 0x8A (0x8A & 0xF0 = 0x80) but not 0x9A (0x90).
        for (int g = 0; g < 6; ++g)
            if ((groupMask >> g) & 1 && (values[g] & mask[std::size_t(g)]) !=
                                            (value[std::size_t(g)] & mask[std::size_t(g)]))
                return false;
        return true;
    }
    // An edge needs two scans, and a group or channel out of range can match nothing.
    if (!previous || group < 0 || group > 5 || channel < 0 || channel > 7)
        return false;
    const bool before = (previous[group] >> channel) & 1;
    const bool now = (values[group] >> channel) & 1;
    if (before == now)
        return false;
    // The bit has changed: Rising fires when the new bit is 1, Falling when it is 0, and AnyEdge
    // fires either way.
    return edge == AnyEdge || (edge == Rising) == now;
}

int vk7248fp_trigger::neededGroups() const
{
    if (kind == Condition)
        return groupMask;
    // An edge needs only its own group; e.g. group 2 gives 0b100.
    return group >= 0 && group <= 5 ? 1 << group : 0;
}

bool vk7248fp_trigger::parse(const QString &text, vk7248fp_trigger *trigger, QString *error)
{
    // Trims the ends and collapses inner whitespace before either form is tried.
    const QString t = text.simplified();
    static const QRegularExpression edgeForm(
        QStringLiteral("^(rising|rise|falling|fall|edge|any|either)[\\s:=]+G([1-6])_CH([1-8])$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = edgeForm.match(t);
    if (m.hasMatch()) {
        vk7248fp_trigger e;
        e.kind = Edge;
        const QString way = m.captured(1).toLower();
        e.edge = way.startsWith(QLatin1String("ris"))   ? Rising
                 : way.startsWith(QLatin1String("fal")) ? Falling
                                                        : AnyEdge;
        // The pattern accepts only G1 to G6 and CH1 to CH8, so the zero-based group and channel
        // are always within range.
        e.group = m.captured(2).toInt() - 1;
        e.channel = m.captured(3).toInt() - 1;
        *trigger = e;
        return true;
    }
    vk7248fp_scanCondition condition;
    QString problem;
    // Empty text is refused before the condition parser sees it, and the message shows both
    // accepted forms.
    if (t.isEmpty() || !condition.parse(t, &problem)) {
        if (error)
            *error = t.isEmpty() ? QStringLiteral("the trigger is empty: a condition such as "
                                                  "G1=0x80/0xF0, or an edge such as rising G1_CH3")
                                 : problem;
        return false;
    }
    vk7248fp_trigger c;
    c.kind = Condition;
    c.groupMask = condition.groupMask();
    for (int g = 0; g < 6; ++g) {
        c.value[std::size_t(g)] = condition.value(g);
        c.mask[std::size_t(g)] = condition.mask(g);
    }
    *trigger = c;
    return true;
}

QString vk7248fp_trigger::text() const
{
    if (kind == Edge)
        return QStringLiteral("%1 G%2_CH%3")
            .arg(edge == Rising    ? QStringLiteral("rising")
                 : edge == Falling ? QStringLiteral("falling")
                                   : QStringLiteral("edge"))
            .arg(group + 1)
            .arg(channel + 1);
    QStringList terms;
    for (int g = 0; g < 6; ++g) {
        if (!((groupMask >> g) & 1))
            continue;
        QString term = QStringLiteral("G%1=0x%2")
                           .arg(g + 1)
                           .arg(value[std::size_t(g)], 2, 16, QLatin1Char('0'));
        // A mask of 0xFF is not written, so a whole-group term reads as G<g>=0x<value>.
        if (mask[std::size_t(g)] != 0xFF)
            term += QStringLiteral("/0x%1").arg(mask[std::size_t(g)], 2, 16, QLatin1Char('0'));
        // Upper-casing makes the hex digits capital, and the prefix is then lowered again; e.g.
        // "G1=0xab/0xf0" becomes "G1=0xAB/0xF0".
        terms << term.toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"));
    }
    return terms.join(QLatin1Char(' '));
}
