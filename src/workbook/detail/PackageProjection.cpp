/*
 * Keeps a projection of what the package's parts will take in memory once parsed, and throws an
 * Error when it exceeds the allowance. Parts become projected at open, chosen by name, or later
 * through project, projectUse and projectIndex. Each projected entry's figure comes either from an
 * upper bound on its size and use or from counts made by reading it through. While the total is
 * over the allowance, the largest part not yet counted is read through with a PartReader. The read
 * is refused as soon as the others, at their least, plus what it takes pass the allowance.
 */
#include "workbook/detail/Package.h"

#include "workbook/detail/PartReader.h"

#include <cstring>
#include <strings.h>

// What the parts of a package are projected to take in memory (see MemoryBudget.h), and the
// refusal of a package whose parts would take more than it may.
namespace workbook::detail {

namespace {

bool endsWithIgnoringCase(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The suffix is compared at the end of the name, and only when the name is at least as long;
    // "Sheet1.XML" matches ".xml".
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Parts projected when the package is opened: those named as XML, but for the folders of parts
// the engine never reads (a pivot cache's records may be most of a real workbook). Any other
// part is projected when it is first parsed.
bool projectedAtOpen(const std::string& part) {
    static const char* const unread[] = {
        "docProps/",       "customXml/",        "xl/theme/",          "xl/pivotCache/",
        "xl/pivotTables/", "xl/externalLinks/", "xl/printerSettings/"};
    for (const char* folder : unread) {
        // This is a case-blind prefix match, so "XL/Theme/theme1.xml" is left out as well.
        if (strncasecmp(part.c_str(), folder, std::strlen(folder)) == 0) {
            return false;
        }
    }
    return endsWithIgnoringCase(part, ".xml") || endsWithIgnoringCase(part, ".rels") ||
           endsWithIgnoringCase(part, ".vml");
}

QString mebibytes(uint64_t bytes) {
    // Rounds up to whole MiB: 1048577 bytes give 2, 1048576 give 1, and 0 gives 0.
    return QString::number((bytes >> 20) + ((bytes & ((uint64_t(1) << 20) - 1)) != 0 ? 1 : 0));
}

} // namespace

void Package::projectAtOpen() {
    std::vector<std::string> parts;
    for (const std::string& part : order_) {
        if (projectedAtOpen(part)) {
            parts.push_back(part);
        }
    }
    project(parts);
}

void Package::project(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        Entry& entry = entries_.at(part);
        // Only parts from the source archive (index 0 or more) that are neither replaced nor
        // removed become projected. A name missing from entries_ makes at() throw.
        if (!entry.projected && entry.index >= 0 && !entry.replacement && !entry.removed) {
            entry.projected = true;
        }
    }
    // Parts read through for their limits since they were projected now count as counted.
    for (auto& [part, entry] : entries_) {
        if (entry.projected) {
            setProjection(entry);
        }
    }
    // A part with countedAhead set is never chosen again, so each turn either brings the total
    // down or leads to a refusal.
    while (projectedMemory() > allowance_.bytes) {
        auto largest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            const Entry& entry = it->second;
            if (entry.projected && !entry.removed && !entry.countedAhead &&
                (largest == entries_.end() || entry.projection > largest->second.projection)) {
                largest = it;
            }
        }
        // No uncounted part is left and the total still exceeds the allowance. refuseProjection
        // throws on every path, so largest is never dereferenced here.
        if (largest == entries_.end()) {
            refuseProjection(projectedMemory(), std::string(), 0);
        }
        countForProjection(largest->second, largest->first);
    }
}

void Package::setProjection(Entry& entry) const {
    // A counted part is projected from its real size and counts. An uncounted one is projected
    // from an upper bound, using kMaxPartSize when its size is not known.
    entry.projection =
        entry.countedAhead
            ? detail::projectedMemory(entry.size, *entry.countedAhead, entry.use)
            : projectedMemoryBound(entry.sizeKnown ? entry.size : kMaxPartSize, entry.use);
}

uint64_t Package::projectedMemory() const {
    uint64_t total = 0;
    for (const auto& [part, entry] : entries_) {
        if (entry.projected && !entry.removed) {
            // Saturating sums stop a kMaxPartSize bound from wrapping the total back under the
            // allowance.
            total = saturatingSum(total, saturatingSum(entry.projection, entry.indexProjection));
        }
    }
    return total;
}

uint64_t Package::leastTaken(const Entry& entry) {
    // The least a part can take: its counted projection when it has been counted, otherwise its
    // stored size, plus its index in either case.
    return saturatingSum(entry.countedAhead ? entry.projection : entry.size, entry.indexProjection);
}

void Package::countForProjection(Entry& entry, const std::string& part) {
    // Only the least each other part can take is summed, so a refusal during the read means that
    // even this minimum leaves no room.
    uint64_t others = 0;
    for (const auto& [name, other] : entries_) {
        if (&other != &entry && other.projected && !other.removed) {
            others = saturatingSum(others, leastTaken(other));
        }
    }
    PartReader reader(archive_, entry.index, archiveBytes_.size(), inflatedTotal_,
                      QString::fromStdString(part), fileName_);
    const auto refuseBeyond = [&](uint64_t takes) {
        if (saturatingSum(others, takes) > allowance_.bytes) {
            refuseProjection(saturatingSum(others, takes), part, takes);
        }
    };
    // Refused before any reading when the part's stated size cannot fit beside the others.
    refuseBeyond(entry.size);
    entry.countedAhead = reader.readThrough([&] {
        // Checked as the reader goes, so a part that inflates past the allowance is stopped midway
        // instead of being read whole.
        refuseBeyond(detail::projectedMemory(reader.total(), reader.counted(), entry.use));
    });
    // The total from the read replaces the size the archive gave.
    entry.size = reader.total();
    entry.sizeKnown = true;
    setProjection(entry);
}

void Package::refuseProjection(uint64_t total, const std::string& counting,
                               uint64_t countingTakes) const {
    // Named, the part that takes most: at the least it can, when it is not counted yet.
    std::string part = counting;
    // The part being counted is named unless another takes more at its least. With no part
    // counting (an empty name and 0), the largest of the rest is named.
    uint64_t most = countingTakes;
    for (const auto& [name, entry] : entries_) {
        if (entry.projected && !entry.removed && name != counting && leastTaken(entry) > most) {
            part = name;
            most = leastTaken(entry);
        }
    }
    const QString parts = QStringLiteral("once read its parts would take %1 MiB or more (%2 MiB or "
                                         "more for the part %3)")
                              .arg(mebibytes(total), mebibytes(most), QString::fromStdString(part));
    // The message depends on whether the allowance comes from the machine's free memory or from
    // the file's size.
    if (allowance_.byMachine) {
        throw Error(kRejectedReference,
                    QStringLiteral("The workbook %1 would need more memory than this computer has "
                                   "available: %2, where %3 MiB are available for it. Close other "
                                   "programs, or open it on a computer with more memory.")
                        .arg(fileName_, parts, mebibytes(allowance_.bytes)));
    }
    throw Error(kRejectedReference,
                QStringLiteral("The workbook %1 would need more memory than a file of its size can "
                               "justify: %2, where a file of %3 KB may take %4 MiB at most. The "
                               "file is damaged or built to exhaust memory.")
                    .arg(fileName_, parts,
                         QString::number((uint64_t(archiveBytes_.size()) + 1023) / 1024),
                         mebibytes(allowance_.bytes)));
}

void Package::projectUse(const std::string& part, PartUse use) {
    const auto it = entries_.find(part);
    // Unknown parts and an unchanged use return at once, without recounting.
    if (it == entries_.end() || it->second.use == use) {
        return;
    }
    it->second.use = use;
    if (it->second.projected) {
        setProjection(it->second);
    }
    // This also marks the part projected if it was not yet, and rechecks the total against the
    // allowance, which can throw.
    project({part});
}

void Package::projectIndex(const std::string& part, uint64_t bytes) {
    const auto it = entries_.find(part);
    if (it == entries_.end() || it->second.indexProjection == bytes) {
        return;
    }
    it->second.indexProjection = bytes;
    // An added part is the engine's own: what its index takes is not the file's.
    if (it->second.projected) {
        project({part});
    }
}

Error Package::outOfMemory(const std::string& part) const {
    return Error(kRejectedReference,
                 QStringLiteral("There was not enough memory to read the part %1 of %2.")
                     .arg(QString::fromStdString(part), fileName_));
}

} // namespace workbook::detail
