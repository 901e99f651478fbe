#pragma once

#include "platform/Exception.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What the program may take in memory for the structures its inputs decide (the trees of a
// workbook's parts, their indexes and tables, chart caches, the daily series of a project): every
// such structure is charged before it is allocated, to the input it is built from, and an input
// that would take more than it may is refused then, with a message that names it and what in it
// needs the memory. Nothing is foreseen: what is charged is what is built, as it is built.
//
// Two bounds hold. An operation (a run, an import, a workbook opened on its own) may take what
// the machine had available when it began, less room for the rest of the program
// (MemoryAllowance). What grows with the bytes read from an input's file (the trees of its parts,
// their texts, tables and indexes) may also take no more than the file's size can justify: real
// workbooks take under 100 bytes of memory for each byte of their file, files built to exhaust
// memory thousands (MemoryLedger). Under a floor, every input fits either bound. What the file's
// size does not decide (a project's days, the rows a sheet's extent makes tasks of, what the
// program writes into a workbook) is held to the operation's allowance only (MemoryBound).
namespace platform {

// Sums and products of byte counts that stay at the largest count rather than wrap.
inline uint64_t saturatingSum(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
inline uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// What a text of `length` UTF-16 units takes on the heap beside its handle: its block's header,
// as the string class lays it out, and its characters with their terminator.
inline uint64_t textMemory(qsizetype length) {
    constexpr uint64_t kHeader = 32;
    return kHeader + 2 * uint64_t(length + 1);
}

inline constexpr uint64_t kMemoryFloor = uint64_t(256) << 20;
inline constexpr uint64_t kMemoryPerFileByte = 400;

// The refusal of memory an input would need: its message names the input, what in it needs the
// memory, how much, and the bound it passes.
class MemoryRefused : public Exception {
public:
    using Exception::Exception;
};

// What an operation may take for the structures its inputs decide, and what they take now.
class MemoryAllowance {
public:
    // What the machine leaves an operation when `available` is free (nullopt: unknown, which sets
    // no bound): all of it less room for the rest of the program (an eighth, and 64 MiB at
    // least), never less than the floor.
    static std::shared_ptr<MemoryAllowance> forMachine(std::optional<uint64_t> available);
    // forMachine with what this machine has available now.
    static std::shared_ptr<MemoryAllowance> forThisMachine();

    explicit MemoryAllowance(uint64_t limit) : limit_(limit) {}
    MemoryAllowance(const MemoryAllowance&) = delete;
    MemoryAllowance& operator=(const MemoryAllowance&) = delete;

    uint64_t limit() const { return limit_; }
    uint64_t used() const { return used_.load(std::memory_order_relaxed); }

    // The allowance of the operation this thread is in (the innermost Scope), or null.
    static std::shared_ptr<MemoryAllowance> current();

    // Makes an allowance the current one of this thread while it lives.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<MemoryAllowance> allowance);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<MemoryAllowance> previous_;
    };

private:
    friend class MemoryLedger;
    const uint64_t limit_;
    std::atomic<uint64_t> used_{0};
};

class MemoryLedger;
struct MemoryAmounts;

// Which bounds a use's memory counts against. Both count against the operation's allowance.
enum class MemoryBound {
    // What grows with the bytes read from the input's file, or is copied from them: also held to
    // what the file's size justifies, the one test of a damaged or hostile file.
    File,
    // What the file's size does not decide: the values the program writes, the days of a
    // project, the rows of a sheet's extent.
    Machine,
};

// The words of a use's refusal by the machine, given what it would take and what is available
// (a need in its user's terms: "The project spans 36525 days ..."); without them a refusal names
// the input and the use.
using MachineRefusal = std::function<QString(const MemoryAmounts& amounts)>;

// One thing an input's memory goes to, as a refusal names it ("the part xl/styles.xml"), with
// what it holds now. Owned by its ledger.
class MemoryUse {
public:
    MemoryUse(MemoryLedger& ledger, QString what, MemoryBound bound, MachineRefusal refusal)
        : ledger_(ledger), what_(std::move(what)), bound_(bound), refusal_(std::move(refusal)) {}
    MemoryUse(const MemoryUse&) = delete;
    MemoryUse& operator=(const MemoryUse&) = delete;

    MemoryLedger& ledger() const { return ledger_; }
    const QString& what() const { return what_; }
    MemoryBound bound() const { return bound_; }
    uint64_t held() const { return held_.load(std::memory_order_relaxed); }

    // Takes `bytes` for it, or raises MemoryRefused when its input or the operation would pass
    // its bound; nothing is taken then.
    void charge(uint64_t bytes);
    void release(uint64_t bytes);
    // Raises as charge would, taking nothing: for what is held a moment only, or to refuse
    // before a structure whose size is known is begun.
    void require(uint64_t bytes) const;

    // The use this thread's work is charged to (the innermost Scope), or null: the trees of
    // workbook parts are charged to it as their memory is taken.
    static MemoryUse* current();
    // The use what this thread builds at its caller's request is charged to (the innermost
    // RequestScope), or null: what a run writes into its template (the rows of its days, the
    // chart points of them) is its project's, not the template's.
    static MemoryUse* requester();
    // The requester, or the current use when there is none.
    static MemoryUse* requesterOrCurrent();

    // Makes a use the current one of this thread while it lives (null: none).
    class Scope {
    public:
        explicit Scope(MemoryUse* use);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MemoryUse* previous_;
    };

    // Makes a use the requester of this thread while it lives (null: none).
    class RequestScope {
    public:
        explicit RequestScope(MemoryUse* use);
        ~RequestScope();
        RequestScope(const RequestScope&) = delete;
        RequestScope& operator=(const RequestScope&) = delete;

    private:
        MemoryUse* previous_;
    };

private:
    friend class MemoryLedger;
    MemoryLedger& ledger_;
    const QString what_;
    const MemoryBound bound_;
    const MachineRefusal refusal_;
    std::atomic<uint64_t> held_{0};
};

// What one input (a workbook's file; the tasks of a project) takes, within what its file's size
// can justify and within its operation's allowance. Shared by what holds its memory, so that it
// outlives every charge to it.
class MemoryLedger : public std::enable_shared_from_this<MemoryLedger> {
public:
    // Raises the refusal whose message is given, as the input's own kind of failure; a refusal
    // not raised by it is raised as MemoryRefused.
    using Raise = void (*)(const QString& message);

    // `subject` names the input at the head of a refusal ("The workbook Book.xlsx"). It may take
    // what a file of `fileSize` bytes justifies, or `limit` instead when given.
    static std::shared_ptr<MemoryLedger> create(std::shared_ptr<MemoryAllowance> operation,
                                                QString subject, uint64_t fileSize,
                                                std::optional<uint64_t> limit = std::nullopt,
                                                Raise raise = nullptr);
    MemoryLedger(const MemoryLedger&) = delete;
    MemoryLedger& operator=(const MemoryLedger&) = delete;

    const QString& subject() const { return subject_; }
    uint64_t limit() const { return limit_; }
    // All it holds, and of that what counts against its file's bound.
    uint64_t used() const { return used_.load(std::memory_order_relaxed); }
    uint64_t usedOfFile() const { return fileUsed_.load(std::memory_order_relaxed); }
    MemoryAllowance& operation() const { return *operation_; }

    // The use named `what`, made on first asking with `bound` and `refusal`; it lives as long as
    // the ledger.
    MemoryUse& use(const QString& what, MemoryBound bound = MemoryBound::File,
                   MachineRefusal refusal = {});

private:
    friend class MemoryUse;
    MemoryLedger(std::shared_ptr<MemoryAllowance> operation, QString subject, uint64_t fileSize,
                 uint64_t limit, Raise raise);
    void charge(uint64_t bytes, const MemoryUse& use);
    void release(uint64_t bytes, const MemoryUse& use);
    [[noreturn]] void refuse(uint64_t bytes, const MemoryUse& use, bool byMachine) const;

    std::shared_ptr<MemoryAllowance> operation_;
    const QString subject_;
    const uint64_t fileSize_;
    const uint64_t limit_;
    const Raise raise_;
    std::atomic<uint64_t> used_{0};
    std::atomic<uint64_t> fileUsed_{0};
    std::mutex usesMutex_;
    std::map<QString, std::unique_ptr<MemoryUse>> uses_;
};

// Memory held for one structure on a use, given back when the structure goes (or is resized).
class MemoryCharge {
public:
    MemoryCharge() = default;
    // Charges `bytes` to `use` (nothing when null).
    MemoryCharge(MemoryUse* use, uint64_t bytes);
    ~MemoryCharge();
    MemoryCharge(MemoryCharge&& other) noexcept;
    MemoryCharge& operator=(MemoryCharge&& other) noexcept;
    MemoryCharge(const MemoryCharge&) = delete;
    MemoryCharge& operator=(const MemoryCharge&) = delete;

    // Holds `bytes` from now on: charges what is more (raising as MemoryUse::charge does, the
    // charge unchanged then), gives back what is less.
    void hold(uint64_t bytes);
    // Takes over what `other` holds on the same use (charges made on other threads).
    void absorb(MemoryCharge&& other);
    uint64_t bytes() const { return bytes_; }
    MemoryUse* use() const { return use_; }

private:
    std::shared_ptr<MemoryLedger> ledger_; // keeps the use alive
    MemoryUse* use_ = nullptr;
    uint64_t bytes_ = 0;
};

// Makes room in `v` for `wanted` elements, a larger capacity (twice the old at least) charged to
// `charge` before it is taken.
template <class T> void reserveCharged(std::vector<T>& v, size_t wanted, MemoryCharge& charge) {
    if (wanted <= v.capacity()) {
        return;
    }
    const size_t capacity = std::max(wanted, v.capacity() * 2);
    charge.hold(charge.bytes() + (capacity - v.capacity()) * sizeof(T));
    v.reserve(capacity);
}

// An amount needed against the bound it passes, as a refusal shows them: in MiB, the amount
// rounded up and the bound down, so that a need beyond the bound never shows as the bound.
struct MemoryAmounts {
    QString needed;
    QString bound;
};
MemoryAmounts memoryAmounts(uint64_t needed, uint64_t bound);

} // namespace platform
