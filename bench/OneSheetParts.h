#pragma once

#include "support/OoxmlNamespaces.h"

#include <map>
#include <string>

namespace bench {

using testsupport::kContentTypesNamespace;
using testsupport::kMainNamespace;
using testsupport::kPackageRelationshipsNamespace;
using testsupport::kRelationshipsNamespace;

// The start of the content types of a workbook's parts ("...spreadsheetml.worksheet+xml").
inline const std::string kSpreadsheetTypes =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.";
// The part of the one worksheet.
inline const std::string kOneSheetPart = "xl/worksheets/sheet1.xml";

// The parts of a workbook of one worksheet named `sheetName` but the worksheet's own part
// (kOneSheetPart), with the shared strings and styles parts when given, by name.
std::map<std::string, std::string> partsAroundOneSheet(const std::string& sheetName,
                                                       const std::string& sharedStrings = {},
                                                       const std::string& styles = {});

} // namespace bench
