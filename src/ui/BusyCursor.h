#pragma once

namespace qh {

// Hourglass cursor for the lifetime of the object; restored also when the work throws.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    // Restores the cursor before the end of the scope (before a message, say).
    void restore();

private:
    bool m_active = true;
};

} // namespace qh
