#pragma once
// Shared pieces of the Firebird OO API wrapper (private to src/db).

#include "db/DbError.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace vexa::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// Runs f(status) with a throwing status wrapper; converts Firebird's
// exception into DbError with the primary gds code and formatted text.
template <class F>
auto call(F&& f) -> decltype(f(std::declval<Firebird::ThrowStatusWrapper*>()));

DbError toDbError(Firebird::IStatus* status);

// RAII holder of a status wrapper.
class Status {
public:
    Status() : st_(master()->getStatus()) {}
    ~Status() { st_.dispose(); }
    Firebird::ThrowStatusWrapper* operator&() { return &st_; }

private:
    Firebird::ThrowStatusWrapper st_;
};

template <class F>
auto call(F&& f) -> decltype(f(std::declval<Firebird::ThrowStatusWrapper*>()))
{
    Status st;
    try {
        return f(&st);
    } catch (const Firebird::FbException& e) {
        throw toDbError(e.getStatus());
    }
}

constexpr unsigned CsNone = 0;
constexpr unsigned CsOctets = 1;
constexpr unsigned CsAscii = 2;
constexpr unsigned CsUnicodeFss = 3;
constexpr unsigned CsUtf8 = 4;

} // namespace vexa::db::fb
