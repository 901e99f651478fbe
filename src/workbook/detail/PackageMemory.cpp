#include "workbook/detail/Package.h"

#include "workbook/detail/PartReader.h"

// The memory uses of a package's parts.
namespace workbook::detail {

platform::MemoryUse& Package::partUse(const std::string& part) {
    const auto it = entries_.find(part);
    if (it == entries_.end()) {
        return ledger_->use(QStringLiteral("the part %1").arg(QString::fromStdString(part)));
    }
    return partUse(it->second, part);
}

platform::MemoryUse& Package::partUse(Entry& entry, const std::string& part) {
    if (entry.memoryUse == nullptr) {
        entry.memoryUse =
            &ledger_->use(QStringLiteral("the part %1").arg(QString::fromStdString(part)));
    }
    return *entry.memoryUse;
}

platform::MemoryUse& Package::writtenUse(const std::string& part) {
    return ledger_->use(
        QStringLiteral("the values written into the part %1").arg(QString::fromStdString(part)),
        platform::MemoryBound::Operation);
}

void Package::setPartUse(const std::string& part, PartUse use) {
    const auto it = entries_.find(part);
    if (it != entries_.end()) {
        it->second.use = use;
    }
}

Error Package::outOfMemory(const std::string& part) const {
    return partOutOfMemory(QString::fromStdString(part), fileName_);
}

} // namespace workbook::detail
