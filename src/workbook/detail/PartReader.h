#pragma once

#include "workbook/detail/Package.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

struct zip;
struct zip_file;
struct zip_error;

namespace workbook::detail {

// The failure of running out of memory while the part of the file is read or used: no fault of
// the part.
Error partOutOfMemory(const QString& partName, const QString& fileName);

// Whether the archive's error is memory it could not have (its own, or the inflater's): the part
// is then not damaged, and its reading says that memory ran out.
bool isOutOfMemory(const zip_error* error);

// How many tree nodes and attributes a part may make (see Package.h).
struct PartLimits {
    uint64_t nodes = kMaxPartNodes;
    uint64_t attributes = kMaxPartAttributes;
};

// Reads one part out of the archive, inflating it piece by piece. The part is refused
// (workbook::Error, naming it) before anything is inflated when the zip directory declares it
// larger than a part may be (see Package.h), and as soon as what it inflates to passes the
// declared size or any limit: the bytes it inflates to, the elements and texts its tree would
// hold, their attributes. Only one thread at a time may read from an archive.
class PartReader {
public:
    // `archiveSize`: the size of the whole archive. `inflatedSoFar`: what the package's parts
    // already inflated to, counted against the total.
    PartReader(zip* archive, int64_t index, uint64_t archiveSize, uint64_t inflatedSoFar,
               const QString& partName, const QString& fileName,
               const PartLimits& limits = PartLimits{});
    ~PartReader();
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    const QString& partName() const { return partName_; }
    const QString& fileName() const { return fileName_; }
    // The size the directory declares; 0 when it declares none.
    uint64_t declaredSize() const { return declared_; }
    // The compressed size the directory declares, at most the archive's size.
    uint64_t compressedSize() const { return compressed_; }
    // Fills `into` with up to `size` bytes; 0 at the end of the part, which is then checked
    // against the declared size. Raises on damage and past the limits.
    size_t read(char* into, size_t size);
    uint64_t total() const { return total_; }
    // Reads the rest of the part, handing it to `take` piece by piece without keeping it, within
    // the limits.
    void readPieces(const std::function<void(std::string_view)>& take);
    // Reads the rest of the part without keeping it, within the limits; returns the tree nodes
    // and attributes the whole part makes (see Package.h). `afterEachPiece` may look at what
    // was read so far (and raise).
    MarkupCounts readThrough(const std::function<void()>& afterEachPiece = {});
    // What the text read so far makes, when the part was not counted ahead.
    const MarkupCounts& counted() const { return counted_; }
    // The part was read through within the limits before, its whole text making `whole`: its
    // bytes are not counted again, and its declared size still holds.
    void countedAhead(const MarkupCounts& whole) { whole_ = whole; }
    // What the whole part makes, when it was read through before.
    const std::optional<MarkupCounts>& countedWhole() const { return whole_; }

private:
    // Counts the tree nodes and attributes the bytes would make, and raises past their limits.
    void countMarkup(const char* data, size_t size);

    QString partName_;
    QString fileName_;
    zip_file* file_ = nullptr;
    uint64_t declared_ = 0;
    uint64_t compressed_ = 0;
    bool sizeKnown_ = false;
    uint64_t allowed_ = 0;
    uint64_t total_ = 0;
    MarkupCounts counted_;           // in what was read so far, unless the part was counted ahead
    unsigned char last_[2] = {0, 0}; // the last two bytes read, which the next read follows
    std::optional<MarkupCounts> whole_;
    PartLimits limits_;
};

} // namespace workbook::detail
