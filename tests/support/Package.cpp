/*
 * Reads and writes zip packages with libzip as maps from part name to bytes, and compares them.
 * ReadPart reads the whole package and picks one part. ChangedParts walks the parts of an earlier
 * map, skips the listed names, and uses SameXml to report those that a later map lacks or holds
 * with different content.
 */
#include "support/Package.h"

#include <QFile>

#include <pugixml.hpp>
#include <sstream>
#include <zip.h>

namespace testsupport {
namespace {

// Reads in 64 KiB chunks until zip_fread returns 0 or less. An entry that cannot be opened gives
// empty bytes, and a read error keeps what was read so far, with no error reported.
QByteArray readEntry(zip_t* archive, zip_uint64_t index) {
    QByteArray bytes;
    if (zip_file_t* file = zip_fopen_index(archive, index, 0)) {
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<qsizetype>(n));
        }
        zip_fclose(file);
    }
    return bytes;
}

// "xl/worksheets/" covers "xl/worksheets/sheet1.xml", while "xl/worksheets", lacking the slash,
// matches only that exact name.
bool listed(const QString& part, const QStringList& names) {
    for (const QString& name : names) {
        if (part == name || (name.endsWith(QLatin1Char('/')) && part.startsWith(name))) {
            return true;
        }
    }
    return false;
}

} // namespace

std::map<QString, QByteArray> ReadPackage(const QString& path) {
    std::map<QString, QByteArray> parts;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return parts;
    }
    // zip_get_num_entries returns -1 on error, so the loop then reads nothing.
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        parts[QString::fromUtf8(zip_get_name(archive, index, 0))] = readEntry(archive, index);
    }
    zip_close(archive);
    return parts;
}

bool WritePackage(const QString& path, const std::map<QString, QByteArray>& parts) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& [name, bytes] : parts) {
        // Freeing is 0, so the source borrows the caller's bytes. They stay alive until zip_close
        // below, which does the reading.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0);
        if (source == nullptr ||
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

QByteArray ReadPart(const QString& path, const QString& part) {
    const std::map<QString, QByteArray> parts = ReadPackage(path);
    const auto it = parts.find(part);
    return it == parts.end() ? QByteArray() : it->second;
}

bool SameXml(const QByteArray& a, const QByteArray& b) {
    // Identical bytes match at once, which is the only way two parts that are not XML can compare
    // equal.
    if (a == b) {
        return true;
    }
    pugi::xml_document x;
    pugi::xml_document y;
    // parse_declaration keeps the XML declaration, so it takes part in the comparison.
    const unsigned options = pugi::parse_default | pugi::parse_declaration;
    if (!x.load_buffer(a.constData(), static_cast<size_t>(a.size()), options) ||
        !y.load_buffer(b.constData(), static_cast<size_t>(b.size()), options)) {
        return false;
    }
    std::ostringstream left;
    std::ostringstream right;
    // Both trees are reserialized raw with no indent, so quoting and the form of empty elements
    // are normalized before the strings are compared.
    x.save(left, "", pugi::format_raw);
    y.save(right, "", pugi::format_raw);
    return left.str() == right.str();
}

// Only names in `before` are checked, so parts that appear only in `after` are never reported.
QStringList ChangedParts(const std::map<QString, QByteArray>& before,
                         const std::map<QString, QByteArray>& after, const QStringList& changed) {
    QStringList differing;
    for (const auto& [name, bytes] : before) {
        if (listed(name, changed)) {
            continue;
        }
        const auto it = after.find(name);
        if (it == after.end() || !SameXml(bytes, it->second)) {
            differing << name;
        }
    }
    return differing;
}

} // namespace testsupport
