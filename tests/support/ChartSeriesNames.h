#pragma once

// The names a chart part's series show, for the tests of chart series names.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// The name a series shows (its literal text or its reference's cache) and its reference ("" for
// a literal name).
struct SeriesName {
    std::string text;
    std::string formula;
    bool operator==(const SeriesName&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeriesName& name) {
    return out << '"' << name.text << "\" " << name.formula;
}

// The names of the chart's series that have one, in order.
inline std::vector<SeriesName> seriesNames(const std::string& chartXml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(chartXml.c_str())) << chartXml;
    std::vector<SeriesName> names;
    for (const pugi::xpath_node& tx :
         doc.select_nodes("//*[local-name()='ser']/*[local-name()='tx']")) {
        const pugi::xml_node text =
            tx.node()
                .select_node("*[local-name()='v'] | .//*[local-name()='pt']/*[local-name()='v']")
                .node();
        const pugi::xml_node formula = tx.node().select_node(".//*[local-name()='f']").node();
        names.push_back({text.text().get(), formula.text().get()});
    }
    return names;
}

// Only the texts.
inline std::vector<std::string> seriesTexts(const std::string& chartXml) {
    std::vector<std::string> texts;
    for (const SeriesName& name : seriesNames(chartXml))
        texts.push_back(name.text);
    return texts;
}

} // namespace testsupport
