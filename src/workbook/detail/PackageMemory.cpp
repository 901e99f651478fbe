/*
 * Gives each part of a package the ledger use its memory is charged to. A part in the package
 * keeps one use, cached in its entry. A name not in the package gets a use from the ledger on
 * every call, and bytes written into a part go to the requesting use when there is one.
 */
#include "workbook/detail/Package.h"

#include "workbook/detail/PartReader.h"

// The memory uses of a package's parts.
namespace workbook::detail {

platform::MemoryUse& Package::memoryOf(const std::string& part) {
    const auto it = entries_.find(part);
    if (it == entries_.end()) {
        return ledger_->use(QStringLiteral("the part %1").arg(QString::fromStdString(part)));
    }
    return memoryOf(it->second, part);
}

platform::MemoryUse& Package::memoryOf(Entry& entry, const std::string& part) {
    // The use is made on the first request and kept as a pointer in the entry, so later calls for
    // the same entry return the same use.
    if (entry.memory == nullptr) {
        entry.memory =
            &ledger_->use(QStringLiteral("the part %1").arg(QString::fromStdString(part)));
    }
    return *entry.memory;
}

platform::MemoryUse& Package::writtenMemoryOf(const std::string& part) {
    // When MemoryUse::requester() gives a use, the written bytes are charged to it instead of to a
    // new use bounded by the machine.
    if (platform::MemoryUse* requester = platform::MemoryUse::requester()) {
        return *requester;
    }
    return ledger_->use(
        QStringLiteral("what is written into the part %1").arg(QString::fromStdString(part)),
        platform::MemoryBound::Machine);
}

void Package::setRole(const std::string& part, PartRole role) {
    const auto it = entries_.find(part);
    if (it != entries_.end()) {
        it->second.role = role;
    }
}

Error Package::outOfMemory(const std::string& part) const {
    return partOutOfMemory(QString::fromStdString(part), fileName_);
}

} // namespace workbook::detail
