#pragma once
// The formulas of computed grid columns (COLUMNS.FORMULA): arithmetic in
// which a column's value is written as its name in square brackets, e.g.
// "[N4]+[N5]" or "([N5]/[N4])*100"; a formula may name no column at all ("49").
//
// Grammar: numbers ('.' or ',' as the point), [NAME], + - * /, parentheses,
// unary minus and plus, ABS( ). Arithmetic is exact decimal (no binary
// floating point, no text round trip), so a stored 9999999999.99 reaches the
// result unchanged; only a division rounds, at 18 decimals. The result is
// rounded half away from zero to the column's two decimals. A division by
// zero makes the result 0, as the autocalc does.

#include "db/Decimal.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vexa::workspace {

class FormulaError : public std::runtime_error {
public:
    explicit FormulaError(const QString& text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The value of a bracketed name (given in upper case); a null cell is 0.
// std::nullopt: the name is not a column of the row (a FormulaError).
using FormulaValues = std::function<std::optional<db::Decimal>(const QString& name)>;

// The bracketed names of a formula, upper case, each once, in order of first use.
QStringList formulaNames(const QString& formula);

// Evaluates a formula; throws FormulaError for a text that does not parse,
// an unknown name, or a result too large for numeric(18,2).
db::Decimal evaluateFormula(const QString& formula, const FormulaValues& values, int scale = 2);

} // namespace vexa::workspace
