// Inputs whose passes grow faster than their size: each the sample or the template with sheets or
// parts added, or its task sheet's rows replaced.
#include "WorkbookBombs.h"

#include "BombPackages.h"

#include "workbook/CellRef.h"

#include <QString>

namespace bench {

namespace {

using Use = BombInput::Use;

// A worksheet whose one cell holds `count` "!".
testsupport::RepeatedText exclamations(uint64_t count) {
    return testsupport::repeatedAt(
        worksheetPart("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + kMark +
                      "</t></is></c></row>"),
        kMark, "!", count);
}

// `source` with `names` added as sheets of their own, each holding `count` "!" in one cell.
std::function<bool(const QString&)>
exclaimingSheets(const char* source, std::vector<std::string> names, uint64_t count) {
    return edited(source, [names, count](Parts& parts, Repeats& repeats) {
        std::vector<AddedSheet> sheets;
        for (size_t n = 1; n <= names.size(); ++n) {
            const std::string number = std::to_string(n);
            sheets.push_back({names[n - 1], "xl/worksheets/exclaiming" + number + ".xml",
                              "rIdExclaiming" + number, 200 + int(n)});
            repeats[sheets.back().part] = exclamations(count);
        }
        addWorksheets(parts, sheets);
    });
}

// Names of 31 characters, the longest a sheet's name is written with.
std::vector<std::string> longNames(int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) {
        names.push_back(QStringLiteral("Sheet of a long name, number %1")
                            .arg(n, 2, 10, QLatin1Char('0'))
                            .toStdString());
    }
    return names;
}

// `count` more sheets, all on one small part.
std::function<bool(const QString&)> manySheets(int count) {
    return edited(kSample, [count](Parts& parts, Repeats&) {
        std::vector<AddedSheet> sheets;
        sheets.reserve(size_t(count));
        for (int n = 1; n <= count; ++n) {
            const std::string number = std::to_string(n);
            sheets.push_back(
                {"Extra " + number, "xl/worksheets/extra.xml", "rIdExtra" + number, 10 + n});
        }
        addWorksheets(parts, sheets);
        parts["xl/worksheets/extra.xml"] =
            worksheetPart("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>!</t></is></c></row>");
    });
}

// `count` more sheets listed alike, one name on one small part, a few bytes of the file for each.
std::function<bool(const QString&)> repeatedSheets(uint64_t count) {
    return edited(kSample, [count](Parts& parts, Repeats& repeats) {
        addWorksheets(parts, {{"Extra", "xl/worksheets/extra.xml", "rIdExtra", 11}});
        parts["xl/worksheets/extra.xml"] =
            worksheetPart("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>!</t></is></c></row>");
        pad(parts, repeats, "xl/workbook.xml", "</sheets>",
            "<sheet name=\"Extra\" sheetId=\"11\" r:id=\"rIdExtra\"/>", count);
    });
}

// The task sheet's rows replaced by `rows` of the sample's tasks, cycled, whose date cells hold
// inline texts of `length` characters: words with spaces, none a date.
std::function<bool(const QString&)> dateTexts(int rows, size_t length) {
    return edited(kSample, [rows, length](Parts& parts, Repeats&) {
        std::string words = repeatedTo("x ", length - 1) + "x";
        words.resize(length);
        std::string& sheet = parts[kSampleTaskSheet];
        const std::vector<TaskRowCells> sample = sampleTaskRows(sheet);
        std::string data = taskRow(1, sample.front());
        for (int r = 2; r <= rows + 1; ++r) {
            TaskRowCells cells = sample[1 + size_t(r - 2) % (sample.size() - 1)];
            for (auto& [column, rest] : cells) {
                if (column == "E" || column == "F" || column == "I" || column == "J") {
                    rest = " t=\"inlineStr\"><is><t>" + words + "</t></is></c>";
                }
            }
            data += taskRow(r, cells);
        }
        sheet = withSheetData(sheet, data, "A1:M" + std::to_string(rows + 1));
    });
}

// What the first row of the sheet of whole-row array formulas holds.
enum class FirstRow {
    FarReaching, // one formula reaching both ends of the row at every width of column span
    EveryColumn, // a formula in every column reading the cell below it
};

// The template with a sheet whose first row is `first`, beside `arrays` array formulas over whole
// rows that read what the run writes.
std::function<bool(const QString&)> wholeRowArrays(FirstRow first, int arrays) {
    return edited(kTemplate, [first, arrays](Parts& parts, Repeats&) {
        const auto column = [](int number) {
            return workbook::columnLetters(number).toStdString();
        };
        constexpr int kLastColumn = 16384;
        std::string firstRow = "<row r=\"1\">";
        if (first == FirstRow::FarReaching) {
            std::string far = "SUM(";
            for (int width = 1; width < kLastColumn; width *= 2) {
                far += "A1:" + column(width) + "1," + column(kLastColumn - width + 1) +
                       "1:" + column(kLastColumn) + "1,";
            }
            far.back() = ')';
            firstRow += "<c r=\"A1\"><f>" + far + "</f><v>0</v></c>";
        } else {
            for (int c = 1; c <= kLastColumn; ++c) {
                firstRow += "<c r=\"" + column(c) + "1\"><f>" + column(c) + "2</f><v>1</v></c>";
            }
        }
        addWorksheets(parts, {{"Wide", "xl/worksheets/wide.xml", "rIdWide", 301}});
        parts["xl/worksheets/wide.xml"] =
            worksheetPart(firstRow + "</row>" + rowsFrom(2, arrays + 1, [](int r) {
                              const std::string row = std::to_string(r);
                              return "<row r=\"" + row + "\"><c r=\"A" + row +
                                     "\"><f t=\"array\" ref=\"A" + row + ":XFD" + row +
                                     "\">'Chart Data'!$B$8</f><v>1</v></c></row>";
                          }));
    });
}

} // namespace

std::vector<BombInput> timeBombs() {
    return {
        {QStringLiteral("wide-references-400000"),
         QStringLiteral("a sheet of a formula reaching both ends of a row at every width and "
                        "400,000 array formulas over whole rows reading the Chart Data"),
         Use::Template, wholeRowArrays(FirstRow::FarReaching, 400'000)},
        {QStringLiteral("column-references-400000"),
         QStringLiteral("a sheet of a row of 16,384 formulas each reading the cell below it and "
                        "400,000 array formulas over whole rows reading the Chart Data"),
         Use::Template, wholeRowArrays(FirstRow::EveryColumn, 400'000)},
        {QStringLiteral("long-name-150M-marks"),
         QStringLiteral("a sheet of a 31-character name whose one cell holds 150 million \"!\""),
         Use::Template, exclaimingSheets(kTemplate, longNames(1), 150'000'000)},
        {QStringLiteral("long-names-30-sheets"),
         QStringLiteral("30 sheets of 31-character names, 1.75 million \"!\" in a cell of each"),
         Use::DataSource, exclaimingSheets(kSample, longNames(30), 1'750'000)},
        {QStringLiteral("million-character-name"),
         QStringLiteral("a sheet named with 1,000,000 characters, 1,000,000 \"!\" in its cell"),
         Use::Template, exclaimingSheets(kTemplate, {repeatedTo("Name", 1'000'000)}, 1'000'000)},
        {QStringLiteral("sheets-20000"), QStringLiteral("20,000 more sheets on one small part"),
         Use::DataSource, manySheets(20'000)},
        {QStringLiteral("sheets-100000"), QStringLiteral("100,000 more sheets on one small part"),
         Use::DataSource, manySheets(100'000)},
        {QStringLiteral("sheets-1000000"),
         QStringLiteral("1,000,000 more sheets listed alike on one small part"), Use::DataSource,
         repeatedSheets(1'000'000)},
        {QStringLiteral("date-texts-1000"),
         QStringLiteral("1,000 tasks whose date cells hold 32,767-character texts with spaces"),
         Use::DataSource, dateTexts(1'000, 32'767)},
        {QStringLiteral("date-texts-100000"),
         QStringLiteral("100,000 tasks whose date cells hold 2,000-character texts with spaces"),
         Use::DataSource, dateTexts(100'000, 2'000)},
        // Each part 1,000 elements, deflated to a few bytes: together they would take more than
        // the file may, so the projection counts them one by one.
        {QStringLiteral("tiny-parts-100000"),
         QStringLiteral("100,000 tiny parts of 1,000 elements each"), Use::DataSource,
         edited(kSample,
                [](Parts& parts, Repeats&) {
                    const std::string elements = repeatedTo("<a/>", 4'000);
                    for (int n = 1; n <= 100'000; ++n) {
                        parts["xl/tiny/" + std::to_string(n) + ".xml"] = elements;
                    }
                })},
    };
}

} // namespace bench
