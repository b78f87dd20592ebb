/*
 * Reads a Value Change Dump into a loaded pattern by making two passes over the same buffer.
 * header() collects the $var declarations into signals, along with identifier chains, scopes,
 * comments, version and timescale, and it records where the changes begin. A first pass over the
 * body checks every change and time stamp and gathers the first and last time and the greatest
 * common divisor of the time steps. choosePeriod() then picks a scan period from a stated rate or
 * from that divisor. A second pass replays the changes into a six-byte running state and fills
 * each scan up to every new stamp, with progress and cancellation polled through tick() in both
 * passes.
 */
#include "vk7248fp_vcdReader.h"

#include "vk7248fp_exportMath.h"
#include "vk7248fp_fromFileMath.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace im = vk7248fp_importMath;

namespace vk7248fp_vcdReader {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Never more than a file "From File" takes: a token or comment of a capture
// file read whole may be larger than a string can hold.
QString text(std::string_view s)
{
    // The length is capped at im::maxFileBytes, so an oversized token or comment is cut instead of
    // overflowing the string.
    return QString::fromUtf8(s.data(), int(std::min<size_t>(s.size(), im::maxFileBytes)));
}

// A comment among the changes is looked at for the trigger only.
constexpr size_t triggerCommentChars = 4096;

// A $var of the file.
struct Var {
    int signal = -1; // index into the loaded signals; -1 for a kind not loaded
    int next = -1;   // the next variable of the same identifier
};

// Holds the state of one read; run() calls header(), body(false), choosePeriod() and body(true) in
// that order, and each one fills the fields that the next one reads.
class Reader
{
public:
    Reader(const char *data, int64_t size, vk7248fp_loadProgress *progress,
           const vk7248fp_loadedPattern::Limits &limits)
        : begin_(data), p_(begin_), end_(begin_ + std::max<int64_t>(size, 0)), progress_(progress),
          limits_(limits)
    {
        // -1 marks a one-character identifier that has no variable yet, and lookup() passes it on
        // as "none".
        firstVar_.fill(-1);
        // A byte order mark, as editors on some systems write one.
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF")
            p_ += 3;
    }

    bool run(vk7248fp_loadedPattern *pattern, QString *error);

private:
    bool next(std::string_view *token);
    bool collect(int64_t line, std::string_view command, std::string_view *inside);
    bool fail(int64_t line, const QString &message);
    bool tick();
    bool header();
    bool var(int64_t line);
    bool scope(int64_t line);
    void placesFromScopes();
    bool body(bool apply);
    bool time(std::string_view token);
    bool change(int64_t line, std::string_view value, std::string_view id, bool apply);
    int lookup(std::string_view id) const;
    void setSignal(int signal, std::string_view bits);
    void fill(int64_t upTo);
    void choosePeriod();

    const char *begin_;
    const char *p_;
    const char *end_;
    vk7248fp_loadProgress *progress_;
    vk7248fp_loadedPattern::Limits limits_;
    // line_ counts the newlines passed so far; tokenLine_ is the line of the last token, and
    // messages use it because line_ may already have moved past that token.
    int64_t line_ = 1;
    int64_t tokenLine_ = 1;
    // Counts calls to tick(), so that progress and cancellation are looked at only once every
    // 65536 calls.
    unsigned ticks_ = 0;
    // Set during the second body pass; tick() then counts the whole first pass as already done.
    bool applying_ = false;
    QString error_;

    // Header
    std::vector<im::Signal> signals_;
    // Sums the widths of every loaded kind, even past 48 bits, so the refusal message can give the
    // full size.
    int64_t signalBits_ = 0;
    int64_t signalCount_ = 0;
    int skipped_ = 0;
    std::vector<Var> vars_;
    // Indexed by the identifier's one ASCII character, which avoids a hash lookup for short
    // identifiers; each entry heads a chain through Var::next.
    std::array<int, 128> firstVar_; // one-character identifiers
    // The keys are views into the read buffer and stay valid only while that buffer lives.
    std::unordered_map<std::string_view, int> firstVarOf_;
    // The scope each loaded signal was declared in (-1: none), and the
    // group each scope's name gives (0: none).
    std::vector<int> signalScope_;
    std::vector<int> scopeGroup_;
    std::vector<int> openScopes_;
    QString comments_;
    QString version_;
    std::optional<im::Timescale> timescale_;
    // Set once $enddefinitions is closed; both body passes restart reading here.
    const char *bodyStart_ = nullptr;
    int64_t bodyLine_ = 1;
    std::optional<int64_t> trigger_;

    // First pass over the changes
    bool timed_ = false;
    uint64_t t0_ = 0;
    // gcd_ is taken over the offsets from t0_; it stays 0 when there are no two distinct stamps.
    uint64_t tLast_ = 0;
    uint64_t gcd_ = 0;
    // Whether a change followed the latest stamp, which makes that last stamp a scan of its own.
    bool lastHasChanges_ = false;
    bool anyChange_ = false;
    bool unknownValues_ = false;

    // Second pass
    bool byRate_ = false;
    double period_ = 1; // by rate: timescale units a scan
    uint64_t step_ = 1; // else: the greatest common divisor
    im::Placement placement_;
    vk7248fp_loadedPattern result_;
    // Current bits of the six groups: channel c is bit c % 8 of byte c / 8.
    std::array<uint8_t, 6> state_{};
    // The first scan not yet filled.
    int64_t nextScan_ = 0;
};

bool Reader::fail(int64_t line, const QString &message)
{
    // A line of 0 gives a message without a line prefix, as used for cancellation and whole-file
    // errors.
    error_ = line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(message) : message;
    return false;
}

bool Reader::next(std::string_view *token)
{
    while (p_ < end_ && isSpace(*p_)) {
        // Newlines are counted while skipping, so each token knows its line.
        if (*p_ == '\n')
            ++line_;
        ++p_;
    }
    if (p_ == end_)
        return false;
    const char *start = p_;
    while (p_ < end_ && !isSpace(*p_))
        ++p_;
    *token = std::string_view(start, size_t(p_ - start));
    tokenLine_ = line_;
    return true;
}

// The text between a command and its $end.
bool Reader::collect(int64_t line, std::string_view command, std::string_view *inside)
{
    // inside runs from just after the command up to the start of $end, including any leading
    // whitespace.
    const char *start = p_;
    std::string_view token;
    while (next(&token)) {
        if (token == "$end") {
            if (inside)
                *inside = std::string_view(start, size_t(token.data() - start));
            return true;
        }
        if (!tick())
            return false;
    }
    return fail(line, QStringLiteral("%1 has no $end.").arg(text(command)));
}

bool Reader::tick()
{
    // Only one call in 65536 looks at the flags; e.g. the 65536th and the 131072nd.
    if (!progress_ || (++ticks_ & 0xFFFF) != 0)
        return true;
    if (progress_->cancel.load(std::memory_order_relaxed))
        return fail(0, QStringLiteral("Loading was cancelled."));
    const int64_t size = std::max<int64_t>(end_ - begin_, 1);
    // The first pass maps onto 0 to 500 permille and the second onto 500 to 1000; e.g. halfway
    // through the second pass gives (size + size/2) * 500 / size = 750.
    const int64_t done = (applying_ ? size : 0) + (p_ - begin_);
    progress_->permille.store(int(done * 500 / size), std::memory_order_relaxed);
    return true;
}

bool Reader::header()
{
    std::string_view token;
    while (next(&token)) {
        const int64_t line = tokenLine_;
        if (!tick())
            return false;
        std::string_view inside;
        if (token == "$enddefinitions") {
            if (!collect(line, token, nullptr))
                return false;
            // The $end of $enddefinitions has already been consumed, so the body starts after it.
            bodyStart_ = p_;
            bodyLine_ = line_;
            return true;
        } else if (token == "$var") {
            if (!var(line))
                return false;
        } else if (token == "$scope") {
            if (!scope(line))
                return false;
        } else if (token == "$upscope") {
            if (!collect(line, token, nullptr))
                return false;
            // An $upscope with no open scope is ignored.
            if (!openScopes_.empty())
                openScopes_.pop_back();
        } else if (token == "$timescale") {
            if (!collect(line, token, &inside))
                return false;
            timescale_ = im::parseTimescale(text(inside));
            if (!timescale_)
                return fail(
                    line,
                    QStringLiteral("\"%1\" is not a timescale.").arg(text(inside).simplified()));
        } else if (token == "$comment") {
            if (!collect(line, token, &inside))
                return false;
            // A file read whole may hold more comment than a string can.
            const size_t room = size_t(std::max<int64_t>(im::maxFileBytes - comments_.size(), 0));
            comments_ += text(inside.substr(0, room)) + QLatin1Char('\n');
        } else if (token == "$version") {
            if (!collect(line, token, &inside))
                return false;
            version_ = text(inside).trimmed();
        } else if (token[0] == '$') {
            // $date and whatever else a writer adds
            if (!collect(line, token, nullptr))
                return false;
        } else {
            return fail(line, QStringLiteral("\"%1\" stands outside a declaration.")
                                  .arg(text(token.substr(0, 40))));
        }
    }
    return fail(line_, QStringLiteral("The file ends before $enddefinitions."));
}

bool Reader::var(int64_t line)
{
    // type, width, identifier, name and maybe a bit range; more is ignored
    std::array<std::string_view, 6> parts;
    size_t count = 0;
    std::string_view token;
    while (true) {
        if (!next(&token))
            return fail(line, QStringLiteral("$var has no $end."));
        if (token == "$end")
            break;
        // An identifier may start with "$"; a declaration may not stand inside.
        if (token == "$var" || token == "$scope" || token == "$upscope" ||
            token == "$enddefinitions")
            return fail(line, QStringLiteral("$var has no $end."));
        if (!tick())
            return false;
        if (count < parts.size())
            parts[count++] = token;
    }
    if (count < 4)
        return fail(line, QStringLiteral("$var needs a kind, a width, an identifier and a name."));
    const std::optional<uint64_t> width =
        im::parseUnsigned(parts[1].data(), parts[1].data() + parts[1].size());
    if (!width || *width == 0)
        return fail(line,
                    QStringLiteral("\"%1\" is not a width.").arg(text(parts[1].substr(0, 20))));
    // A bit range is joined to the name without a space; e.g. "data" and "[7:0]" give "data[7:0]".
    QString name = text(parts[3]);
    for (size_t i = 4; i < count; ++i)
        name += text(parts[i]);
    const std::string_view kind = parts[0];
    Var v;
    // These kinds are counted and skipped; their identifier still joins the chain with signal -1,
    // so their changes pass the first pass and set nothing.
    if (kind == "real" || kind == "realtime" || kind == "event" || kind == "string") {
        ++skipped_;
    } else {
        // A single variable wider than the card is refused at once, before any bits are summed.
        if (*width > uint64_t(im::channelCount))
            return fail(
                line,
                QStringLiteral("%1 has %2 bits; the card has 48 channels.").arg(name).arg(*width));
        ++signalCount_;
        signalBits_ += int64_t(*width);
        // Past 48 bits the file is refused; only the count still matters.
        if (signalBits_ <= im::channelCount) {
            v.signal = int(signals_.size());
            signals_.push_back({name, int(*width)});
            signalScope_.push_back(openScopes_.empty() ? -1 : openScopes_.back());
        }
    }
    // A file past 48 bits is refused; its identifiers no longer matter.
    if (signalBits_ > im::channelCount)
        return true;
    const std::string_view id = parts[2];
    const int index = int(vars_.size());
    // Variables that share an identifier form one chain, with the newest first; change() applies a
    // value to every variable in it.
    if (id.size() == 1 && static_cast<unsigned char>(id[0]) < firstVar_.size()) {
        v.next = firstVar_[size_t(id[0])];
        firstVar_[size_t(id[0])] = index;
    } else {
        auto it = firstVarOf_.find(id);
        v.next = it == firstVarOf_.end() ? -1 : it->second;
        firstVarOf_[id] = index;
    }
    vars_.push_back(v);
    return true;
}

bool Reader::scope(int64_t line)
{
    std::string_view inside;
    if (!collect(line, "$scope", &inside))
        return false;
    // "module G3": the last word names the scope.
    QString name = text(inside).simplified();
    // lastIndexOf gives -1 when there is no space, so mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char(' ')) + 1);
    // Variables declared from now on record this scope's index; a name that gives no group stores
    // 0.
    openScopes_.push_back(int(scopeGroup_.size()));
    scopeGroup_.push_back(im::groupOfName(name).value_or(0));
    return true;
}

// A scope named G<g> that holds eight 1-bit signals and nothing else is
// group g, its signals channels 1 to 8 in order, whatever they are named:
// this panel's files name channels freely but keep them in their groups.
void Reader::placesFromScopes()
{
    // Signal indices gathered by scope, in declaration order, so k below is the declaration
    // position.
    std::vector<std::vector<size_t>> members(scopeGroup_.size());
    for (size_t i = 0; i < signals_.size(); ++i)
        if (signalScope_[i] >= 0)
            members[size_t(signalScope_[i])].push_back(i);
    for (size_t sc = 0; sc < members.size(); ++sc) {
        const std::vector<size_t> &m = members[sc];
        if (scopeGroup_[sc] == 0 || m.size() != 8 ||
            !std::all_of(m.begin(), m.end(), [this](size_t i) { return signals_[i].width == 1; }))
            continue;
        for (size_t k = 0; k < m.size(); ++k)
            signals_[m[k]].place = (scopeGroup_[sc] - 1) * 8 + int(k);
    }
}

int Reader::lookup(std::string_view id) const
{
    if (id.size() == 1 && static_cast<unsigned char>(id[0]) < firstVar_.size())
        return firstVar_[size_t(id[0])];
    const auto it = firstVarOf_.find(id);
    return it == firstVarOf_.end() ? -1 : it->second;
}

// `bits`: the value as written, most significant bit first.
void Reader::setSignal(int signal, std::string_view bits)
{
    // The card channels of the signal's bits, least significant first.
    const std::vector<int> &channels = placement_.channels[size_t(signal)];
    const size_t n = bits.size();
    for (size_t b = 0; b < channels.size(); ++b) {
        const int c = channels[b];
        const uint8_t mask = uint8_t(1u << (c % 8));
        // Bit b is read from the right end of the value; missing high bits, and x or z, clear the
        // channel. E.g. "101" on a 4-bit signal sets bits 0 and 2 and clears bits 1 and 3.
        if (b < n && bits[n - 1 - b] == '1')
            state_[size_t(c / 8)] |= mask;
        else
            state_[size_t(c / 8)] &= uint8_t(~mask);
    }
}

bool Reader::change(int64_t line, std::string_view value, std::string_view id, bool apply)
{
    const int first = lookup(id);
    // The first pass has already checked the identifier and the value, so the second pass sets
    // every variable of the chain without checks.
    if (apply) {
        for (int v = first; v >= 0; v = vars_[size_t(v)].next)
            if (vars_[size_t(v)].signal >= 0)
                setSignal(vars_[size_t(v)].signal, value);
        return true;
    }
    if (first < 0)
        return fail(
            line,
            QStringLiteral("No signal has the identifier \"%1\".").arg(text(id.substr(0, 40))));
    // x and z are accepted and noted, and any other character is refused.
    for (char c : value) {
        if (c == 'x' || c == 'X' || c == 'z' || c == 'Z')
            unknownValues_ = true;
        else if (c != '0' && c != '1')
            return fail(line,
                        QStringLiteral("\"%1\" is not a value.").arg(text(value.substr(0, 70))));
    }
    anyChange_ = true;
    lastHasChanges_ = true;
    return true;
}

void Reader::fill(int64_t upTo)
{
    // Clamped to the scans kept; scans from nextScan_ up to upTo take the state from before the
    // changes at this stamp.
    upTo = std::min<int64_t>(upTo, result_.scans);
    if (upTo <= nextScan_)
        return;
    result_.fill(nextScan_, upTo, state_);
    nextScan_ = upTo;
}

// False only in the first pass, on a bad time.
bool Reader::time(std::string_view token)
{
    // The token includes '#', so parsing starts after it.
    const std::optional<uint64_t> t =
        im::parseUnsigned(token.data() + 1, token.data() + token.size());
    if (!applying_) {
        // A time made only of digits that does not parse has overflowed; anything else is
        // malformed.
        if (!t)
            return fail(
                tokenLine_,
                token.size() > 1 && std::all_of(token.begin() + 1, token.end(),
                                                [](char c) { return c >= '0' && c <= '9'; })
                    ? QStringLiteral("The time %1 is too large.").arg(text(token.substr(1, 40)))
                    : QStringLiteral("\"%1\" is not a time.").arg(text(token.substr(0, 40))));
        if (!timed_) {
            timed_ = true;
            t0_ = *t;
        } else if (*t < tLast_) {
            return fail(tokenLine_,
                        QStringLiteral("The time %1 is earlier than the time %2 before it.")
                            .arg(*t)
                            .arg(tLast_));
        }
        tLast_ = *t;
        // E.g. stamps 100, 150 and 250 give offsets 0, 50 and 150, and a gcd of 50.
        gcd_ = std::gcd(gcd_, *t - t0_);
        lastHasChanges_ = false;
        return true;
    }
    // The first pass has already checked every stamp, so *t holds a value here.
    const uint64_t since = *t - t0_;
    int64_t scan = 0;
    if (byRate_) {
        const double q = double(since) / period_;
        // Rounds to the nearest scan; e.g. a period of 2.5 units and since = 10 gives scan 4. The
        // 9e18 bound keeps the result under INT64_MAX.
        scan = q >= 9e18 ? INT64_MAX : std::llround(q);
    } else {
        scan = int64_t(std::min<uint64_t>(since / step_, INT64_MAX));
    }
    fill(scan);
    return true;
}

bool Reader::body(bool apply)
{
    applying_ = apply;
    p_ = bodyStart_;
    line_ = bodyLine_;
    std::string_view token;
    while (next(&token)) {
        const int64_t line = tokenLine_;
        if (!tick())
            return false;
        switch (token[0]) {
        case '#':
            if (!time(token))
                return false;
            // Once every kept scan is filled, the rest of the file is not read.
            if (apply && nextScan_ >= result_.scans)
                return true;
            break;
        case '0':
        case '1':
        case 'x':
        case 'X':
        case 'z':
        case 'Z':
            // A one-character scalar change names no identifier.
            if (token.size() < 2)
                return fail(line, QStringLiteral("\"%1\" names no signal.").arg(text(token)));
            if (!change(line, token.substr(0, 1), token.substr(1), apply))
                return false;
            break;
        case 'b':
        case 'B':
        case 'r':
        case 'R': {
            std::string_view id;
            if (!next(&id))
                return fail(
                    line, QStringLiteral("\"%1\" names no signal.").arg(text(token.substr(0, 40))));
            // A real value is read only for its identifier, which the first pass requires to
            // exist; the value itself is dropped.
            if (token[0] == 'r' || token[0] == 'R') {
                if (!apply && lookup(id) < 0)
                    return fail(line, QStringLiteral("No signal has the identifier \"%1\".")
                                          .arg(text(id.substr(0, 40))));
                break;
            }
            if (token.size() < 2)
                return fail(line, QStringLiteral("\"b\" has no value."));
            if (!change(line, token.substr(1), id, apply))
                return false;
            break;
        }
        case '$': {
            // These dump keywords only bracket ordinary changes, so they and any lone $end are
            // passed over.
            if (token == "$dumpvars" || token == "$dumpall" || token == "$dumpon" ||
                token == "$dumpoff" || token == "$end")
                break;
            std::string_view inside;
            if (!collect(line, token, &inside))
                return false;
            // A recording names its trigger scan in a comment after its scans.
            if (!apply && token == "$comment")
                if (const auto t = im::statedTrigger(text(inside.substr(0, triggerCommentChars))))
                    trigger_ = t;
            break;
        }
        default:
            return fail(
                line,
                QStringLiteral("\"%1\" is not a value change.").arg(text(token.substr(0, 40))));
        }
    }
    return true;
}

void Reader::choosePeriod()
{
    const std::optional<double> rate = im::statedRate(comments_);
    // The file counts as one of this panel's own only when it has a "Clock: " line together with
    // either a stated rate or one scan per microsecond.
    const bool ownFile = comments_.contains(QLatin1String("Clock: ")) &&
                         (rate || im::statesOneScanPerMicrosecond(comments_));
    result_.scanRateHz = rate;
    result_.format = ownFile ? QStringLiteral("VCD (this panel)")
                     : version_.startsWith(QLatin1String("libsigrok"))
                         ? QStringLiteral("VCD (sigrok)")
                         : QStringLiteral("VCD");
    if (timescale_) {
        std::optional<double> period;
        // For an external clock there is one scan per microsecond; e.g. a 1 ns timescale gives a
        // period of 1e-6 / 1e-9 = 1000 units.
        if (ownFile && im::statesOneScanPerMicrosecond(comments_))
            period = 1e-6 / im::seconds(*timescale_);
        else if (rate)
            period = im::periodUnits(*rate, *timescale_);
        // A period that is not finite or not positive falls back to the divisor.
        if (period && std::isfinite(*period) && *period > 0) {
            byRate_ = true;
            period_ = *period;
            return;
        }
    }
    // A gcd of 0, from no two distinct stamps, gives a step of 1.
    step_ = std::max<uint64_t>(gcd_, 1);
    QString every = QString::number(step_);
    if (!timescale_) {
        every += QStringLiteral(" time units");
    } else {
        every += QStringLiteral(" x ") +
                 vk7248fp_exportMath::timescaleText(timescale_->multiplier, timescale_->exponent);
        // The file's own timing: its step is the scan period (when it has
        // one, two time stamps apart at least).
        const double stepRate = 1.0 / (double(step_) * im::seconds(*timescale_));
        if (gcd_ > 0 && std::isfinite(stepRate) && stepRate > 0) {
            result_.scanRateHz = stepRate;
            every += QStringLiteral(" (%1)").arg(vk7248fp_fromFileMath::rateWords(stepRate));
        }
    }
    result_.notes << QStringLiteral("One scan every %1: the greatest common divisor of the "
                                    "file's time steps.")
                         .arg(every);
}

bool Reader::run(vk7248fp_loadedPattern *pattern, QString *error)
{
    // Copies error_ out only when the read fails.
    const auto done = [&](bool ok) {
        if (!ok && error)
            *error = error_;
        return ok;
    };
    if (!header())
        return done(false);
    trigger_ = im::statedTrigger(comments_);
    // Refused only after the whole header is read, so the message counts every signal.
    if (signalBits_ > im::channelCount)
        return done(fail(0, im::tooManySignals(signalCount_, signalBits_)));
    // Places from scopes are set before placeSignals() receives the signals.
    placesFromScopes();
    if (!im::placeSignals(signals_, &placement_, &error_))
        return done(false);
    if (!body(false))
        return done(false);
    choosePeriod();

    // The time stamps' span in scans; a last stamp with changes is a scan itself.
    const uint64_t span = tLast_ - t0_;
    uint64_t total = span / step_;
    if (byRate_) {
        const double q = double(span) / period_;
        // The 1.8e19 bound keeps the cast below UINT64_MAX.
        total = q >= 1.8e19 ? UINT64_MAX : uint64_t(q + 0.5);
    }
    // A file with changes but no stamps holds one scan.
    if ((lastHasChanges_ || !timed_) && total < UINT64_MAX)
        total += 1;
    if (!anyChange_)
        return done(fail(0, QStringLiteral("The file holds no scans.")));
    // An end within the first scan period still leaves the values of scan 0.
    total = std::max<uint64_t>(total, 1);

    result_.fileScans = int64_t(std::min<uint64_t>(total, INT64_MAX));
    // At least one scan is kept even if the limit is 0 or negative.
    result_.scans = int(std::min<uint64_t>(total, uint64_t(std::max(limits_.scans, 1))));
    result_.triggerScan = trigger_;
    if (total > uint64_t(result_.scans))
        result_.notes << QStringLiteral("The file holds %1 scans; only the first %2 were read.")
                             .arg(qulonglong(total))
                             .arg(result_.scans);
    if (unknownValues_)
        result_.notes << QStringLiteral("Values x and z were read as 0.");
    if (skipped_ > 0)
        result_.notes
            << QStringLiteral("%1 real, event or string variables were skipped.").arg(skipped_);
    result_.notes << placement_.notes;
    result_.groupMask = placement_.groupMask;
    result_.mapping = placement_.mapping;
    for (size_t i = 0; i < signals_.size(); ++i) {
        vk7248fp_loadedPattern::PlacedSignal placed{signals_[i].name, placement_.channels[i], {}};
        for (int b = 0; b < signals_[i].width; ++b)
            placed.bitNames << im::bitName(signals_[i].name, signals_[i].width, b);
        im::nameChannels(placed.bitNames, placed.channels, &result_.channelNames);
        result_.placedSignals.push_back(std::move(placed));
    }
    // Called before the second pass, which writes the scans through fill().
    result_.makeRoom(limits_.layout);

    if (!body(true))
        return done(false);
    // Scans after the last stamp keep the final state.
    fill(result_.scans);
    if (progress_)
        progress_->permille.store(1000, std::memory_order_relaxed);
    *pattern = std::move(result_);
    return done(true);
}

} // namespace

bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress)
{
    // Default limits.
    return read(data.constData(), data.size(), pattern, error, progress, {});
}

bool read(const char *data, int64_t size, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress, const vk7248fp_loadedPattern::Limits &limits)
{
    // Reader keeps views into data, so data must stay alive until run() returns.
    Reader reader(data, size, progress, limits);
    return reader.run(pattern, error);
}

} // namespace vk7248fp_vcdReader
