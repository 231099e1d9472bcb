/*
 * Implements the windows-1251 conversion, the field text encodings, the name checks and the
 * journal writing declared in the header. A 128-entry table gives the character for each
 * upper-half byte. byteOf maps the other way: ASCII passes through, one contiguous range is
 * computed arithmetically, and the rest goes through a reverse hash built on first use. toCp1251,
 * inCp1251 and fileSafeText all rely on byteOf. decodeValue reads numbers with a hand-written
 * scanner into units and scale, and reads dates through parseDateTime; appendJournal encodes its
 * lines with toCp1251 and then trims the file.
 */
#include "exchange/ExchangeFormat.h"

#include "common/LogFile.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace vexa::exchange {

namespace {

// Unicode of the bytes 0x80..0xFF of windows-1251 (0x98 has none).
constexpr char16_t HighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439,
    0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Built once, on the first call. Zero entries are skipped, so U+0000 never maps into the upper
// half; it stays byte 0 through byteOf's ASCII path.
const QHash<char16_t, unsigned char>& reverseTable()
{
    static const QHash<char16_t, unsigned char> table = [] {
        QHash<char16_t, unsigned char> t;
        for (int i = 0; i < 128; ++i)
            if (HighHalf[i])
                t.insert(HighHalf[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

// Returns a byte 0..255, or -1 when the code page has none. For example, 0x0416 gives 0xC0 + 0x06
// = 0xC6 without a hash lookup.
int byteOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    if (u >= 0x0410 && u <= 0x044F)
        return 0xC0 + (u - 0x0410);
    auto it = reverseTable().constFind(u);
    return it == reverseTable().constEnd() ? -1 : *it;
}

// Pads to at least two digits, so 7 gives "07"; larger numbers keep all their digits.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// "DD.MM.YYYY" with optional " HH:NN[:SS]"; day and month of one or two digits.
bool parseDateTime(const QString& raw, QDate* date, QTime* time)
{
    const QString s = raw.trimmed();
    // Only the first space separates the date from the time, and the time part is trimmed again,
    // so "D.M.YYYY   HH:NN" still reads.
    const int space = s.indexOf(QLatin1Char(' '));
    const QString d = space < 0 ? s : s.left(space);
    const QString t = space < 0 ? QString() : s.mid(space + 1).trimmed();
    const QStringList dp = d.split(QLatin1Char('.'));
    if (dp.size() != 3 || dp[0].isEmpty() || dp[0].size() > 2 || dp[1].isEmpty() || dp[1].size() > 2 ||
        dp[2].size() != 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int day = dp[0].toInt(&ok1);
    const int month = dp[1].toInt(&ok2);
    const int year = dp[2].toInt(&ok3);
    // Every character of the three parts must be an ASCII digit, so signs, blanks and other
    // scripts' digits fail here.
    for (const QString& part : dp)
        for (QChar c : part)
            if (!c.isDigit() || c.unicode() > 0x7F)
                return false;
    if (!ok1 || !ok2 || !ok3)
        return false;
    // QDate rejects impossible days such as 31.04, and the whole parse then fails.
    const QDate dd(year, month, day);
    if (!dd.isValid())
        return false;
    QTime tt(0, 0, 0);
    if (!t.isEmpty()) {
        const QStringList tp = t.split(QLatin1Char(':'));
        // Seconds are optional: "HH:NN" and "HH:NN:SS" are accepted, and anything else fails.
        if (tp.size() < 2 || tp.size() > 3)
            return false;
        int v[3] = {0, 0, 0};
        for (int i = 0; i < tp.size(); ++i) {
            if (tp[i].isEmpty() || tp[i].size() > 2)
                return false;
            for (QChar c : tp[i])
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return false;
            v[i] = tp[i].toInt();
        }
        // An hour above 23 or a minute or second above 59 makes the time invalid, and the whole
        // value fails, not only the time.
        tt = QTime(v[0], v[1], v[2]);
        if (!tt.isValid())
            return false;
    }
    *date = dd;
    *time = tt;
    return true;
}

bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

ValueError notANumber(const QString& text, const QString& column);

// The value is units / 10^scale, so "-1,25" is held as units -125 and scale 2.
struct Number {
    std::int64_t units = 0;
    int scale = 0;
    bool empty = false; // only blanks
};

// A decimal number with "," or "." as the point, blanks around it allowed;
// read straight from the text (the import reads millions of them).
std::optional<Number> parseNumber(QStringView s)
{
    // Only spaces and tabs are trimmed; any other blank character fails later as a non-digit.
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t')))
        --e;
    Number n;
    // All-blank text is not a failure; it returns units 0 with the empty flag set.
    if (b == e) {
        n.empty = true;
        return n;
    }
    bool negative = false;
    // At most one leading sign; a second sign fails as a non-digit.
    if (s[b] == QLatin1Char('-') || s[b] == QLatin1Char('+'))
        negative = s[b++] == QLatin1Char('-');
    bool point = false, digit = false;
    for (qsizetype i = b; i < e; ++i) {
        const char16_t c = s[i].unicode();
        if (c == '.' || c == ',') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        digit = true;
        // Stops before units * 10 + 9 could pass the int64 maximum. Leading zeros still count
        // toward the scale, so " 12,50 " gives units 1250 and scale 2.
        if (n.units > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            return std::nullopt;
        n.units = n.units * 10 + (c - '0');
        if (point && ++n.scale > 18)
            return std::nullopt;
    }
    // A lone sign or point, such as "-" or ",", has no digit and fails.
    if (!digit)
        return std::nullopt;
    if (negative)
        n.units = -n.units;
    return n;
}

} // namespace

QString replaceQuestion(const QString& file)
{
    return QStringLiteral("Файл ") + file + QStringLiteral(" уже существует. Заменить его?");
}

QString journalMissingText(const QString& path)
{
    return QStringLiteral("Файл журнала \"") + path + QStringLiteral("\" не найден!");
}

bool inCp1251(QChar c)
{
    return byteOf(c) >= 0;
}

QByteArray toCp1251(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // One output byte per UTF-16 unit, except that a surrogate pair becomes a single byte.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The low half is skipped; the high half still fails byteOf, so the pair yields one '?'
        // and not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character, one '?'
        const int b = byteOf(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

// Each byte gives one character; the byte whose table entry is 0 becomes U+FFFD.
QString fromCp1251(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.append(QChar(b));
        else
            out.append(HighHalf[b - 0x80] ? QChar(HighHalf[b - 0x80]) : QChar(0xFFFD));
    }
    return out;
}

void appendCp1251AsUtf8(QByteArray& out, const char* bytes, qsizetype size)
{
    // UTF-8 of the upper half, built once.
    static const std::array<QByteArray, 128> upper = [] {
        std::array<QByteArray, 128> t;
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = QString(HighHalf[i] ? QChar(HighHalf[i]) : QChar(QChar::ReplacementCharacter)).toUtf8();
        return t;
    }();
    // Reserves half again the input size as an estimate; the buffer still grows if many bytes need
    // three UTF-8 bytes.
    out.reserve(out.size() + size + size / 2);
    qsizetype run = 0; // plain ASCII is copied in runs
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        // The ASCII run that ends at this byte is copied first, then the byte's precomputed UTF-8,
        // and the next run starts after it.
        out.append(bytes + run, i - run);
        out.append(upper[b - 0x80]);
        run = i + 1;
    }
    out.append(bytes + run, size - run);
}

QString fileSafeText(const QString& text)
{
    // Fast path: plain text needs no copy.
    bool clean = true;
    // A surrogate is at least 0x80 and has no byte, so any character outside the BMP forces the
    // slow path below.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || (u >= 0x80 && byteOf(c) < 0)) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A surrogate pair becomes one '?', matching toCp1251.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            out.append(QLatin1Char('?'));
        } else if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || byteOf(c) < 0) {
            out.append(QLatin1Char('?'));
        } else {
            out.append(c);
        }
    }
    return out;
}

QString formatDate(const QDate& d)
{
    return twoDigits(d.day()) + QLatin1Char('.') + twoDigits(d.month()) + QLatin1Char('.') +
           QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString formatTimestamp(const QDateTime& t)
{
    const QTime tm = t.time();
    return formatDate(t.date()) + QLatin1Char(' ') + twoDigits(tm.hour()) + QLatin1Char(':') + twoDigits(tm.minute()) +
           QLatin1Char(':') + twoDigits(tm.second());
}

QString encodeValue(const db::Value& value)
{
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, db::Null>) {
                return QString();
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QString::number(x);
            } else if constexpr (std::is_same_v<T, db::Decimal>) {
                return QString::fromStdString(x.toPlainString());
            } else if constexpr (std::is_same_v<T, double>) {
                // Five decimals, at most 18 significant digits.
                char buf[64];
                const double mag = std::fabs(x);
                int decimals = 5;
                if (mag >= 1e13) {
                    const int intDigits = int(std::floor(std::log10(mag))) + 1;
                    decimals = std::max(0, 18 - intDigits);
                }
                std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
                QString s = QString::fromLatin1(buf);
                // The text always keeps five decimal places: for 1.5e15, intDigits is 16, so
                // "%.2f" gives two decimals and "000" is appended. At 1e17 and above, "." is added
                // before "00000".
                if (decimals < 5) {
                    if (decimals == 0)
                        s += QLatin1Char('.');
                    s += QString(5 - decimals, QLatin1Char('0'));
                }
                return s;
            } else if constexpr (std::is_same_v<T, QString>) {
                return x;
            } else if constexpr (std::is_same_v<T, QDate>) {
                // A date alone is written as a timestamp at midnight.
                return formatDate(x) + QStringLiteral(" 00:00:00");
            } else if constexpr (std::is_same_v<T, QTime>) {
                // A time alone is written as a full timestamp on the fixed base day given here.
                return formatTimestamp(QDateTime(QDate(1899, 12, 30), x));
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                return formatTimestamp(x);
            } else if constexpr (std::is_same_v<T, bool>) {
                return x ? QStringLiteral("1") : QStringLiteral("0");
            }
        },
        value.storage());
}

ValueError::ValueError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

namespace {
ValueError notANumber(const QString& text, const QString& column)
{
    return ValueError(QStringLiteral("Значение \"") + text + QStringLiteral("\" поля \"") + column +
                      QStringLiteral("\" не является числом"));
}
} // namespace

db::Value decodeValue(const QString& text, int type, int scale, const QString& column)
{
    // Empty text becomes NULL before any type check, so it never throws.
    if (text.isEmpty())
        return db::Null{};
    switch (type) {
    case fieldtype::SmallInt:
    case fieldtype::Integer:
    case fieldtype::BigInt: {
        const auto d = parseNumber(text);
        if (!d)
            throw notANumber(text, column);
        // Only all-blank text sets empty, so blanks around nothing bind NULL.
        if (d->units == 0 && d->empty)
            return db::Null{};
        // "42" in a scale-0 column binds int64 42; "4,2" binds Decimal(42, 1); "42" in a scale-2
        // column binds Decimal(42, 0).
        if (d->scale == 0 && scale == 0)
            return db::Value(d->units);
        return db::Value(db::Decimal(d->units, d->scale));
    }
    case fieldtype::Float:
    case fieldtype::Double: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return db::Null{};
        // Non-ASCII text is refused before toLatin1, so the conversion loses nothing. from_chars
        // must consume every byte and does not accept a leading '+'; isfinite rejects "inf" and
        // "nan".
        if (!isAscii(t))
            throw notANumber(text, column);
        QByteArray b = t.toLatin1();
        b.replace(',', '.');
        double v = 0;
        auto [p, ec] = std::from_chars(b.constData(), b.constData() + b.size(), v);
        if (ec != std::errc() || p != b.constData() + b.size() || !std::isfinite(v))
            throw notANumber(text, column);
        return v;
    }
    case fieldtype::Date: {
        QDate d;
        QTime t;
        // An unreadable date binds NULL instead of throwing, and any time part is dropped for this
        // type.
        if (!parseDateTime(text, &d, &t))
            return db::Null{};
        return d;
    }
    case fieldtype::Timestamp: {
        QDate d;
        QTime t;
        if (!parseDateTime(text, &d, &t))
            return db::Null{};
        return QDateTime(d, t);
    }
    // Every other type code, Time and Boolean among them, binds the text unchanged.
    default:
        return text;
    }
}

QString fileNamePart(const QString& name)
{
    QString s;
    s.reserve(name.size());
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue;
        s.append(c);
    }
    // Replacing repeats until no ".." is left: "a...b" becomes "a..b" and then "a.b".
    while (s.contains(QStringLiteral("..")))
        s.replace(QStringLiteral(".."), QStringLiteral("."));
    return s.trimmed();
}

bool isPlainIdentifier(const QString& name)
{
    // ASCII only and at most 63 characters; digits and '$' are allowed anywhere but first.
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        const bool digit = u >= '0' && u <= '9';
        if (!(letter || u == '_' || (i > 0 && (digit || u == '$'))))
            return false;
    }
    return true;
}

bool appendJournal(const QString& path, const QStringList& lines, qint64 limit)
{
    QFile f(path);
    // Append mode creates a missing journal and never rewrites earlier entries.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    for (const QString& line : lines) {
        QString l = readableText(line);
        // A line with its own breaks keeps them as CR LF.
        l.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        l.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        bytes += toCp1251(l);
        bytes += "\r\n";
    }
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    // Trimming runs after the file is closed and even when the write fell short; the result
    // reports the write alone.
    keepTail(path, limit);
    return written;
}

} // namespace vexa::exchange
