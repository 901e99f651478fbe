#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <utility>
#include <vector>

namespace testsupport {

// Writes a small compound file (512-byte sectors) for tests. Streams of 4096 bytes and more are
// held in sectors, shorter ones in 64-byte small sectors of the small-sector stream. Layout:
// allocation table sectors, then directory sectors, then the small-sector table and the
// small-sector stream (when a stream is short), then the long streams one after another.
// `firstSector` tells where each stream starts (a small sector for a short stream).
struct TestCompoundFile {
    QByteArray bytes;
    std::vector<uint32_t> firstSector;
    uint32_t fatSectors = 0;
    uint32_t firstDirSector = 0;
    uint32_t firstMiniFatSector = 0; // the small-sector table's sector, when there is one

    // Byte offset of the allocation table entry of sector s.
    qsizetype fatEntryOffset(uint32_t s) const { return 512 + qsizetype(s) * 4; }
    // Byte offset of the small-sector table entry of small sector s.
    qsizetype miniFatEntryOffset(uint32_t s) const {
        return qsizetype(firstMiniFatSector + 1) * 512 + qsizetype(s) * 4;
    }
};

inline TestCompoundFile
writeTestCompoundFile(const std::vector<std::pair<QString, QByteArray>>& streams) {
    constexpr uint32_t kEnd = 0xFFFFFFFEu;
    constexpr uint32_t kFree = 0xFFFFFFFFu;
    constexpr qsizetype kCutoff = 4096;
    const auto sectorsOf = [](qsizetype size, qsizetype sector) {
        return uint32_t((size + sector - 1) / sector);
    };
    uint32_t dataSectors = 0;
    uint32_t miniSectors = 0;
    for (const auto& s : streams) {
        if (s.second.size() < kCutoff)
            miniSectors += sectorsOf(s.second.size(), 64);
        else
            dataSectors += sectorsOf(s.second.size(), 512);
    }
    const uint32_t dirSectors = uint32_t((streams.size() + 1 + 3) / 4);
    const uint32_t miniFatSectors = sectorsOf(qsizetype(miniSectors) * 4, 512);
    const uint32_t miniStreamSectors = sectorsOf(qsizetype(miniSectors) * 64, 512);
    uint32_t fatSectors = 1;
    while (fatSectors * 128 <
           fatSectors + dirSectors + miniFatSectors + miniStreamSectors + dataSectors)
        ++fatSectors;
    const uint32_t total =
        fatSectors + dirSectors + miniFatSectors + miniStreamSectors + dataSectors;

    TestCompoundFile out;
    out.fatSectors = fatSectors;
    out.firstDirSector = fatSectors;
    out.firstMiniFatSector = fatSectors + dirSectors;
    const uint32_t firstMiniStreamSector = out.firstMiniFatSector + miniFatSectors;
    out.bytes = QByteArray(qsizetype(total + 1) * 512, '\0');
    char* d = out.bytes.data();
    auto put16 = [&](qsizetype off, uint16_t v) { qToLittleEndian<uint16_t>(v, d + off); };
    auto put32 = [&](qsizetype off, uint32_t v) { qToLittleEndian<uint32_t>(v, d + off); };
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, reinterpret_cast<unsigned char*>(d));
    put16(0x18, 0x3E);
    put16(0x1A, 3);
    put16(0x1C, 0xFFFE);
    put16(0x1E, 9);
    put16(0x20, 6);
    put32(0x2C, fatSectors);
    put32(0x30, fatSectors);
    put32(0x38, uint32_t(kCutoff));
    put32(0x3C, miniFatSectors > 0 ? out.firstMiniFatSector : kEnd);
    put32(0x40, miniFatSectors);
    put32(0x44, kEnd);
    for (uint32_t i = 0; i < 109; ++i)
        put32(0x4C + 4 * i, i < fatSectors ? i : kFree);

    std::vector<uint32_t> fat(size_t(fatSectors) * 128, kFree);
    for (uint32_t i = 0; i < fatSectors; ++i)
        fat[i] = 0xFFFFFFFDu;
    const auto chainSectors = [&](uint32_t first, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k)
            fat[first + k] = k + 1 < count ? first + k + 1 : kEnd;
    };
    chainSectors(fatSectors, dirSectors);
    chainSectors(out.firstMiniFatSector, miniFatSectors);
    chainSectors(firstMiniStreamSector, miniStreamSectors);
    std::vector<uint32_t> miniFat(size_t(miniFatSectors) * 128, kFree);
    uint32_t next = firstMiniStreamSector + miniStreamSectors;
    uint32_t nextMini = 0;
    auto entry = [&](uint32_t index) {
        const uint32_t sector = fatSectors + index / 4;
        return qsizetype(sector + 1) * 512 + qsizetype(index % 4) * 128;
    };
    auto writeName = [&](qsizetype off, const QString& name) {
        for (int i = 0; i < name.size(); ++i)
            put16(off + 2 * i, name[i].unicode());
        put16(off + 0x40, uint16_t((name.size() + 1) * 2));
    };
    const qsizetype root = entry(0);
    writeName(root, QStringLiteral("Root Entry"));
    d[root + 0x42] = 5;
    put32(root + 0x44, kFree);
    put32(root + 0x48, kFree);
    put32(root + 0x4C, streams.empty() ? kFree : 1);
    put32(root + 0x74, miniSectors > 0 ? firstMiniStreamSector : kEnd);
    put32(root + 0x78, miniSectors * 64);
    for (uint32_t i = 0; i < streams.size(); ++i) {
        const QByteArray& data = streams[i].second;
        const bool small = data.size() < kCutoff;
        const qsizetype sectorSize = small ? 64 : 512;
        const uint32_t sectors = sectorsOf(data.size(), sectorSize);
        const uint32_t first = small ? nextMini : next;
        out.firstSector.push_back(first);
        for (uint32_t k = 0; k < sectors; ++k) {
            (small ? miniFat : fat)[first + k] = k + 1 < sectors ? first + k + 1 : kEnd;
            const qsizetype at =
                small ? qsizetype(firstMiniStreamSector + 1) * 512 + qsizetype(first + k) * 64
                      : qsizetype(first + k + 1) * 512;
            std::copy(data.constData() + qsizetype(k) * sectorSize,
                      data.constData() +
                          std::min<qsizetype>(data.size(), qsizetype(k + 1) * sectorSize),
                      d + at);
        }
        const qsizetype e = entry(i + 1);
        writeName(e, streams[i].first);
        d[e + 0x42] = 2;
        put32(e + 0x44, kFree);
        put32(e + 0x48, i + 1 < streams.size() ? i + 2 : kFree);
        put32(e + 0x4C, kFree);
        put32(e + 0x74, first);
        put32(e + 0x78, uint32_t(data.size()));
        (small ? nextMini : next) += sectors;
    }
    for (size_t i = 0; i < fat.size(); ++i)
        put32(512 + qsizetype(i) * 4, fat[i]);
    for (size_t i = 0; i < miniFat.size(); ++i)
        put32(out.miniFatEntryOffset(uint32_t(i)), miniFat[i]);
    return out;
}

} // namespace testsupport
