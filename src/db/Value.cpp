#include "db/Value.h"

#include <cmath>

namespace vexa::db {

namespace {
// Merges several lambdas into one visitor, so std::visit picks the lambda that matches the held
// alternative.
template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;
} // namespace

std::int64_t Value::toInt() const
{
    // Null, dates and times give 0, and bool gives 1 or 0. A double is rounded by llround, halves
    // away from zero, so 2.5 gives 3.
    return std::visit(overloaded{
                          [](Null) -> std::int64_t { return 0; },
                          [](std::int64_t v) { return v; },
                          [](const Decimal& d) { return d.rescaled(0).units(); },
                          [](double v) { return std::int64_t(std::llround(v)); },
                          [](const QString& s) -> std::int64_t {
                              // Text is trimmed, parsed as a decimal and brought to scale 0 by
                              // rescaled. Text that does not parse gives 0.
                              auto d = Decimal::parse(s.trimmed().toStdString());
                              return d ? d->rescaled(0).units() : 0;
                          },
                          [](const QDate&) -> std::int64_t { return 0; },
                          [](const QTime&) -> std::int64_t { return 0; },
                          [](const QDateTime&) -> std::int64_t { return 0; },
                          [](bool b) -> std::int64_t { return b ? 1 : 0; },
                      },
                      v_);
}

Decimal Value::toDecimal(int scale) const
{
    // Every branch returns a Decimal of the requested scale. An integer first becomes a scale-0
    // Decimal, so 5 with the default scale 2 becomes 5.00.
    return std::visit(overloaded{
                          [&](Null) { return Decimal(0, scale); },
                          [&](std::int64_t v) { return Decimal(v, 0).rescaled(scale); },
                          [&](const Decimal& d) { return d.rescaled(scale); },
                          [&](double v) { return Decimal::fromDouble(v, scale); },
                          [&](const QString& s) {
                              auto d = Decimal::parse(s.trimmed().toStdString());
                              return d ? d->rescaled(scale) : Decimal(0, scale);
                          },
                          [&](const QDate&) { return Decimal(0, scale); },
                          [&](const QTime&) { return Decimal(0, scale); },
                          [&](const QDateTime&) { return Decimal(0, scale); },
                          [&](bool b) { return Decimal(b ? 1 : 0, 0).rescaled(scale); },
                      },
                      v_);
}

double Value::toDouble() const
{
    if (auto d = std::get_if<double>(&v_))
        return *d;
    if (auto d = std::get_if<Decimal>(&v_))
        return d->toDouble();
    // Every other alternative goes through toInt. Text such as "2.75" therefore loses its fraction
    // before it becomes a double, and true gives 1.0.
    return double(toInt());
}

QString Value::toString() const
{
    // Doubles keep 15 significant digits. Bool is written as 1 or 0, the same as toInt gives.
    return std::visit(overloaded{
                          [](Null) { return QString(); },
                          [](std::int64_t v) { return QString::number(v); },
                          [](const Decimal& d) { return QString::fromStdString(d.toString()); },
                          [](double v) { return QString::number(v, 'g', 15); },
                          [](const QString& s) { return s; },
                          [](const QDate& d) { return d.toString(Qt::ISODate); },
                          [](const QTime& t) { return t.toString(Qt::ISODate); },
                          [](const QDateTime& t) { return t.toString(Qt::ISODate); },
                          [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); },
                      },
                      v_);
}

QDate Value::toDate() const
{
    if (auto d = std::get_if<QDate>(&v_))
        return *d;
    if (auto d = std::get_if<QDateTime>(&v_))
        return d->date();
    if (auto s = std::get_if<QString>(&v_))
        return QDate::fromString(s->trimmed(), Qt::ISODate);
    return {};
}

} // namespace vexa::db
