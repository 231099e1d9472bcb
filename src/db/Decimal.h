#pragma once
// Exact decimal of numeric(18,s) columns: a scaled 64-bit integer.
// Values travel to and from the database in this form, never as double.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::db {

class Decimal {
public:
    constexpr Decimal() = default;
    // units = value * 10^scale, e.g. Decimal(12345, 2) is 123.45
    constexpr Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {}

    static Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }
    // Parses "-123.45", "123", "1e3" is refused; '.' or ',' as the point; no locale.
    static std::optional<Decimal> parse(std::string_view text);
    // Rounds half away from zero to the given scale.
    static Decimal fromDouble(double v, int scale = 2);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }
    // The same value at another scale, rounded half away from zero when digits are dropped.
    Decimal rescaled(int scale) const;
    double toDouble() const;
    // "123.45", "-0.50", "7" (scale 0); '.' as the point.
    std::string toString() const;
    // Shortest form without trailing zeros after the point: "123.4", "7".
    std::string toPlainString() const;

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend bool operator<(const Decimal& a, const Decimal& b);

private:
    std::int64_t units_ = 0;
    int scale_ = 0;
};

} // namespace vexa::db
