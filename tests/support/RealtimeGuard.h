#pragma once

#include <atomic>

namespace ostra::test
{
/** Counts heap allocations and mutex locks made by the current thread while an instance lives.
    The counting hooks replace operator new / delete, malloc and the pthread lock functions for
    the whole test program; outside a guard they only forward. */
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    int allocations() const;
    int locks() const;

    /** False in sanitizer builds, where the sanitizer owns the allocator and these hooks are off. */
    static bool hooksActive();
};
} // namespace ostra::test
