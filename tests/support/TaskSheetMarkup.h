#pragma once

#include <string>

namespace testsupport {

// How a spreadsheet program writes a task sheet's XML: its worksheet's start (to its rows), each
// row's start, a header cell of a shared string and a number cell, with the attributes that
// program puts on each. The largest sheets real workbooks hold are written this way by the
// benchmark and counted this way by the limits' test.
struct TaskSheetMarkup {
    const char* program;
    const char* sheetStart;
    std::string (*rowStart)(int row, int columns);
    std::string (*textCell)(const std::string& reference, int index);
    std::string (*numberCell)(const std::string& reference, const std::string& number);
};

// LibreOffice Calc: seven attributes on each row; reference, style and type on each cell.
inline const TaskSheetMarkup kCalcMarkup = {
    "LibreOffice",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetPr filterMode=\"false\"><pageSetUpPr fitToPage=\"false\"/></sheetPr>"
    "<dimension ref=\"A1:AD1048576\"/><sheetViews><sheetView showFormulas=\"false\" "
    "showGridLines=\"true\" showRowColHeaders=\"true\" showZeros=\"true\" "
    "rightToLeft=\"false\" tabSelected=\"true\" showOutlineSymbols=\"true\" "
    "defaultGridColor=\"true\" view=\"normal\" topLeftCell=\"A1\" colorId=\"64\" "
    "zoomScale=\"100\" zoomScaleNormal=\"100\" zoomScalePageLayoutView=\"100\" "
    "workbookViewId=\"0\"><selection pane=\"topLeft\" activeCell=\"A1\" activeCellId=\"0\" "
    "sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr defaultColWidth=\"11.53515625\" "
    "defaultRowHeight=\"12.8\" zeroHeight=\"false\" outlineLevelRow=\"0\" "
    "outlineLevelCol=\"0\"></sheetFormatPr><sheetData>",
    [](int row, int) {
        return "<row r=\"" + std::to_string(row) +
               R"(" customFormat="false" ht="12.8" hidden="false" customHeight="false" )"
               R"(outlineLevel="0" collapsed="false">)";
    },
    [](const std::string& reference, int index) {
        return "<c r=\"" + reference + R"(" s="0" t="s"><v>)" + std::to_string(index) + "</v></c>";
    },
    [](const std::string& reference, const std::string& number) {
        return "<c r=\"" + reference + R"(" s="0" t="n"><v>)" + number + "</v></c>";
    },
};

// Excel: three attributes on each row; reference and style (or type) on each cell.
inline const TaskSheetMarkup kExcelMarkup = {
    "Excel",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "mc:Ignorable=\"x14ac xr xr2 xr3\" "
    "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
    "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" "
    "xmlns:xr2=\"http://schemas.microsoft.com/office/spreadsheetml/2015/revision2\" "
    "xmlns:xr3=\"http://schemas.microsoft.com/office/spreadsheetml/2016/revision3\" "
    "xr:uid=\"{00000000-0001-0000-0000-000000000000}\"><dimension ref=\"A1:AD1048576\"/>"
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\" x14ac:dyDescent=\"0.25\"/><sheetData>",
    [](int row, int columns) {
        return "<row r=\"" + std::to_string(row) + "\" spans=\"1:" + std::to_string(columns) +
               R"(" x14ac:dyDescent="0.25">)";
    },
    [](const std::string& reference, int index) {
        return "<c r=\"" + reference + R"(" t="s"><v>)" + std::to_string(index) + "</v></c>";
    },
    [](const std::string& reference, const std::string& number) {
        return "<c r=\"" + reference + R"(" s="1"><v>)" + number + "</v></c>";
    },
};

inline const TaskSheetMarkup kTaskSheetMarkups[] = {kCalcMarkup, kExcelMarkup};

// The shared strings of a header row of `columns` fields ("Field 1", ...).
inline std::string taskHeaderStrings(int columns) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        std::to_string(columns) + "\" uniqueCount=\"" + std::to_string(columns) + "\">";
    for (int c = 1; c <= columns; ++c) {
        text += "<si><t xml:space=\"preserve\">Field " + std::to_string(c) + "</t></si>";
    }
    return text + "</sst>";
}

} // namespace testsupport
