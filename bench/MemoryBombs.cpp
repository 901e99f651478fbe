// Small inputs that make the engine build far more than their size, each the sample or the
// template with one part changed where one part can hold the shape.
#include "WorkbookBombs.h"

#include "BombPackages.h"
#include "workbook/CellRef.h"

namespace bench {

namespace {

using Use = BombInput::Use;

// Rows from `first` to `last` each holding one element that is not a cell, in the last column.
std::string rowsOfFarElements(int first, int last) {
    return rowsFrom(first, last, [](int r) {
        return "<row r=\"" + std::to_string(r) + "\"><x r=\"XFD1\"/></row>";
    });
}

std::string letters(int column) {
    return workbook::columnLetters(column).toStdString();
}

// The sample's task sheet with the rows after its last (310) holding such an element, up to
// `lastRow`.
std::function<bool(const QString&)> taskSheetFarElements(int lastRow) {
    return edited(kSample, [lastRow](Parts& parts, Repeats&) {
        insertBefore(parts[kSampleTaskSheet], "</sheetData>", rowsOfFarElements(311, lastRow));
    });
}

// Chart Data with `rows` such rows below its block, from row 10.
std::function<bool(const QString&)> chartDataFarElements(int rows) {
    return edited(kTemplate, [rows](Parts& parts, Repeats&) {
        insertBefore(parts[kTemplateChartData], "</sheetData>",
                     rowsOfFarElements(10, 10 + rows - 1));
    });
}

// One text of 1 MiB added to the template's shared strings and shown by 1,000 cells; chart
// categories over those cells, `refs` of them, each over its own range. The categories of
// S Curve Man Hours' series and then Histogram Man Hours' become text references. Three parts
// change: the cells and the string are needed where the charts read them.
std::function<bool(const QString&)> chartTextRefs(int refs) {
    return edited(kTemplate, [refs](Parts& parts, Repeats&) {
        std::string& strings = parts["xl/sharedStrings.xml"];
        size_t index = 0;
        for (size_t at = strings.find("<si>"); at != std::string::npos;
             at = strings.find("<si>", at + 1)) {
            ++index;
        }
        std::string text = repeatedTo("Planned work package ", size_t(kMiB));
        text.resize(size_t(kMiB));
        appendCounted(strings, "sst", "<si><t>" + text + "</t></si>");
        // Rows 101 on of Project Summary, below its printed area.
        insertBefore(parts[kTemplateSummary], "</sheetData>",
                     rowsFrom(101, 100 + 1000 + refs - 1, [index](int r) {
                         const std::string row = std::to_string(r);
                         return "<row r=\"" + row + "\"><c r=\"A" + row + "\" t=\"s\"><v>" +
                                std::to_string(index) + "</v></c></row>";
                     }));
        int made = 0;
        for (const char* chart : {"xl/charts/chart1.xml", "xl/charts/chart2.xml"}) {
            std::string& part = parts[chart];
            for (size_t at = part.find("<c:cat>"); at != std::string::npos && made < refs;
                 at = part.find("<c:cat>", at + 1), ++made) {
                const size_t end = part.find("</c:cat>", at) + 8;
                part.replace(at, end - at,
                             "<c:cat><c:strRef><c:f>'Project Summary'!$A$" +
                                 std::to_string(101 + made) + ":$A$" + std::to_string(1100 + made) +
                                 "</c:f></c:strRef></c:cat>");
            }
        }
    });
}

// `days` added to the dates of the sample's last task, so that the project spans them.
std::function<bool(const QString&)> sampleWithLastTaskMoved(int days) {
    return edited(kSample, [days](Parts& parts, Repeats&) {
        std::string& sheet = parts[kSampleTaskSheet];
        for (const char* column : {"E", "F", "I", "J"}) {
            const std::string ref = std::string(column) + "310";
            setCellValue(sheet, ref, std::to_string(std::stoi(cellValue(sheet, ref)) + days));
        }
    });
}

// Task ids of `length` characters shown through "@" repeated 255 times: the ids' shared
// strings lengthened, the format and a cell format of it added to the styles, and the id cells
// given that cell format. Three parts change: the ids, the format and the cells that use it.
std::function<bool(const QString&)> longFormattedIds(size_t length) {
    return edited(kSample, [length](Parts& parts, Repeats&) {
        std::string& styles = parts["xl/styles.xml"];
        appendCounted(styles, "numFmts",
                      "<numFmt numFmtId=\"200\" formatCode=\"" + std::string(255, '@') + "\"/>");
        size_t formats = 0;
        for (size_t at = styles.find("<xf ", styles.find("<cellXfs"));
             at < styles.find("</cellXfs>"); at = styles.find("<xf ", at + 1)) {
            ++formats;
        }
        appendCounted(styles, "cellXfs",
                      "<xf numFmtId=\"200\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                      "applyNumberFormat=\"1\"/>");
        std::string& sheet = parts[kSampleTaskSheet];
        std::vector<bool> isId;
        for (int r = 2; r <= 310; ++r) {
            const std::string cell = "<c r=\"A" + std::to_string(r) + "\"";
            const size_t at = sheet.find(cell + " t=\"s\">");
            if (at == std::string::npos) {
                continue;
            }
            sheet.insert(at + cell.size(), " s=\"" + std::to_string(formats) + "\"");
            const size_t index = size_t(std::stoul(cellValue(sheet, "A" + std::to_string(r))));
            isId.resize(std::max(isId.size(), index + 1));
            isId[index] = true;
        }
        // Each id followed by " / " and itself again up to the length.
        std::string& strings = parts["xl/sharedStrings.xml"];
        std::string out;
        size_t index = 0;
        size_t from = 0;
        for (size_t at = strings.find("<si>"); at != std::string::npos;
             at = strings.find("<si>", at + 1), ++index) {
            const size_t text = strings.find('>', strings.find("<t", at)) + 1;
            const size_t end = strings.find("</t>", text);
            out.append(strings, from, end - from);
            from = end;
            if (index < isId.size() && isId[index]) {
                const std::string id = strings.substr(text, end - text);
                out.append(repeatedTo(" / " + id, length - id.size()), 0, length - id.size());
            }
        }
        strings = out + strings.substr(from);
    });
}

// The template with `charts` charts more, each the first of its own with its first series copied
// `series` times, over Chart Data's columns B to K in turn: chart parts that no drawing shows,
// which the run reads all the same.
std::function<bool(const QString&)> chartsOfSeries(int charts, int series) {
    return edited(kTemplate, [charts, series](Parts& parts, Repeats&) {
        const std::string chart = parts["xl/charts/chart1.xml"];
        const size_t first = chart.find("<c:ser>");
        const size_t end = chart.rfind("</c:ser>") + 8;
        const std::string one = chart.substr(first, chart.find("</c:ser>") + 8 - first);
        std::string all;
        for (int s = 0; s < series; ++s) {
            std::string copy = one;
            for (const char* element : {"<c:idx val=\"0\"/>", "<c:order val=\"0\"/>"}) {
                const std::string tag(element);
                copy.replace(copy.find(tag), tag.size(),
                             tag.substr(0, tag.find('"') + 1) + std::to_string(s) + "\"/>");
            }
            const std::string column = letters(2 + s % 10);
            const std::string values = "'Chart Data'!$B$8:$B$9";
            copy.replace(copy.find(values), values.size(),
                         "'Chart Data'!$" + column + "$8:$" + column + "$9");
            all += copy;
        }
        std::string types;
        for (int n = 1; n <= charts; ++n) {
            const std::string part = "xl/charts/extra" + std::to_string(n) + ".xml";
            parts[part] = chart.substr(0, first) + all + chart.substr(end);
            types += "<Override PartName=\"/" + part +
                     "\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>";
        }
        insertBefore(parts["[Content_Types].xml"], "</Types>", types);
    });
}

// The first definition filters on the task ids: every task whose id is not "none".
void filterOnTaskIds(QString& dataFile) {
    dataFile.replace(
        QStringLiteral("[Ovik KRV Tessel\\SD_1\\DSF]\r\nDSFxCount=0\r\nEnabled=0\r\n"),
        QStringLiteral("[Ovik KRV Tessel\\SD_1\\DSF]\r\nDSFxCount=1\r\nEnabled=1\r\n\r\n"
                       "[Ovik KRV Tessel\\SD_1\\DSF\\DSFx_1]\r\nAndFlag=0\r\n"
                       "TaskFldXL=A\r\nTaskFldDescXL=Task ID\r\n"
                       "FilterOperator=DoesNotEqual\r\nTaskFldValueXL=none\r\n"));
}

} // namespace

std::vector<BombInput> memoryBombs() {
    // Chart Data's first block row with a styled cell in every column after the block's.
    const auto styledBlockRow = edited(kTemplate, [](Parts& parts, Repeats&) {
        std::string& sheet = parts[kTemplateChartData];
        std::string cells;
        for (int c = 38; c <= 16384; ++c) {
            cells += "<c r=\"" + letters(c) + "8\" s=\"98\"/>";
        }
        sheet.insert(sheet.find("</row>", sheet.find("<row r=\"8\"")), cells);
    });
    return {
        {QStringLiteral("far-elements-19690"),
         QStringLiteral("19,690 rows of <row r=\"N\"><x r=\"XFD1\"/></row> after the tasks"),
         Use::DataSource, taskSheetFarElements(20'000)},
        {QStringLiteral("far-elements-1048266"),
         QStringLiteral("1,048,266 rows of <row r=\"N\"><x r=\"XFD1\"/></row> after the tasks"),
         Use::DataSource, taskSheetFarElements(1'048'576)},
        // Below the block: rows 10 on. 300,000 rows make a file of about 700 KB, the size at
        // which this shape was first seen to run out.
        {QStringLiteral("chart-data-far-elements-19690"),
         QStringLiteral("the 19,690 rows in Chart Data below the block"), Use::Template,
         chartDataFarElements(19'690)},
        {QStringLiteral("chart-data-far-elements-300000"),
         QStringLiteral("300,000 such rows in Chart Data below the block"), Use::Template,
         chartDataFarElements(300'000)},
        {QStringLiteral("chart-text-refs-2"),
         QStringLiteral("2 chart strRefs over 1,000 cells of one 1 MiB shared string"),
         Use::Template, chartTextRefs(2)},
        {QStringLiteral("chart-text-refs-4"),
         QStringLiteral("4 chart strRefs over 1,000 cells of one 1 MiB shared string"),
         Use::Template, chartTextRefs(4)},
        // A sheet added for them, its used range the whole sheet from two styled empty cells.
        {QStringLiteral("chart-number-refs-2000"),
         QStringLiteral("2,000 chart numRefs of 1,000,000 rows over an empty sheet whose used "
                        "range is the whole sheet"),
         Use::Template,
         edited(kTemplate,
                [](Parts& parts, Repeats&) {
                    addWorksheets(parts, {{"Empty", "xl/worksheets/empty.xml", "rIdEmpty", 50}});
                    parts["xl/worksheets/empty.xml"] = worksheetPart(
                        "<row r=\"1\"><c r=\"A1\" s=\"1\"/></row><row r=\"1048576\"><c "
                        "r=\"XFD1048576\" s=\"1\"/></row>");
                    std::string series;
                    for (int n = 1; n <= 2000; ++n) {
                        const std::string column = letters(n);
                        series += "<c:ser><c:idx val=\"" + std::to_string(n + 2) +
                                  "\"/><c:order val=\"" + std::to_string(n + 2) +
                                  "\"/><c:val><c:numRef><c:f>'Empty'!$" + column + "$1:$" + column +
                                  "$1000000</c:f></c:numRef></c:val></c:ser>";
                    }
                    insertBefore(parts["xl/charts/chart1.xml"], "<c:marker val=\"1\"/>", series);
                })},
        // Column AM of rows 10 to 40,009, below the block and right of its columns.
        {QStringLiteral("shared-formula-40000"),
         QStringLiteral("a shared formula of 40,000 members with a 100 KB master in Chart Data"),
         Use::Template,
         edited(kTemplate,
                [](Parts& parts, Repeats&) {
                    // A reference and a text of 100 KB.
                    const std::string master =
                        "AL10&\"" + repeatedTo("Planned work ", 100'000) + "\"";
                    insertBefore(parts[kTemplateChartData], "</sheetData>",
                                 rowsFrom(10, 40'009, [&master](int r) {
                                     const std::string row = std::to_string(r);
                                     return "<row r=\"" + row + "\"><c r=\"AM" + row +
                                            (r == 10 ? "\"><f t=\"shared\" ref=\"AM10:AM40009\" "
                                                       "si=\"0\">" +
                                                           master + "</f></c></row>"
                                                     : "\"><f t=\"shared\" si=\"0\"/></c></row>");
                                 }));
                })},
        {QStringLiteral("styled-block-row"),
         QStringLiteral("Chart Data's first block row styled out to XFD (the sample's 328 days)"),
         Use::Template, styledBlockRow},
        // Two workbooks: the styled template and a data source, the sample with its last task
        // moved 3,325 days on.
        {QStringLiteral("styled-block-row-10-years"),
         QStringLiteral("that template with a data source of ten years"), Use::Template,
         styledBlockRow, sampleWithLastTaskMoved(3'325)},
        {QStringLiteral("formatted-ids-4KiB"),
         QStringLiteral("4 KiB task ids shown through \"@\" x 255, filtered on"),
         Use::DataSource,
         longFormattedIds(4096),
         {},
         filterOnTaskIds},
        {QStringLiteral("formatted-ids-16KiB"),
         QStringLiteral("16 KiB task ids shown through \"@\" x 255, filtered on"),
         Use::DataSource,
         longFormattedIds(16384),
         {},
         filterOnTaskIds},
        // As many series as spreadsheet programs take in a chart, in 40 charts, for a project of
        // ten years, under a cap of 1 GiB: processed or refused at once.
        {QStringLiteral("charts-40x255-10-years"),
         QStringLiteral("40 charts of 255 series over Chart Data, a data source of ten years"),
         Use::Template,
         chartsOfSeries(40, 255),
         sampleWithLastTaskMoved(3'325),
         {},
         {1.0}},
        {QStringLiteral("chart-20000-series"),
         QStringLiteral("one chart of 20,000 series, more than spreadsheet programs take"),
         Use::Template, chartsOfSeries(1, 20'000)},
        {QStringLiteral("million-day-task"),
         QStringLiteral("one task finishing 1,000,000 days after its start"), Use::DataSource,
         edited(kSample,
                [](Parts& parts, Repeats&) {
                    std::string& sheet = parts[kSampleTaskSheet];
                    setCellValue(sheet, "J2",
                                 std::to_string(std::stoi(cellValue(sheet, "I2")) + 1'000'000));
                })},
    };
}

} // namespace bench
