/*
 * Builds the final round of bomb inputs. Each entry pairs a name and description with a writer
 * made by `edited` from the sample or the template. The writer's edit adds or changes parts and
 * registers in `Repeats` a part text whose kMark stands for a small unit repeated a given number
 * of times, so a file of a few megabytes inflates to gigabytes. Every input except the installed
 * sample carries the same single cap of 8 GiB.
 */
#include "WorkbookBombs.h"

#include "BombPackages.h"

#include <QFile>

namespace bench {

namespace {

// Just under the limits of a part's elements and attributes.
constexpr uint64_t kPadding = 149'000'000;
// One element with one attribute per repetition, so 149 million of them stay just under both
// limits at once.
const std::string kPaddingUnit = "<a b=\"\"/>";

// Adds `sheets` worksheets "Padding N", that no definition names, each of the one row `unit`
// repeated `count` times.
void addPaddingSheets(Parts& parts, Repeats& repeats, int sheets, const std::string& unit,
                      uint64_t count) {
    std::vector<AddedSheet> added;
    for (int n = 1; n <= sheets; ++n) {
        const std::string number = std::to_string(n);
        // Sheet ids start at 101, and ids, names and part paths are numbered by n, so each added
        // sheet is distinct.
        added.push_back({"Padding " + number, "xl/worksheets/padding" + number + ".xml",
                         "rIdPadding" + number, 100 + n});
        const std::string sheet = worksheetPart("<row r=\"1\">" + kMark + "</row>");
        repeats[added.back().part] = testsupport::repeatedAt(sheet, kMark, unit, count);
    }
    addWorksheets(parts, added);
}

// A shared-string item of exactly `length` characters cut from a repeated phrase. The tags add 16
// bytes, so 1,400 items of 1 MiB make about 1.4 GB.
std::string stringItem(size_t length) {
    std::string text = repeatedTo("Planned work package ", length);
    text.resize(length);
    return "<si><t>" + text + "</t></si>";
}

} // namespace

std::vector<BombInput> lastRoundBombs() {
    using Use = BombInput::Use;
    // Run under the cap they were first measured with.
    const std::vector<double> cap = {8.0};
    // Puts a row 1000 holding the mark at the end of the task sheet's data. Each "<c/>" is 4
    // bytes, so megabytes × kMiB / 4 of them fill `megabytes` MiB.
    const auto emptyCells = [](uint64_t megabytes) {
        return edited(kSample, [megabytes](Parts& parts, Repeats& repeats) {
            std::string& sheet = parts[kSampleTaskSheet];
            sheet.insert(sheet.find("</sheetData>"), "<row r=\"1000\">" + kMark + "</row>");
            repeats[kSampleTaskSheet] =
                testsupport::repeatedAt(sheet, kMark, "<c/>", megabytes * kMiB / 4);
        });
    };
    const auto templateSheets = [](int sheets) {
        return edited(kTemplate, [sheets](Parts& parts, Repeats& repeats) {
            // Puts 25 million four-byte "<c/>" in each added sheet's one row, 100,000,000 bytes a
            // sheet.
            addPaddingSheets(parts, repeats, sheets, "<c/>", 25'000'000);
        });
    };
    const auto emptyFormats = [](const char* source) {
        return edited(source, [](Parts& parts, Repeats& repeats) {
            // Each "<xf/>" is 5 bytes, so 300 × kMiB / 5 of them make 300 MiB of empty formats
            // inside cellXfs.
            pad(parts, repeats, "xl/styles.xml", "</cellXfs>", "<xf/>", 300 * kMiB / 5);
        });
    };
    const auto strings = [](const std::string& unit, uint64_t count) {
        return edited(kSample, [unit, count](Parts& parts, Repeats& repeats) {
            pad(parts, repeats, "xl/sharedStrings.xml", "</sst>", unit, count);
        });
    };
    // The two empty braces leave writeDataSource and editDataFile unset, and `cap` fills capsGiB.
    return {
        {QStringLiteral("sample"), QStringLiteral("the sample as it is installed"), Use::DataSource,
         [](const QString& path) {
             // QFile::copy does not overwrite an existing file, hence the removal first.
             QFile::remove(path);
             return QFile::copy(QString::fromUtf8(kSample), path);
         }},
        {QStringLiteral("cells-56MB"),
         QStringLiteral("task sheet row of 56 MB of <c/>"),
         Use::DataSource,
         emptyCells(56),
         {},
         {},
         cap},
        {QStringLiteral("cells-100MB"),
         QStringLiteral("task sheet row of 25 million <c/>"),
         Use::DataSource,
         emptyCells(100),
         {},
         {},
         cap},
        {QStringLiteral("template-1-sheet"),
         QStringLiteral("template + 1 sheet of 25 million <c/>"),
         Use::Template,
         templateSheets(1),
         {},
         {},
         cap},
        {QStringLiteral("template-3-sheets"),
         QStringLiteral("template + 3 sheets of 25 million <c/>"),
         Use::Template,
         templateSheets(3),
         {},
         {},
         cap},
        {QStringLiteral("styles-data-source"),
         QStringLiteral("styles with 300 MB of <xf/>"),
         Use::DataSource,
         emptyFormats(kSample),
         {},
         {},
         cap},
        {QStringLiteral("styles-template"),
         QStringLiteral("template styles with 300 MB of <xf/>"),
         Use::Template,
         emptyFormats(kTemplate),
         {},
         {},
         cap},
        {QStringLiteral("strings-1000"),
         QStringLiteral("shared strings of 1,000-character strings, 1 GB"),
         Use::DataSource,
         strings(stringItem(1000), 1'000'000),
         {},
         {},
         cap},
        {QStringLiteral("strings-padding"),
         QStringLiteral("shared strings padded with 149 million <a b=\"\"/>"),
         Use::DataSource,
         strings(kPaddingUnit, kPadding),
         {},
         {},
         cap},
        {QStringLiteral("strings-1MiB"),
         QStringLiteral("shared strings of 1 MiB strings, 1.4 GB"),
         Use::DataSource,
         strings(stringItem(size_t(kMiB)), 1400),
         {},
         {},
         cap},
        {QStringLiteral("padding-3-parts"),
         QStringLiteral("that padding in shared strings, styles and task sheet"),
         Use::DataSource,
         edited(kSample,
                [](Parts& parts, Repeats& repeats) {
                    // Each of the three parts gets its own 149 million units, so none passes the
                    // per-part limits while the file as a whole holds three times as many.
                    pad(parts, repeats, "xl/sharedStrings.xml", "</sst>", kPaddingUnit, kPadding);
                    pad(parts, repeats, "xl/styles.xml", "</styleSheet>", kPaddingUnit, kPadding);
                    pad(parts, repeats, kSampleTaskSheet, "</worksheet>", kPaddingUnit, kPadding);
                }),
         {},
         {},
         cap},
    };
}

} // namespace bench
