#include "workbook/detail/MemoryBudget.h"

#include "workbook/CellRef.h"
#include "workbook/detail/A1Reference.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <charconv>
#include <sys/resource.h>
#include <unistd.h>

namespace workbook::detail {

namespace {

// A node and an attribute as a tree's pages hold them, with their share of the pages' headers.
constexpr uint64_t kNodeMemory = 66;
constexpr uint64_t kAttributeMemory = 42;
// A table (shared strings, styles) copies each text as UTF-16 (at most two bytes for each byte of
// UTF-8) and keeps an entry for each element: a string's header and its slot in the table, with
// the room a growing table takes.
constexpr uint64_t kTableTextFactor = 2;
constexpr uint64_t kTableEntryMemory = 72;
// Room for the rest of the run: what its other workbook, its task data and the program take.
constexpr uint64_t kRunRoom = uint64_t(512) << 20;
constexpr uint64_t kRunShare = 8; // and an eighth of what is available

// The index's slots: a row's (its node and its cells' vector, with the room the rows' vector
// takes as it grows) and a cell's; a row's cells are sized from its last cell, and grow (to
// twice as many, beside the old ones while they are moved) when another lies further right.
constexpr uint64_t kRowSlotMemory = 40;
constexpr uint64_t kCellSlotMemory = 8;
constexpr uint64_t kGrownCellSlotMemory = 24;

std::optional<uint64_t> numberAt(std::string_view text) {
    const size_t start = text.find_first_of("0123456789");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc()) {
        return std::nullopt;
    }
    return value;
}

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(1 << 16);
}

// What the control group of this process may still take; nullopt without a limit.
std::optional<uint64_t> controlGroupRoom() {
    // cgroup v2: "0::/path".
    const QByteArray membership = readSmallFile(QStringLiteral("/proc/self/cgroup"));
    const qsizetype at = membership.indexOf("0::");
    if (at < 0) {
        return std::nullopt;
    }
    const qsizetype end = membership.indexOf('\n', at);
    const QString folder = QStringLiteral("/sys/fs/cgroup") +
                           QString::fromUtf8(membership.mid(at + 3, end < 0 ? -1 : end - at - 3));
    const QByteArray max = readSmallFile(folder + QStringLiteral("/memory.max")).trimmed();
    const std::optional<uint64_t> limit =
        numberAt(std::string_view(max.data(), size_t(max.size())));
    if (max.isEmpty() || max == "max" || !limit) {
        return std::nullopt;
    }
    const QByteArray used = readSmallFile(folder + QStringLiteral("/memory.current"));
    const uint64_t current =
        numberAt(std::string_view(used.data(), size_t(used.size()))).value_or(0);
    return *limit - std::min(*limit, current);
}

// What the address-space and data limits of this process leave; nullopt without a limit.
std::optional<uint64_t> processLimitRoom() {
    // /proc/self/statm: the sizes in pages of the address space, then (sixth) of the data.
    const QByteArray statm = readSmallFile(QStringLiteral("/proc/self/statm"));
    const QList<QByteArray> fields = statm.simplified().split(' ');
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    std::optional<uint64_t> room;
    const auto within = [&](int resource, qsizetype field) {
        rlimit limit{};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
            return;
        }
        const uint64_t used = fields.size() > field ? fields[field].toULongLong() * page : 0;
        const uint64_t left = uint64_t(limit.rlim_cur) - std::min<uint64_t>(limit.rlim_cur, used);
        room = std::min(room.value_or(left), left);
    };
    within(RLIMIT_AS, 0);
    within(RLIMIT_DATA, 5);
    return room;
}

} // namespace

uint64_t sheetIndexMemory(pugi::xml_node sheetData, const char* rowTag, const char* cellTag) {
    uint64_t bytes = 0;
    long long lastRow = 0;
    for (pugi::xml_node row = sheetData.child(rowTag); row; row = row.next_sibling(rowTag)) {
        lastRow =
            std::clamp<long long>(row.attribute("r").as_llong(lastRow + 1), lastRow, kMaxRows);
        // As the index takes them: a cell without a reference follows the one before; a row's
        // slots are sized from its last cell when that names one.
        int column = 0;
        int rightmost = 0;
        for (pugi::xml_node cell = row.child(cellTag); cell; cell = cell.next_sibling(cellTag)) {
            int referencedRow = 0;
            int referenced = 0;
            (void)parseA1(cell.attribute("r").value(), referencedRow, referenced);
            column = referenced > 0 ? referenced : column + 1;
            rightmost = std::max(rightmost, std::min(column, kMaxColumns));
        }
        int lastRowNumber = 0;
        int lastColumn = 0;
        const bool sized =
            parseA1(row.last_child().attribute("r").value(), lastRowNumber, lastColumn) &&
            lastColumn >= rightmost;
        bytes += uint64_t(rightmost + 1) * (sized ? kCellSlotMemory : kGrownCellSlotMemory);
    }
    return bytes + uint64_t(lastRow + 1) * kRowSlotMemory;
}

uint64_t projectedMemory(uint64_t textSize, const MarkupCounts& counts, PartUse use) {
    const uint64_t valueTexts = std::min(counts.texts, counts.valueTexts);
    const uint64_t nodes = counts.nodes - std::min(counts.nodes, valueTexts);
    uint64_t bytes = saturatingSum(textSize, saturatingProduct(nodes, kNodeMemory));
    bytes = saturatingSum(bytes, saturatingProduct(counts.attributes, kAttributeMemory));
    if (use == PartUse::Tables) {
        const uint64_t elements = counts.nodes - std::min(counts.nodes, counts.texts);
        bytes = saturatingSum(bytes, saturatingProduct(textSize, kTableTextFactor));
        bytes = saturatingSum(bytes, saturatingProduct(elements, kTableEntryMemory));
    }
    return bytes;
}

uint64_t projectedMemoryBound(uint64_t textSize, PartUse use) {
    // Every byte may start a node ("<<<<") or be an attribute ("===="), never both; any byte
    // may be a table's element.
    uint64_t perByte = 1 + std::max(kNodeMemory, kAttributeMemory);
    if (use == PartUse::Tables) {
        perByte += kTableTextFactor + kTableEntryMemory;
    }
    return saturatingProduct(textSize, perByte);
}

MemoryAllowance memoryAllowance(uint64_t fileSize, std::optional<uint64_t> available) {
    MemoryAllowance allowance{saturatingProduct(fileSize, kMemoryPerFileByte), false};
    if (available) {
        const uint64_t room = std::max(kRunRoom, *available / kRunShare);
        const uint64_t usable = *available - std::min(*available, room);
        if (usable < allowance.bytes) {
            allowance = {usable, true};
        }
    }
    if (allowance.bytes < kMemoryFloor) {
        allowance = {kMemoryFloor, false};
    }
    return allowance;
}

std::optional<uint64_t> memAvailableOf(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    size_t at = meminfo.find(kKey);
    while (at != std::string_view::npos && at != 0 && meminfo[at - 1] != '\n') {
        at = meminfo.find(kKey, at + 1);
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view line =
        meminfo.substr(at + kKey.size()).substr(0, meminfo.substr(at + kKey.size()).find('\n'));
    const std::optional<uint64_t> kib = numberAt(line);
    if (!kib || line.find("kB") == std::string_view::npos) {
        return std::nullopt;
    }
    return saturatingProduct(*kib, 1024);
}

std::optional<uint64_t> availableMemory() {
    const QByteArray meminfo = readSmallFile(QStringLiteral("/proc/meminfo"));
    std::optional<uint64_t> available =
        memAvailableOf(std::string_view(meminfo.data(), size_t(meminfo.size())));
    for (const std::optional<uint64_t> room : {controlGroupRoom(), processLimitRoom()}) {
        if (room) {
            available = std::min(available.value_or(*room), *room);
        }
    }
    return available;
}

} // namespace workbook::detail
