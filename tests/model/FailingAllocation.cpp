/*
 * Routes plain and array new and delete through malloc and free, and makes the nth allocation
 * after a FailingAllocation armed with n throw std::bad_alloc once; the destructor disarms the
 * count.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the one that fails; 0: none fails.
std::atomic<long> left{0};
std::atomic<bool> failed{false};

void* allocate(std::size_t size) {
    // fetch_sub returns the old value: armed with 3, the third call sees 1 and fails, leaving 0,
    // which disarms later calls.
    if (left.load(std::memory_order_relaxed) > 0 && left.fetch_sub(1) == 1) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}

void* operator new[](std::size_t size) {
    return allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace testsupport {

FailingAllocation::FailingAllocation(long n) {
    failed = false;
    left = n;
}

FailingAllocation::~FailingAllocation() {
    left = 0;
}

bool FailingAllocation::happened() const {
    return failed;
}

} // namespace testsupport
