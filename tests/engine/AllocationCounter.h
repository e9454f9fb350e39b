#pragma once
// Counts heap allocations made by the current thread while a CountAllocations is alive.
// The whole test binary shares one replaced operator new; outside a counting scope it
// costs one thread-local read.

#include <cstddef>

namespace enginetest {

class CountAllocations {
  public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    // Allocations so far in this scope.
    long Count() const;

  private:
    bool wasCounting_;
    long start_;
};

}  // namespace enginetest
