#pragma once

// Makes one allocation of this program (operator new) fail: the nth from now raises
// std::bad_alloc, once; the allocations before and after it are served.
namespace testsupport {

class FailingAllocation {
public:
    explicit FailingAllocation(long n);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the nth allocation came and failed.
    bool happened() const;
};

} // namespace testsupport
