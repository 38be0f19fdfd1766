#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while an AllocationCounter lives.
// The test binary's global operator new reports to it.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    std::size_t count() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
