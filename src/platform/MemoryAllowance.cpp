/*
 * Accounts for memory at three levels: an operation's allowance, one ledger per input, and named
 * uses within a ledger, with MemoryCharge holding bytes on a use until it goes. A charge runs from
 * MemoryCharge to MemoryUse::charge and then to MemoryLedger::charge, which reserves against the
 * file bound and then the operation bound, backing out whatever it reserved before refuse builds a
 * message and throws. Releases are clamped so counters never wrap. Thread-local scopes select the
 * current allowance, use and requester for each thread.
 */
#include "platform/MemoryAllowance.h"

#include "platform/AvailableMemory.h"

#include <algorithm>

namespace platform {

namespace {

// Room for the rest of the program, what it takes beside the structures its inputs decide: a
// share of what is available, which grows with the work a machine of that size is given (a
// fixed share of a small control group refused runs that fitted), and a little at least.
constexpr uint64_t kProgramShare = 8;
constexpr uint64_t kProgramRoomFloor = uint64_t(64) << 20;

// Per thread: work started on another thread sees none of these until it opens its own scopes
// there.
thread_local std::shared_ptr<MemoryAllowance> currentAllowance;
thread_local MemoryUse* currentUse = nullptr;
thread_local MemoryUse* currentRequester = nullptr;

constexpr uint64_t kMiB = uint64_t(1) << 20;

// `bytes` in whole MiB, rounded up or down.
QString mebibytes(uint64_t bytes, bool up) {
    // Rounds one way only: 1 MiB plus one byte shows as 2 MiB rounded up and 1 MiB rounded down.
    return QString::number(bytes / kMiB + (up && bytes % kMiB != 0 ? 1 : 0)) +
           QStringLiteral(" MiB");
}

} // namespace

MemoryAmounts memoryAmounts(uint64_t needed, uint64_t bound) {
    // Rounded apart, a need beyond the bound always shows beyond it.
    return {mebibytes(needed, true), mebibytes(bound, false)};
}

std::shared_ptr<MemoryAllowance> MemoryAllowance::forMachine(std::optional<uint64_t> available) {
    if (!available) {
        // An unknown amount gives the largest limit, which saturatingSum never passes, so nothing
        // is refused by the machine.
        return std::make_shared<MemoryAllowance>(UINT64_MAX);
    }
    // With 16 GiB available, room is max(64 MiB, 2 GiB) = 2 GiB and 14 GiB is usable. With 300
    // MiB, room is 64 MiB and 236 MiB is raised to the 256 MiB floor, which can exceed what is
    // available.
    const uint64_t room = std::max(kProgramRoomFloor, *available / kProgramShare);
    const uint64_t usable = *available - std::min(*available, room);
    return std::make_shared<MemoryAllowance>(std::max(usable, kMemoryFloor));
}

std::shared_ptr<MemoryAllowance> MemoryAllowance::forThisMachine() {
    return forMachine(availableMemory());
}

std::shared_ptr<MemoryAllowance> MemoryAllowance::current() {
    return currentAllowance;
}

// Restored in the destructor, so nested scopes must end in reverse order of their start.
MemoryAllowance::Scope::Scope(std::shared_ptr<MemoryAllowance> allowance)
    : previous_(std::exchange(currentAllowance, std::move(allowance))) {}

MemoryAllowance::Scope::~Scope() {
    currentAllowance = std::move(previous_);
}

void MemoryUse::charge(uint64_t bytes) {
    ledger_.charge(bytes, *this);
    // Counted only after the ledger accepted the bytes; a refusal throws first and leaves held_ as
    // it was.
    held_.fetch_add(bytes, std::memory_order_relaxed);
}

void MemoryUse::release(uint64_t bytes) {
    // Clamped so that giving back more than is held leaves zero instead of wrapping.
    held_.fetch_sub(std::min(bytes, held()), std::memory_order_relaxed);
    ledger_.release(bytes, *this);
}

void MemoryUse::require(uint64_t bytes) const {
    // Only checks and reserves nothing, so the two tests mirror charge without changing any
    // counter.
    if (bound_ == MemoryBound::File &&
        saturatingSum(ledger_.usedOfFile(), bytes) > ledger_.limit()) {
        ledger_.refuse(bytes, *this, false);
    }
    // Every use counts against the operation, whatever its bound.
    const MemoryAllowance& operation = *ledger_.operation_;
    if (saturatingSum(operation.used(), bytes) > operation.limit()) {
        ledger_.refuse(bytes, *this, true);
    }
}

MemoryUse* MemoryUse::current() {
    return currentUse;
}

MemoryUse::Scope::Scope(MemoryUse* use) : previous_(std::exchange(currentUse, use)) {}

MemoryUse::Scope::~Scope() {
    currentUse = previous_;
}

MemoryUse* MemoryUse::requester() {
    return currentRequester;
}

MemoryUse* MemoryUse::requesterOrCurrent() {
    return currentRequester != nullptr ? currentRequester : currentUse;
}

MemoryUse::RequestScope::RequestScope(MemoryUse* use)
    : previous_(std::exchange(currentRequester, use)) {}

MemoryUse::RequestScope::~RequestScope() {
    currentRequester = previous_;
}

std::shared_ptr<MemoryLedger> MemoryLedger::create(std::shared_ptr<MemoryAllowance> operation,
                                                   QString subject, uint64_t fileSize,
                                                   std::optional<uint64_t> limit, Raise raise) {
    if (!operation) {
        operation = MemoryAllowance::forThisMachine();
    }
    // A given limit replaces both the product and the floor. Otherwise a 1 MiB file may take 400
    // MiB, and a 100 KB file's 40 MB is raised to 256 MiB.
    const uint64_t bound =
        limit ? *limit : std::max(kMemoryFloor, saturatingProduct(fileSize, kMemoryPerFileByte));
    return std::shared_ptr<MemoryLedger>(
        new MemoryLedger(std::move(operation), std::move(subject), fileSize, bound, raise));
}

MemoryLedger::MemoryLedger(std::shared_ptr<MemoryAllowance> operation, QString subject,
                           uint64_t fileSize, uint64_t limit, Raise raise)
    : operation_(std::move(operation)), subject_(std::move(subject)), fileSize_(fileSize),
      limit_(limit), raise_(raise) {}

MemoryUse& MemoryLedger::use(const QString& what, MemoryBound bound, MachineRefusal refusal) {
    // Guards the map against uses asked for on several threads. A name already present returns its
    // first use, and the later bound and refusal are ignored.
    const std::lock_guard<std::mutex> lock(usesMutex_);
    std::unique_ptr<MemoryUse>& use = uses_[what];
    if (!use) {
        use = std::make_unique<MemoryUse>(*this, what, bound, std::move(refusal));
    }
    return *use;
}

void MemoryLedger::charge(uint64_t bytes, const MemoryUse& use) {
    // Taken first and given back when over, so that charges on several threads never pass a
    // bound together.
    const bool byFile = use.bound() == MemoryBound::File;
    if (byFile) {
        // With limit 256 MiB, 250 MiB held and a charge of 10 MiB, before plus bytes is 260 MiB,
        // so the 10 MiB is taken back and the charge refused.
        const uint64_t before = fileUsed_.fetch_add(bytes, std::memory_order_relaxed);
        if (saturatingSum(before, bytes) > limit_) {
            fileUsed_.fetch_sub(bytes, std::memory_order_relaxed);
            refuse(bytes, use, false);
        }
    }
    // Reserved after the file bound passed; a failure here also gives back the file reservation so
    // neither counter keeps refused bytes.
    const uint64_t operationBefore = operation_->used_.fetch_add(bytes, std::memory_order_relaxed);
    if (saturatingSum(operationBefore, bytes) > operation_->limit_) {
        operation_->used_.fetch_sub(bytes, std::memory_order_relaxed);
        if (byFile) {
            fileUsed_.fetch_sub(bytes, std::memory_order_relaxed);
        }
        refuse(bytes, use, true);
    }
    // The ledger's total grows only once both bounds accepted the bytes.
    used_.fetch_add(bytes, std::memory_order_relaxed);
}

void MemoryLedger::release(uint64_t bytes, const MemoryUse& use) {
    if (use.bound() == MemoryBound::File) {
        fileUsed_.fetch_sub(std::min(bytes, usedOfFile()), std::memory_order_relaxed);
    }
    // Each counter is clamped on its own, so an excess release leaves it at zero rather than
    // wrapping.
    used_.fetch_sub(std::min(bytes, used()), std::memory_order_relaxed);
    operation_->used_.fetch_sub(std::min(bytes, operation_->used()), std::memory_order_relaxed);
}

void MemoryLedger::refuse(uint64_t bytes, const MemoryUse& use, bool byMachine) const {
    // What this use alone would hold, shown in every message.
    const QString forUse = mebibytes(saturatingSum(use.held(), bytes), true);
    QString message;
    if (byMachine && use.refusal_) {
        // What the rest of the operation holds is not this use's to give back.
        const uint64_t others = operation_->used() - std::min(operation_->used(), use.held());
        const uint64_t room = operation_->limit() - std::min(operation_->limit(), others);
        message = use.refusal_(memoryAmounts(saturatingSum(use.held(), bytes), room));
    } else if (byMachine) {
        // What the rest of the operation holds is not this input's to give back.
        const uint64_t others = operation_->used() - std::min(operation_->used(), used());
        const uint64_t room = operation_->limit() - std::min(operation_->limit(), others);
        const MemoryAmounts amounts = memoryAmounts(saturatingSum(used(), bytes), room);
        message =
            QStringLiteral("%1 would need more memory than this computer has available: it would "
                           "take %2 or more (%3 or more for %4), where %5 are available for it. "
                           "Close other programs, or use a computer with more memory.")
                .arg(subject_, amounts.needed, forUse, use.what(), amounts.bound);
    } else {
        // The file's size is shown rounded up to whole KB, so a 1-byte file reads as 1 KB.
        const MemoryAmounts amounts = memoryAmounts(saturatingSum(usedOfFile(), bytes), limit_);
        message =
            QStringLiteral("%1 would need more memory than a file of its size can justify: it "
                           "would take %2 or more (%3 or more for %4), where a file of %5 KB may "
                           "take %6 at most. The file is damaged or built to exhaust memory.")
                .arg(subject_, amounts.needed, forUse, use.what(),
                     QString::number((fileSize_ + 1023) / 1024), amounts.bound);
    }
    // Lets the input raise its own kind of failure; if raise_ returns, MemoryRefused is thrown.
    if (raise_ != nullptr) {
        raise_(message);
    }
    throw MemoryRefused(message);
}

MemoryCharge::MemoryCharge(MemoryUse* use, uint64_t bytes) {
    if (use != nullptr) {
        use->charge(bytes);
        // Charged before anything is kept, so a refusal leaves this charge empty. The shared
        // ledger keeps the use alive until release.
        ledger_ = use->ledger().shared_from_this();
        use_ = use;
        bytes_ = bytes;
    }
}

MemoryCharge::~MemoryCharge() {
    if (use_ != nullptr) {
        // Empty and moved-from charges have no use and release nothing.
        use_->release(bytes_);
    }
}

MemoryCharge::MemoryCharge(MemoryCharge&& other) noexcept
    : ledger_(std::move(other.ledger_)), use_(std::exchange(other.use_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)) {}

MemoryCharge& MemoryCharge::operator=(MemoryCharge&& other) noexcept {
    if (this != &other) {
        // Its own bytes are given back before it takes over the other's.
        if (use_ != nullptr) {
            use_->release(bytes_);
        }
        ledger_ = std::move(other.ledger_);
        use_ = std::exchange(other.use_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void MemoryCharge::hold(uint64_t bytes) {
    if (use_ == nullptr) {
        return;
    }
    // Holding 100 and asked for 150 charges 50; asked for 60, it releases 40. bytes_ changes only
    // after the charge succeeded.
    if (bytes > bytes_) {
        use_->charge(bytes - bytes_);
    } else {
        use_->release(bytes_ - bytes);
    }
    bytes_ = bytes;
}

void MemoryCharge::absorb(MemoryCharge&& other) {
    if (other.use_ == nullptr) {
        return;
    }
    if (use_ == nullptr) {
        *this = std::move(other);
        return;
    }
    // Only bytes on the same use can be merged; the other is emptied so its destructor gives
    // nothing back.
    Q_ASSERT(use_ == other.use_);
    bytes_ += std::exchange(other.bytes_, 0);
    other.use_ = nullptr;
    other.ledger_.reset();
}

} // namespace platform
