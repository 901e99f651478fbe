#include "UneditedSheets.h"

#include <QFile>

#include <map>
#include <string>
#include <vector>
#include <zip.h>

namespace bench {

namespace {

const char* const kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char* const kWorksheetRelation =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// Puts `text` before the last `end` of the part; false when the part has none.
bool insertBefore(std::string& part, const std::string& end, const std::string& text) {
    const size_t at = part.rfind(end);
    if (at == std::string::npos) {
        return false;
    }
    part.insert(at, text);
    return true;
}

bool readParts(const QString& path, std::vector<std::pair<std::string, std::string>>& parts,
               QString& error) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0
                               ? zip_fopen_index(archive, zip_uint64_t(i), 0)
                               : nullptr;
        std::string data(size_t(stat.size), '\0');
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

} // namespace

bool WriteTemplateWithUneditedSheets(const QString& from, const QString& to, int sheets, int rows,
                                     int cellsPerRow, QString& error) {
    std::vector<std::pair<std::string, std::string>> parts;
    if (!readParts(from, parts, error)) {
        return false;
    }
    std::string types, sheetList, relations;
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        types += "<Override PartName=\"/xl/worksheets/unedited" + n + ".xml\" ContentType=\"" +
                 kWorksheetType + "\"/>";
        sheetList += "<sheet name=\"Unedited " + n + "\" sheetId=\"" + std::to_string(100 + i) +
                     "\" r:id=\"rIdUnedited" + n + "\"/>";
        relations += "<Relationship Id=\"rIdUnedited" + n + "\" Type=\"" + kWorksheetRelation +
                     "\" Target=\"worksheets/unedited" + n + ".xml\"/>";
    }
    const std::map<std::string, std::pair<std::string, std::string>> additions = {
        {"[Content_Types].xml", {"</Types>", types}},
        {"xl/workbook.xml", {"</sheets>", sheetList}},
        {"xl/_rels/workbook.xml.rels", {"</Relationships>", relations}},
    };
    size_t added = 0;
    for (auto& [name, data] : parts) {
        if (const auto it = additions.find(name); it != additions.end()) {
            if (!insertBefore(data, it->second.first, it->second.second)) {
                error = QStringLiteral("%1 of %2 is not as expected")
                            .arg(QString::fromStdString(name), from);
                return false;
            }
            ++added;
        }
    }
    if (added != additions.size()) {
        error = QStringLiteral("%1 is not a workbook package").arg(from);
        return false;
    }
    // Every sheet holds the same text.
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                        "2006/main\"><sheetData>";
    std::string cells;
    for (int c = 0; c < cellsPerRow; ++c) {
        cells += "<c/>";
    }
    sheet.reserve(sheet.size() + size_t(rows) * (cells.size() + 24) + 32);
    for (int r = 1; r <= rows; ++r) {
        sheet += "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
    }
    sheet += "</sheetData></worksheet>";
    std::vector<std::pair<std::string, const std::string*>> written;
    for (const auto& [name, data] : parts) {
        written.emplace_back(name, &data);
    }
    for (int i = 1; i <= sheets; ++i) {
        written.emplace_back("xl/worksheets/unedited" + std::to_string(i) + ".xml", &sheet);
    }

    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(to).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        error = QStringLiteral("cannot write %1").arg(to);
        return false;
    }
    for (const auto& [name, data] : written) {
        const std::string& text = *data;
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            error = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace bench
