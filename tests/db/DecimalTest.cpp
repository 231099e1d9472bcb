/*
 * Checks Decimal parsing, rounding, comparison and printing, and how Value converts nulls and
 * text. Parsing accepts a comma as the decimal mark and surrounding blanks. It refuses exponents,
 * a lone sign, several points, trailing letters and empty text. Rescaling to fewer decimals rounds
 * half away from zero, as the cases at 0.005 and -0.005 show.
 */
#include "db/Decimal.h"
#include "db/Value.h"

#include <gtest/gtest.h>

using vexa::db::Decimal;

TEST(Decimal, ParsesAndPrintsExactly)
{
    struct Case {
        const char* text;
        const char* printed; // at scale 2; nullptr = refused
    };
    const Case cases[] = {
        {"9999999999.99", "9999999999.99"},
        {"-9999999999.99", "-9999999999.99"},
        {"0.1", "0.10"},
        {"-0.05", "-0.05"},
        {"12,5", "12.50"},
        {" 7 ", "7.00"},
        {"0.005", "0.01"},   // half away from zero
        {"-0.005", "-0.01"},
        {"0.004", "0.00"},
        {"1e3", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {"1.2.3", nullptr},
        {"12a", nullptr},
    };
    for (const auto& c : cases) {
        auto d = Decimal::parse(c.text);
        if (!c.printed) {
            EXPECT_FALSE(d.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->rescaled(2).toString(), c.printed) << c.text;
    }
}

TEST(Decimal, DoubleConversionRoundsHalfAwayFromZero)
{
    // fromDouble gives two decimals here: 0.145 and -2.675 round away from zero to 0.15 and -2.68,
    // and 0.1 + 0.2 prints as 0.30.
    EXPECT_EQ(Decimal::fromDouble(0.145).toString(), "0.15");
    EXPECT_EQ(Decimal::fromDouble(-2.675).toString(), "-2.68");
    EXPECT_EQ(Decimal::fromDouble(9999999999.99).toString(), "9999999999.99");
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2).toString(), "0.30");
}

TEST(Decimal, ComparesAcrossScalesAndPrintsPlainly)
{
    EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
    EXPECT_TRUE(Decimal(-1, 0) < Decimal(-99, 2));
    EXPECT_EQ(Decimal(1200, 2).toPlainString(), "12");
    EXPECT_EQ(Decimal(-50, 2).toPlainString(), "-0.5");
    // -0.04 rescaled to one decimal rounds to zero and prints without a minus sign.
    EXPECT_EQ(Decimal(-4, 2).rescaled(1).toPlainString(), "0");
}

TEST(Value, ConvertsNullAndTextSensibly)
{
    vexa::db::Value null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.toInt(), 0);
    EXPECT_EQ(null.toString(), QString());
    EXPECT_EQ(vexa::db::Value(QStringLiteral(" 12.50 ")).toDecimal().toString(), "12.50");
    EXPECT_EQ(vexa::db::Value(Decimal(1234, 2)).toString(), QStringLiteral("12.34"));
    EXPECT_TRUE(vexa::db::Value(QDate()).isNull());
}
