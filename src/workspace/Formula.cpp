/*
 * Evaluates a column formula exactly with a recursive-descent Parser. It combines exact decimals
 * (a 128-bit mantissa and a scale) through add, mul and div, and fetches bracketed column values
 * from the caller's callback. The internal DivisionByZero and Overflow signals are caught only in
 * evaluateFormula, which turns the first into 0 and the second into a FormulaError. It then brings
 * the result to the column scale and checks that it fits 64 bits. formulaNames scans the bracketed
 * names on its own, without parsing.
 */
#include "workspace/Formula.h"

#include <limits>

namespace vexa::workspace {

namespace {

using i128 = __int128;

// Upper bound on the decimals a value keeps: normal rounds any finer value to it, and div computes
// at most this many.
constexpr int MaxScale = 18;

i128 pow10(int n)
{
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// a / b rounded half away from zero (b != 0).
i128 divRound(i128 a, i128 b)
{
    // The sign is moved to the numerator so that b is positive; the remainder's size is then
    // compared with its complement. 5/2 gives q 2 and r 1, and 1 >= 1 lifts q to 3. -5/2 gives -3,
    // and 7/3 stays 2.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    i128 q = a / b;
    i128 r = a % b;
    if (r < 0)
        r = -r;
    if (r != 0 && r >= b - r)
        q += a < 0 ? -1 : 1;
    return q;
}

struct DivisionByZero {};

struct Overflow {};

// An exact decimal: m * 10^-s.
struct Num {
    i128 m = 0;
    int s = 0;
};

// This only ever drops decimals. 1.235 as (1235,3) rounded to 2 is divRound(1235,10) = 124, that
// is 1.24. A value with no more decimals than asked is returned as is.
Num rounded(Num a, int s)
{
    if (s >= a.s)
        return a;
    return {divRound(a.m, pow10(a.s - s)), s};
}

Num normal(Num a)
{
    // Trailing zeros are stripped first, so (1500,3) becomes (15,1); only then is a scale above
    // MaxScale rounded.
    while (a.s > 0 && a.m % 10 == 0) {
        a.m /= 10;
        --a.s;
    }
    return a.s > MaxScale ? rounded(a, MaxScale) : a;
}

// Drops one decimal of the finer operand; false when both are whole.
bool coarsen(Num& a, Num& b)
{
    // The operand with more decimals (a on a tie) loses one, with rounding. Each call lowers the
    // total scale, so the retry loops of add and mul end after at most a.s + b.s rounds.
    if (a.s >= b.s && a.s > 0) {
        a = rounded(a, a.s - 1);
        return true;
    }
    if (b.s > 0) {
        b = rounded(b, b.s - 1);
        return true;
    }
    return false;
}

Num add(Num a, Num b)
{
    for (;;) {
        // Both mantissas are raised to the common scale. If that or the sum overflows 128 bits,
        // precision is given up one decimal at a time until it fits, or until both operands are
        // whole and Overflow is thrown.
        const int s = std::max(a.s, b.s);
        i128 am, bm, r;
        if (!__builtin_mul_overflow(a.m, pow10(s - a.s), &am) && !__builtin_mul_overflow(b.m, pow10(s - b.s), &bm)
            && !__builtin_add_overflow(am, bm, &r))
            return normal({r, s});
        if (!coarsen(a, b))
            throw Overflow{};
    }
}

Num negate(Num a)
{
    return {-a.m, a.s};
}

Num mul(Num a, Num b)
{
    for (;;) {
        i128 r;
        // The product's scale is the sum of the scales. On overflow the operands are coarsened as
        // in add.
        if (!__builtin_mul_overflow(a.m, b.m, &r))
            return normal({r, a.s + b.s});
        if (!coarsen(a, b))
            throw Overflow{};
    }
}

Num div(Num a, Num b)
{
    if (b.m == 0)
        throw DivisionByZero{};
    // Scales are tried from 18 down, and a lower one is tried only when a.m * 10^k overflows. For
    // 1/3, target 18 gives k 18, and 10^18/3 rounds to eighteen threes at scale 18.
    for (int target = MaxScale; target >= 0; --target) {
        const int k = target + b.s - a.s; // a.m * 10^k / b.m has the target scale
        if (k >= 0) {
            i128 num;
            if (__builtin_mul_overflow(a.m, pow10(k), &num))
                continue;
            return normal({divRound(num, b.m), target});
        }
        // A negative k means a already has more decimals than the quotient needs. It is first
        // rounded to scale target + b.s and then divided, so this result is rounded twice.
        return normal({divRound(rounded(a, a.s + k).m, b.m), target});
    }
    throw Overflow{};
}

class Parser {
public:
    Parser(const QString& text, const FormulaValues& values)
        : t_(text)
        , values_(values)
    {
    }

    // Precedence comes from the call chain: expr takes + and -, term * and /, and factor the rest.
    // So 2+3*4 is 14, and operators of one level group from the left.
    Num parse()
    {
        Num v = expr();
        skip();
        // Any non-blank character left after the whole expression is an error, such as the second
        // point of "1.5.2".
        if (p_ < t_.size())
            fail(QStringLiteral("лишний знак \"%1\"").arg(t_[p_]));
        return v;
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        throw FormulaError(QStringLiteral("Ошибка в формуле \"%1\": %2").arg(t_, why));
    }

    void skip()
    {
        while (p_ < t_.size() && t_[p_].isSpace())
            ++p_;
    }

    bool take(QChar c)
    {
        skip();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }

    Num expr()
    {
        Num v = term();
        for (;;) {
            if (take(QLatin1Char('+')))
                v = add(v, term());
            else if (take(QLatin1Char('-')))
                v = add(v, negate(term()));
            else
                return v;
        }
    }

    Num term()
    {
        Num v = factor();
        for (;;) {
            if (take(QLatin1Char('*')))
                v = mul(v, factor());
            else if (take(QLatin1Char('/')))
                v = div(v, factor());
            else
                return v;
        }
    }

    Num factor()
    {
        // Unary signs recurse, so "--5" is 5. ABS is matched case-insensitively and may have
        // blanks before its parenthesis.
        if (take(QLatin1Char('-')))
            return negate(factor());
        if (take(QLatin1Char('+')))
            return factor();
        skip();
        if (p_ >= t_.size())
            fail(QStringLiteral("неожиданный конец"));
        const QChar c = t_[p_];
        if (c == QLatin1Char('(')) {
            ++p_;
            Num v = expr();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("нет закрывающей скобки"));
            return v;
        }
        if (c == QLatin1Char('['))
            return reference();
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
            return number();
        if (t_.mid(p_, 3).compare(QLatin1String("ABS"), Qt::CaseInsensitive) == 0) {
            p_ += 3;
            if (!take(QLatin1Char('(')))
                fail(QStringLiteral("после ABS нужна скобка"));
            Num v = expr();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("нет закрывающей скобки"));
            if (v.m < 0)
                v.m = -v.m;
            return v;
        }
        fail(QStringLiteral("неизвестный знак \"%1\"").arg(c));
    }

    Num number()
    {
        const qsizetype start = p_;
        Num v;
        bool point = false, digits = false;
        // One point, '.' or ',', is accepted: "12,5" reads as (125,1) and ".5" as (5,1). A second
        // point ends the number and is left to the caller. A mantissa that overflows is a parse
        // error, not an Overflow.
        for (; p_ < t_.size(); ++p_) {
            const QChar c = t_[p_];
            if (c.isDigit()) {
                digits = true;
                if (__builtin_mul_overflow(v.m, i128(10), &v.m))
                    fail(QStringLiteral("слишком длинное число"));
                v.m += c.digitValue();
                if (point)
                    ++v.s;
            } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (!digits)
            fail(QStringLiteral("неверное число \"%1\"").arg(t_.mid(start, p_ - start)));
        return normal(v);
    }

    Num reference()
    {
        const qsizetype close = t_.indexOf(QLatin1Char(']'), p_);
        if (close < 0)
            fail(QStringLiteral("нет закрывающей скобки \"]\""));
        // The name is everything up to the next ']', trimmed and upper-cased, so "[ n4 ]" asks the
        // callback for "N4". A name the callback does not know is a parse error.
        const QString name = t_.mid(p_ + 1, close - p_ - 1).trimmed().toUpper();
        p_ = close + 1;
        std::optional<db::Decimal> v = values_(name);
        if (!v)
            fail(QStringLiteral("нет графы \"%1\"").arg(name));
        return normal({i128(v->units()), v->scale()});
    }

    const QString& t_;
    const FormulaValues& values_;
    qsizetype p_ = 0;
};

} // namespace

FormulaError::FormulaError(const QString& text)
    : std::runtime_error(text.toStdString())
    , text_(text)
{
}

QStringList formulaNames(const QString& formula)
{
    QStringList names;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = formula.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        const qsizetype close = formula.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        const QString name = formula.mid(open + 1, close - open - 1).trimmed().toUpper();
        // Scanning stops at a '[' with no ']' after it. Empty names are skipped, and duplicates
        // are dropped after upper-casing, so "[n4]+[N4]*[ n5 ]" gives N4, N5.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
        from = close + 1;
    }
    return names;
}

db::Decimal evaluateFormula(const QString& formula, const FormulaValues& values, int scale)
{
    const QString text = formula.trimmed();
    Num v;
    try {
        v = Parser(text, values).parse();
    } catch (const DivisionByZero&) {
        return db::Decimal(0, scale);
    } catch (const Overflow&) {
        throw FormulaError(QStringLiteral("Ошибка в формуле \"%1\": слишком большое значение").arg(text));
    }
    // The value is brought to exactly scale decimals. 2/3, held with 18 decimals, rounds to 0.67,
    // and "49" becomes (4900,2). Overflow while widening, or a result outside the 64-bit range, is
    // reported as too large.
    Num r = rounded(v, scale);
    if (r.s < scale) {
        if (__builtin_mul_overflow(r.m, pow10(scale - r.s), &r.m))
            throw FormulaError(QStringLiteral("Ошибка в формуле \"%1\": слишком большое значение").arg(text));
        r.s = scale;
    }
    if (r.m > i128(std::numeric_limits<std::int64_t>::max()) || r.m < i128(std::numeric_limits<std::int64_t>::min()))
        throw FormulaError(QStringLiteral("Ошибка в формуле \"%1\": слишком большое значение").arg(text));
    return db::Decimal(std::int64_t(r.m), scale);
}

} // namespace vexa::workspace
