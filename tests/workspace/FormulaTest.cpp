// The evaluator of computed columns: exact decimal arithmetic on bracketed names.

#include "workspace/Formula.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace vexa;
using namespace vexa::workspace;

namespace {

FormulaValues row(const QHash<QString, const char*>& cells)
{
    return [cells](const QString& name) -> std::optional<db::Decimal> {
        if (!cells.contains(name))
            return std::nullopt;
        const char* v = cells.value(name);
        return v ? *db::Decimal::parse(v) : db::Decimal(0, 0); // nullptr: an empty cell
    };
}

TEST(Formula, Evaluates)
{
    const FormulaValues values = row({{"N1", "2.5"}, {"N2", nullptr}, {"N3", "-3"}, {"N4", "9999999999.99"},
                                      {"N5", "3"}, {"N6", "0"}, {"N7", "0.01"}});
    struct Case {
        const char* formula;
        const char* result;
    };
    const Case cases[] = {
        {"[N1]+[N2]", "2.50"},                 // an empty cell counts as 0
        {"[N5]*[N5]", "9.00"},                 // the same name twice
        {"49", "49.00"},                       // no name at all
        {"[N5]-[N3]", "6.00"},                 // a negative operand stays one operand
        {"[N4]", "9999999999.99"},             // eleven significant digits survive
        {"[N4]+[N7]", "10000000000.00"},
        {"10/4", "2.50"},                      // no integer division
        {"([N5]/7)*7", "3.00"},                // one rounding, at the end
        {"[N5]/7", "0.43"},
        {"1/3*100", "33.33"},
        {"-[N1]*2 + ABS(-1,5)", "-3.50"},      // unary minus, ABS, a decimal comma
        {"[n5] * (2 + [N1])", "13.50"},        // names in any case, blanks
        {"0.005", "0.01"},                     // half away from zero
        {"-0.005", "-0.01"},
        {"[N5]/[N6]", "0.00"},                 // division by zero gives 0
        {"[N4]*[N4]/[N4]", "9999999999.99"},   // a large intermediate value
    };
    for (const Case& c : cases)
        EXPECT_EQ(evaluateFormula(QString::fromLatin1(c.formula), values), *db::Decimal::parse(c.result)) << c.formula;
}

TEST(Formula, RefusesWhatItCannotRead)
{
    const FormulaValues values = row({{"N1", "1"}});
    for (const char* bad : {"[N1]+", "[N9]", "[N1", "2 3", "(1", "SIN(1)", "", "1;drop", "[N1]*1e99999999999999999999999"})
        EXPECT_THROW(evaluateFormula(QString::fromLatin1(bad), values), FormulaError) << bad;
    // a result numeric(18,2) cannot hold
    EXPECT_THROW(evaluateFormula(QStringLiteral("[N1]*99999999999999999999"), values), FormulaError);
}

TEST(Formula, NamesInOrderOfFirstUse)
{
    EXPECT_EQ(formulaNames(QStringLiteral("[N4]+[n5]*[N4]")), (QStringList{"N4", "N5"}));
    EXPECT_EQ(formulaNames(QStringLiteral("49")), QStringList());
}

} // namespace
