/*
 * An abstract clock giving today's date and the current moment, with a system implementation and a
 * fixed one whose moment stays put until set() changes it, so month-dependent defaults can be
 * tested.
 */
#pragma once
// Today's date, so that defaults that depend on the month can be tested.

#include <QDate>
#include <QDateTime>

namespace vexa {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    // A bare date becomes its start of day in local time, so now() gives midnight.
    explicit FixedClock(QDate day) : at_(day.startOfDay()) {}
    QDate today() const override { return at_.date(); }
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }

private:
    QDateTime at_;
};

} // namespace vexa
