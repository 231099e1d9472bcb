/*
 * Keeps one process-wide handler that every BusyCursor calls with true when constructed and false
 * when destroyed; without a handler both do nothing.
 */
#include "common/BusyCursor.h"

namespace vexa {

namespace {
std::function<void(bool)>& handler()
{
    static std::function<void(bool)> h;
    return h;
}
} // namespace

BusyCursor::BusyCursor()
{
    if (handler())
        handler()(true);
}

BusyCursor::~BusyCursor()
{
    if (handler())
        handler()(false);
}

void BusyCursor::setHandler(std::function<void(bool)> h)
{
    handler() = std::move(h);
}

} // namespace vexa
