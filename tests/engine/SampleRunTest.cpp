// The sample project processed end to end through the Excel layer and the built-in spreadsheet
// engine: every definition of the sample data file is run, and its output workbook is read back
// and compared with what the run computed.
#include "OutputFixtures.h"
#include "RunFixture.h"
#include "support/LibreOffice.h"
#include "support/Package.h"

#include "services/TextIds.h"
#include "workbook/Application.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace enginetest {
namespace {

using engine::DataSet;

// The chart parts of a package, as text.
QStringList ChartParts(const QString& package) {
    QStringList parts;
    for (const auto& [name, bytes] : testsupport::ReadPackage(package)) {
        if (name.startsWith(QLatin1String("xl/charts/chart"))) {
            parts << QString::fromUtf8(bytes);
        }
    }
    return parts;
}

class SampleRun : public SampleProjectRun {
protected:
    void SetUp() override {
        SampleProjectRun::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_EQ(SDs->getCount(), 3);
    }

    // Runs definition n with its Output File in the test's folder; returns the output's path.
    QString RunDefinition(int n) {
        const QString output = path(QStringLiteral("sample_%1.xlsx").arg(n));
        SDs->getItems(n)->SCF->setOF_DrivePathFilenameExtnXL(output);
        dialogue.shown.clear();
        const bool done = process.Run(n);
        EXPECT_TRUE(done)
            << n << " "
            << (dialogue.shown.empty()
                    ? std::string()
                    : dialogue.shown.back().lines.join(QLatin1Char('\n')).toStdString());
        return done ? output : QString();
    }

    // The Project Summary worksheet holds every field as the run left it.
    static void CompareProjectSummary(const workbook::Worksheet& sheet) {
        EXPECT_EQ(sheet.range(QStringLiteral("A1")).value2().toText(), ReportTitle());
        for (int i = 1; i <= PS_RFs->getCount(); ++i) {
            const TovRF& f = *PS_RFs->getItems(i);
            const workbook::CellValue v = sheet.range(f.getCell()).value2();
            SCOPED_TRACE(QStringLiteral("item %1 at %2").arg(i).arg(f.getCell()).toStdString());
            if (f.getValueState() == vsNoData) {
                EXPECT_EQ(v.toText(), UIT(txt::NoData));
            } else if (f.getValueState() == vsNotApplicable) {
                EXPECT_EQ(v.toText(), UIT(txt::NA));
            } else if (f.getValueType() == vtText) {
                EXPECT_EQ(v.toText(), f.getTextValue());
            } else if (f.getValueType() == vtDate) {
                EXPECT_EQ(sheet.range(f.getCell()).value(),
                          workbook::CellValue::date(f.getDateValue()));
            } else {
                const double expected =
                    f.getValueType() == vtInteger ? f.getIntegerValue() : f.getFloatValue();
                ASSERT_TRUE(v.isNumber());
                EXPECT_NEAR(v.toNumber(), expected, 1e-9 * std::max(1.0, std::abs(expected)));
            }
        }
    }

    // The Chart Data block spans the project's days from row 8, each data set's S curve ends at
    // its total and is blank outside its span, and every chart reads the whole block.
    void CompareChartData(const workbook::Worksheet& sheet, const QString& package) {
        const engine::RunResults& r = process.getResults();
        const engine::RunOptions& o = process.getOptions();
        const int n = r.ProjectDays;
        const int last = 8 + n - 1;
        ASSERT_GE(n, 2);
        EXPECT_EQ(sheet.range(QStringLiteral("I4")).value(),
                  workbook::CellValue::date(r.CutOffDate));
        EXPECT_EQ(sheet.range(QStringLiteral("J5")).value2().toNumber(), 1.0);
        const workbook::ValueArray block =
            sheet.range(QStringLiteral("A8"), QStringLiteral("AK%1").arg(last)).value2Array();
        ASSERT_EQ(block.rows, n);
        const workbook::ValueArray days =
            sheet.range(QStringLiteral("A8"), QStringLiteral("A%1").arg(last)).valueArray();
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(days.at(i, 1), workbook::CellValue::date(r.ProjectStart + i - 1)) << i;
        }
        EXPECT_TRUE(sheet.range(QStringLiteral("A%1").arg(last + 1)).value2().isEmpty());

        const auto checkCurve = [&](int column, DataSet set, double total, int endDay) {
            double highest = 0.0;
            for (int i = 1; i <= n; ++i) {
                const workbook::CellValue& v = block.at(i, column);
                if (r.ProjectStart + i - 1 > endDay) {
                    EXPECT_TRUE(v.isEmpty()) << "column " << column << " day " << i;
                }
                highest = std::max(highest, v.toNumber());
            }
            if (set != DataSet::Actual) {
                EXPECT_NEAR(highest, total, 1e-6 * std::max(1.0, total)) << column;
            }
        };
        for (DataSet set : engine::kDataSets) {
            if (!o.generates(set)) {
                continue;
            }
            const auto& s = r.set(set);
            const int endDay = set == DataSet::Actual ? r.CutOffDate : s.LastFinish;
            if (o.GraphMH) {
                checkCurve(engine::rows::MHSCurve[static_cast<std::size_t>(Index(set))], set,
                           s.ManHoursTotal, endDay);
            }
            if (o.GraphCost) {
                checkCurve(engine::rows::CostSCurve[static_cast<std::size_t>(Index(set))], set,
                           s.CostTotal, endDay);
            }
        }

        const QRegularExpression ref(
            QStringLiteral("'Chart Data'!\\$[A-Z]+\\$(\\d+):\\$[A-Z]+\\$(\\d+)"));
        int blockRefs = 0;
        for (const QString& part : ChartParts(package)) {
            for (const auto& m : ref.globalMatch(part)) {
                if (m.captured(1).toInt() == 8) {
                    ++blockRefs;
                    EXPECT_EQ(m.captured(2).toInt(), last) << m.captured(0).toStdString();
                }
            }
        }
        EXPECT_GT(blockRefs, 0);
    }
};

TEST_F(SampleRun, EveryDefinitionWritesItsResultsIntoTheOutputWorkbook) {
    for (int n = 1; n <= SDs->getCount(); ++n) {
        SCOPED_TRACE(SDs->getItems(n)->getDescription().toStdString());
        const QString output = RunDefinition(n);
        ASSERT_FALSE(output.isEmpty());
        workbook::Application excel;
        const workbook::Workbook book = excel.workbooks().open(output);
        EXPECT_EQ(book.activeSheet().name(), QStringLiteral("Project Summary"));
        const workbook::Worksheet summary =
            book.worksheets().item(QStringLiteral("Project Summary"));
        CompareProjectSummary(summary);
        CompareChartData(book.worksheets().item(QStringLiteral("Chart Data")), output);
        // The tasks whose man hours (cost) grew are not counted when man hours (cost) are not
        // graphed, as the growth beside them.
        const engine::RunOptions& o = process.getOptions();
        for (const auto& [cell, graphed] : {std::pair(QStringLiteral("F37"), o.GraphMH),
                                            std::pair(QStringLiteral("G37"), o.GraphMH),
                                            std::pair(QStringLiteral("F38"), o.GraphCost),
                                            std::pair(QStringLiteral("G38"), o.GraphCost)}) {
            EXPECT_EQ(summary.range(cell).value2().isNumber(), graphed) << cell.toStdString();
            if (!graphed) {
                EXPECT_EQ(summary.range(cell).value2().toText(), UIT(txt::NA));
            }
        }
        book.close();
    }
    EXPECT_FALSE(fake::program().quitCalled); // the scripted program was never used
}

// A copy of a workbook, saved in the 1904 date system when `date1904` (its workbook part says so),
// where `cell`, when given, rewrites the XML of each cell of the task columns E, F, I and J (the
// sample's dates) that holds a number.
QString WithDateCells(const QString& source, const QString& target, bool date1904,
                      const std::function<QString(const QString& attributes, double value)>& cell) {
    std::map<QString, QByteArray> parts = testsupport::ReadPackage(source);
    if (date1904) {
        QByteArray& book = parts[QStringLiteral("xl/workbook.xml")];
        if (!book.contains("<workbookPr")) {
            book.replace("<sheets>", "<workbookPr/><sheets>");
        }
        book.replace("<workbookPr", "<workbookPr date1904=\"1\"");
    }
    if (cell) {
        QByteArray& sheet = parts[QStringLiteral("xl/worksheets/sheet1.xml")];
        static const QRegularExpression number(
            QStringLiteral("<c( r=\"[EFIJ]\\d+\"[^>]*)><v>([^<]*)</v></c>"));
        QString text = QString::fromUtf8(sheet);
        QString out;
        qsizetype at = 0;
        for (const auto& m : number.globalMatch(text)) {
            out += QStringView(text).mid(at, m.capturedStart() - at);
            out += m.captured(1).contains(QLatin1String(" t=\""))
                       ? m.captured(0)
                       : cell(m.captured(1), m.captured(2).toDouble());
            at = m.capturedEnd();
        }
        out += QStringView(text).mid(at);
        sheet = out.toUtf8();
    }
    return testsupport::WritePackage(target, parts) ? target : QString();
}

// A cell holding a text, in place of its number.
QString TextCell(const QString& attributes, const QString& text) {
    return QStringLiteral("<c%1 t=\"inlineStr\"><is><t>%2</t></is></c>").arg(attributes, text);
}

// What a run computed, as the figures of its outputs show it.
QStringList Figures(const TovProcess& process) {
    const engine::RunResults& r = process.getResults();
    QStringList figures = {QStringLiteral("project %1 + %2 days, cut off %3, moved %4")
                               .arg(r.ProjectStart)
                               .arg(r.ProjectDays)
                               .arg(r.CutOffDate)
                               .arg(int(r.CutOff.Moved))};
    for (DataSet set : engine::kDataSets) {
        const engine::DataSetResult& s = r.set(set);
        figures << QStringLiteral("%1 valid %2 invalid, %3 to %4, %5 MH %6 cost")
                       .arg(s.ValidTasks)
                       .arg(s.InvalidTasks)
                       .arg(s.FirstStart)
                       .arg(s.LastFinish)
                       .arg(s.ManHoursTotal, 0, 'g', 15)
                       .arg(s.CostTotal, 0, 'g', 15);
    }
    figures << QStringLiteral("slipped %1 / %2")
                   .arg(r.Growth.SlippageStart)
                   .arg(r.Growth.SlippageFinish);
    return figures;
}

// The sample run on copies of its task list.
class SampleCopies : public SampleRun {
protected:
    // Each copy of the sample's task list gives what the sample gives for every definition: the
    // same days, span and figures, and the same messages.
    // A copy of the sample's task list, read under the locale named (the default one if none).
    // A copy whose texts hold what the sample's number cells hold that are no dates (days before
    // the calendar's first) warns of them, naming them, before the sample's messages.
    struct Copy {
        QString path;
        const char* locale = nullptr;
        bool namesUnreadTexts = false;
    };

    void ExpectCopiesReadAsTheSample(const QStringList& copies,
                                     const QStringList& namingUnreadTexts = {}) {
        std::vector<Copy> inDefaultLocale;
        for (const QString& copy : copies) {
            inDefaultLocale.push_back({copy, nullptr, namingUnreadTexts.contains(copy)});
        }
        ExpectCopiesReadAsTheSample(inDefaultLocale);
    }

    void ExpectCopiesReadAsTheSample(const std::vector<Copy>& copies) {
        const QString sample = SDs->getItems(1)->SCF->getDSF_DrivePathFilenameExtnXL();
        for (int n = 1; n <= SDs->getCount(); ++n) {
            SCOPED_TRACE(SDs->getItems(n)->getDescription().toStdString());
            // A run that moves the cut off date keeps the moved date in the definition.
            const auto cutOff = SDs->getItems(n)->SCO->getCutOffDate();
            QFile::remove(path(QStringLiteral("sample_%1.xlsx").arg(n)));
            ASSERT_FALSE(RunDefinition(n).isEmpty());
            const QStringList expected = Figures(process);
            const QStringList messages = keys();
            for (const Copy& copy : copies) {
                SCOPED_TRACE(copy.path.toStdString());
                std::optional<TypedInLocale> typed;
                if (copy.locale != nullptr) {
                    typed.emplace(copy.locale);
                }
                SDs->getItems(n)->SCF->setDSF_DrivePathFilenameExtnXL(copy.path);
                SDs->getItems(n)->SCO->setCutOffDate(cutOff);
                QFile::remove(path(QStringLiteral("sample_%1.xlsx").arg(n)));
                ASSERT_FALSE(RunDefinition(n).isEmpty());
                EXPECT_EQ(Figures(process), expected);
                EXPECT_EQ(keys(), copy.namesUnreadTexts
                                      ? QStringList{QStringLiteral("UP027")} + messages
                                      : messages);
            }
            SDs->getItems(n)->SCF->setDSF_DrivePathFilenameExtnXL(sample);
        }
    }

    QString Sample() const { return SDs->getItems(1)->SCF->getDSF_DrivePathFilenameExtnXL(); }
};

// The sample's task list saved in the 1904 date system, its dates as serials of that system, as
// texts of those serials or as ISO dates, reads as the sample: the same days, the same span and
// figures, and no cut off date moved.
TEST_F(SampleCopies, ATaskListInThe1904DateSystemReadsAsTheSample) {
    const auto serial = [](const QString& attributes, double value) {
        return QStringLiteral("<c%1><v>%2</v></c>").arg(attributes).arg(value - 1462, 0, 'g', 17);
    };
    const auto serialText = [](const QString& attributes, double value) {
        return TextCell(attributes, QString::number(value - 1462, 'g', 17));
    };
    const auto iso = [](const QString& attributes, double value) {
        const QDate day = QDate(1899, 12, 30).addDays(qint64(value));
        return QStringLiteral("<c%1 t=\"d\"><v>%2</v></c>")
            .arg(attributes, day.toString(Qt::ISODate));
    };
    const QStringList copies = {
        WithDateCells(Sample(), path(QStringLiteral("serials.xlsx")), true, serial),
        WithDateCells(Sample(), path(QStringLiteral("texts.xlsx")), true, serialText),
        WithDateCells(Sample(), path(QStringLiteral("iso.xlsx")), true, iso),
    };
    ASSERT_FALSE(copies.contains(QString()));
    ExpectCopiesReadAsTheSample(copies, {copies[1]});
}

// The sample's dates typed as a user writes them: in the locale's common forms and its short
// dates, in the order of day and month the locale writes (month first under en_US and with no
// locale set, day first under en_GB). The days the sample's cells hold before the calendar's
// first, typed so, are named as unread.
TEST_F(SampleCopies, TheSamplesDatesTypedAsUsersWriteThemReadAsTheSample) {
    const std::pair<const char*, const char*> forms[] = {
        {"en_US", "MM/dd/yyyy"},  {"en_GB", "dd/MM/yyyy"},   {"en_GB", "d/M/yy"},
        {"C", "MM/dd/yyyy"},      {"en_US", "MMM d, yyyy"},  {"en_US", "MMMM d, yyyy"},
        {"fr_FR", "d MMMM yyyy"}, {"de_DE", "d. MMMM yyyy"}, {"de_DE", "dd.MM.yy"},
        {"ja_JP", "yyyy/MM/dd"},  {"ja_JP", "yyyy年M月d日"},
    };
    std::vector<Copy> copies;
    for (const auto& [locale, format] : forms) {
        const QLocale writer{QLatin1String(locale)};
        const QString typedFormat = QString::fromUtf8(format);
        copies.push_back(
            {WithDateCells(Sample(), path(QStringLiteral("typed_%1.xlsx").arg(copies.size())),
                           false,
                           [&](const QString& attributes, double value) {
                               const QDate day = QDate(1899, 12, 30).addDays(qint64(value));
                               return TextCell(attributes, writer.toString(day, typedFormat));
                           }),
             locale, true});
        ASSERT_FALSE(copies.back().path.isEmpty()) << locale << " " << format;
    }
    ExpectCopiesReadAsTheSample(copies);
}

// The sample's dates typed as a locale that writes the year first writes them, one of them a
// text impossible in it: that text's task is invalid, every other reads as the sample's (no
// reading swaps the day and the month after the year).
TEST_F(SampleCopies, AnImpossibleDateAmongYearFirstDatesLeavesTheOthersRead) {
    ASSERT_FALSE(RunDefinition(1).isEmpty());
    const std::vector<engine::TaskState> expected = process.getResults().Tasks;
    int impossibleRow = 0;
    const QString copy =
        WithDateCells(Sample(), path(QStringLiteral("typed_ja.xlsx")), false,
                      [&](const QString& attributes, double value) {
                          if (impossibleRow == 0 && attributes.contains(QLatin1String("r=\"I"))) {
                              impossibleRow = attributes.section(u'"', 1, 1).mid(1).toInt();
                              return TextCell(attributes, QStringLiteral("2026/13/04"));
                          }
                          const QDate day = QDate(1899, 12, 30).addDays(qint64(value));
                          return TextCell(attributes, day.toString(QStringLiteral("yyyy/MM/dd")));
                      });
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_GT(impossibleRow, 0);
    SDs->getItems(1)->SCF->setDSF_DrivePathFilenameExtnXL(copy);
    const TypedInLocale typed("ja_JP");
    QFile::remove(path(QStringLiteral("sample_1.xlsx")));
    ASSERT_FALSE(RunDefinition(1).isEmpty());
    const std::vector<engine::TaskState>& read = process.getResults().Tasks;
    ASSERT_EQ(read.size(), expected.size());
    const std::size_t impossible = std::size_t(impossibleRow - process.getTasks().FirstRow);
    for (std::size_t t = 0; t < read.size(); ++t) {
        if (t == impossible) {
            EXPECT_NE(read[t].Valid, expected[t].Valid) << "row " << impossibleRow;
            continue;
        }
        EXPECT_EQ(read[t].Valid, expected[t].Valid) << t;
        EXPECT_EQ(read[t].BLStart, expected[t].BLStart) << t;
        EXPECT_EQ(read[t].BLFinish, expected[t].BLFinish) << t;
        EXPECT_EQ(read[t].Start, expected[t].Start) << t;
        EXPECT_EQ(read[t].Finish, expected[t].Finish) << t;
    }
}

// The sample's dates typed as German users write them, read under en_US: no task is valid, and
// the run's message says that no typed date reads in the locale, naming the first cell read.
TEST_F(SampleCopies, DatesTheLocaleCannotReadAreNamedWithTheFormItWrites) {
    const QLocale german{QStringLiteral("de_DE")};
    const QString copy =
        WithDateCells(Sample(), path(QStringLiteral("typed_de.xlsx")), false,
                      [&](const QString& attributes, double value) {
                          const QDate day = QDate(1899, 12, 30).addDays(qint64(value));
                          return TextCell(attributes, german.toString(day, u"dd.MM.yyyy"));
                      });
    ASSERT_FALSE(copy.isEmpty());
    SDs->getItems(1)->SCF->setDSF_DrivePathFilenameExtnXL(copy);
    SDs->getItems(1)->SCF->setOF_DrivePathFilenameExtnXL(path(QStringLiteral("de_output.xlsx")));
    const TypedInLocale typed("en_US");
    dialogue.shown.clear();
    EXPECT_FALSE(process.Run(1));
    ASSERT_FALSE(dialogue.shown.empty());
    const QStringList& lines = dialogue.shown.back().lines;
    const QString said = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("Unable to extract any valid Tasks")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("None of the dates typed in the Task Worksheet reads "
                                             "as a date of the user's locale (en_US).")))
        << said.toStdString();
    static const QRegularExpression cell(
        QStringLiteral("Cell [EFIJ]\\d+: \"\\d\\d\\.\\d\\d\\.\\d{4}\" is no date as the locale "
                       "writes dates, such as "
                       "3/22/26 \\(M/d/yy\\)\\."));
    EXPECT_TRUE(said.contains(cell)) << said.toStdString();
}

// A template saved in the 1904 date system shows the project's dates wherever the run writes
// one, as the stock template does.
TEST_F(SampleRun, ATemplateInThe1904DateSystemShowsTheProjectsDates) {
    const QString stock = SDs->getItems(1)->SCF->getTF_DrivePathFilenameExtnXL();
    const QString template1904 = WithDateCells(stock, path(QStringLiteral("t1904.xlsx")), true, {});
    ASSERT_FALSE(template1904.isEmpty());
    const QString expected = RunDefinition(1);
    ASSERT_FALSE(expected.isEmpty());
    const QString renamed = path(QStringLiteral("stock.xlsx"));
    ASSERT_TRUE(QFile::rename(expected, renamed));
    SDs->getItems(1)->SCF->setTF_DrivePathFilenameExtnXL(template1904);
    const QString output = RunDefinition(1);
    ASSERT_FALSE(output.isEmpty());

    workbook::Application excel;
    const workbook::Workbook stockBook = excel.workbooks().open(renamed);
    const workbook::Workbook book = excel.workbooks().open(output);
    ASSERT_TRUE(book.date1904());
    CompareProjectSummary(book.worksheets().item(QStringLiteral("Project Summary")));
    CompareChartData(book.worksheets().item(QStringLiteral("Chart Data")), output);
    // What the user sees of each date is what the stock template shows.
    const auto shown = [](const workbook::Workbook& b, const QString& sheet, const QString& cell) {
        return b.worksheets().item(sheet).range(cell).text();
    };
    QStringList cells;
    for (const auto& [sheet, fields] : {std::pair(QStringLiteral("Project Summary"), PS_RFs),
                                        std::pair(QStringLiteral("Chart Data"), CD_RFs)}) {
        for (int i = 1; i <= fields->getCount(); ++i) {
            const TovRF& f = *fields->getItems(i);
            if (f.getValueType() == vtDate && f.getValueState() == vsValue) {
                cells << f.getCell();
                EXPECT_EQ(shown(book, sheet, f.getCell()), shown(stockBook, sheet, f.getCell()))
                    << f.getCell().toStdString();
            }
        }
    }
    EXPECT_GE(cells.size(), 4) << cells.join(u' ').toStdString();
    EXPECT_EQ(shown(book, QStringLiteral("Chart Data"), QStringLiteral("A8")),
              shown(stockBook, QStringLiteral("Chart Data"), QStringLiteral("A8")));
    book.close();
    stockBook.close();
}

// Every part the run has no reason to change comes out as it was in the template: drawings,
// themes, pictures, relationships, properties. The run writes the two worksheets, their texts
// and styles, refreshes the charts' caches, makes the Project Summary active and drops the
// calculation chain (which changes the workbook's relationships and the content types).
TEST_F(SampleRun, TheOutputKeepsEveryPartTheRunDoesNotWrite) {
    const QString output = RunDefinition(1);
    ASSERT_FALSE(output.isEmpty());
    const QString templatePath = SDs->getItems(1)->SCF->getTF_DrivePathFilenameExtnXL();
    const auto before = testsupport::ReadPackage(templatePath);
    ASSERT_FALSE(before.empty()) << templatePath.toStdString();
    const QStringList written = {
        QStringLiteral("xl/worksheets/"),      QStringLiteral("xl/sharedStrings.xml"),
        QStringLiteral("xl/styles.xml"),       QStringLiteral("xl/charts/"),
        QStringLiteral("xl/workbook.xml"),     QStringLiteral("xl/calcChain.xml"),
        QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
    };
    EXPECT_EQ(testsupport::ChangedParts(before, testsupport::ReadPackage(output), written),
              QStringList());
}

// A template with a note below its Chart Data block: every chart reads every day written, and
// the note stays below the block, as far below its last row as it was.
TEST_F(SampleRun, ANoteBelowTheBlockStaysBelowItAndTheChartsReadEveryDay) {
    const QString note = QStringLiteral("Checked by the planner");
    const QString noted = path(QStringLiteral("noted.xlsx"));
    {
        workbook::Application excel;
        const workbook::Workbook book =
            excel.workbooks().open(SDs->getItems(1)->SCF->getTF_DrivePathFilenameExtnXL());
        book.worksheets()
            .item(QStringLiteral("Chart Data"))
            .range(QStringLiteral("A12"))
            .setValue(workbook::CellValue::text(note));
        book.saveAs(noted);
        book.close();
    }
    SDs->getItems(1)->SCF->setTF_DrivePathFilenameExtnXL(noted);
    const QString output = RunDefinition(1);
    ASSERT_FALSE(output.isEmpty());
    const int days = process.getResults().ProjectDays;
    const int last = 8 + days - 1;

    workbook::Application excel;
    const workbook::Workbook book = excel.workbooks().open(output);
    const workbook::Worksheet sheet = book.worksheets().item(QStringLiteral("Chart Data"));
    CompareChartData(sheet, output);
    EXPECT_EQ(sheet.range(QStringLiteral("A%1").arg(last + 3)).value2().toText(), note);
    book.close();

    // Each series read from the block caches every day.
    const QRegularExpression series(
        QStringLiteral(
            "'Chart Data'!\\$[A-Z]+\\$8:\\$[A-Z]+\\$\\d+</c:f>.*?<c:ptCount val=\"(\\d+)\""),
        QRegularExpression::DotMatchesEverythingOption);
    int cached = 0;
    for (const QString& part : ChartParts(output)) {
        for (const auto& m : series.globalMatch(part)) {
            ++cached;
            EXPECT_EQ(m.captured(1).toInt(), days);
        }
    }
    EXPECT_GE(cached, 12);
}

// The stock template's output, part by part, as the block's resize from the template's used rows
// made it: a template laid out as the default one (a two-row block and nothing below it) comes
// out the same whatever decides where the block ends.
TEST_F(SampleRun, TheDefaultTemplateGivesTheOutputItAlwaysGave) {
    const std::map<QString, QByteArray> expected = {
        {QStringLiteral("[Content_Types].xml"),
         "fd7277f128536c36f38b4a6979a4b409e988895ae0fc478f007b9c7eb73b52ca"},
        {QStringLiteral("_rels/.rels"),
         "1285b20099c64699001f9d90ea040ca1c177fa99bc3ae8a841128874820f01a4"},
        {QStringLiteral("docProps/app.xml"),
         "216abebcf5cd8ec5478de4e366d9e5c9305a124d5f96eefd19a592525bf19d45"},
        {QStringLiteral("docProps/core.xml"),
         "004a281288f49e056aa9c5aa291d571ca7ba7eefffb928e377c300e8b729ae82"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "d160f6dcd672f894ae94e9b301b3b541cd3dccbd2279d7ed500e46ce47e4b814"},
        {QStringLiteral("xl/charts/chart1.xml"),
         "4345b7a40bdc525bf890a883d1a85373c959aeecd585378338052077dd3c7357"},
        {QStringLiteral("xl/charts/chart10.xml"),
         "bbc2587f3ca519bffa2459cc300062a9130b762bb28c8d789c2545aaed64ea33"},
        {QStringLiteral("xl/charts/chart11.xml"),
         "801df64e2c986d417b0c34be0e6b5ae3758711878d627ae9e1b2266ec908ddd6"},
        {QStringLiteral("xl/charts/chart12.xml"),
         "e6110a5e2b4b9e13ffc3cbe580e07ae21a6aad670e4790b521c8d48c0554c027"},
        {QStringLiteral("xl/charts/chart2.xml"),
         "e48b5175fa430e74ba29d4b0f00eb25cb3aadc70c8b4b1c54575fc654bf0ab74"},
        {QStringLiteral("xl/charts/chart3.xml"),
         "cbf7ca1a2fa0fc4885155d51dfcd706c59ff6e43262b521545319e1750d646f9"},
        {QStringLiteral("xl/charts/chart4.xml"),
         "f55e9d6ce5b08579ad0d31186a1dcc7c3ff59a2204f17dbc3643ee65da1b5ca5"},
        {QStringLiteral("xl/charts/chart5.xml"),
         "efcb5a9b791a037d3b19bd61b1c9cc4ede2aaa1a01c349341f013797b73c91fa"},
        {QStringLiteral("xl/charts/chart6.xml"),
         "ac0c9fe2f28d04c5cfc32d9941a28df563ea99681caebeb76c321f664ef17c3c"},
        {QStringLiteral("xl/charts/chart7.xml"),
         "0f8a0aea5ca16788ac21a5c46c631feab41ff855c82255896d516c7eaf023808"},
        {QStringLiteral("xl/charts/chart8.xml"),
         "687245681a6f525e25e924202bd007f068b23deeb51726d686c79a0e1b9353a9"},
        {QStringLiteral("xl/charts/chart9.xml"),
         "d54ef8fdc671635524723e855714eaa5edfbd0c919c77e9c6eb204029f2881a9"},
        {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
         "8e172ee3336b8ccb4d300cd817bf9d36b59cca9a1286580f93e85e61c23d62d9"},
        {QStringLiteral("xl/drawings/drawing1.xml"),
         "9cb3f8f89aad4ddf3aa6099bc054b07ea84305c30e6708d0a85dfd9adb09ecc9"},
        {QStringLiteral("xl/sharedStrings.xml"),
         "64dc84917f50e042dce65f19f7e45c401d8dc35419955bf508e40463237fc489"},
        {QStringLiteral("xl/styles.xml"),
         "a9476c38021145fa1b4754e3dea25ceae876de3aa6ea07d2262bed5a4a166e52"},
        {QStringLiteral("xl/theme/theme1.xml"),
         "2ae67d22f62446056cd1529a3c2dbacd366f0983bb6b2ee3960b6ceb5070c5ee"},
        {QStringLiteral("xl/workbook.xml"),
         "73c34a6ce817ee8163cbc271b14bb1932e8844960446a139bfe8c70a43a3d3ab"},
        {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
         "959a2cb8f146e52e35ae2867b15312494897ae807bcc2d6939be16a41d94da42"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "41a19867db91a134da16bdd50582ad3696816eab5579ba313f75033313417d1c"},
        {QStringLiteral("xl/worksheets/sheet2.xml"),
         "73207b1ad3f3edec5c769e8b9abe6d470def57bd569348a2f5a1d850c9740c10"},
    };
    const QString output = RunDefinition(1);
    ASSERT_FALSE(output.isEmpty());
    std::map<QString, QByteArray> actual;
    // The Project Summary names the sample workbook by its path, which depends on where the
    // build tree is: it is hashed as if the tree were at one fixed place.
    const QByteArray shareDir = QByteArrayLiteral(KRV_SHARE_DIR);
    for (auto [name, bytes] : testsupport::ReadPackage(output)) {
        bytes.replace(shareDir, QByteArrayLiteral("/share"));
        actual[name] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    QString listing;
    for (const auto& [name, hash] : actual) {
        listing += QStringLiteral("        {QStringLiteral(\"%1\"), \"%2\"},\n")
                       .arg(name, QString::fromLatin1(hash));
    }
    EXPECT_EQ(actual, expected) << listing.toStdString();
}

// A template whose own formulas read the Chart Data block, on a sheet of notes and on the
// Project Summary: LibreOffice, which does not recalculate an .xlsx workbook it opens, shows them
// computed from the days the run wrote, as the output stores no result for them; a formula that
// reads nothing the run writes keeps its result.
TEST_F(SampleRun, TheTemplatesOwnFormulasShowWhatTheRunWrote) {
    const QString templatePath = SDs->getItems(1)->SCF->getTF_DrivePathFilenameExtnXL();
    std::map<QString, QByteArray> parts = testsupport::ReadPackage(templatePath);
    ASSERT_FALSE(parts.empty()) << templatePath.toStdString();
    const auto insertBefore = [&parts](const QString& part, const char* end,
                                       const QByteArray& xml) {
        QByteArray& text = parts[part];
        const qsizetype at = text.lastIndexOf(end);
        ASSERT_GE(at, 0) << part.toStdString() << " " << end;
        text.insert(at, xml);
    };
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    parts[QStringLiteral("xl/worksheets/notes.xml")] =
        "<worksheet xmlns=\"" + main +
        "\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Days</t></is></c>"
        "<c r=\"B1\"><f>COUNT('Chart Data'!A8:A9)</f><v>0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Sum</t></is></c>"
        "<c r=\"B2\"><f>SUM('Chart Data'!K8:K9)</f><v>0</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Kept</t></is></c>"
        "<c r=\"B3\"><f>6*7</f><v>42</v></c></row></sheetData></worksheet>";
    insertBefore(QStringLiteral("[Content_Types].xml"), "</Types>",
                 "<Override PartName=\"/xl/worksheets/notes.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    insertBefore(QStringLiteral("xl/_rels/workbook.xml.rels"), "</Relationships>",
                 "<Relationship Id=\"rIdNotes\" Type=\"http://schemas.openxmlformats.org/"
                 "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/notes.xml\"/>");
    insertBefore(QStringLiteral("xl/workbook.xml"), "</sheets>",
                 "<sheet name=\"Notes\" sheetId=\"9\" r:id=\"rIdNotes\"/>");
    insertBefore(QStringLiteral("xl/worksheets/sheet1.xml"), "</sheetData>",
                 "<row r=\"40\"><c r=\"A40\" t=\"str\"><f>\"Days in Chart Data \"&amp;B40</f>"
                 "<v>Days in Chart Data 0</v></c>"
                 "<c r=\"B40\"><f>COUNTA('Chart Data'!A8:A9)</f><v>0</v></c></row>");
    const QString withNotes = path(QStringLiteral("notes.xlsx"));
    ASSERT_TRUE(testsupport::WritePackage(withNotes, parts));
    SDs->getItems(1)->SCF->setTF_DrivePathFilenameExtnXL(withNotes);

    const QString output = RunDefinition(1);
    ASSERT_FALSE(output.isEmpty());
    const int days = process.getResults().ProjectDays;
    double sum = 0;
    {
        workbook::Application excel;
        const workbook::Workbook book = excel.workbooks().open(output);
        const workbook::ValueArray k = book.worksheets()
                                           .item(QStringLiteral("Chart Data"))
                                           .range(QStringLiteral("K8:K%1").arg(7 + days))
                                           .value2Array();
        for (const workbook::CellValue& v : k.values) {
            sum += v.toNumber();
        }
        book.close();
    }
    ASSERT_GE(days, 2);
    ASSERT_GT(sum, 0);
    const QByteArray last = QByteArray::number(7 + days);

    // The stored results of the formulas that read the block are gone; the other one's stays.
    const QByteArray notes =
        testsupport::ReadPart(output, QStringLiteral("xl/worksheets/notes.xml"));
    EXPECT_TRUE(notes.contains("<c r=\"B1\"><f>COUNT('Chart Data'!A8:A" + last + ")</f></c>"))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains("<c r=\"B2\"><f>SUM('Chart Data'!K8:K" + last + ")</f></c>"));
    EXPECT_TRUE(notes.contains("<c r=\"B3\"><f>6*7</f><v>42</v></c>"));
    const QByteArray summary =
        testsupport::ReadPart(output, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(summary.contains("<c r=\"A40\"><f>\"Days in Chart Data \"&amp;B40</f></c>"));
    EXPECT_TRUE(summary.contains("<c r=\"B40\"><f>COUNTA('Chart Data'!A8:A" + last + ")</f></c>"));

    if (!testsupport::LibreOfficeInstalled()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    // Every sheet to a CSV file of its own, as shown.
    const testsupport::OfficeConversion run = testsupport::ConvertWithLibreOffice(
        output,
        QStringLiteral(
            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
        dir.path());
    ASSERT_TRUE(run.finished) << "LibreOffice timed out";
    const auto sheetCsv = [&](const QString& sheet) {
        QFile csv(dir.filePath(QFileInfo(output).completeBaseName() + QLatin1Char('-') + sheet +
                               QStringLiteral(".csv")));
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly)) << run.output.toStdString();
        return QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'));
    };
    const QStringList notesCsv = sheetCsv(QStringLiteral("Notes"));
    ASSERT_GE(notesCsv.size(), 3);
    EXPECT_EQ(notesCsv[0], QStringLiteral("Days,%1").arg(days));
    EXPECT_TRUE(notesCsv[1].startsWith(QStringLiteral("Sum,"))) << notesCsv[1].toStdString();
    EXPECT_NEAR(notesCsv[1].section(QLatin1Char(','), 1).toDouble(), sum, 0.005);
    EXPECT_EQ(notesCsv[2], QStringLiteral("Kept,42"));
    const QString daysLine = QStringLiteral("Days in Chart Data %1,%1").arg(days);
    const QStringList summaryCsv = sheetCsv(QStringLiteral("Project Summary"));
    EXPECT_TRUE(std::any_of(summaryCsv.begin(), summaryCsv.end(), [&](const QString& line) {
        return line.startsWith(daysLine);
    })) << daysLine.toStdString();
}

TEST_F(SampleRun, LibreOfficeConvertsTheOutputWorkbookToPdf) {
    if (!testsupport::LibreOfficeInstalled()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    const QString output = RunDefinition(1);
    ASSERT_FALSE(output.isEmpty());
    EXPECT_TRUE(testsupport::ConvertsToPdf(output));
}

} // namespace
} // namespace enginetest
