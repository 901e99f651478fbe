#include "workbook/detail/PartReader.h"

#include "workbook/Error.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/Package.h"

#include <algorithm>
#include <memory>
#include <zip.h>
#include <zlib.h>

namespace workbook::detail {

namespace {

Error tooLarge(const QString& partName, const QString& fileName) {
    return Error(kRejectedReference,
                 QStringLiteral("The part %1 of %2 inflates to more than a workbook can hold; "
                                "the file is damaged or built to exhaust memory.")
                     .arg(partName, fileName));
}

Error tooMany(const QString& partName, const QString& fileName, const char* what, uint64_t limit) {
    return Error(kRejectedReference,
                 QStringLiteral("The part %1 of %2 holds more than %3 %4, more than a workbook "
                                "can hold; the file is damaged or built to exhaust memory.")
                     .arg(partName, fileName)
                     .arg(limit)
                     .arg(QString::fromLatin1(what)));
}

Error damaged(const QString& partName, const QString& fileName) {
    return Error(kRejectedReference,
                 QStringLiteral("The part %1 of %2 is damaged.").arg(partName, fileName));
}

} // namespace

Error partOutOfMemory(const QString& partName, const QString& fileName) {
    return Error(kRejectedReference,
                 QStringLiteral("There was not enough memory to read the part %1 of %2.")
                     .arg(partName, fileName));
}

bool isOutOfMemory(const zip_error_t* error) {
    const int code = zip_error_code_zip(error);
    return code == ZIP_ER_MEMORY ||
           (code == ZIP_ER_ZLIB && zip_error_code_system(error) == Z_MEM_ERROR);
}

PartReader::PartReader(zip* archive, int64_t index, uint64_t archiveSize, uint64_t inflatedSoFar,
                       const QString& partName, const QString& fileName, const PartLimits& limits)
    : partName_(partName), fileName_(fileName), limits_(limits) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0) {
        file_ = zip_fopen_index(archive, zip_uint64_t(index), 0);
    }
    if (file_ == nullptr) {
        if (isOutOfMemory(zip_get_error(archive))) {
            throw partOutOfMemory(partName, fileName);
        }
        throw Error(kRejectedReference,
                    QStringLiteral("The part %1 of %2 cannot be read: %3.")
                        .arg(partName, fileName, QString::fromUtf8(zip_strerror(archive))));
    }
    compressed_ = (stat.valid & ZIP_STAT_COMP_SIZE) != 0
                      ? std::min<uint64_t>(stat.comp_size, archiveSize)
                      : archiveSize;
    allowed_ =
        std::min(kMaxPartSize, kMaxInflatedTotal - std::min(kMaxInflatedTotal, inflatedSoFar));
    sizeKnown_ = (stat.valid & ZIP_STAT_SIZE) != 0;
    declared_ = sizeKnown_ ? stat.size : 0;
    if (sizeKnown_ && declared_ > allowed_) {
        zip_fclose(file_);
        file_ = nullptr;
        throw tooLarge(partName, fileName);
    }
}

PartReader::~PartReader() {
    if (file_ != nullptr) {
        zip_fclose(file_);
    }
}

size_t PartReader::read(char* into, size_t size) {
    if (file_ == nullptr) {
        return 0;
    }
    waitPoint();
    const zip_int64_t got = zip_fread(file_, into, size);
    if (got < 0) {
        // Memory the inflater could not have is no fault of the part.
        if (isOutOfMemory(zip_file_get_error(file_))) {
            throw partOutOfMemory(partName_, fileName_);
        }
        throw damaged(partName_, fileName_);
    }
    total_ += uint64_t(got);
    // Past its declared size the part is damaged, whatever else it holds: nothing more of it
    // is inflated.
    if (sizeKnown_ && total_ > declared_) {
        throw damaged(partName_, fileName_);
    }
    if (total_ > allowed_) {
        throw tooLarge(partName_, fileName_);
    }
    if (!whole_) {
        countMarkup(into, size_t(got));
    }
    if (got == 0) {
        zip_fclose(file_);
        file_ = nullptr;
        if (sizeKnown_ && total_ != declared_) {
            throw damaged(partName_, fileName_);
        }
    }
    return size_t(got);
}

void PartReader::readPieces(const std::function<void(std::string_view)>& take) {
    constexpr size_t kPiece = size_t(1) << 20;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    while (const size_t got = read(piece.get(), kPiece)) {
        take(std::string_view(piece.get(), got));
    }
}

MarkupCounts PartReader::readThrough(const std::function<void()>& afterEachPiece) {
    readPieces([&afterEachPiece](std::string_view) {
        if (afterEachPiece) {
            afterEachPiece();
        }
    });
    return whole_.value_or(counted_);
}

// GCC vectorizes loops only from -O3 on, clang from -O2: the counting then keeps up with
// inflating (about five times faster than byte by byte).
#if defined(__GNUC__) && !defined(__clang__)
#define KRV_VECTORIZED __attribute__((optimize("tree-vectorize")))
#else
#define KRV_VECTORIZED
#endif

namespace {

// Whether `c` after `before` starts an element (or a declaration, comment or instruction), a text
// after a tag, an end tag right after a text (`first` before `before`).
inline unsigned startsElement(unsigned char before, unsigned char c) {
    return unsigned(before == '<' && c != '/');
}
inline unsigned startsText(unsigned char before, unsigned char c) {
    return unsigned(before == '>' && c != '<');
}
inline unsigned endsValue(unsigned char first, unsigned char before, unsigned char c) {
    return unsigned(first != '>' && before == '<' && c == '/');
}
inline unsigned startsC(unsigned char before, unsigned char c) {
    return unsigned(before == '<' && c == 'c');
}

// Each byte against the two before it, without a branch, from the third byte on; in blocks
// whose counts fit 16 bits, so that each comparison takes a narrow lane (twice as fast as
// 64-bit counts, and as fast again as inflating).
KRV_VECTORIZED void countBytes(const unsigned char* bytes, size_t size, MarkupCounts& counts) {
    constexpr size_t kBlock = UINT16_MAX;
    for (size_t start = 2; start < size; start += kBlock) {
        const size_t end = std::min(size, start + kBlock);
        uint16_t elements = 0;
        uint16_t texts = 0;
        uint16_t attributes = 0;
        uint16_t values = 0;
        uint16_t cs = 0;
        for (size_t i = start; i < end; ++i) {
            elements += startsElement(bytes[i - 1], bytes[i]);
            texts += startsText(bytes[i - 1], bytes[i]);
            attributes += bytes[i] == '=' ? 1 : 0;
            values += endsValue(bytes[i - 2], bytes[i - 1], bytes[i]);
            cs += startsC(bytes[i - 1], bytes[i]);
        }
        counts.nodes += uint64_t(elements) + texts;
        counts.texts += texts;
        counts.attributes += attributes;
        counts.valueTexts += values;
        counts.cElements += cs;
    }
}

} // namespace

void PartReader::countMarkup(const char* data, size_t size) {
    if (size == 0) {
        return;
    }
    // The first two bytes follow the last two of the read before.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const unsigned char window[4] = {last_[0], last_[1], bytes[0],
                                     size > 1 ? bytes[1] : static_cast<unsigned char>(0)};
    countBytes(window, size > 1 ? 4 : 3, counted_);
    countBytes(bytes, size, counted_);
    last_[0] = size > 1 ? bytes[size - 2] : last_[1];
    last_[1] = bytes[size - 1];
    if (counted_.nodes > limits_.nodes) {
        throw tooMany(partName_, fileName_, "elements and texts", limits_.nodes);
    }
    if (counted_.attributes > limits_.attributes) {
        throw tooMany(partName_, fileName_, "attributes", limits_.attributes);
    }
}

} // namespace workbook::detail
