#pragma once
// A statement being assembled: its SQL text and its bound parameters, in
// order. The text is the program's own fixed text, integers, and names
// written by the methods below; every value from outside is a parameter.
//
// Names are written quoted (embedded double quotes doubled), so that a
// reserved word ("ROW", "ROWS") or an unusual name from the catalogue
// stays a name. Only three kinds of names are accepted:
//  - column(): the data columns N1..N30, C1..C12, S1..S22, D1..D12 and the
//    report key NTBL, LPU, PERIOD, GOD, ROW, TIPSVODA;
//  - table(): the tables of the program's database structure;
//  - catalogueName(): a name read from the database's own catalogue
//    (rdb$relations, rdb$relation_fields), written as it is stored.
// column() and table() refuse any other name with std::invalid_argument.

#include "db/Database.h"

#include <QString>
#include <optional>

namespace vexa::db {

class Statement {
public:
    Statement() = default;
    explicit Statement(const QString& text) : text_(text) {}

    // Fixed text of the program: keywords, aliases, integers.
    Statement& operator<<(const QString& text)
    {
        text_ += text;
        return *this;
    }
    // Another assembled part: its text and, after ours, its parameters.
    Statement& operator<<(const Statement& part)
    {
        text_ += part.text_;
        params_.insert(params_.end(), part.params_.begin(), part.params_.end());
        return *this;
    }
    // A parameter placeholder; `type` wraps it in a cast where the server
    // cannot infer the type (the select list).
    Statement& bind(const Value& value, const char* type = nullptr);
    // A data column, upper-cased and quoted; with a qualifier, "a"."N1" is
    // written as a."N1" (the qualifier is fixed text: an alias or a table).
    Statement& column(const QString& name, const QString& qualifier = QString());
    // A table of the database structure, upper-cased and quoted.
    Statement& table(const QString& name);
    // A name from the database's catalogue, quoted as it is.
    Statement& catalogueName(const QString& name);

    const QString& text() const { return text_; }
    const Params& params() const { return params_; }

    // The upper-case name of a data column or of the report key; none for
    // any other name.
    static std::optional<QString> dataColumn(const QString& name);
    // The upper-case name of a table of the structure; none for any other.
    static std::optional<QString> knownTable(const QString& name);

private:
    QString text_;
    Params params_;
};

} // namespace vexa::db
