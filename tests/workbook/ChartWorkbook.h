#pragma once

// A small workbook with charts for the tests of chart series names.
#include "WorkbookTestSupport.h"
#include "support/ChartSeriesNames.h"

#include <map>
#include <string>
#include <vector>

namespace wbtest {

inline const std::string kChartNamespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";

// A series name given as literal text, and one read from a cell (with its cache).
inline std::string literalName(const std::string& escapedText) {
    return "<c:tx><c:v>" + escapedText + "</c:v></c:tx>";
}
inline std::string cellName(const std::string& formula, const std::string& cached) {
    return "<c:tx><c:strRef><c:f>" + formula +
           "</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + cached +
           "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
}

// The parts of a workbook of one worksheet "Sheet1", headings in B1:D1 over three days of
// numbers in A2:D4, and one chart for each entry of `charts`: a line chart, then bar charts,
// with one series for each <tx> given (empty for none) over the columns B, C, D in turn.
inline std::map<std::string, std::string>
chartWorkbookParts(const std::vector<std::vector<std::string>>& charts) {
    std::string rows = R"(<row r="1"><c r="B1" t="inlineStr"><is><t>Col B</t></is></c>)"
                       R"(<c r="C1" t="inlineStr"><is><t>Col C</t></is></c>)"
                       R"(<c r="D1" t="inlineStr"><is><t>Col D</t></is></c></row>)";
    for (int r = 2; r <= 4; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>4600" + n + "</v></c><c r=\"B" + n +
                "\"><v>" + n + "</v></c><c r=\"C" + n + "\"><v>" + std::to_string(r * 2) +
                "</v></c><c r=\"D" + n + "\"><v>" + std::to_string(r * 3) + "</v></c></row>";
    }
    const std::string rel = kRelationshipsNamespace + "/";
    std::map<std::string, std::string> parts = workbookParts(
        R"(<worksheet xmlns=")" + kMainNamespace + R"(" xmlns:r=")" + kRelationshipsNamespace +
        R"("><sheetData>)" + rows + R"(</sheetData><drawing r:id="rId1"/></worksheet>)");
    parts["xl/worksheets/_rels/sheet1.xml.rels"] =
        R"(<Relationships xmlns=")" + kPackageRelationshipsNamespace +
        R"("><Relationship Id="rId1" Type=")" + rel +
        R"(drawing" Target="../drawings/drawing1.xml"/></Relationships>)";
    std::string types = R"(<Override PartName="/xl/drawings/drawing1.xml" ContentType=")"
                        R"(application/vnd.openxmlformats-officedocument.drawing+xml"/>)";
    std::string anchors;
    std::string drawingRels;
    for (size_t i = 0; i < charts.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        std::string series;
        for (size_t s = 0; s < charts[i].size(); ++s) {
            const std::string index = std::to_string(s);
            const std::string column(1, char('B' + s % 3));
            series += "<c:ser><c:idx val=\"" + index + "\"/><c:order val=\"" + index + "\"/>" +
                      charts[i][s] + "<c:cat><c:numRef><c:f>Sheet1!$A$2:$A$4</c:f></c:numRef>" +
                      "</c:cat><c:val><c:numRef><c:f>Sheet1!$" + column + "$2:$" + column +
                      "$4</c:f></c:numRef></c:val></c:ser>";
        }
        const std::string kind = i == 0 ? "lineChart" : "barChart";
        const std::string layout = i == 0 ? R"(<c:grouping val="standard"/>)"
                                          : R"(<c:barDir val="col"/><c:grouping val="clustered"/>)";
        parts["xl/charts/chart" + n + ".xml"] =
            R"(<c:chartSpace xmlns:c=")" + kChartNamespace +
            R"("><c:chart><c:plotArea><c:layout/><c:)" + kind + ">" + layout + series +
            R"(<c:axId val="1"/><c:axId val="2"/></c:)" + kind +
            R"(><c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling>)"
            R"(<c:delete val="0"/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx><c:valAx>)"
            R"(<c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling>)"
            R"(<c:delete val="0"/><c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea>)"
            R"(<c:legend><c:legendPos val="b"/></c:legend><c:plotVisOnly val="1"/></c:chart>)"
            R"(</c:chartSpace>)";
        types += R"(<Override PartName="/xl/charts/chart)" + n +
                 R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.)"
                 R"(drawingml.chart+xml"/>)";
        const std::string top = std::to_string(i * 16);
        anchors += R"(<xdr:twoCellAnchor><xdr:from><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff>)"
                   R"(<xdr:row>)" +
                   top +
                   R"(</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>14)"
                   R"(</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>)" +
                   std::to_string(i * 16 + 15) +
                   R"(</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro="">)"
                   R"(<xdr:nvGraphicFramePr><xdr:cNvPr id=")" +
                   std::to_string(i + 2) + R"(" name="Chart )" + n +
                   R"("/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>)"
                   R"(<a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic>)"
                   R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
                   R"(<c:chart xmlns:c=")" +
                   kChartNamespace + R"(" r:id="rId)" + n +
                   R"("/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>)"
                   R"(</xdr:twoCellAnchor>)";
        drawingRels += R"(<Relationship Id="rId)" + n + R"(" Type=")" + rel +
                       R"(chart" Target="../charts/chart)" + n + R"(.xml"/>)";
    }
    parts["xl/drawings/drawing1.xml"] =
        R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/)"
        R"(spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:r=")" +
        kRelationshipsNamespace + R"(">)" + anchors + "</xdr:wsDr>";
    parts["xl/drawings/_rels/drawing1.xml.rels"] = R"(<Relationships xmlns=")" +
                                                   kPackageRelationshipsNamespace + R"(">)" +
                                                   drawingRels + "</Relationships>";
    std::string& contentTypes = parts["[Content_Types].xml"];
    contentTypes.insert(contentTypes.rfind("</Types>"), types);
    return parts;
}

using testsupport::SeriesName;
using testsupport::seriesNames;

} // namespace wbtest
