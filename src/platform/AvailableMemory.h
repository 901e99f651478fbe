#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// What this process can still take; nullopt when nothing can be read.
std::optional<uint64_t> availableMemory();

} // namespace platform
