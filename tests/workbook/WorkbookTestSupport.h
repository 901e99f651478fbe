#pragma once

// Helpers of the spreadsheet engine tests: fixture paths, workbooks built in the test, and
// reading the parts of a saved package.
#include "support/OoxmlNamespaces.h"
#include "workbook/Error.h"
#include "workbook/XlsConvert.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <zip.h>

namespace wbtest {

inline QString fixture(const char* name) {
    return QStringLiteral(KRV_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// The bytes of the file at path.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Replaces the contents of the file at path with bytes.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// How many times part occurs in text, overlapping occurrences counted.
inline size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// unit written count times over.
inline std::string repeat(const std::string& unit, int count) {
    std::string text;
    text.reserve(unit.size() * size_t(count));
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

// Every part of a zip package, by name, uncompressed.
inline std::map<std::string, std::string> readParts(const QString& path) {
    std::map<std::string, std::string> parts;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return parts;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::string data(size_t(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        parts[stat.name] = std::move(data);
    }
    zip_discard(archive);
    return parts;
}

// Compression method of each part of a zip package.
inline std::map<std::string, int> compressionMethods(const QString& path) {
    std::map<std::string, int> methods;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    const zip_int64_t count = archive ? zip_get_num_entries(archive, 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        methods[stat.name] = stat.comp_method;
    }
    if (archive) {
        zip_discard(archive);
    }
    return methods;
}

inline void writeZip(const QString& path,
                     const std::vector<std::pair<std::string, std::string>>& parts) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : parts) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
}

using testsupport::kContentTypesNamespace;
using testsupport::kMainNamespace;
using testsupport::kPackageRelationshipsNamespace;
using testsupport::kRelationshipsNamespace;

// The parts of a workbook of one worksheet "Sheet1", by name, for a test to change before it
// writes them: the sheet part given whole, shared strings and styles when given.
inline std::map<std::string, std::string> workbookParts(const std::string& sheetXml,
                                                        const std::string& sharedStringsXml = {},
                                                        const std::string& stylesXml = {}) {
    const std::string rel = kRelationshipsNamespace + "/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types = R"(<Types xmlns=")" + kContentTypesNamespace + R"(">)" +
                        R"(<Default Extension="rels" ContentType="application/)"
                        R"(vnd.openxmlformats-package.relationships+xml"/>)"
                        R"(<Default Extension="xml" ContentType="application/xml"/>)"
                        R"(<Override PartName="/xl/workbook.xml" ContentType=")" +
                        ct + R"(sheet.main+xml"/>)" +
                        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType=")" + ct +
                        R"(worksheet+xml"/>)";
    std::string workbookRels = R"(<Relationships xmlns=")" + kPackageRelationshipsNamespace +
                               R"("><Relationship Id="rId1" Type=")" + rel +
                               R"(worksheet" Target="worksheets/sheet1.xml"/>)";
    std::map<std::string, std::string> parts;
    if (!sharedStringsXml.empty()) {
        types += R"(<Override PartName="/xl/sharedStrings.xml" ContentType=")" + ct +
                 R"(sharedStrings+xml"/>)";
        workbookRels += R"(<Relationship Id="rId2" Type=")" + rel +
                        R"(sharedStrings" Target="sharedStrings.xml"/>)";
        parts["xl/sharedStrings.xml"] = sharedStringsXml;
    }
    if (!stylesXml.empty()) {
        types += R"(<Override PartName="/xl/styles.xml" ContentType=")" + ct + R"(styles+xml"/>)";
        workbookRels +=
            R"(<Relationship Id="rId3" Type=")" + rel + R"(styles" Target="styles.xml"/>)";
        parts["xl/styles.xml"] = stylesXml;
    }
    parts["[Content_Types].xml"] = types + "</Types>";
    parts["_rels/.rels"] = R"(<Relationships xmlns=")" + kPackageRelationshipsNamespace +
                           R"("><Relationship Id="rId1" Type=")" + rel +
                           R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    parts["xl/workbook.xml"] = R"(<workbook xmlns=")" + kMainNamespace + R"(" xmlns:r=")" +
                               kRelationshipsNamespace +
                               R"("><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/>)"
                               R"(</sheets></workbook>)";
    parts["xl/_rels/workbook.xml.rels"] = workbookRels + "</Relationships>";
    parts["xl/worksheets/sheet1.xml"] = sheetXml;
    return parts;
}

// A worksheet part holding the given sheetData content.
inline std::string worksheetXml(const std::string& sheetData) {
    return R"(<worksheet xmlns=")" + kMainNamespace + R"(" xmlns:r=")" + kRelationshipsNamespace +
           R"("><sheetData>)" + sheetData + "</sheetData></worksheet>";
}

// A worksheet of a workbook built in a test: its name and its sheetData content.
struct SheetSpec {
    std::string name;
    std::string sheetData;
};

// A workbook of the worksheets given, in order, with the defined names given (definedName
// elements).
inline std::map<std::string, std::string> workbookOf(const std::vector<SheetSpec>& sheets,
                                                     const std::string& definedNames = {}) {
    const std::string rel = kRelationshipsNamespace + "/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types = R"(<Types xmlns=")" + kContentTypesNamespace +
                        R"("><Default Extension="rels" ContentType="application/)"
                        R"(vnd.openxmlformats-package.relationships+xml"/>)"
                        R"(<Default Extension="xml" ContentType="application/xml"/>)"
                        R"(<Override PartName="/xl/workbook.xml" ContentType=")" +
                        ct + R"(sheet.main+xml"/>)";
    std::string rels = R"(<Relationships xmlns=")" + kPackageRelationshipsNamespace + R"(">)";
    std::string entries;
    std::map<std::string, std::string> parts;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string part = "worksheets/sheet" + n + ".xml";
        types += R"(<Override PartName="/xl/)" + part + R"(" ContentType=")" + ct +
                 R"(worksheet+xml"/>)";
        rels += R"(<Relationship Id="rId)" + n + R"(" Type=")" + rel + R"(worksheet" Target=")" +
                part + R"("/>)";
        entries += R"(<sheet name=")" + sheets[i].name + R"(" sheetId=")" + n + R"(" r:id="rId)" +
                   n + R"("/>)";
        parts["xl/" + part] = worksheetXml(sheets[i].sheetData);
    }
    parts["[Content_Types].xml"] = types + "</Types>";
    parts["_rels/.rels"] = R"(<Relationships xmlns=")" + kPackageRelationshipsNamespace +
                           R"("><Relationship Id="rId1" Type=")" + rel +
                           R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    parts["xl/workbook.xml"] =
        R"(<workbook xmlns=")" + kMainNamespace + R"(" xmlns:r=")" + kRelationshipsNamespace +
        R"("><sheets>)" + entries + "</sheets>" +
        (definedNames.empty() ? std::string()
                              : "<definedNames>" + definedNames + "</definedNames>") +
        "</workbook>";
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    return parts;
}

inline void writeZip(const QString& path, const std::map<std::string, std::string>& parts) {
    writeZip(path, std::vector<std::pair<std::string, std::string>>(parts.begin(), parts.end()));
}

// A workbook of one worksheet "Sheet1" with the given sheetData content and optional styles.
inline void writeWorkbook(const QString& path, const std::string& sheetData,
                          const std::string& stylesXml = {}) {
    writeZip(path, workbookParts(worksheetXml(sheetData), {}, stylesXml));
}

// The numbers of a worksheet part's rows, in the order the part holds them.
inline std::vector<int> rowNumbers(const std::string& sheetXml) {
    std::vector<int> numbers;
    for (size_t at = sheetXml.find("<row r=\""); at != std::string::npos;
         at = sheetXml.find("<row r=\"", at + 1)) {
        numbers.push_back(std::stoi(sheetXml.substr(at + 8, 8)));
    }
    return numbers;
}

// The description of the workbook error (or the refusal of memory) that run raises, or "no
// error".
inline QString errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const platform::Exception& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// A stand-in soffice program: a shell script with the given body.
inline QString writeScript(const QTemporaryDir& dir, const QString& body) {
    const QString path = dir.filePath(QStringLiteral("fake-soffice"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A stand-in soffice that leaves `marker` when it runs and "converts" by copying `converted`.
inline workbook::XlsConverter copyingConverter(const QTemporaryDir& dir, const QString& converted,
                                               const QString& marker) {
    return workbook::XlsConverter(writeScript(
        dir,
        QStringLiteral("touch '%1'\n"
                       "while [ $# -gt 0 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
                       "mkdir -p \"$out\" && cp '%2' \"$out/book.xls\"")
            .arg(marker, converted)));
}

} // namespace wbtest
