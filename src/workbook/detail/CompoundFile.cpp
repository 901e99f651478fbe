/*
 * Parses an in-memory compound file once, in the constructor, and then serves stream reads from
 * the tables it built. The constructor reads the header, gathers the sector allocation table from
 * the header's list and its extension sectors, claims the chains of the small-sector table, the
 * directory and the small-sector stream in one shared map, names each reachable directory entry by
 * a tree walk, and last follows every stream's chain. Later reads follow a chain again on each
 * call, through the big or the small table, chosen by the stream's size against the cutoff.
 */
#include "workbook/detail/CompoundFile.h"

#include "workbook/Error.h"

#include <QtEndian>

namespace workbook::detail {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;
const char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

// Every kind of damage raises the same Error with a short reason in brackets, such as "(sector
// chain)".
[[noreturn]] void damaged(const QString& what) {
    throw Error(kRejectedReference,
                QStringLiteral("The file is damaged and cannot be opened (%1).").arg(what));
}

// The first `size` bytes of a stream held in `sectors` of `source`, in their order: sector s
// starts at firstOffset + s * sectorSize.
QByteArray gatherSectors(const QByteArray& source, const std::vector<uint32_t>& sectors,
                         uint32_t sectorSize, qint64 firstOffset, uint64_t size) {
    // The chain must cover the size: 3 sectors of 512 bytes hold at most 1536 bytes, so a size of
    // 1600 is refused before any copy.
    if (uint64_t(sectors.size()) * sectorSize < size)
        damaged(QStringLiteral("stream shorter than its size"));
    QByteArray out;
    out.reserve(qsizetype(size));
    for (const uint32_t s : sectors) {
        if (uint64_t(out.size()) >= size)
            break;
        // With 512-byte sectors after a 512-byte header, sector 3 starts at byte 512 + 3 * 512 =
        // 2048.
        const qint64 base = firstOffset + qint64(s) * sectorSize;
        // Each sector gives a whole sector except the last, which gives only what the size still
        // needs: 1000 bytes over two 512-byte sectors take 512, then 488.
        const qint64 n = std::min<qint64>(sectorSize, qint64(size) - out.size());
        // A sector reaching past the end of the source is refused rather than read short.
        if (base + n > source.size())
            damaged(QStringLiteral("truncated"));
        out.append(source.constData() + base, n);
    }
    return out;
}

} // namespace

// Only the 8-byte signature and a length of at least 512 bytes, one header with the smallest
// sectors, are checked here; the tables are checked by the constructor.
bool CompoundFile::isCompoundFile(const QByteArray& data) {
    return data.size() >= 512 && std::equal(kSignature, kSignature + 8, data.constData());
}

CompoundFile::CompoundFile(QByteArray data) : data_(std::move(data)) {
    if (!isCompoundFile(data_))
        damaged(QStringLiteral("not a compound file"));
    // Only sectors of 512 bytes (shift 9) or 4096 bytes (shift 12) and small sectors of 64 bytes
    // (shift 6) are read; any other shift is refused.
    const uint16_t sectorShift = qFromLittleEndian<uint16_t>(data_.constData() + 0x1E);
    const uint16_t miniShift = qFromLittleEndian<uint16_t>(data_.constData() + 0x20);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        damaged(QStringLiteral("sector size"));
    sectorSize_ = 1u << sectorShift;
    miniSectorSize_ = 1u << miniShift;
    const uint32_t fatSectors = u32(0x2C);
    const uint32_t firstDirSector = u32(0x30);
    miniCutoff_ = u32(0x38);
    const uint32_t firstMiniFat = u32(0x3C);
    const uint32_t miniFatSectors = u32(0x40);
    uint32_t difatSector = u32(0x44);
    const uint32_t difatCount = u32(0x48);

    // The sectors the file can hold, rounded up and counting the header's place: a 2000-byte file
    // with 512-byte sectors gives 4. Every sector number read later is checked against this count.
    const qint64 sectorCount = (data_.size() + sectorSize_ - 1) / sectorSize_;
    if (fatSectors > sectorCount)
        damaged(QStringLiteral("allocation table size"));

    // Sector numbers of the allocation table: 109 in the header, the rest in extension sectors.
    std::vector<uint32_t> fatSectorList;
    // The header lists up to 109 table sectors from offset 0x4C, four bytes each; only as many as
    // the header's count are taken.
    for (uint32_t i = 0; i < 109 && fatSectorList.size() < fatSectors; ++i)
        fatSectorList.push_back(u32(0x4C + 4 * i));
    // Each extension sector holds one entry fewer than it has words, its last word naming the next
    // extension sector: 127 entries with 512-byte sectors, 1023 with 4096-byte ones.
    const uint32_t perDifat = sectorSize_ / 4 - 1;
    for (uint32_t n = 0; n < difatCount && fatSectorList.size() < fatSectors; ++n) {
        if (difatSector >= sectorCount)
            damaged(QStringLiteral("allocation table extension"));
        // Sector n lies at (n + 1) * sectorSize, since the header takes the first sector's place
        // in the file.
        const qint64 base = qint64(difatSector + 1) * sectorSize_;
        for (uint32_t i = 0; i < perDifat && fatSectorList.size() < fatSectors; ++i)
            fatSectorList.push_back(u32(base + 4 * i));
        difatSector = u32(base + 4 * perDifat);
    }
    // When the header and its extension sectors list fewer table sectors than the header's count,
    // the table cannot be complete.
    if (fatSectorList.size() < fatSectors)
        damaged(QStringLiteral("allocation table"));
    // Each table sector holds sectorSize / 4 links, 128 with 512-byte sectors, one link per sector
    // of the file.
    fat_.reserve(size_t(fatSectors) * (sectorSize_ / 4));
    for (const uint32_t s : fatSectorList) {
        if (s >= sectorCount)
            damaged(QStringLiteral("allocation table sector"));
        const qint64 base = qint64(s + 1) * sectorSize_;
        for (uint32_t i = 0; i < sectorSize_ / 4; ++i)
            fat_.push_back(u32(base + 4 * i));
    }

    // Each sector belongs to one chain at most.
    std::vector<bool> claimed(fat_.size(), false);
    // The small-sector table is read only when the header gives it both sectors and a start; its
    // chain is claimed first, so no later chain may reuse its sectors.
    if (miniFatSectors > 0 && firstMiniFat < kEndOfChain) {
        const QByteArray bytes = gatherChain(claimChain(fat_, firstMiniFat, sectorCount, claimed),
                                             uint64_t(miniFatSectors) * sectorSize_);
        // A trailing part of fewer than four bytes is dropped.
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            miniFat_.push_back(qFromLittleEndian<uint32_t>(bytes.constData() + i));
    }

    // The directory's length is taken from its number of sectors, since the header gives it no
    // byte size.
    const auto dirChain = claimChain(fat_, firstDirSector, sectorCount, claimed);
    const QByteArray dir = gatherChain(dirChain, uint64_t(dirChain.size()) * sectorSize_);
    // Each directory entry is 128 bytes; a trailing part shorter than that is ignored.
    for (qsizetype off = 0; off + 128 <= dir.size(); off += 128) {
        const char* e = dir.constData() + off;
        Entry entry;
        // The name length is in bytes and counts a two-byte terminator; capped at 64, it allows at
        // most 31 characters: a length of 10 gives 4.
        const uint16_t nameBytes = std::min<uint16_t>(qFromLittleEndian<uint16_t>(e + 0x40), 64);
        const int chars = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;
        for (int i = 0; i < chars; ++i)
            entry.name += QChar(qFromLittleEndian<uint16_t>(e + 2 * i));
        entry.type = static_cast<uint8_t>(e[0x42]);
        entry.left = qFromLittleEndian<uint32_t>(e + 0x44);
        entry.right = qFromLittleEndian<uint32_t>(e + 0x48);
        entry.child = qFromLittleEndian<uint32_t>(e + 0x4C);
        entry.start = qFromLittleEndian<uint32_t>(e + 0x74);
        entry.size = qFromLittleEndian<uint64_t>(e + 0x78);
        if (sectorSize_ == 512)
            entry.size &= 0xFFFFFFFFu; // version 3 files may leave the high half undefined
        entries_.push_back(entry);
    }
    // The first entry must be the root. Its chain, when its size is not zero, holds the
    // small-sector stream, which is read before checkStreamChains because its size bounds every
    // small chain.
    if (entries_.empty() || entries_[0].type != kTypeRoot)
        damaged(QStringLiteral("root entry"));
    if (entries_[0].size > 0)
        miniStream_ = gatherChain(claimChain(fat_, entries_[0].start, sectorCount, claimed),
                                  entries_[0].size);
    // The root is marked visited so that a link back to it counts as damage. The walk starts at
    // the root's child with an empty prefix, and stream chains are checked only after it, because
    // entries never reached keep an empty path and are skipped there.
    std::vector<bool> visited(entries_.size(), false);
    visited[0] = true;
    collectPaths(entries_[0].child, QString(), visited, 0);
    checkStreamChains(claimed);
}

// Reads a little-endian word at a file offset, raising instead of reading past the data.
uint32_t CompoundFile::u32(qint64 offset) const {
    if (offset < 0 || offset + 4 > data_.size())
        damaged(QStringLiteral("truncated"));
    return qFromLittleEndian<uint32_t>(data_.constData() + offset);
}

// Follows links in `table` from `start` until the end marker; a start equal to the end marker
// gives an empty chain. A link to a free sector, past the table, or at or past `limit` is damage.
std::vector<uint32_t> CompoundFile::chain(const std::vector<uint32_t>& table, uint32_t start,
                                          qint64 limit) const {
    std::vector<uint32_t> sectors;
    uint32_t s = start;
    while (s != kEndOfChain) {
        if (s >= table.size() || s == kFreeSector)
            damaged(QStringLiteral("sector chain"));
        if (qint64(s) >= limit)
            damaged(QStringLiteral("truncated"));
        // Past as many sectors as there are, the chain has come round to one of its own.
        if (qint64(sectors.size()) >= std::min<qint64>(qint64(table.size()), limit))
            damaged(QStringLiteral("sector chain loop"));
        sectors.push_back(s);
        s = table[s];
    }
    return sectors;
}

// Used for the chains followed at opening, with one `claimed` map per table, so that a sector
// named twice, in one chain or across two, raises.
std::vector<uint32_t> CompoundFile::claimChain(const std::vector<uint32_t>& table, uint32_t start,
                                               qint64 limit, std::vector<bool>& claimed) const {
    std::vector<uint32_t> sectors = chain(table, start, limit);
    for (const uint32_t s : sectors) {
        if (claimed[s])
            damaged(QStringLiteral("sector in two chains"));
        claimed[s] = true;
    }
    return sectors;
}

// Streams the directory walk never reached (empty path) or of size zero have no chain to check. A
// stream under the cutoff is followed in the small table, limited to the small sectors the
// small-sector stream holds, and claimed in a map of its own; the rest share the map of the chains
// claimed at opening.
void CompoundFile::checkStreamChains(std::vector<bool>& claimed) const {
    const qint64 sectorCount = (data_.size() + sectorSize_ - 1) / sectorSize_;
    std::vector<bool> miniClaimed(miniFat_.size(), false);
    for (const Entry& e : entries_) {
        if (e.type != kTypeStream || e.path.isEmpty() || e.size == 0)
            continue;
        // With the default cutoff of 4096, a stream of 4095 bytes lives in small sectors and one
        // of 4096 bytes in big ones.
        const bool small = e.size < miniCutoff_;
        const auto sectors =
            small ? claimChain(miniFat_, e.start, miniStream_.size() / miniSectorSize_, miniClaimed)
                  : claimChain(fat_, e.start, sectorCount, claimed);
        // A chain too short for its size is damage: 5000 bytes need 10 sectors of 512 bytes, or 79
        // of 64.
        if (uint64_t(sectors.size()) * (small ? miniSectorSize_ : sectorSize_) < e.size)
            damaged(QStringLiteral("stream shorter than its size"));
    }
}

QByteArray CompoundFile::gatherChain(const std::vector<uint32_t>& sectors, uint64_t size) const {
    // Sector 0 follows the header, which is one sector long.
    return gatherSectors(data_, sectors, sectorSize_, sectorSize_, size);
}

// Follows the big chain again without claiming it, so the same stream can be read any number of
// times.
QByteArray CompoundFile::readChain(uint32_t start, uint64_t size) const {
    const qint64 sectorCount = (data_.size() + sectorSize_ - 1) / sectorSize_;
    return gatherChain(chain(fat_, start, sectorCount), size);
}

QByteArray CompoundFile::readMiniChain(uint32_t start, uint64_t size) const {
    // Small sectors address the small-sector stream itself from offset 0, and no link may pass its
    // end: a 6400-byte stream holds 100 small sectors.
    const qint64 limit = miniStream_.size() / miniSectorSize_;
    return gatherSectors(miniStream_, chain(miniFat_, start, limit), miniSectorSize_, 0, size);
}

// Walks the tree of siblings (left, right) and each storage's children, giving every entry reached
// its full path, such as "Storage/Stream". An entry reached twice, an index past the directory or
// a depth over 256 is damage; the depth bound also limits the recursion.
void CompoundFile::collectPaths(uint32_t index, const QString& prefix, std::vector<bool>& visited,
                                int depth) {
    if (index == kNoStream)
        return;
    if (index >= entries_.size() || visited[index] || depth > 256)
        damaged(QStringLiteral("directory"));
    visited[index] = true;
    Entry& e = entries_[index];
    e.path = prefix + e.name;
    collectPaths(e.left, prefix, visited, depth + 1);
    // Only storages lend their path to children; the child link of any other entry is not
    // followed.
    if (e.type == kTypeStorage)
        collectPaths(e.child, e.path + QLatin1Char('/'), visited, depth + 1);
    collectPaths(e.right, prefix, visited, depth + 1);
}

// A linear search in directory order comparing whole paths ignoring case; the first match wins,
// and storages and unreached entries never match.
const CompoundFile::Entry* CompoundFile::find(const QString& path) const {
    for (const Entry& e : entries_) {
        if (e.type == kTypeStream && !e.path.isEmpty() &&
            e.path.compare(path, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

bool CompoundFile::hasStream(const QString& path) const {
    return find(path) != nullptr;
}

QByteArray CompoundFile::stream(const QString& path) const {
    const Entry* e = find(path);
    if (!e)
        damaged(QStringLiteral("no stream %1").arg(path));
    // An empty stream returns without following any chain.
    if (e->size == 0)
        return {};
    // A size above twice the file plus 1 MiB is refused before reading: for a 102,400-byte file
    // the bound is 1,253,376 bytes.
    if (e->size > uint64_t(data_.size()) * 2 + (uint64_t(1) << 20))
        damaged(QStringLiteral("stream size"));
    // The same cutoff as at opening decides which table the chain is read from.
    return e->size < miniCutoff_ ? readMiniChain(e->start, e->size) : readChain(e->start, e->size);
}

// Keeps the same entries find can return: reached streams only.
QStringList CompoundFile::streamPaths() const {
    QStringList paths;
    for (const Entry& e : entries_) {
        if (e.type == kTypeStream && !e.path.isEmpty())
            paths << e.path;
    }
    return paths;
}

} // namespace workbook::detail
