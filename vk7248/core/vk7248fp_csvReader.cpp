#include "vk7248fp_csvReader.h"

#include "vk7248fp_exportMath.h"
#include "vk7248fp_fromFileMath.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>

namespace im = vk7248fp_importMath;

namespace vk7248fp_csvReader {

namespace {

// Past this much the comments cannot be the few lines that describe a file.
constexpr int maxCommentChars = 65536;
// Values are kept up to here, so that any text of digits stays a number.
constexpr unsigned wide = 0x10000;
// A first line of more fields is no table of channels (and a file read whole
// could hold billions of them).
constexpr int64_t maxColumns = 65536;
// A comment among the rows is looked at for the trigger only.
constexpr size_t triggerCommentChars = 4096;

// Times as whole numbers of a power of ten: 18 digits of a number, scaled.
using Wide = __int128;

Wide greatestCommonDivisor(Wide a, Wide b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The time sigrok-cli's CSV adds up for each sample at `rate`, in the unit
// its time column is in: 1000^i units a second for the smallest i that
// reaches the rate, divided by the rate and cut to a whole number.
std::optional<double> sigrokSamplePeriod(double rate)
{
    if (!(rate >= 1) || rate > 1e18)
        return std::nullopt;
    const auto samplerate = uint64_t(std::llround(rate));
    uint64_t perSecond = 1;
    while (perSecond < samplerate)
        perSecond *= 1000;
    const uint64_t period = perSecond / samplerate;
    if (period == 0)
        return std::nullopt;
    return double(period);
}

QString unitWords(double unit)
{
    if (unit == 1e-3)
        return QStringLiteral("milliseconds");
    if (unit == 1e-6)
        return QStringLiteral("microseconds");
    if (unit == 1e-9)
        return QStringLiteral("nanoseconds");
    if (unit == 1e-12)
        return QStringLiteral("picoseconds");
    return QStringLiteral("seconds");
}

// Never more than a file "From File" takes: a line of a capture file read
// whole may be larger than a string can hold.
QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), int(std::min<size_t>(s.size(), im::maxFileBytes)));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The times (or scan numbers) of a column, row after row, as whole numbers
// of a common power of ten, so that their steps are exact.
class Steps
{
public:
    // False when the value is not above the one before; `overflow` tells
    // when it could not be held. Without `step` the greatest common step is
    // not kept up (it is not needed).
    bool add(const im::Decimal &d, bool step)
    {
        if (!any_) {
            any_ = true;
            exponent_ = d.exponent;
            first_ = last_ = d.digits;
            return true;
        }
        if (d.exponent < exponent_) {
            const int by = exponent_ - d.exponent;
            if (!scale(&first_, by) || !scale(&last_, by) || !scale(&gcd_, by)) {
                overflow_ = true;
                return false;
            }
            exponent_ = d.exponent;
        }
        Wide value = d.digits;
        if (!scale(&value, d.exponent - exponent_)) {
            overflow_ = true;
            return false;
        }
        if (value <= last_)
            return false;
        last_ = value;
        if (!step)
            return true;
        // Most steps are whole multiples of the step found so far: one
        // division, in 64 bits when the numbers allow, tells.
        const Wide distance = value - first_;
        const bool narrow = distance < Wide(INT64_MAX) && gcd_ < Wide(INT64_MAX);
        const bool multiple =
            gcd_ != 0 && (narrow ? int64_t(distance) % int64_t(gcd_) == 0 : distance % gcd_ == 0);
        if (!multiple)
            gcd_ = greatestCommonDivisor(gcd_, distance);
        return true;
    }
    bool overflow() const { return overflow_; }
    // `d`, a value of the column, as a count of greatest common steps from
    // the first.
    double stepsOf(const im::Decimal &d) const
    {
        Wide value = d.digits;
        scale(&value, d.exponent - exponent_);
        return gcd_ > 0 ? double((value - first_) / gcd_) : 0.0;
    }
    // From the first value to `d`, in the column's own units.
    double distanceTo(const im::Decimal &d) const
    {
        Wide value = d.digits;
        scale(&value, d.exponent - exponent_);
        return double(value - first_) * std::pow(10.0, exponent_);
    }
    double span() const { return double(last_ - first_) * std::pow(10.0, exponent_); }
    // The greatest common step, in the column's own units; 0 for one value.
    double step() const { return double(gcd_) * std::pow(10.0, exponent_); }
    double steps() const { return gcd_ > 0 ? double((last_ - first_) / gcd_) : 0.0; }
    bool whole() const { return exponent_ >= 0; }

private:
    static bool scale(Wide *value, int by)
    {
        if (*value == 0)
            return true;
        // Past 10^38 nothing fits.
        if (by > 40)
            return false;
        for (int i = 0; i < by; ++i) {
            if (*value > limit || *value < -limit)
                return false;
            *value *= 10;
        }
        return true;
    }
    static constexpr Wide limit = Wide(1) << 120;
    bool any_ = false;
    bool overflow_ = false;
    int exponent_ = 0;
    Wide first_ = 0;
    Wide last_ = 0;
    Wide gcd_ = 0;
};

enum class Role { Data, Skipped, Time, Index };

struct Column {
    QString name;
    Role role = Role::Data;
    // A column that is the time if its values turn out to be rising numbers
    // (the first column of a file without header; a heading that is a unit).
    bool maybeTime = false;
    double unit = 1;          // seconds per time value
    bool prefixed = false;    // a value written 0x.. or 0b..
    bool letters = false;     // a bare value with a hex letter
    int64_t firstWideDec = 0; // the first line above 255 when read as decimal
    int64_t firstWideHex = 0; // ... as hex
    int64_t firstNonBit = 0;  // the first line with other than a bare 0 or 1
    // Times or scan numbers
    bool timed = true; // every value a number, each above the last
    bool anyEmpty = false;
    bool anyNumber = false;
    int64_t firstBad = 0; // the first line where that failed
    // A value of a column that may be the time which is no channel or group
    // value, should it not be the time after all.
    int64_t notValueLine = 0;
    QString notValue;
    Steps steps;
    // After the rows
    bool bit = false;
    bool hexMode = false;
    int signal = -1;
};

// A field's value as both readings of its digits; false when it is no number.
bool parseValue(std::string_view v, unsigned *dec, unsigned *hex, bool *prefixed, bool *letters)
{
    *letters = false;
    // 0b and binary digits only: a binary value.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'b' || v[1] == 'B') &&
        std::all_of(v.begin() + 2, v.end(), [](char c) { return c == '0' || c == '1'; })) {
        unsigned b = 0;
        for (size_t i = 2; i < v.size(); ++i)
            b = std::min(b * 2 + unsigned(v[i] - '0'), wide);
        *prefixed = true;
        *dec = *hex = b;
        return true;
    }
    *prefixed = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    bool decimal = !*prefixed && !v.empty();
    unsigned d = 0, h = 0;
    for (size_t i = *prefixed ? 2 : 0; i < v.size(); ++i) {
        const int digit = hexDigit(v[i]);
        if (digit < 0)
            return false;
        if (digit > 9)
            decimal = false;
        h = std::min(h * 16 + unsigned(digit), wide);
        d = std::min(d * 10 + unsigned(digit), wide);
    }
    if (v.empty())
        return false;
    *letters = !*prefixed && !decimal;
    *hex = h;
    *dec = decimal ? d : h;
    return true;
}

// A number for the header test: decimal (with a fraction or sign, as a time
// column may be), 0x-prefixed hex or 0b-prefixed binary.
bool looksNumeric(std::string_view v)
{
    unsigned dec = 0, hex = 0;
    bool prefixed = false, letters = false;
    if (parseValue(v, &dec, &hex, &prefixed, &letters))
        return !letters;
    if (v.empty())
        return true; // an empty time cell of an external clock
    return bool(im::parseDecimal(v));
}

bool indexName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("scan") || n == QLatin1String("sample") ||
           n == QLatin1String("index");
}

// A heading that names a time: "time...", "t", or one with "time" in it.
bool timeName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("t") || n.contains(QLatin1String("time"));
}

// How rows are placed on scans.
enum class Placing {
    Rows,       // every row a scan
    Index,      // by scan numbers
    SigrokTime, // by times, at sigrok's whole units a sample
    RateTime,   // by times, at the stated rate
    StepTime,   // by times, at their greatest common step
};

// Reads in two passes over the text: the first checks every row and learns
// what each column is and where rows go, keeping nothing per row; the second
// puts each kept row's values in place. So a file read whole takes no more
// memory than its scans.
class Reader
{
public:
    Reader(const char *data, int64_t size, vk7248fp_loadProgress *progress,
           const vk7248fp_loadedPattern::Limits &limits)
        : begin_(data), end_(data + std::max<int64_t>(size, 0)), progress_(progress),
          limits_(limits)
    {
        // A byte order mark, as spreadsheets on some systems write one.
        if (end_ - begin_ >= 3 && std::string_view(begin_, 3) == "\xEF\xBB\xBF")
            begin_ += 3;
    }

    bool run(vk7248fp_loadedPattern *pattern, QString *error);

private:
    bool fail(int64_t line, const QString &message)
    {
        error_ = line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(message) : message;
        return false;
    }
    bool nextLine(const char **p, int64_t *line, const char **b, const char **e, int pass);
    void split(const char *b, const char *e, size_t most);
    bool firstLine(int64_t line, const char *b, const char *e);
    bool row(int64_t line);
    void stamp(Column &c, int64_t line, std::string_view v);
    bool classify();
    void chooseRows(vk7248fp_loadedPattern *result);
    int64_t positionOf(std::string_view v, int64_t row) const;
    bool placeRows(vk7248fp_loadedPattern *result);
    QHash<QString, QString> ownNames() const;

    const char *begin_;
    const char *end_;
    vk7248fp_loadProgress *progress_;
    vk7248fp_loadedPattern::Limits limits_;
    QString error_;
    // Where the first line (a header or the first row) begins, and the line
    // before it.
    const char *firstLineStart_ = nullptr;
    int64_t firstLineBefore_ = 0;
    std::optional<int64_t> trigger_;
    bool cancelled_ = false;
    char separator_ = ',';
    bool started_ = false;
    bool header_ = false;
    QString comments_;
    std::vector<std::string_view> fields_;
    int64_t fieldCount_ = 0; // of the line split last, also past those kept
    std::vector<Column> columns_;
    int64_t rows_ = 0;
    int64_t kept_ = 0;
    im::Placement placement_;
    QStringList notes_;

    // Where the kept rows go
    Placing placing_ = Placing::Rows;
    const Column *placeBy_ = nullptr;
    double sigrokStep_ = 1;
    int64_t fileScans_ = 0;
    std::optional<double> rate_;
    // The rate the comments state, known once the rows start.
    std::optional<double> statedRate_;
    bool ignoreTimes_ = false;
};

// The fields of [b, e), the first `most` of them kept in fields_ and all of
// them counted in fieldCount_.
void Reader::split(const char *b, const char *e, size_t most)
{
    fields_.clear();
    fieldCount_ = 0;
    const char *f = b;
    while (true) {
        while (f < e && *f != separator_ && isBlank(*f))
            ++f;
        std::string_view field;
        if (f < e && *f == '"') {
            const char *q = f + 1;
            while (q < e && !(*q == '"' && !(q + 1 < e && q[1] == '"')))
                q += (*q == '"') ? 2 : 1;
            field = std::string_view(f + 1, size_t(std::min(q, e) - (f + 1)));
            f = std::min(q + 1, e);
            while (f < e && *f != separator_)
                ++f;
        } else {
            const char *s = f;
            while (s < e && *s != separator_)
                ++s;
            const char *t = s;
            while (t > f && isBlank(t[-1]))
                --t;
            field = std::string_view(f, size_t(t - f));
            f = s;
        }
        ++fieldCount_;
        if (fields_.size() < most)
            fields_.push_back(field);
        if (f >= e)
            break;
        ++f; // the separator
    }
}

// The next line from *p, blanks (and NULs in front) trimmed, into [b, e);
// false at the end of the text. Looks at the cancel flag now and then and
// says how far the pass (0 or 1) has come.
bool Reader::nextLine(const char **p, int64_t *line, const char **b, const char **e, int pass)
{
    if (*p >= end_)
        return false;
    ++*line;
    const char *eol = static_cast<const char *>(std::memchr(*p, '\n', size_t(end_ - *p)));
    if (!eol)
        eol = end_;
    *b = *p;
    *e = eol;
    *p = eol < end_ ? eol + 1 : end_;
    if (progress_ && (*line & 0x3FFF) == 0) {
        if (progress_->cancel.load(std::memory_order_relaxed)) {
            cancelled_ = true;
            return fail(0, QStringLiteral("Loading was cancelled."));
        }
        const int64_t size = std::max<int64_t>(end_ - begin_, 1);
        progress_->permille.store(int(pass * 500 + (*p - begin_) * 500 / size),
                                  std::memory_order_relaxed);
    }
    while (*b < *e && (isBlank(**b) || **b == '\0'))
        ++*b;
    while (*e > *b && isBlank((*e)[-1]))
        --*e;
    return true;
}

bool Reader::firstLine(int64_t line, const char *b, const char *e)
{
    const std::string_view whole(b, size_t(e - b));
    if (whole.find(',') == std::string_view::npos) {
        if (whole.find('\t') != std::string_view::npos)
            separator_ = '\t';
        else if (whole.find(';') != std::string_view::npos)
            separator_ = ';';
    }
    split(b, e, size_t(maxColumns) + 1);
    if (fieldCount_ > maxColumns)
        return fail(line, QStringLiteral("The line has %1 fields; a file of more than %2 columns "
                                         "is not read.")
                              .arg(fieldCount_)
                              .arg(maxColumns));
    header_ = !std::all_of(fields_.begin(), fields_.end(), looksNumeric);
    statedRate_ = im::statedRate(comments_);

    // sigrok names its channels in a comment and may head the columns by unit.
    const bool sigrok = comments_.contains(QLatin1String("generated by libsigrok"));
    QStringList channelNames;
    static const QRegularExpression channelsLine(
        QStringLiteral("Channels \\(\\d+/\\d+\\): ([^\\n]*)"));
    const QRegularExpressionMatch m = channelsLine.match(comments_);
    if (sigrok && m.hasMatch())
        channelNames = m.captured(1).split(QStringLiteral(", "));
    const bool unitHeader = sigrok && header_ &&
                            std::any_of(fields_.begin(), fields_.end(),
                                        [](std::string_view f) { return f == "logic"; });

    int named = 0;
    int skippedUnits = 0;
    bool timeTaken = false;
    bool indexTaken = false;
    columns_.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        Column &c = columns_[i];
        if (!header_) {
            c.name = QStringLiteral("column %1").arg(i + 1);
            // The first of several columns may be the time (sigrok's
            // time=true without header).
            c.maybeTime = i == 0 && fields_.size() > 1;
            continue;
        }
        c.name = text(fields_[i]).trimmed();
        const std::optional<double> unit = im::timeUnit(c.name);
        if (indexName(c.name)) {
            c.role = indexTaken ? Role::Skipped : Role::Index;
            indexTaken = true;
        } else if (timeName(c.name) || (unitHeader && unit && fields_[i] != "logic")) {
            c.role = timeTaken ? Role::Skipped : Role::Time;
            c.unit = unit.value_or(1.0);
            timeTaken = true;
        } else if (unitHeader) {
            if (fields_[i] == "logic") {
                if (named < channelNames.size())
                    c.name = channelNames[named];
                ++named;
            } else {
                c.role = Role::Skipped;
                ++skippedUnits;
            }
        } else if (unit && !timeTaken) {
            // "ms", "seconds": the time if its values rise.
            c.maybeTime = true;
            c.unit = *unit;
            timeTaken = true;
        }
        if (c.name.isEmpty())
            c.name = QStringLiteral("column %1").arg(i + 1);
    }
    // sigrok's names, for all columns or all but a leading time.
    const int offset = int(fields_.size()) - int(channelNames.size());
    if (!header_ && !channelNames.isEmpty() && (offset == 0 || offset == 1))
        for (int i = offset; i < int(fields_.size()); ++i)
            columns_[size_t(i)].name = channelNames[i - offset];
    // Scan numbers place the rows and the rate is stated: the times tell
    // nothing more (this panel's own files).
    ignoreTimes_ =
        statedRate_ && std::any_of(columns_.begin(), columns_.end(),
                                   [](const Column &c) { return c.role == Role::Index; });
    if (skippedUnits > 0)
        notes_ << (skippedUnits == 1
                       ? QStringLiteral("1 column that is not a logic channel was skipped.")
                       : QStringLiteral("%1 columns that are not logic channels were skipped.")
                             .arg(skippedUnits));
    const int64_t data = std::count_if(columns_.begin(), columns_.end(), [](const Column &c) {
        return c.role == Role::Data && !c.maybeTime;
    });
    const bool maybeTime =
        std::any_of(columns_.begin(), columns_.end(), [](const Column &c) { return c.maybeTime; });
    if (data == 0 && !maybeTime)
        return fail(line, QStringLiteral("No column holds channel or group values."));
    if (data > im::channelCount)
        return fail(0, im::tooManySignals(data, data));
    started_ = true;
    return header_ || row(line);
}

// A time or scan number, checked to rise.
void Reader::stamp(Column &c, int64_t line, std::string_view v)
{
    if (!c.timed)
        return;
    if (v.empty()) {
        c.anyEmpty = true;
        c.timed = false;
        return;
    }
    // Scan numbers place rows by themselves, and times at a stated rate:
    // neither needs the common step.
    const bool step = c.role != Role::Index && !statedRate_;
    const std::optional<im::Decimal> d = im::parseDecimal(v);
    if (!d || !c.steps.add(*d, step)) {
        c.timed = false;
        c.firstBad = line;
        return;
    }
    c.anyNumber = true;
}

bool Reader::row(int64_t line)
{
    if (fieldCount_ != int64_t(columns_.size()))
        return fail(line, QStringLiteral("%1 fields where the first line has %2.")
                              .arg(fieldCount_)
                              .arg(columns_.size()));
    const bool keep = rows_ < limits_.scans;
    ++rows_;
    Column *column = columns_.data();
    for (size_t i = 0; i < fields_.size(); ++i) {
        Column &c = column[i];
        const std::string_view v = fields_[i];
        if (c.role == Role::Skipped || (c.role == Role::Time && ignoreTimes_))
            continue;
        if (c.role != Role::Data || c.maybeTime)
            stamp(c, line, v);
        if (c.role != Role::Data)
            continue;
        unsigned dec = 0, hex = 0;
        bool prefixed = false, letters = false;
        if (v.empty()) {
            if (c.maybeTime && c.timed)
                continue;
            return fail(line, QStringLiteral("Column \"%1\" has no value.").arg(c.name));
        }
        if (!parseValue(v, &dec, &hex, &prefixed, &letters)) {
            if (c.maybeTime && c.timed) {
                // A time with a fraction: no channel or group value.
                if (!c.notValueLine) {
                    c.notValueLine = line;
                    c.notValue = text(v.substr(0, 40));
                }
                continue;
            }
            return fail(line, QStringLiteral("\"%1\" in column \"%2\" is not a number.")
                                  .arg(text(v.substr(0, 40)), c.name));
        }
        c.prefixed = c.prefixed || prefixed;
        c.letters = c.letters || letters;
        if (dec > 255 && !c.firstWideDec)
            c.firstWideDec = line;
        if (hex > 255 && !c.firstWideHex)
            c.firstWideHex = line;
        if ((prefixed || letters || dec > 1) && !c.firstNonBit)
            c.firstNonBit = line;
    }
    if (keep)
        ++kept_;
    return true;
}

// The names this panel's files give channels of their own: "names G1_CH1
// D0; G1_CH2 CLK".
QHash<QString, QString> Reader::ownNames() const
{
    QHash<QString, QString> names;
    static const QRegularExpression line(QStringLiteral("^\\s*names (.*)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(comments_);
    if (!m.hasMatch())
        return names;
    for (const QString &entry : m.captured(1).split(QLatin1Char(';'))) {
        const QStringList words = entry.simplified().split(QLatin1Char(' '));
        if (words.size() == 2 && im::channelOfName(words[0]))
            names.insert(words[0].toUpper(), vk7248fp_exportMath::fileSafeName(words[1]));
    }
    return names;
}

bool Reader::classify()
{
    // A column that may be the time is when all its values rise.
    for (Column &c : columns_) {
        if (!c.maybeTime)
            continue;
        const bool others = std::count_if(columns_.begin(), columns_.end(), [](const Column &o) {
                                return o.role == Role::Data && !o.maybeTime;
                            }) > 0;
        // A column of nothing but 0 and 1 is a channel, whatever its order.
        const bool bits = !c.firstNonBit && !c.notValueLine;
        if (c.timed && c.anyNumber && !c.anyEmpty && rows_ >= 2 && others && !bits) {
            c.role = Role::Time;
            notes_ << QStringLiteral("Column \"%1\" was read as the time of each row, in %2.")
                          .arg(c.name, unitWords(c.unit));
        } else if (c.notValueLine) {
            return fail(
                c.notValueLine,
                QStringLiteral("\"%1\" in column \"%2\" is not a number.").arg(c.notValue, c.name));
        }
        c.maybeTime = false;
    }

    std::vector<im::Signal> signalList;
    for (Column &c : columns_) {
        if (c.role != Role::Data)
            continue;
        const bool channel = bool(im::channelOfName(c.name));
        if (channel && c.firstNonBit)
            return fail(c.firstNonBit,
                        QStringLiteral("Column \"%1\" is a channel; it takes 0 or 1.").arg(c.name));
        c.bit = channel || (!im::groupOfName(c.name) && !c.firstNonBit);
        c.hexMode = !c.bit && c.letters;
        const int wideLine = c.hexMode ? c.firstWideHex : c.firstWideDec;
        if (!c.bit && wideLine)
            return fail(wideLine,
                        QStringLiteral("A value in column \"%1\" is above 255.").arg(c.name));
        if (c.hexMode)
            notes_ << QStringLiteral("Column \"%1\" was read as hexadecimal.").arg(c.name);
        c.signal = int(signalList.size());
        signalList.push_back({c.name, c.bit ? 1 : 8});
    }
    if (int64_t(signalList.size()) > im::channelCount)
        return fail(0, im::tooManySignals(int64_t(signalList.size()), int64_t(signalList.size())));
    return im::placeSignals(signalList, &placement_, &error_);
}

int64_t scanAt(double q)
{
    return q >= 9e18 ? int64_t(9e18) : q <= 0 ? int64_t(0) : int64_t(std::llround(q));
}

// How the kept rows go on scans, the scans the file holds, and the rate its
// times give.
void Reader::chooseRows(vk7248fp_loadedPattern *result)
{
    rate_ = statedRate_;
    const Column *index = nullptr;
    const Column *time = nullptr;
    for (const Column &c : columns_) {
        if (c.role == Role::Index && !index)
            index = &c;
        if (c.role == Role::Time && !time)
            time = &c;
    }
    // Every row's value a number, each above the one before.
    const auto usable = [](const Column *c) {
        return c && c->timed && c->anyNumber && !c->anyEmpty;
    };
    for (const Column *c : {index, time}) {
        if (!c || usable(c))
            continue;
        if (c->steps.overflow())
            notes_ << QStringLiteral("Column \"%1\" holds values too far apart to place rows "
                                     "by; every row is a scan.")
                          .arg(c->name);
        else if (c->firstBad)
            notes_ << QStringLiteral("Line %1: the values of column \"%2\" do not rise from row "
                                     "to row; every row is a scan.")
                          .arg(c->firstBad)
                          .arg(c->name);
        else if (c->anyNumber)
            notes_ << QStringLiteral("Column \"%1\" is not filled in every row; every row is a "
                                     "scan.")
                          .arg(c->name);
    }

    placing_ = Placing::Rows;
    fileScans_ = rows_;
    if (usable(index) && index->steps.whole()) {
        const Steps &s = index->steps;
        placing_ = Placing::Index;
        placeBy_ = index;
        fileScans_ = scanAt(s.span()) + 1;
        // The rate of a file with scan numbers and times alike: scans over seconds.
        if (!rate_ && usable(time) && s.span() > 0 && time->steps.span() > 0) {
            const double rate = s.span() / (time->steps.span() * time->unit);
            if (std::isfinite(rate) && rate > 0)
                rate_ = rate;
        }
    } else if (usable(time)) {
        const Steps &s = time->steps;
        placeBy_ = time;
        // sigrok-cli counts whole units a sample, in a unit of its own
        // choosing: the period cut to that unit, added up (37 kHz: 27 us).
        const std::optional<double> sigrokStep =
            rate_ && comments_.contains(QLatin1String("generated by libsigrok")) && s.whole()
                ? sigrokSamplePeriod(*rate_)
                : std::nullopt;
        if (sigrokStep) {
            placing_ = Placing::SigrokTime;
            sigrokStep_ = *sigrokStep;
            fileScans_ = scanAt(s.span() / *sigrokStep) + 1;
        } else if (rate_) {
            placing_ = Placing::RateTime;
            fileScans_ = scanAt(s.span() * time->unit * *rate_) + 1;
            notes_ << QStringLiteral("Rows were placed by the times of column \"%1\" at the "
                                     "stated rate.")
                          .arg(time->name);
        } else if (s.step() > 0) {
            placing_ = Placing::StepTime;
            fileScans_ = scanAt(s.steps()) + 1;
            const double step = s.step() * time->unit;
            if (std::isfinite(1.0 / step) && step > 0) {
                rate_ = 1.0 / step;
                notes_ << QStringLiteral("Rows were placed by the times of column \"%1\": one "
                                         "scan every %2 s (%3), their greatest common step.")
                              .arg(time->name)
                              .arg(step, 0, 'g', 9)
                              .arg(vk7248fp_fromFileMath::rateWords(*rate_));
            }
        }
    }
    result->scanRateHz = rate_;
}

// The scan of row `row`, whose placing column holds `v`.
int64_t Reader::positionOf(std::string_view v, int64_t row) const
{
    if (placing_ == Placing::Rows || !placeBy_)
        return row;
    const std::optional<im::Decimal> d = im::parseDecimal(v);
    if (!d)
        return row; // not reached: the first pass read every value
    const Steps &s = placeBy_->steps;
    switch (placing_) {
    case Placing::Rows: break;
    case Placing::Index: return scanAt(s.distanceTo(*d));
    case Placing::SigrokTime: return scanAt(s.distanceTo(*d) / sigrokStep_);
    case Placing::RateTime: return scanAt(s.distanceTo(*d) * placeBy_->unit * rate_.value_or(0));
    case Placing::StepTime: return scanAt(s.stepsOf(*d));
    }
    return row;
}

// The second pass: each kept row's groups, held from its scan until the
// next row's (the last kept row to the end: rows past it are not kept).
bool Reader::placeRows(vk7248fp_loadedPattern *result)
{
    const int64_t scans = result->scans;
    size_t placeColumn = columns_.size();
    for (size_t i = 0; i < columns_.size(); ++i)
        if (&columns_[i] == placeBy_)
            placeColumn = i;
    const char *p = firstLineStart_;
    int64_t line = firstLineBefore_;
    bool first = true;
    int64_t r = 0;
    int64_t from = 0;
    std::array<uint8_t, 6> held{};
    const char *b = nullptr;
    const char *e = nullptr;
    while (r < kept_ && nextLine(&p, &line, &b, &e, 1)) {
        if (b == e || *b == '#' || *b == ';')
            continue;
        if (first) {
            first = false;
            if (header_)
                continue;
        }
        split(b, e, columns_.size());
        std::array<uint8_t, 6> groups{};
        for (size_t i = 0; i < fields_.size(); ++i) {
            const Column &c = columns_[i];
            if (c.role != Role::Data)
                continue;
            unsigned dec = 0, hex = 0;
            bool prefixed = false, letters = false;
            // The first pass found every value a number.
            parseValue(fields_[i], &dec, &hex, &prefixed, &letters);
            const unsigned value = c.hexMode ? hex : dec;
            const std::vector<int> &channels = placement_.channels[size_t(c.signal)];
            for (size_t bit = 0; bit < channels.size(); ++bit)
                if ((value >> bit) & 1)
                    groups[size_t(channels[bit] / 8)] |= uint8_t(1u << (channels[bit] % 8));
        }
        const int64_t at =
            positionOf(placeColumn < fields_.size() ? fields_[placeColumn] : std::string_view(), r);
        if (r > 0)
            result->fill(std::min(from, scans), std::min(at, scans), held);
        from = at;
        held = groups;
        ++r;
        // Later rows all lie past the scans kept.
        if (at >= scans)
            break;
    }
    if (cancelled_)
        return false;
    if (r > 0)
        result->fill(std::min(from, scans), scans, held);
    return true;
}

bool Reader::run(vk7248fp_loadedPattern *pattern, QString *error)
{
    const auto done = [&](bool ok) {
        if (!ok && error)
            *error = error_;
        return ok;
    };
    const char *p = begin_;
    int64_t line = 0;
    const char *b = nullptr;
    const char *e = nullptr;
    while (true) {
        const char *lineStart = p;
        if (!nextLine(&p, &line, &b, &e, 0)) {
            if (cancelled_)
                return done(false);
            break;
        }
        if (b == e)
            continue;
        if (*b == '#' || *b == ';') {
            if (!started_ && comments_.size() < maxCommentChars)
                comments_ += text(std::string_view(b + 1, size_t(e - b - 1))) + QLatin1Char('\n');
            // A recording names its trigger scan in a comment after its rows.
            const std::string_view comment(b, size_t(e - b));
            if (started_ && comment.find("Trigger: scan") != std::string_view::npos)
                if (const auto t = im::statedTrigger(text(comment.substr(0, triggerCommentChars))))
                    trigger_ = t;
            continue;
        }
        if (!started_) {
            firstLineStart_ = lineStart;
            firstLineBefore_ = line - 1;
            if (!firstLine(line, b, e))
                return done(false);
            continue;
        }
        split(b, e, columns_.size());
        if (!row(line))
            return done(false);
    }
    if (!started_)
        return done(fail(0, QStringLiteral("The file has no rows.")));
    if (rows_ == 0)
        return done(fail(0, QStringLiteral("The file holds no scans.")));
    if (!classify())
        return done(false);
    if (!trigger_)
        trigger_ = im::statedTrigger(comments_);

    vk7248fp_loadedPattern result;
    chooseRows(&result);
    const int scans = int(std::min<int64_t>(fileScans_, std::max(limits_.scans, 1)));
    result.scans = scans;
    result.fileScans = fileScans_;
    result.groupMask = placement_.groupMask;
    result.mapping = placement_.mapping;
    result.triggerScan = trigger_;
    const bool own = header_ && columns_.size() >= 2 && columns_[0].name == QLatin1String("scan") &&
                     columns_[1].name == QLatin1String("time_s");
    result.format = own ? QStringLiteral("CSV (this panel)")
                    : comments_.contains(QLatin1String("generated by libsigrok"))
                        ? QStringLiteral("CSV (sigrok)")
                        : QStringLiteral("CSV");
    if (fileScans_ > scans)
        result.notes << QStringLiteral("The file holds %1 scans; only the first %2 were read.")
                            .arg(fileScans_)
                            .arg(scans);
    result.notes << notes_ << placement_.notes;

    const QHash<QString, QString> names = ownNames();
    for (const Column &c : columns_) {
        if (c.role != Role::Data)
            continue;
        const std::vector<int> &channels = placement_.channels[size_t(c.signal)];
        vk7248fp_loadedPattern::PlacedSignal placed{c.name, channels, {}};
        const int width = int(channels.size());
        for (int bit = 0; bit < width; ++bit) {
            const QString name = im::bitName(c.name, width, bit);
            placed.bitNames << names.value(name.toUpper(), name);
        }
        im::nameChannels(placed.bitNames, placed.channels, &result.channelNames);
        result.placedSignals.push_back(std::move(placed));
    }
    result.makeRoom(limits_.layout);
    if (!placeRows(&result))
        return done(false);
    if (progress_)
        progress_->permille.store(1000, std::memory_order_relaxed);
    *pattern = std::move(result);
    return done(true);
}

} // namespace

bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress)
{
    return read(data.constData(), data.size(), pattern, error, progress, {});
}

bool read(const char *data, int64_t size, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress, const vk7248fp_loadedPattern::Limits &limits)
{
    Reader reader(data, size, progress, limits);
    return reader.run(pattern, error);
}

} // namespace vk7248fp_csvReader
