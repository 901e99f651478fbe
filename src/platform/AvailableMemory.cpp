#include "platform/AvailableMemory.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <charconv>
#include <span>
#include <sys/resource.h>

namespace platform {

namespace {

using Bytes = std::optional<uint64_t>;

// The files read here hold a few kilobytes; the mount table of a busy machine a few hundred.
constexpr qint64 kFileLimit = qint64(1) << 20;

// cgroup v1 shows an unset limit as the largest page count it keeps (LONG_MAX rounded down to a
// page); no machine has memory of this size.
constexpr uint64_t kUnsetLimitFrom = uint64_t(1) << 62;

// The file cache the kernel reclaims before it fails an allocation under a cgroup v2 limit: the
// file pages on its two reclaim lists (shared memory and tmpfs are on the anonymous lists, so
// they stay counted) and the reclaimable kernel caches (dentries, inodes), the parts that
// MemAvailable counts for the whole machine.
constexpr QByteArrayView kUnifiedReclaimable[] = {"inactive_file", "active_file",
                                                  "slab_reclaimable"};
// cgroup v1 keeps the file lists of the group with its descendants under "total_"; kernel
// caches are not in its memory.stat.
constexpr QByteArrayView kMemoryReclaimable[] = {"total_inactive_file", "total_active_file"};
constexpr QByteArrayView kOwnMemoryReclaimable[] = {"inactive_file", "active_file"};

Bytes lesser(Bytes a, Bytes b) {
    if (a && b) {
        return std::min(*a, *b);
    }
    return a ? a : b;
}

// The file's contents; nothing when it cannot be opened. The files under /proc and the cgroup
// mounts report no size, so they are read until they end.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // In pieces of a few pages: a read of more asks for the whole block first, however little
    // the file holds.
    constexpr qint64 kPiece = qint64(16) << 10;
    QByteArray content;
    while (content.size() < kFileLimit) {
        const QByteArray chunk = file.read(std::min(kPiece, kFileLimit - content.size()));
        if (chunk.isEmpty()) {
            break;
        }
        content += chunk;
    }
    return content;
}

QList<QByteArrayView> linesOf(QByteArrayView text) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        lines.append(text.sliced(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A whole decimal number with white space around it, nothing else.
Bytes numberIn(QByteArrayView text) {
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

Bytes numberInFile(const QString& path) {
    const std::optional<QByteArray> content = readFile(path);
    return content ? numberIn(*content) : std::nullopt;
}

// What follows `key` and `separator` on the first line that starts with them.
std::optional<QByteArrayView> valueOf(QByteArrayView text, QByteArrayView key, char separator) {
    for (const QByteArrayView line : linesOf(text)) {
        if (line.size() > key.size() && line.startsWith(key) && line[key.size()] == separator) {
            return line.sliced(key.size() + 1);
        }
    }
    return std::nullopt;
}

// A "Key:   123 kB" line of /proc/meminfo or /proc/self/status, in bytes.
Bytes kibValueOf(QByteArrayView text, QByteArrayView key) {
    const std::optional<QByteArrayView> line = valueOf(text, key, ':');
    const QByteArrayView value = line ? line->trimmed() : QByteArrayView();
    if (!value.endsWith("kB")) {
        return std::nullopt;
    }
    const Bytes kib = numberIn(value.chopped(2));
    if (!kib || *kib > UINT64_MAX / 1024) {
        return std::nullopt;
    }
    return *kib * 1024;
}

// The sum of a memory.stat's values under `keys`; a key missing or not a number adds nothing.
uint64_t sumOf(QByteArrayView stat, std::span<const QByteArrayView> keys) {
    uint64_t sum = 0;
    for (const QByteArrayView key : keys) {
        const std::optional<QByteArrayView> value = valueOf(stat, key, ' ');
        sum += std::min(UINT64_MAX - sum, value ? numberIn(*value).value_or(0) : 0);
    }
    return sum;
}

Bytes roomLeft(Bytes limit, Bytes used, uint64_t reclaimable = 0) {
    if (!limit) {
        return std::nullopt;
    }
    const uint64_t held = used ? *used - std::min(*used, reclaimable) : 0;
    return *limit - std::min(*limit, held);
}

// A cgroup v2 level. memory.high bounds as memory.max does: beyond it the kernel throttles every
// allocation of the group while it reclaims, so a run that passes it crawls instead of failing.
Bytes unifiedLevelRoom(const QString& folder) {
    const auto limitIn = [&](const char* name) {
        const std::optional<QByteArray> content = readFile(folder + QLatin1String(name));
        return content && content->trimmed() != "max" ? numberIn(*content) : std::nullopt;
    };
    const Bytes limit = lesser(limitIn("/memory.max"), limitIn("/memory.high"));
    if (!limit) {
        return std::nullopt;
    }
    const QByteArray stat = readFile(folder + QLatin1String("/memory.stat")).value_or(QByteArray());
    return roomLeft(limit, numberInFile(folder + QLatin1String("/memory.current")),
                    sumOf(stat, kUnifiedReclaimable));
}

// A cgroup v1 memory controller level. Its memory.stat's hierarchical limit is the least limit
// of the level and its parents, also those above the mount that a container does not see.
Bytes memoryLevelRoom(const QString& folder) {
    const auto set = [](Bytes limit) {
        return limit && *limit < kUnsetLimitFrom ? limit : std::nullopt;
    };
    const QByteArray stat = readFile(folder + QLatin1String("/memory.stat")).value_or(QByteArray());
    const std::optional<QByteArrayView> hierarchical =
        valueOf(stat, "hierarchical_memory_limit", ' ');
    const Bytes limit = lesser(set(numberInFile(folder + QLatin1String("/memory.limit_in_bytes"))),
                               set(hierarchical ? numberIn(*hierarchical) : std::nullopt));
    const bool totals = valueOf(stat, "total_inactive_file", ' ').has_value();
    return roomLeft(
        limit, numberInFile(folder + QLatin1String("/memory.usage_in_bytes")),
        sumOf(stat, totals ? std::span(kMemoryReclaimable) : std::span(kOwnMemoryReclaimable)));
}

// The control groups of this process, as /proc/self/cgroup names them
// ("hierarchy:controllers:path"): the v2 group ("0::/path") and the v1 memory controller's.
struct GroupPaths {
    std::optional<QByteArray> unified;
    std::optional<QByteArray> memory;
};

GroupPaths groupPathsOf(QByteArrayView membership) {
    GroupPaths paths;
    for (const QByteArrayView line : linesOf(membership)) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0) {
            continue;
        }
        const QByteArrayView controllers = line.sliced(first + 1, second - first - 1);
        const QByteArray path = line.sliced(second + 1).toByteArray();
        if (line.first(first) == "0" && controllers.isEmpty()) {
            paths.unified = path;
        } else if (controllers.toByteArray().split(',').contains("memory")) {
            paths.memory = path;
        }
    }
    return paths;
}

// A path of mountinfo, whose space, tab, newline and backslash are written as "\\ooo".
QByteArray unescaped(QByteArrayView field) {
    QByteArray text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char* digits = field.data() + i + 1;
        unsigned code = 0;
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::from_chars(digits, digits + 3, code, 8).ptr == digits + 3) {
            text.append(char(code));
            i += 3;
        } else {
            text.append(field[i]);
        }
    }
    return text;
}

// A mount of a control group hierarchy: the group it shows at its top, and where it is.
struct GroupMount {
    QByteArray groupRoot;
    QByteArray point;

    bool holds(QByteArrayView group) const {
        return groupRoot == "/" || group == groupRoot || group.startsWith(groupRoot + '/');
    }
};

enum class Hierarchy { Unified, Memory };

// The mount of the v2 hierarchy, or of the v1 hierarchy holding the memory controller; one whose
// top holds the group when there are several. A mountinfo line reads "id parent device root
// point options [optional fields] - type source super-options".
std::optional<GroupMount> mountOf(QByteArrayView mountinfo, Hierarchy hierarchy,
                                  QByteArrayView group) {
    std::optional<GroupMount> found;
    for (const QByteArrayView line : linesOf(mountinfo)) {
        const QList<QByteArray> fields = line.toByteArray().split(' ');
        const qsizetype dash = fields.indexOf("-", 6);
        if (dash < 0 || dash + 3 >= fields.size()) {
            continue;
        }
        const bool matches =
            hierarchy == Hierarchy::Unified
                ? fields[dash + 1] == "cgroup2"
                : fields[dash + 1] == "cgroup" && fields[dash + 3].split(',').contains("memory");
        if (!matches) {
            continue;
        }
        const GroupMount mount{unescaped(fields[3]), unescaped(fields[4])};
        if (mount.holds(group)) {
            return mount;
        }
        if (!found) {
            found = mount;
        }
    }
    return found;
}

// The tightest room of the group and its parents up to the mount's top. The group's folder is
// its path below the group the mount shows; where that folder is missing (a container whose
// group namespace shows its group as "/", a mount of another group) the walk starts at the
// nearest folder above it that exists.
Bytes tightestRoom(const QString& root, QByteArrayView mountinfo, QByteArrayView group,
                   Hierarchy hierarchy, Bytes (*levelRoom)(const QString&)) {
    const std::optional<GroupMount> mount = mountOf(mountinfo, hierarchy, group);
    if (!mount) {
        return std::nullopt;
    }
    const QByteArrayView below =
        mount->holds(group) ? group.sliced(mount->groupRoot.size()) : group;
    const QString top = root + QString::fromUtf8(mount->point);
    QString folder = top;
    for (const QByteArray& name : below.toByteArray().split('/')) {
        if (name == "..") {
            return std::nullopt; // a group outside the mount
        }
        if (!name.isEmpty() && name != ".") {
            folder += QLatin1Char('/') + QString::fromUtf8(name);
        }
    }
    const auto up = [&](QString& path) {
        path.truncate(std::max(path.lastIndexOf(u'/'), top.size()));
    };
    while (folder.size() > top.size() && !QFileInfo(folder).isDir()) {
        up(folder);
    }
    Bytes room;
    while (true) {
        room = lesser(room, levelRoom(folder));
        if (folder.size() <= top.size()) {
            return room;
        }
        up(folder);
    }
}

} // namespace

ProcessLimits processLimits() {
    const auto limitOf = [](int resource) -> Bytes {
        rlimit limit{};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
            return std::nullopt;
        }
        return uint64_t(limit.rlim_cur);
    };
    return {limitOf(RLIMIT_AS), limitOf(RLIMIT_DATA)};
}

std::optional<uint64_t> MemoryRoom::least() const {
    Bytes room;
    for (const Bytes bound : {system, unifiedGroup, memoryGroup, addressSpace, data}) {
        room = lesser(room, bound);
    }
    return room;
}

MemoryRoom memoryRoomUnder(const QString& root, const ProcessLimits& limits) {
    const auto read = [&](const char* path) {
        return readFile(root + QLatin1String(path)).value_or(QByteArray());
    };
    MemoryRoom room;
    room.system = kibValueOf(read("/proc/meminfo"), "MemAvailable");

    const GroupPaths groups = groupPathsOf(read("/proc/self/cgroup"));
    const QByteArray mountinfo = read("/proc/self/mountinfo");
    if (groups.unified) {
        room.unifiedGroup =
            tightestRoom(root, mountinfo, *groups.unified, Hierarchy::Unified, unifiedLevelRoom);
    }
    if (groups.memory) {
        room.memoryGroup =
            tightestRoom(root, mountinfo, *groups.memory, Hierarchy::Memory, memoryLevelRoom);
    }

    const QByteArray status = read("/proc/self/status");
    room.addressSpace = roomLeft(limits.addressSpace, kibValueOf(status, "VmSize"));
    room.data = roomLeft(limits.data, kibValueOf(status, "VmData"));
    return room;
}

std::optional<uint64_t> availableMemory() {
    return memoryRoomUnder(QString(), processLimits()).least();
}

} // namespace platform
