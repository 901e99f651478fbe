#pragma once

// The namespaces of the parts of a workbook package, for the tests and benchmarks that write
// packages of their own.
#include <string>

namespace testsupport {

inline const std::string kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const std::string kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline const std::string kContentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types";

} // namespace testsupport
