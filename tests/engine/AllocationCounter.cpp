/*
 * Replaces the global operator new and delete so that a test can count the heap allocations of its
 * own thread. Each operator new here goes through Allocate, which raises a thread-local total
 * while that thread's flag is on. A CountAllocations turns the flag on, notes the total at its
 * start and reports the difference, so nested scopes each get their own count.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread, so other threads (workers, the test framework) never disturb a count.
thread_local bool counting = false;
thread_local long allocations = 0;

void* Allocate(std::size_t size) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would be taken for a failed allocation.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace enginetest {

CountAllocations::CountAllocations() : wasCounting_(counting), start_(allocations) {
    counting = true;
}
CountAllocations::~CountAllocations() {
    // Restoring the old value keeps an enclosing scope counting.
    counting = wasCounting_;
}
long CountAllocations::Count() const {
    return allocations - start_;
}

}  // namespace enginetest
