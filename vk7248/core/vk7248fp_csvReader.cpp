#include "vk7248fp_csvReader.h"

#include "vk7248fp_importMath.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace im = vk7248fp_importMath;

namespace vk7248fp_csvReader {

namespace {

// Past this much the comments cannot be the few lines that describe a file.
constexpr int maxCommentChars = 65536;
// Values are kept up to here, so that any text of digits stays a number.
constexpr unsigned wide = 0x10000;

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), int(s.size()));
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

struct Column {
    QString name;
    bool skipped = false;
    bool prefixed = false; // a value written 0x..
    bool letters = false;  // a bare value with a hex letter
    int firstWideDec = 0;  // the first line above 255 when read as decimal
    int firstWideHex = 0;  // ... as hex
    int firstNonBit = 0;   // the first line with other than a bare 0 or 1
    std::vector<uint8_t> dec;
    std::vector<uint8_t> hex;
    // After the rows
    bool bit = false;
    bool hexMode = false;
    int signal = -1;
};

// A field's value as both readings of its digits; false when it is no number.
bool parseValue(std::string_view v, unsigned *dec, unsigned *hex, bool *prefixed, bool *letters)
{
    *prefixed = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    *letters = false;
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
// column may be) or 0x-prefixed hex.
bool looksNumeric(std::string_view v)
{
    unsigned dec = 0, hex = 0;
    bool prefixed = false, letters = false;
    if (parseValue(v, &dec, &hex, &prefixed, &letters))
        return !letters;
    if (v.empty())
        return true; // an empty time cell of an external clock
    bool digits = false;
    for (char c : v) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    }
    return digits;
}

bool skippedName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("scan") || n == QLatin1String("sample") ||
           n == QLatin1String("index") || n == QLatin1String("t") ||
           n.startsWith(QLatin1String("time"));
}

class Reader
{
public:
    Reader(const QByteArray &data, vk7248fp_loadProgress *progress)
        : begin_(data.constData()), end_(begin_ + data.size()), progress_(progress)
    {
    }

    bool run(vk7248fp_loadedPattern *pattern, QString *error);

private:
    bool fail(int line, const QString &message)
    {
        error_ = line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(message) : message;
        return false;
    }
    void split(const char *b, const char *e);
    bool firstLine(int line, const char *b, const char *e);
    bool row(int line);
    bool classify();

    const char *begin_;
    const char *end_;
    vk7248fp_loadProgress *progress_;
    QString error_;
    char separator_ = ',';
    bool started_ = false;
    bool header_ = false;
    QString comments_;
    std::vector<std::string_view> fields_;
    std::vector<Column> columns_;
    int64_t rows_ = 0;
    int kept_ = 0;
    im::Placement placement_;
};

void Reader::split(const char *b, const char *e)
{
    fields_.clear();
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
        fields_.push_back(field);
        if (f >= e)
            break;
        ++f; // the separator
    }
}

bool Reader::firstLine(int line, const char *b, const char *e)
{
    const std::string_view whole(b, size_t(e - b));
    if (whole.find(',') == std::string_view::npos) {
        if (whole.find('\t') != std::string_view::npos)
            separator_ = '\t';
        else if (whole.find(';') != std::string_view::npos)
            separator_ = ';';
    }
    split(b, e);
    header_ = !std::all_of(fields_.begin(), fields_.end(), looksNumeric);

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
    columns_.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        Column &c = columns_[i];
        if (!header_) {
            c.name = named < channelNames.size() && channelNames.size() == int(fields_.size())
                         ? channelNames[named++]
                         : QStringLiteral("column %1").arg(i + 1);
            continue;
        }
        c.name = text(fields_[i]).trimmed();
        if (unitHeader) {
            if (fields_[i] == "logic") {
                if (named < channelNames.size())
                    c.name = channelNames[named];
                ++named;
            } else if (!skippedName(c.name)) {
                c.skipped = true;
                ++skippedUnits;
            }
        }
        if (skippedName(c.name))
            c.skipped = true;
        if (c.name.isEmpty())
            c.name = QStringLiteral("column %1").arg(i + 1);
    }
    if (skippedUnits > 0)
        placement_.notes << (skippedUnits == 1
                                 ? QStringLiteral(
                                       "1 column that is not a logic channel was skipped.")
                                 : QStringLiteral("%1 columns that are not logic channels were "
                                                  "skipped.")
                                       .arg(skippedUnits));
    const int64_t data =
        std::count_if(columns_.begin(), columns_.end(), [](const Column &c) { return !c.skipped; });
    if (data == 0)
        return fail(line, QStringLiteral("No column holds channel or group values."));
    if (data > im::channelCount)
        return fail(0, im::tooManySignals(data, data));
    started_ = true;
    return header_ || row(line);
}

bool Reader::row(int line)
{
    if (fields_.size() != columns_.size())
        return fail(line, QStringLiteral("%1 fields where the first line has %2.")
                              .arg(fields_.size())
                              .arg(columns_.size()));
    const bool keep = rows_ < vk7248fp_loadedPattern::maxScans;
    ++rows_;
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column &c = columns_[i];
        if (c.skipped)
            continue;
        const std::string_view v = fields_[i];
        unsigned dec = 0, hex = 0;
        bool prefixed = false, letters = false;
        if (v.empty())
            return fail(line, QStringLiteral("Column \"%1\" has no value.").arg(c.name));
        if (!parseValue(v, &dec, &hex, &prefixed, &letters))
            return fail(line, QStringLiteral("\"%1\" in column \"%2\" is not a number.")
                                  .arg(text(v.substr(0, 40)), c.name));
        c.prefixed = c.prefixed || prefixed;
        c.letters = c.letters || letters;
        if (dec > 255 && !c.firstWideDec)
            c.firstWideDec = line;
        if (hex > 255 && !c.firstWideHex)
            c.firstWideHex = line;
        if ((prefixed || letters || dec > 1) && !c.firstNonBit)
            c.firstNonBit = line;
        if (keep) {
            c.dec.push_back(uint8_t(dec));
            c.hex.push_back(uint8_t(hex));
        }
    }
    if (keep)
        ++kept_;
    return true;
}

bool Reader::classify()
{
    std::vector<im::Signal> signalList;
    for (Column &c : columns_) {
        if (c.skipped)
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
            placement_.notes
                << QStringLiteral("Column \"%1\" was read as hexadecimal.").arg(c.name);
        c.signal = int(signalList.size());
        signalList.push_back({c.name, c.bit ? 1 : 8});
    }
    const QStringList notes = placement_.notes;
    if (!im::placeSignals(signalList, &placement_, &error_))
        return false;
    placement_.notes = notes + placement_.notes;
    return true;
}

bool Reader::run(vk7248fp_loadedPattern *pattern, QString *error)
{
    const auto done = [&](bool ok) {
        if (!ok && error)
            *error = error_;
        return ok;
    };
    const int64_t size = std::max<int64_t>(end_ - begin_, 1);
    const char *p = begin_;
    int line = 0;
    while (p < end_) {
        ++line;
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', size_t(end_ - p)));
        if (!eol)
            eol = end_;
        const char *b = p;
        const char *e = eol;
        p = eol < end_ ? eol + 1 : end_;
        if (progress_ && (line & 0x3FFF) == 0) {
            if (progress_->cancel.load(std::memory_order_relaxed))
                return done(fail(0, QStringLiteral("Loading was cancelled.")));
            progress_->permille.store(int((p - begin_) * 900 / size), std::memory_order_relaxed);
        }
        while (b < e && (isBlank(*b) || *b == '\0'))
            ++b;
        while (e > b && isBlank(e[-1]))
            --e;
        if (b == e)
            continue;
        if (*b == '#' || *b == ';') {
            if (!started_ && comments_.size() < maxCommentChars)
                comments_ += text(std::string_view(b + 1, size_t(e - b - 1))) + QLatin1Char('\n');
            continue;
        }
        if (!started_) {
            if (!firstLine(line, b, e))
                return done(false);
            continue;
        }
        split(b, e);
        if (!row(line))
            return done(false);
    }
    if (!started_)
        return done(fail(0, QStringLiteral("The file has no rows.")));
    if (rows_ == 0)
        return done(fail(0, QStringLiteral("The file holds no scans.")));
    if (!classify())
        return done(false);

    vk7248fp_loadedPattern result;
    result.scans = kept_;
    result.fileScans = rows_;
    result.groupMask = placement_.groupMask;
    result.mapping = placement_.mapping;
    result.scanRateHz = im::statedRate(comments_);
    const bool own = header_ && columns_.size() >= 2 && columns_[0].name == QLatin1String("scan") &&
                     columns_[1].name == QLatin1String("time_s");
    result.format = own ? QStringLiteral("CSV (this panel)")
                    : comments_.contains(QLatin1String("generated by libsigrok"))
                        ? QStringLiteral("CSV (sigrok)")
                        : QStringLiteral("CSV");
    if (rows_ > kept_)
        result.notes << QStringLiteral("The file holds %1 scans; only the first %2 were read.")
                            .arg(rows_)
                            .arg(kept_);
    result.notes << placement_.notes;
    for (size_t g = 0; g < result.values.size(); ++g)
        if ((result.groupMask >> g) & 1)
            result.values[g].assign(size_t(kept_), 0);
    for (const Column &c : columns_) {
        if (c.skipped)
            continue;
        const std::vector<int> &channels = placement_.channels[size_t(c.signal)];
        const std::vector<uint8_t> &values = c.hexMode ? c.hex : c.dec;
        for (size_t b = 0; b < channels.size(); ++b) {
            std::vector<uint8_t> &group = result.values[size_t(channels[b] / 8)];
            const uint8_t mask = uint8_t(1u << (channels[b] % 8));
            for (int i = 0; i < kept_; ++i)
                if ((values[size_t(i)] >> b) & 1)
                    group[size_t(i)] |= mask;
        }
    }
    if (progress_)
        progress_->permille.store(1000, std::memory_order_relaxed);
    *pattern = std::move(result);
    return done(true);
}

} // namespace

bool read(const QByteArray &data, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress)
{
    Reader reader(data, progress);
    return reader.run(pattern, error);
}

} // namespace vk7248fp_csvReader
