/*
 * Moves whole zip archives to and from memory with libzip. Reading fills a list of name and
 * contents in archive order, and writing builds a new archive from views of texts. Either one
 * fails as a whole, setting `error` and discarding the archive without writing it.
 */
#include "ZipParts.h"

#include <QFile>
#include <zip.h>

namespace bench {

bool ReadZipParts(const QString& path, ZipParts& parts, QString& error) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        error = QStringLiteral("cannot open %1 (libzip error %2)").arg(path).arg(code);
        return false;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0
                               ? zip_fopen_index(archive, zip_uint64_t(i), 0)
                               : nullptr;
        // An entry that cannot be stat'ed or opened gets a null file and fails the read, as does a
        // short read.
        std::string data(file != nullptr ? size_t(stat.size) : 0, '\0');
        const bool read =
            file != nullptr && zip_fread(file, data.data(), stat.size) == zip_int64_t(stat.size);
        if (file != nullptr) {
            zip_fclose(file);
        }
        if (!read) {
            error = QStringLiteral("cannot read %1").arg(path);
            zip_discard(archive);
            return false;
        }
        parts.emplace_back(stat.name, std::move(data));
    }
    zip_discard(archive);
    return true;
}

bool WriteZipParts(const QString& path,
                   const std::vector<std::pair<std::string, std::string_view>>& parts, int level,
                   QString& error) {
    QFile::remove(path);
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        error = QStringLiteral("cannot create %1 (libzip error %2)").arg(path).arg(code);
        return false;
    }
    for (const auto& [name, text] : parts) {
        // The last argument 0 tells libzip not to free the buffer. libzip reads the buffer only
        // when the archive is closed, so every text must stay alive until zip_close.
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            error = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
        // Level 0 keeps libzip's default method and level for the entry.
        if (level != 0) {
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                     zip_uint32_t(level));
        }
    }
    // On a failed close the archive stays open, so it is discarded to free it.
    if (zip_close(archive) != 0) {
        error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace bench
