#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

// The limits set on this process, in bytes; nullopt where there is none.
struct ProcessLimits {
    std::optional<uint64_t> addressSpace; // RLIMIT_AS
    std::optional<uint64_t> data;         // RLIMIT_DATA
};

// This process's limits as getrlimit reports them.
ProcessLimits processLimits();

// What each bound on this process's memory leaves it, in bytes; nullopt where the bound is not
// set or cannot be read.
struct MemoryRoom {
    // The kernel's estimate of what the machine can give without swapping, reclaimable cache
    // included (MemAvailable).
    std::optional<uint64_t> system;
    // The tightest of the control group and each parent visible under its mount, cgroup v2 and
    // cgroup v1's memory controller: at each level the limit less what the level uses, its
    // reclaimable file cache not counted as used.
    std::optional<uint64_t> unifiedGroup;
    std::optional<uint64_t> memoryGroup;
    // The address-space limit less the address space in use (VmSize), the data limit less the
    // private writable memory in use (VmData).
    std::optional<uint64_t> addressSpace;
    std::optional<uint64_t> data;

    // The least of the bounds known; nullopt when none is.
    std::optional<uint64_t> least() const;
};

// The bounds as read from the files below `root` (a folder laid out as "/", whose proc/self is
// this process): proc/meminfo, proc/self/cgroup, proc/self/mountinfo, proc/self/status and the
// control groups' files under the mount points that mountinfo names. A file that is missing or
// does not hold a number where one is expected sets no bound; a usage that cannot be read counts
// as none, so its limit still bounds.
MemoryRoom memoryRoomUnder(const QString& root, const ProcessLimits& limits);

// What this process can still take: the least of the bounds of the running system; nullopt when
// none can be read.
std::optional<uint64_t> availableMemory();

} // namespace platform
