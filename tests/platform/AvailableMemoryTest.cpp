/*
 * Tests how memoryRoomUnder works out the memory a process may still use. Each bound is computed
 * from kernel files written beneath a temporary root: the system's available memory, a cgroup v2
 * group, a cgroup v1 memory group, and the process's address-space and data limits less its
 * current sizes. Each case lists the files to write and the expected room of each bound in MiB.
 * The driver checks every bound and also that least() is the smallest bound present. A second test
 * calls availableMemory on the real machine and only checks that the answer lies between zero and
 * MemTotal.
 */
#include "platform/AvailableMemory.h"
#include "support/ByteSizes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::MemoryRoom;
using platform::memoryRoomUnder;
using platform::ProcessLimits;
using Bytes = std::optional<uint64_t>;

using testsupport::kMiB;

// Writes count MiB as a decimal byte count, the form the cgroup files hold.
QByteArray mib(uint64_t count) {
    return QByteArray::number(quint64(count * kMiB));
}

// Turns an expected MiB count into bytes, leaving an absent bound absent.
Bytes inMiB(std::optional<uint64_t> count) {
    return count ? Bytes(*count * kMiB) : std::nullopt;
}

struct FixtureFile {
    QByteArray path; // below the fixture's root
    QByteArray content;
};

// An unset Bytes field means the bound is expected to be absent, not zero.
struct RoomCase {
    const char* name = "";
    QList<FixtureFile> files = {};
    ProcessLimits limits = {};
    // What each bound leaves, in MiB.
    Bytes system = {};
    Bytes unifiedGroup = {};
    Bytes memoryGroup = {};
    Bytes addressSpace = {};
    Bytes data = {};
};

// A failing ASSERT here only returns from this helper; the calling test goes on and fails at its
// own checks.
void writeFixture(const QString& root, const QList<FixtureFile>& files) {
    for (const FixtureFile& file : files) {
        const QString path = root + QString::fromUtf8(file.path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(file.content);
    }
}

// MemAvailable is 8388608 kB, which is 8192 MiB and gives the system bound; MemTotal and MemFree
// play no part.
const QByteArray kMeminfo = "MemTotal:       16777216 kB\n"
                            "MemFree:         1048576 kB\n"
                            "MemAvailable:    8388608 kB\n"
                            "Buffers:           17856 kB\n";
constexpr uint64_t kSystemMiB = 8192;

// A cgroup2 hierarchy mounted at /sys/fs/cgroup with root "/", so group paths map directly below
// the mount.
const QByteArray kUnifiedMount =
    "22 1 0:21 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
    "30 22 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

// The cgroup v1 memory controller is recognised by "memory" in the super options of the last line;
// the cpu,cpuacct mount is there to be skipped.
const QByteArray kMemoryMounts =
    "25 22 0:22 / /sys/fs/cgroup ro,nosuid shared:9 - tmpfs tmpfs ro,mode=755\n"
    "33 25 0:29 / /sys/fs/cgroup/cpu,cpuacct rw shared:13 - cgroup cgroup rw,cpu,cpuacct\n"
    "35 25 0:31 / /sys/fs/cgroup/memory rw,relatime shared:15 - cgroup cgroup rw,memory\n";

// What cgroup v1 shows for a limit that was never set.
const QByteArray kUnsetV1Limit = "9223372036854771712";

QList<RoomCase> roomCases() {
    const QByteArray v2 = "/sys/fs/cgroup";
    const QByteArray v1 = "/sys/fs/cgroup/memory";
    const FixtureFile meminfo{"/proc/meminfo", kMeminfo};
    const FixtureFile unifiedMount{"/proc/self/mountinfo", kUnifiedMount};
    const FixtureFile inRunScope{"/proc/self/cgroup", "0::/app.slice/run.scope\n"};
    // First case: the own group leaves 512 - 100 = 412 MiB and the parent 4096 - 3000 = 1096 MiB.
    // The group bound is the least over the group and its ancestors.
    return {
        {.name = "cgroup v2: the group's own limit is tighter than its parent's",
         .files = {meminfo,
                   inRunScope,
                   unifiedMount,
                   {v2 + "/app.slice/run.scope/memory.max", mib(512) + "\n"},
                   {v2 + "/app.slice/run.scope/memory.high", "max\n"},
                   {v2 + "/app.slice/run.scope/memory.current", mib(100) + "\n"},
                   {v2 + "/app.slice/run.scope/memory.stat", "anon " + mib(100) + "\nfile 0\n"},
                   {v2 + "/app.slice/memory.max", mib(4096)},
                   {v2 + "/app.slice/memory.current", mib(3000)}},
         .system = kSystemMiB,
         .unifiedGroup = 412},
        {.name = "cgroup v2: only a parent sets a limit",
         .files = {meminfo,
                   inRunScope,
                   unifiedMount,
                   {v2 + "/app.slice/run.scope/memory.max", "max\n"},
                   {v2 + "/app.slice/run.scope/memory.current", mib(100)},
                   {v2 + "/app.slice/memory.max", mib(1024)},
                   {v2 + "/app.slice/memory.current", mib(900)}},
         .system = kSystemMiB,
         .unifiedGroup = 124},
        {.name = "cgroup v2: a parent holding other groups is tighter than the group",
         .files = {meminfo,
                   inRunScope,
                   unifiedMount,
                   {v2 + "/app.slice/run.scope/memory.max", mib(2048)},
                   {v2 + "/app.slice/run.scope/memory.current", mib(100)},
                   {v2 + "/app.slice/memory.max", mib(1024)},
                   {v2 + "/app.slice/memory.current", mib(724)}},
         .system = kSystemMiB,
         .unifiedGroup = 300},
        {.name = "cgroup v2: no limit anywhere leaves the machine's",
         .files = {meminfo,
                   inRunScope,
                   unifiedMount,
                   {v2 + "/app.slice/run.scope/memory.max", "max\n"},
                   {v2 + "/app.slice/run.scope/memory.high", "max\n"},
                   {v2 + "/app.slice/run.scope/memory.current", mib(100)},
                   {v2 + "/app.slice/memory.max", "max\n"},
                   {v2 + "/app.slice/memory.current", mib(900)}},
         .system = kSystemMiB},
        // Shared memory (counted in "file", kept on the anonymous lists) stays used.
        {.name = "cgroup v2: a group full of file cache has the cache to take",
         .files = {meminfo,
                   unifiedMount,
                   {"/proc/self/cgroup", "0::/run.scope\n"},
                   {v2 + "/run.scope/memory.max", mib(1024)},
                   {v2 + "/run.scope/memory.current", mib(1024)},
                   {v2 + "/run.scope/memory.stat",
                    "anon " + mib(300) + "\nfile " + mib(700) + "\nkernel " + mib(24) + "\nshmem " +
                        mib(100) + "\ninactive_anon " + mib(350) + "\nactive_anon " + mib(50) +
                        "\ninactive_file " + mib(400) + "\nactive_file " + mib(200) +
                        "\nslab_reclaimable " + mib(50) + "\nslab_unreclaimable " + mib(10) +
                        "\n"}},
         .system = kSystemMiB,
         .unifiedGroup = 650},
        {.name = "cgroup v2: memory.high below memory.max bounds",
         .files = {meminfo,
                   unifiedMount,
                   {"/proc/self/cgroup", "0::/run.scope\n"},
                   {v2 + "/run.scope/memory.max", mib(1024)},
                   {v2 + "/run.scope/memory.high", mib(768)},
                   {v2 + "/run.scope/memory.current", mib(268)}},
         .system = kSystemMiB,
         .unifiedGroup = 500},
        {.name = "cgroup v2: a group namespace shows the group as the mount's top",
         .files = {unifiedMount,
                   {"/proc/self/cgroup", "0::/\n"},
                   {v2 + "/memory.max", mib(256)},
                   {v2 + "/memory.current", mib(56)}},
         .unifiedGroup = 200},
        {.name = "cgroup v2: a mount of the group itself",
         .files = {{"/proc/self/cgroup", "0::/docker/abc\n"},
                   {"/proc/self/mountinfo",
                    "30 22 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n"},
                   {v2 + "/memory.max", mib(640)},
                   {v2 + "/memory.current", mib(40)}},
         .unifiedGroup = 600},
        {.name = "cgroup v2: a group missing under the mount takes the nearest folder above it",
         .files = {unifiedMount,
                   {"/proc/self/cgroup", "0::/kubepods/pod7/c1\n"},
                   {v2 + "/kubepods/memory.max", mib(1024)},
                   {v2 + "/kubepods/memory.current", mib(124)}},
         .unifiedGroup = 900},
        // The own lists (without the descendants') are not the group's whole cache.
        {.name = "cgroup v1: the limit less what is used, the file cache free",
         .files = {meminfo,
                   {"/proc/self/cgroup", "5:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n"},
                   {"/proc/self/mountinfo", kMemoryMounts},
                   {v1 + "/docker/abc/memory.limit_in_bytes", mib(1024) + "\n"},
                   {v1 + "/docker/abc/memory.usage_in_bytes", mib(900) + "\n"},
                   {v1 + "/docker/abc/memory.stat",
                    "cache " + mib(420) + "\nrss " + mib(480) + "\ninactive_file " + mib(10) +
                        "\nactive_file 0\nhierarchical_memory_limit " + mib(1024) +
                        "\ntotal_inactive_file " + mib(300) + "\ntotal_active_file " + mib(100) +
                        "\n"},
                   {v1 + "/docker/memory.limit_in_bytes", kUnsetV1Limit},
                   {v1 + "/docker/memory.usage_in_bytes", mib(2000)},
                   {v1 + "/memory.limit_in_bytes", kUnsetV1Limit},
                   {v1 + "/memory.usage_in_bytes", mib(9000)}},
         .system = kSystemMiB,
         .memoryGroup = 524},
        {.name = "cgroup v1: a parent's limit seen only as the hierarchical limit",
         .files = {{"/proc/self/cgroup", "5:memory:/docker/abc\n"},
                   {"/proc/self/mountinfo",
                    "35 25 0:31 /docker/abc /run/cg\\040mem rw - cgroup cgroup rw,memory\n"},
                   {"/run/cg mem/memory.limit_in_bytes", kUnsetV1Limit},
                   {"/run/cg mem/memory.usage_in_bytes", mib(86)},
                   {"/run/cg mem/memory.stat", "hierarchical_memory_limit " + mib(256) +
                                                   "\ninactive_file " + mib(20) + "\nactive_file " +
                                                   mib(10) + "\n"}},
         .memoryGroup = 200},
        {.name = "hybrid: cgroup v1's memory controller beside a v2 hierarchy without it",
         .files = {meminfo,
                   {"/proc/self/cgroup",
                    "5:memory:/user.slice\n1:name=systemd:/user.slice/x.scope\n"
                    "0::/user.slice/x.scope\n"},
                   {"/proc/self/mountinfo",
                    kMemoryMounts +
                        "31 25 0:27 / /sys/fs/cgroup/unified rw shared:10 - cgroup2 cgroup2 rw\n"},
                   {"/sys/fs/cgroup/unified/user.slice/x.scope/cgroup.procs", "1234\n"},
                   {v1 + "/user.slice/memory.limit_in_bytes", mib(2048)},
                   {v1 + "/user.slice/memory.usage_in_bytes", mib(48)},
                   {v1 + "/memory.limit_in_bytes", kUnsetV1Limit}},
         .system = kSystemMiB,
         .memoryGroup = 2000},
        {.name = "no control group files: the machine's", .files = {meminfo}, .system = kSystemMiB},
        {.name = "nothing to read"},
        {.name = "malformed numbers set no bound",
         .files = {{"/proc/meminfo", "MemAvailable:    lots kB\nMemFree: 1024\n"},
                   {"/proc/self/cgroup", "0::/g\n4:memory:/g\ngarbage\n"},
                   {"/proc/self/mountinfo", kUnifiedMount + kMemoryMounts + "1 2 3 -\n - \n"},
                   {v2 + "/g/memory.max", "12abc\n"},
                   {v2 + "/g/memory.high", "-1\n"},
                   {v2 + "/g/memory.current", mib(10)},
                   {v2 + "/memory.max", ""},
                   {v1 + "/g/memory.limit_in_bytes", "18446744073709551616\n"},
                   {v1 + "/g/memory.usage_in_bytes", mib(10)},
                   {v1 + "/g/memory.stat", "hierarchical_memory_limit 1e9\n"}}},
        {.name = "a malformed usage or cache counts as nothing: the limit bounds",
         .files = {unifiedMount,
                   {"/proc/self/cgroup", "0::/g\n"},
                   {v2 + "/g/memory.max", mib(300)},
                   {v2 + "/g/memory.current", "n/a\n"},
                   {v2 + "/g/memory.stat",
                    "inactive_file x\nactive_file 99999999999999999999999\nslab_reclaimable\n"}},
         .unifiedGroup = 300},
        {.name = "the process's limits less what it uses",
         .files = {{"/proc/self/status", "Name:\tkrv\nVmPeak:\t 2097152 kB\n"
                                         "VmSize:\t 1048576 kB\nVmData:\t 1572864 kB\n"}},
         .limits = {4096 * kMiB, 2048 * kMiB},
         .addressSpace = 3072,
         .data = 512},
        {.name = "the process's limits without its status",
         .limits = {4096 * kMiB, 2048 * kMiB},
         .addressSpace = 4096,
         .data = 2048},
    };
}

TEST(AvailableMemory, EachBoundIsReadFromTheKernelsFilesAndTheLeastIsAvailable) {
    for (const RoomCase& c : roomCases()) {
        SCOPED_TRACE(c.name);
        // A fresh root per case keeps one case's files from being seen by the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        writeFixture(root.path(), c.files);
        const MemoryRoom room = memoryRoomUnder(root.path(), c.limits);
        EXPECT_EQ(room.system, inMiB(c.system));
        EXPECT_EQ(room.unifiedGroup, inMiB(c.unifiedGroup));
        EXPECT_EQ(room.memoryGroup, inMiB(c.memoryGroup));
        EXPECT_EQ(room.addressSpace, inMiB(c.addressSpace));
        EXPECT_EQ(room.data, inMiB(c.data));
        // The least of the bounds present is found independently here and compared with least();
        // with no bounds at all, both are absent.
        Bytes least;
        for (const Bytes bound :
             {c.system, c.unifiedGroup, c.memoryGroup, c.addressSpace, c.data}) {
            if (bound && (!least || *bound < *least)) {
                least = bound;
            }
        }
        EXPECT_EQ(room.least(), inMiB(least));
    }
}

TEST(AvailableMemory, ThisMachineHasMemoryToGiveAndNoMoreThanItHas) {
    const Bytes available = platform::availableMemory();
    ASSERT_TRUE(available.has_value());
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    // Depends on MemTotal being the first line of /proc/meminfo. simplified() collapses runs of
    // spaces, so field 1 after splitting is the kB count.
    const QByteArray total = meminfo.readLine().simplified(); // "MemTotal: 123 kB"
    ASSERT_TRUE(total.startsWith("MemTotal:")) << total.toStdString();
    EXPECT_GT(*available, 0u);
    // The kB count is multiplied by 1024 to compare it in bytes.
    EXPECT_LE(*available, total.split(' ').at(1).toULongLong() * 1024);
}

} // namespace
