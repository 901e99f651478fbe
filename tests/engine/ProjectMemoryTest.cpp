// Real projects whose memory the size of their files does not decide (spans of a century, a year
// mistyped by one, a formatted cell at the foot of the task sheet, a run in a small control
// group) process through the built-in engine; what the machine cannot hold is refused at once,
// the need named in the user's words and no file blamed.
#include "RunFixture.h"
#include "support/ByteSizes.h"
#include "support/DeflatedRepeat.h"
#include "support/Package.h"

#include "engine/ProjectMemory.h"
#include "platform/AvailableMemory.h"
#include "platform/Format.h"
#include "workbook/Application.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace enginetest {
namespace {

using testsupport::kMiB;

using Available = std::function<std::optional<uint64_t>()>;

// A control group of `limitMiB` of which `usedMiB` are in use, laid out under `root` as the
// kernel shows it (cgroup v2, the machine itself far roomier): what it leaves the run.
Available ControlGroup(const QString& root, int limitMiB, int usedMiB) {
    const QString group = QStringLiteral("/sys/fs/cgroup/app.slice/run.scope/");
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("/proc/meminfo"), "MemTotal: 33554432 kB\nMemAvailable: 16777216 kB\n"},
        {QStringLiteral("/proc/self/cgroup"), "0::/app.slice/run.scope\n"},
        {QStringLiteral("/proc/self/mountinfo"),
         "30 22 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n"},
        {group + QStringLiteral("memory.max"), QByteArray::number(quint64(limitMiB) * kMiB)},
        {group + QStringLiteral("memory.current"), QByteArray::number(quint64(usedMiB) * kMiB)},
    };
    for (const auto& [path, content] : files) {
        QDir().mkpath(QFileInfo(root + path).path());
        QFile file(root + path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
    }
    return [root] { return platform::memoryRoomUnder(root, {}).least(); };
}

Available Machine(int availableMiB) {
    return [availableMiB] { return std::optional<uint64_t>(uint64_t(availableMiB) * kMiB); };
}

class ProjectMemory : public SampleProjectRun {
protected:
    TovSCF& scf() { return *SDs->getItems(1)->SCF; }

    // The sample's data source with `edit` made to its task sheet, saved beside the test and
    // made the first definition's.
    void EditDataSource(const std::function<void(const workbook::Worksheet&)>& edit) {
        const QString edited = path(QStringLiteral("tasks.xlsx"));
        workbook::Application excel;
        const workbook::Workbook book =
            excel.workbooks().open(scf().getDSF_DrivePathFilenameExtnXL());
        edit(book.worksheets().item(scf().getDSF_TaskWS()));
        book.saveAs(edited);
        book.close();
        scf().setDSF_DrivePathFilenameExtnXL(edited);
    }

    // The finish of the sample's last task typed `years` later.
    void TypeLastFinishLater(int years) {
        EditDataSource([years](const workbook::Worksheet& sheet) {
            const workbook::Range finish = sheet.range(QStringLiteral("J310"));
            const QDate zero(1899, 12, 30);
            const QDate typed = zero.addDays(qint64(finish.value2().toNumber())).addYears(years);
            finish.setValue(workbook::CellValue::number(double(zero.daysTo(typed))));
        });
    }

    // The template with its first chart's first series copied until it has `series`.
    void UseTemplateWithSeries(int series) {
        std::map<std::string, std::string> parts;
        for (const auto& [name, bytes] :
             testsupport::ReadPackage(scf().getTF_DrivePathFilenameExtnXL())) {
            parts[name.toStdString()] = bytes.toStdString();
        }
        std::string& chart = parts["xl/charts/chart1.xml"];
        const size_t first = chart.find("<c:ser>");
        const std::string one = chart.substr(first, chart.find("</c:ser>") + 8 - first);
        int held = 0;
        for (size_t at = chart.find("<c:ser>"); at != std::string::npos;
             at = chart.find("<c:ser>", at + 1)) {
            ++held;
        }
        for (; held < series; ++held) {
            chart.insert(first, one);
        }
        const QString edited = path(QStringLiteral("charts.xlsx"));
        ASSERT_TRUE(
            testsupport::writeRepeatedPackage(QFile::encodeName(edited).toStdString(), parts, {}));
        scf().setTF_DrivePathFilenameExtnXL(edited);
    }

    // Runs the first definition with its output in the test's folder; its message when it fails.
    std::optional<QString> Run(const Available& available) {
        scf().setOF_DrivePathFilenameExtnXL(path(QStringLiteral("output.xlsx")));
        process.setAvailableMemory(available);
        dialogue.shown.clear();
        if (process.Run(1)) {
            return std::nullopt;
        }
        return dialogue.shown.empty() ? QString() : dialogue.shown.back().lines.join(u'\n');
    }
};

// What the version before the memory was bounded processed on this machine processes: the span
// of a finish typed a century late, the million task rows a formatted cell at the foot of the
// sheet makes, and that century in a control group of 1 GiB of which 200 MiB are in use, where
// a fixed 512 MiB kept for the rest of the program refused it.
TEST_F(ProjectMemory, RealProjectsProcess) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<Available()> available; // what the machine has when not given
        int taskRows;
    };
    const Case cases[] = {
        {"a finish typed a century late", [this] { TypeLastFinishLater(100); }, {}, 309},
        {"a formatted cell at the foot of the task sheet",
         [this] {
             EditDataSource([](const workbook::Worksheet& sheet) {
                 sheet.range(QStringLiteral("A1048576")).interior().setColor(0x00C0C0C0);
             });
         },
         {},
         1'048'575},
        {"a century in a small control group", [this] { TypeLastFinishLater(100); },
         [this] { return ControlGroup(path(QStringLiteral("root")), 1024, 200); }, 309},
    };
    EXPECT_EQ(ControlGroup(path(QStringLiteral("root")), 1024, 200)(), 824 * kMiB);
    const QString sampleData = scf().getDSF_DrivePathFilenameExtnXL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scf().setDSF_DrivePathFilenameExtnXL(sampleData);
        c.edit();
        const std::optional<QString> failure = Run(c.available ? c.available() : Available());
        EXPECT_EQ(failure, std::nullopt) << failure.value_or(QString()).toStdString();
        EXPECT_EQ(process.getResults().TaskRowCount, c.taskRows);
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("output.xlsx"))));
        QFile::remove(path(QStringLiteral("output.xlsx")));
    }
}

// What the machine cannot hold is refused before it is taken, in the user's words: the span and
// its dates with what to check; a chart spreadsheet programs could not open, named; never a file
// called damaged for what the project decides.
TEST_F(ProjectMemory, WhatTheMachineCannotHoldIsRefusedAtOnceInTheUsersWords) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        int availableMiB;
        QStringList words;
    };
    const QString dataSource = UIT(txt::DataSourceFile_747);
    const Case cases[] = {
        {"a task of a million days",
         [this] {
             EditDataSource([](const workbook::Worksheet& sheet) {
                 const workbook::Range finish = sheet.range(QStringLiteral("J2"));
                 finish.setValue(workbook::CellValue::number(
                     sheet.range(QStringLiteral("I2")).value2().toNumber() + 1'000'000));
             });
         },
         600,
         {QStringLiteral("The project spans "), QStringLiteral(" days: their daily series"),
          QStringLiteral("are available"), UIT(txt::StartDate) + QStringLiteral(": "),
          UIT(txt::FinishDate) + QStringLiteral(": "),
          platform::Format(UIT(txt::PleaseCheckTaskDates), {dataSource})}},
        {"a chart of 300 series",
         [this] { UseTemplateWithSeries(300); },
         4096,
         {QStringLiteral("The chart xl/charts/chart1.xml of charts.xlsx has 300 series, more than "
                         "the 255 a chart may have: spreadsheet programs could not open the "
                         "workbook.")}},
    };
    const QString sampleData = scf().getDSF_DrivePathFilenameExtnXL();
    const QString sampleTemplate = scf().getTF_DrivePathFilenameExtnXL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scf().setDSF_DrivePathFilenameExtnXL(sampleData);
        scf().setTF_DrivePathFilenameExtnXL(sampleTemplate);
        c.edit();
        const std::optional<QString> failure = Run(Machine(c.availableMiB));
        ASSERT_NE(failure, std::nullopt);
        for (const QString& word : c.words) {
            EXPECT_TRUE(failure->contains(word)) << word.toStdString() << "\n"
                                                 << failure->toStdString();
        }
        for (const char* blame : {"damaged", "file of its size", "bad_alloc"}) {
            EXPECT_FALSE(failure->contains(QLatin1String(blame))) << failure->toStdString();
        }
        EXPECT_EQ(process.getResults().Series.days(), 0);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("output.xlsx"))));
    }
}

// The rows a sheet's extent makes tasks of are refused, when the machine cannot hold them, with
// the rows, the sheet and the file named, and what to check.
TEST_F(ProjectMemory, TaskRowsBeyondTheMachineAreRefusedNamingTheRows) {
    engine::RunOptions options;
    options.TaskWSDesc = UIT(txt::TaskWorksheet_750);
    options.TaskWSName = QStringLiteral("Task_Table1");
    options.DSFDesc = UIT(txt::DataSourceFile_747);
    options.DSFPath = QStringLiteral("/plans/tasks.xlsx");
    engine::RunResults results;
    results.Memory = platform::MemoryLedger::create(
        std::make_shared<platform::MemoryAllowance>(64 * kMiB), QStringLiteral("The tasks"), 0);
    platform::MemoryUse* rows = engine::TaskRowsMemory(options, results, 2, 1'048'576);
    ASSERT_EQ(rows, results.RowsMemory);
    try {
        rows->require(200 * kMiB);
        ADD_FAILURE() << "not refused";
    } catch (const platform::MemoryRefused& e) {
        const QString message = e.message();
        for (const QString& word :
             {QStringLiteral("The Task Worksheet holds 1048575 task rows, rows 2 to 1048576: "
                             "they would take 200 MiB or more, where 64 MiB are available."),
              QStringLiteral("Task Worksheet: Task_Table1"),
              QStringLiteral("Data Source File: /plans/tasks.xlsx"),
              QStringLiteral("a cell formatted below the tasks")}) {
            EXPECT_TRUE(message.contains(word)) << message.toStdString();
        }
    }
}

} // namespace
} // namespace enginetest
