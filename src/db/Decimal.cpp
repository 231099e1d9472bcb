#include "db/Decimal.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vexa::db {

namespace {

constexpr std::int64_t pow10(int n)
{
    std::int64_t r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// a / b rounded half away from zero.
std::int64_t divRound(std::int64_t a, std::int64_t b)
{
    // Truncating division plus a correction. For -125 / 10, q is -12 and r is -5; twice |r|
    // reaches b, so q moves away from zero to -13. This assumes b is positive, which holds because
    // every caller passes a power of ten.
    std::int64_t q = a / b;
    std::int64_t r = a % b;
    if (r != 0 && 2 * (r < 0 ? -r : r) >= b)
        q += (a < 0) ? -1 : 1;
    return q;
}

} // namespace

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t units = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    // Both '.' and ',' count as the point, and only once: "1,5" gives units 15 at scale 1. ".5"
    // and "5." are accepted, while "-" or "." alone fail the seenDigit check.
    for (char ch : text) {
        if (ch == '.' || ch == ',') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (ch < '0' || ch > '9')
            return std::nullopt;
        seenDigit = true;
        // The value is refused before the multiply could overflow, so the limit sits slightly
        // below the int64 maximum.
        if (units > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            return std::nullopt;
        units = units * 10 + (ch - '0');
        if (seenPoint)
            ++scale;
        if (scale > 18)
            return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    return Decimal(negative ? -units : units, scale);
}

Decimal Decimal::fromDouble(double v, int scale)
{
    double scaled = v * double(pow10(scale));
    // Cancel the binary noise of values such as 0.145 before rounding.
    double r = std::round(scaled * 1e6) / 1e6;
    return Decimal(std::int64_t(std::llround(r)), scale);
}

Decimal Decimal::rescaled(int scale) const
{
    if (scale == scale_)
        return *this;
    if (scale > scale_)
        return Decimal(units_ * pow10(scale - scale_), scale);
    return Decimal(divRound(units_, pow10(scale_ - scale)), scale);
}

double Decimal::toDouble() const
{
    return double(units_) / double(pow10(scale_));
}

std::string Decimal::toString() const
{
    // The magnitude goes through unsigned so that the most negative units value still prints.
    // Decimal(-5, 2) pads "5" to "005", inserts the point to get "0.05", then adds the sign.
    std::uint64_t mag = units_ < 0 ? std::uint64_t(0) - std::uint64_t(units_) : std::uint64_t(units_);
    std::string digits = std::to_string(mag);
    if (scale_ > 0) {
        if (int(digits.size()) <= scale_)
            digits.insert(0, std::size_t(scale_ + 1 - int(digits.size())), '0');
        digits.insert(digits.size() - std::size_t(scale_), 1, '.');
    }
    if (units_ < 0)
        digits.insert(0, 1, '-');
    return digits;
}

std::string Decimal::toPlainString() const
{
    std::string s = toString();
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}

bool operator==(const Decimal& a, const Decimal& b)
{
    // Both sides are compared at the finer scale, so Decimal(150, 2) equals Decimal(15, 1).
    int s = std::max(a.scale_, b.scale_);
    return a.rescaled(s).units_ == b.rescaled(s).units_;
}

bool operator<(const Decimal& a, const Decimal& b)
{
    int s = std::max(a.scale_, b.scale_);
    return a.rescaled(s).units_ < b.rescaled(s).units_;
}

} // namespace vexa::db
