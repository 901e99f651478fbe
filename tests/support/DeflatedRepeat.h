#pragma once

// Packages whose parts repeat a text millions of times, written in a moment however large they
// inflate: the repeated text is deflated once and its deflated bytes repeated. The workbook
// tests and the benchmark build inflation bombs with them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace testsupport {

// A part of a start, a block of text repeated `count` times and an end, deflated without ever
// being inflated: the block is deflated once, flushed so that nothing after it refers back to
// it, and its deflated bytes repeated. The archive takes the deflated bytes as they are.
struct DeflatedRepeat {
    std::string start; // deflated, as `block` and `end` (which closes the stream)
    std::string block;
    uint64_t count = 0;
    std::string end;
    uint64_t size = 0; // inflated
    uLong crc = 0;
    uint64_t at = 0; // deflated bytes handed out
    zip_error_t error{};

    DeflatedRepeat(const std::string& head, const std::string& text, uint64_t repeats,
                   const std::string& tail)
        : count(repeats) {
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        start = deflated(stream, head, Z_FULL_FLUSH);
        block = deflated(stream, text, Z_FULL_FLUSH);
        end = deflated(stream, tail, Z_FINISH);
        deflateEnd(&stream);
        size = head.size() + text.size() * count + tail.size();
        const auto crcOf = [](const std::string& bytes) {
            return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        };
        crc = crcOf(head);
        const uLong blockCrc = crcOf(text);
        for (uint64_t i = 0; i < count; ++i) {
            crc = crc32_combine(crc, blockCrc, z_off_t(text.size()));
        }
        crc = crc32_combine(crc, crcOf(tail), z_off_t(tail.size()));
        zip_error_init(&error);
    }
    ~DeflatedRepeat() { zip_error_fini(&error); }
    DeflatedRepeat(const DeflatedRepeat&) = delete;
    DeflatedRepeat& operator=(const DeflatedRepeat&) = delete;

    static std::string deflated(z_stream& stream, const std::string& text, int flush) {
        std::string out(text.size() + 1024, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = uInt(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.resize(out.size() - stream.avail_out);
        return out;
    }

    uint64_t deflatedSize() const { return start.size() + block.size() * count + end.size(); }

    size_t read(char* into, size_t length) {
        const uint64_t repeated = block.size() * count;
        size_t done = 0;
        while (done < length && at < deflatedSize()) {
            const std::string* from = &end;
            uint64_t offset = at - start.size() - repeated;
            if (at < start.size()) {
                from = &start;
                offset = at;
            } else if (at < start.size() + repeated) {
                from = &block;
                offset = (at - start.size()) % block.size();
            }
            const size_t n = std::min(length - done, size_t(from->size() - offset));
            std::memcpy(into + done, from->data() + offset, n);
            done += n;
            at += n;
        }
        return done;
    }
};

inline zip_int64_t deflatedRepeatSource(void* state, void* data, zip_uint64_t length,
                                        zip_source_cmd_t command) {
    auto* part = static_cast<DeflatedRepeat*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part->at = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return zip_int64_t(part->read(static_cast<char*>(data), size_t(length)));
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = part->size;
        stat->comp_size = part->deflatedSize();
        stat->crc = uint32_t(part->crc);
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

// A part's text: `head`, then `unit` written `count` times, then `tail`.
struct RepeatedText {
    std::string head;
    std::string unit;
    uint64_t count = 0;
    std::string tail;
};

// `text` with `unit` written `count` times where `marker` stands (which it must hold once).
inline RepeatedText repeatedAt(const std::string& text, const std::string& marker,
                               const std::string& unit, uint64_t count) {
    const size_t at = text.find(marker);
    return {text.substr(0, at), unit, count, text.substr(at + marker.size())};
}

// Writes a zip package of the `plain` parts and the `repeated` ones (in name order, which
// replace plain parts of the same name); false when it cannot be written.
inline bool writeRepeatedPackage(const std::string& path,
                                 const std::map<std::string, std::string>& plain,
                                 const std::map<std::string, RepeatedText>& repeated) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& [name, data] : plain) {
        if (repeated.count(name) == 0) {
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            ok = ok && source != nullptr && zip_file_add(archive, name.c_str(), source, 0) >= 0;
        }
    }
    // The unit repeated into a block of about 64 KiB; the units a whole block leaves over go
    // to the tail.
    std::vector<std::unique_ptr<DeflatedRepeat>> parts;
    for (const auto& [name, text] : repeated) {
        const uint64_t perBlock = std::max<uint64_t>(1, (uint64_t(64) << 10) / text.unit.size());
        std::string block;
        for (uint64_t i = 0; i < perBlock; ++i) {
            block += text.unit;
        }
        std::string tail;
        for (uint64_t i = 0; i < text.count % perBlock; ++i) {
            tail += text.unit;
        }
        parts.push_back(std::make_unique<DeflatedRepeat>(text.head, block, text.count / perBlock,
                                                         tail + text.tail));
        zip_source_t* source =
            zip_source_function(archive, deflatedRepeatSource, parts.back().get());
        ok = ok && source != nullptr && zip_file_add(archive, name.c_str(), source, 0) >= 0;
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace testsupport
