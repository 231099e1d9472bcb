#pragma once
// The hourglass while a service works. Services create a BusyCursor; the
// window layer installs the handler that really changes the cursor (nothing
// happens without one, as in vexa-batch and in tests). Nested scopes are fine.

#include <functional>

namespace vexa {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // handler(true) when a scope starts, handler(false) when it ends.
    static void setHandler(std::function<void(bool busy)> handler);
};

} // namespace vexa
