#pragma once
// One value of a column or a parameter.

#include "db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace vexa::db {

struct Null {
    friend bool operator==(Null, Null) { return true; }
};

class Value {
public:
    using Storage = std::variant<Null, std::int64_t, Decimal, double, QString, QDate, QTime, QDateTime, bool>;

    Value() = default;
    Value(Null) {}
    Value(int v) : v_(std::int64_t(v)) {}
    Value(std::int64_t v) : v_(v) {}
    Value(Decimal v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(const QString& v) : v_(v) {}
    Value(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    Value(QDate v) : v_(v.isValid() ? Storage(v) : Storage(Null{})) {}
    Value(QTime v) : v_(v) {}
    Value(QDateTime v) : v_(v) {}
    Value(bool v) : v_(v) {}

    bool isNull() const { return std::holds_alternative<Null>(v_); }
    const Storage& storage() const { return v_; }

    // Conversions; a NULL gives 0, empty text, an invalid date.
    std::int64_t toInt() const;
    Decimal toDecimal(int scale = 2) const;
    double toDouble() const;
    QString toString() const; // numbers with '.' as the point, dates as yyyy-MM-dd
    QDate toDate() const;

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    Storage v_;
};

} // namespace vexa::db
