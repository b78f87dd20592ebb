/*
 * Turns typed conditions into a value and a mask for each of six groups, writes them back in one
 * fixed hex form, and tests scans against them. parse walks the text with a single cursor, checks
 * each term, merges terms on the same group, and stores the result only when the whole text is
 * good. next and previous map each group the condition looks at to its word place in the view
 * through termsIn. They then step one word per scan using the term with the most mask bits, and
 * check the other terms only on scans that pass it. A group the view lacks empties the term list,
 * so both searches give -1; missingGroups names such groups.
 */
#include "vk7248fp_scanCondition.h"

#include <QStringList>

#include <algorithm>
#include <bitset>
#include <vector>

namespace {

// One group's test, moved to the word index `place` that the group has in each scan of the view: a
// scan meets it when (word & mask) == value.
struct Term {
    int place;
    unsigned value;
    unsigned mask;
};

// Blanks, ',' and '&' split terms; "&&" is just two separators in a row, and the word "and" is
// handled in parse.
bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('&');
}

// A number as typed: 0x hex, 0b binary, else decimal; -1 when it is none.
int number(const QString &text)
{
    bool ok = false;
    int value = -1;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0b"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 2);
    else
        value = text.toInt(&ok, 10);
    // toInt takes signs and blanks that are no part of a typed value.
    for (QChar c : text) {
        if (!c.isLetterOrNumber())
            ok = false;
    }
    // A value that parses but is negative also gives -1, so callers need only test for a value
    // below 0.
    return ok && value >= 0 ? value : -1;
}

// Reads a value at `pos`: the letters and digits there. Empty when none.
QString valueAt(const QString &text, int &pos)
{
    // Only ' ' is skipped, not other blanks; the value then runs to the first character that is
    // neither a letter nor a digit, so "0x3F/0xF0" stops at '/'.
    while (pos < text.size() && text[pos] == QLatin1Char(' '))
        ++pos;
    const int start = pos;
    while (pos < text.size() && text[pos].isLetterOrNumber())
        ++pos;
    return text.mid(start, pos - start);
}

// Returns empty as soon as one of the condition's groups has no place in the view, so the searches
// find nothing rather than test part of the condition.
std::vector<Term> termsIn(const vk7248fp_scanCondition &condition, const vk7248fp_scanView &view)
{
    std::vector<Term> terms;
    for (int g = 0; g < 6; ++g) {
        if (!((condition.groupMask() >> g) & 1))
            continue;
        const int place = view.placeOf(g);
        if (place < 0)
            return {};
        terms.push_back({place, condition.value(g), condition.mask(g)});
    }
    return terms;
}

// The term with the most mask bits wins; on a tie the earlier group stays, since only a strictly
// higher count replaces it. Example: G1=0x3F (mask 0xFF, 8 bits) leads over G2_CH3=1 (1 bit).
Term leadingTerm(const std::vector<Term> &terms)
{
    Term lead = terms.front();
    for (const Term &t : terms) {
        if (std::bitset<8>(t.mask).count() > std::bitset<8>(lead.mask).count())
            lead = t;
    }
    return lead;
}

// `scan` points at the scan's first word; each term reads its group's word at its own place.
bool meets(const uint16_t *scan, const std::vector<Term> &terms)
{
    for (const Term &t : terms) {
        if ((scan[t.place] & t.mask) != t.value)
            return false;
    }
    return true;
}

} // namespace

bool vk7248fp_scanCondition::parse(const QString &text, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Results build in these locals and are stored only at the end, so any failure leaves the held
    // condition as it was.
    int groups = 0;
    std::array<uint8_t, 6> values{}, masks{};
    int pos = 0;
    const int size = text.size();
    for (;;) {
        // Separators, including the word "and".
        for (;;) {
            while (pos < size && isSeparator(text[pos]))
                ++pos;
            // "and" counts only when a separator or the end follows it, case-insensitively;
            // otherwise the text is left for the term check.
            if (text.midRef(pos, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 &&
                (pos + 3 == size || isSeparator(text[pos + 3]))) {
                pos += 3;
                continue;
            }
            break;
        }
        if (pos >= size)
            break;
        const int start = pos;
        int end = pos;
        // `end` marks the term up to the next separator and is used only to quote the word in
        // messages; `pos` does the parsing.
        while (end < size && !isSeparator(text[end]))
            ++end;
        // A term may have blanks around "=" and "/": it ends where the
        // next term or separator word begins.
        QString word = text.mid(start, end - start);
        // Quotes the text from the term's start up to wherever `pos` has reached when the message
        // is built.
        const auto termText = [&] { return text.mid(start, pos - start).trimmed(); };

        if (pos >= size || text[pos].toUpper() != QLatin1Char('G'))
            return fail(QStringLiteral("\"%1\" is not a term: type one such as G1=0x3F, "
                                       "G1=0x30/0xF0 or G2_CH3=1.")
                            .arg(word));
        ++pos;
        const int groupDigit = pos < size && text[pos].isDigit() ? text[pos].digitValue() : -1;
        if (groupDigit < 0)
            return fail(QStringLiteral("\"%1\" is not a term: a group is G1 to G6.").arg(word));
        ++pos;
        // Rejects G0, G7 to G9, and numbers of more than one digit such as G12.
        if (groupDigit < 1 || groupDigit > 6 || (pos < size && text[pos].isDigit()))
            return fail(QStringLiteral("\"%1\": there is no such group; the groups are G1 to G6.")
                            .arg(word));
        const int group = groupDigit - 1;
        int channel = -1;
        if (text.midRef(pos, 3).compare(QLatin1String("_CH"), Qt::CaseInsensitive) == 0) {
            pos += 3;
            channel = pos < size && text[pos].isDigit() ? text[pos].digitValue() : -1;
            if (channel >= 0)
                ++pos;
            // A missing digit leaves channel at -1 and fails here too, as do CH0, CH9 and CH10.
            if (channel < 1 || channel > 8 || (pos < size && text[pos].isDigit()))
                return fail(
                    QStringLiteral("\"%1\": there is no such channel; a group's channels are "
                                   "CH1 to CH8.")
                        .arg(word));
        }
        while (pos < size && text[pos] == QLatin1Char(' '))
            ++pos;
        if (pos >= size || text[pos] != QLatin1Char('='))
            return fail(
                QStringLiteral("\"%1\": a \"=\" and a value must follow it.").arg(termText()));
        ++pos;
        if (pos < size && text[pos] == QLatin1Char('='))
            ++pos; // "==" as in C
        const QString valueText = valueAt(text, pos);
        const int value = number(valueText);
        if (valueText.isEmpty())
            return fail(QStringLiteral("\"%1\": a value must follow \"=\".").arg(termText()));
        if (value < 0)
            return fail(QStringLiteral("\"%1\": \"%2\" is not a number (0x3F, 0b00111111 and 63 "
                                       "are).")
                            .arg(termText(), valueText));
        int mask = 0xFF;
        int v = value;
        if (channel > 0) {
            if (value > 1)
                return fail(QStringLiteral("\"%1\": a channel is 0 or 1.").arg(termText()));
            // A channel term becomes a one-bit mask: G2_CH3=1 gives mask 0x04 and value 0x04, and
            // G2_CH3=0 gives mask 0x04 and value 0.
            mask = 1 << (channel - 1);
            v = value << (channel - 1);
        } else {
            if (value > 255)
                return fail(QStringLiteral("\"%1\": a group's value is at most 255 (0xFF).")
                                .arg(termText()));
            int after = pos;
            while (after < size && text[after] == QLatin1Char(' '))
                ++after;
            // Blanks may stand before "/" and, through valueAt, after it.
            if (after < size && text[after] == QLatin1Char('/')) {
                pos = after + 1;
                const QString maskText = valueAt(text, pos);
                mask = number(maskText);
                if (maskText.isEmpty())
                    return fail(
                        QStringLiteral("\"%1\": a mask must follow \"/\".").arg(termText()));
                if (mask < 0)
                    return fail(QStringLiteral("\"%1\": \"%2\" is not a number.")
                                    .arg(termText(), maskText));
                if (mask > 255)
                    return fail(
                        QStringLiteral("\"%1\": a mask is at most 255 (0xFF).").arg(termText()));
                if (mask == 0)
                    return fail(
                        QStringLiteral("\"%1\": a mask of 0 looks at no channel.").arg(termText()));
                // Every 1 in the value must lie inside the mask, or no word could match: 0x31/0xF0
                // fails on bit 0.
                if (value & ~mask)
                    return fail(QStringLiteral("\"%1\": the value has channels at 1 that the "
                                               "mask leaves out.")
                                    .arg(termText()));
            }
        }
        // The term must end at a separator or at the end of the text, so a trailing ';' or similar
        // is rejected.
        if (pos < size && !isSeparator(text[pos]))
            return fail(QStringLiteral("\"%1\" is not a term: type one such as G1=0x3F, "
                                       "G1=0x30/0xF0 or G2_CH3=1.")
                            .arg(text.mid(start, end - start)));
        const auto g = size_t(group);
        if ((groups >> group) & 1) {
            // Terms on one group clash only where both masks cover a bit with different values.
            // Example: G1=0x30/0xF0 then G1_CH5=0 gives (0x30 ^ 0) & 0xF0 & 0x10 = 0x10, a clash;
            // G1_CH1=1 instead merges to value 0x31, mask 0xF1.
            if ((values[g] ^ unsigned(v)) & masks[g] & unsigned(mask))
                return fail(QStringLiteral("\"%1\" contradicts an earlier term on group %2: no "
                                           "scan can meet both.")
                                .arg(termText())
                                .arg(group + 1));
            values[g] = uint8_t((values[g] & masks[g]) | (unsigned(v) & unsigned(mask)));
            masks[g] = uint8_t(masks[g] | mask);
        } else {
            values[g] = uint8_t(v);
            masks[g] = uint8_t(mask);
            groups |= 1 << group;
        }
    }
    // Text that is empty, or holds only separators and "and", ends here.
    if (groups == 0)
        return fail(QStringLiteral("Type a condition such as G1=0x3F, G1=0x30/0xF0 or G2_CH3=1."));
    m_groups = groups;
    m_value = values;
    m_mask = masks;
    return true;
}

QString vk7248fp_scanCondition::text() const
{
    QStringList terms;
    for (int g = 0; g < 6; ++g) {
        if (!((m_groups >> g) & 1))
            continue;
        const auto hex = [](unsigned v) {
            return QStringLiteral("0x") +
                   QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        };
        // Each value prints as two uppercase hex digits, and a mask of 0xFF is left out. A channel
        // term therefore comes back as its group's value and mask: G2_CH3=1 as G2=0x04/0x04, which
        // parse reads to the same condition.
        QString term = QStringLiteral("G%1=").arg(g + 1) + hex(m_value[size_t(g)]);
        if (m_mask[size_t(g)] != 0xFF)
            term += QLatin1Char('/') + hex(m_mask[size_t(g)]);
        terms << term;
    }
    return terms.join(QLatin1Char(' '));
}

bool vk7248fp_scanCondition::matches(const uint8_t values[6]) const
{
    for (size_t g = 0; g < 6; ++g) {
        if ((m_groups >> g) & 1 && (values[g] & m_mask[g]) != m_value[g])
            return false;
    }
    // An empty condition tests nothing and matches no values.
    return m_groups != 0;
}

int vk7248fp_scanCondition::next(const vk7248fp_scanView &view, int from) const
{
    const std::vector<Term> terms = termsIn(*this, view);
    const int64_t scans = view.usableScans();
    // The search starts after `from`; any negative `from` starts at scan 0.
    int64_t s = std::max<int64_t>(int64_t(from) + 1, 0);
    if (terms.empty() || s >= scans)
        return -1;
    // One term leads through the words: the one that looks at the most
    // channels, which most scans fail; only a scan that meets it is
    // looked at whole.
    const Term lead = leadingTerm(terms);
    const int stride = view.stride;
    // `word` walks the lead term's word one stride per scan; `word - lead.place` is the scan's
    // first word, which meets needs.
    const uint16_t *word = view.words + s * stride + lead.place;
    for (; s < scans; ++s, word += stride) {
        if ((*word & lead.mask) == lead.value && meets(word - lead.place, terms))
            return int(s);
    }
    return -1;
}

int vk7248fp_scanCondition::previous(const vk7248fp_scanView &view, int from) const
{
    const std::vector<Term> terms = termsIn(*this, view);
    const int64_t scans = view.usableScans();
    // The search starts before `from`, cut to the last usable scan, so a `from` past the end
    // searches from there.
    int64_t s = std::min<int64_t>(int64_t(from) - 1, scans - 1);
    if (terms.empty() || s < 0)
        return -1;
    const Term lead = leadingTerm(terms);
    const int stride = view.stride;
    const uint16_t *word = view.words + s * stride + lead.place;
    for (; s >= 0; --s, word -= stride) {
        if ((*word & lead.mask) == lead.value && meets(word - lead.place, terms))
            return int(s);
        if (s == 0)
            break; // no pointer before the words
    }
    return -1;
}

QString vk7248fp_scanCondition::missingGroups(const vk7248fp_scanView &view) const
{
    QStringList missing;
    for (int g = 0; g < 6; ++g) {
        // Missing groups are listed in order from G1 to G6.
        if ((m_groups >> g) & 1 && view.placeOf(g) < 0)
            missing << QStringLiteral("G%1").arg(g + 1);
    }
    return missing.join(QLatin1Char(' '));
}
