#pragma once

// Sizes in bytes, for the tests of memory allowances and large files.
#include <cstdint>

namespace testsupport {

inline constexpr uint64_t kMiB = uint64_t(1) << 20;

} // namespace testsupport
