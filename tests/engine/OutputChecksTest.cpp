/*
 * Tests the checks a run makes on its output file before any work: the count of progress steps, a
 * missing output folder, a read-only file, an output that is no regular file, a file open
 * elsewhere or marked by a lock file, the overwrite question, and an output naming an input
 * workbook. The RunFixture state is shared by all tests: dialogue holds the scripted answers and
 * check boxes and records each message shown, keys() lists the messages' keys in order, and
 * progress.shows counts progress windows. Tests of a single check call LoadRunSettings(1) first,
 * while tests of Run(1) do not.
 */
#include "RunFixture.h"

#include "platform/FileAccess.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "support/NonRegularFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace enginetest {
namespace {

using platform::Format;

class OutputChecks : public RunFixture {
protected:
    // Writes one byte so the file exists and is not empty; a failed open stops only this helper,
    // so the calling test goes on and fails later.
    void touch(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The preferences as the next start of the program reads them.
    static TovUP Stored() {
        // A fresh TovUP loaded from storage, so a check against it proves a setting was saved and
        // not only changed in UP.
        TovUP stored;
        stored.Load();
        return stored;
    }
    // Ownership of the new ScriptedFileAccess moves to the platform, so the returned reference is
    // usable only while the platform keeps that object.
    ScriptedFileAccess& scriptFiles() {
        auto owned = std::make_unique<ScriptedFileAccess>();
        ScriptedFileAccess& access = *owned;
        platform::setFileAccess(std::move(owned));
        return access;
    }
    // A run to output ends with the refusal to overwrite it, for reason, before any question
    // (no "already exists ... overwrite?") and before the progress shows; output stays a file of
    // the given type.
    void ExpectOutputRefused(const QString& output, const QString& reason, mode_t type) {
        // Cleared so that back() is this output's message and not the previous case's.
        dialogue.shown.clear();
        sd().SCF->setOF_DrivePathFilenameExtnXL(output);
        EXPECT_FALSE(process.Run(1)) << output.toStdString();
        ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")}) << output.toStdString();
        // Only UP002 with these lines shows the refusal came first: neither the overwrite question
        // nor the progress window appeared.
        const QStringList expected =
            Heading() +
            QStringList{Format(UIT(txt::Details_1423), {Format(UIT(txt::FollowingAlreadyExists),
                                                               {UIT(txt::OutputFile_757)})}),
                        QString(),
                        output,
                        QString(),
                        reason,
                        QString(),
                        Format(UIT(txt::UnableToOverwriteExisting), {UIT(txt::OutputFile_757)})};
        EXPECT_EQ(dialogue.shown.back().lines, expected);
        // The output's type is unchanged, so the run neither replaced nor removed it; for a link
        // it is the link's own type.
        EXPECT_EQ(testsupport::typeOf(output), type) << output.toStdString();
        EXPECT_EQ(progress.shows, 0);
    }
};

using ProgressSteps = OutputChecks;

TEST_F(ProgressSteps, CountFollowsTheDataSetsQuantitiesAndFilter) {
    // One row per setup: whether the filter is on, the five data-set flags passed to Configure,
    // then the expected step count and step line format.
    struct Case {
        bool filter, bl, act, tgt, mh, cost;
        int steps;
        const char* stepLine;
    };
    // The count does not follow the number of flags set: the second and fifth rows set different
    // flags and both give 40.
    const Case cases[] = {
        {true, true, true, true, true, true, 85, " [%.2d] %s "},
        {false, true, false, false, true, false, 40, " [%.2d] %s "},
        {true, true, false, true, true, false, 54, " [%.2d] %s "},
        {false, false, true, false, true, true, 42, " [%.2d] %s "},
        {false, false, false, true, false, true, 40, " [%.2d] %s "},
        {false, true, true, true, false, false, 41, " [%.2d] %s "},
    };
    for (const Case& c : cases) {
        // The data sets and filter are set before LoadRunSettings(1), and SetLineFormats comes
        // after it, so the count is taken from the loaded settings.
        Configure(c.bl, c.act, c.tgt, c.mh, c.cost);
        sd().DSF->setEnabled(c.filter ? 1 : 0);
        process.LoadRunSettings(1);
        process.SetLineFormats(5);
        EXPECT_EQ(process.CountProgressSteps(), c.steps)
            << c.filter << c.bl << c.act << c.tgt << c.mh << c.cost;
        EXPECT_EQ(process.getStepLineFormat(), QString::fromLatin1(c.stepLine)) << c.steps;
    }
}

TEST_F(OutputChecks, MissingFolderCreatedOnYesAndTheTickedBoxStopsLaterQuestions) {
    sd().SCF->setOF_DrivePathFilenameExtnXL(path(QStringLiteral("out/deep/result.xlsx")));
    process.LoadRunSettings(1);
    // Yes with the box ticked: the folder is created and the create-folder prompt is switched off.
    dialogue.answers = {mrYes};
    dialogue.checks = {true};
    EXPECT_TRUE(process.CheckOutputFolder());
    EXPECT_TRUE(QDir(path(QStringLiteral("out/deep"))).exists());
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP012")});
    const auto& shown = dialogue.shown.front();
    EXPECT_EQ(shown.kind, sdkQuestion);
    EXPECT_EQ(shown.checkBoxCaption, UIT(txt::CreateOutputFileFolderWithout));
    EXPECT_EQ(shown.lines,
              (QStringList{Format(UIT(txt::FollowingDoesNotExist), {UIT(txt::OutputFileFolder)}),
                           QString(), path(QStringLiteral("out/deep/")), QString(),
                           Format(UIT(txt::MustBeCreatedInOrder),
                                  {UIT(txt::OutputFileFolder), UIT(txt::OutputFile_757)}),
                           QString(),
                           Format(UIT(txt::DoYouWishToCreate), {UIT(txt::OutputFileFolder)})}));
    // The box clears the setting both in memory and in storage.
    EXPECT_FALSE(UP->getPromptOnCreateOFFolder());
    EXPECT_FALSE(Stored().getPromptOnCreateOFFolder());

    // The next missing folder is created without a question.
    sd().SCF->setOF_DrivePathFilenameExtnXL(path(QStringLiteral("other/result.xlsx")));
    // Settings are reloaded for the new output; the single shown message afterwards proves no
    // second question.
    process.LoadRunSettings(1);
    EXPECT_TRUE(process.CheckOutputFolder());
    EXPECT_TRUE(QDir(path(QStringLiteral("other"))).exists());
    EXPECT_EQ(dialogue.shown.size(), 1u);
}

TEST_F(OutputChecks, MissingFolderDeclinedEndsTheRunBeforeTheProgressWindow) {
    sd().SCF->setOF_DrivePathFilenameExtnXL(path(QStringLiteral("out/result.xlsx")));
    // No with the box ticked: the run ends, and the box's choice is still stored.
    dialogue.answers = {mrNo};
    dialogue.checks = {true};
    EXPECT_FALSE(process.Run(1));
    EXPECT_FALSE(QDir(path(QStringLiteral("out"))).exists());
    // The folder question comes first (UP012), then the run's failure message (UP002).
    ASSERT_EQ(keys(), (QStringList{QStringLiteral("UP012"), QStringLiteral("UP002")}));
    // The check box is stored even though the answer was No.
    EXPECT_FALSE(Stored().getPromptOnCreateOFFolder());
    const QStringList expected =
        Heading() +
        QStringList{Format(UIT(txt::Details_1423),
                           {Format(UIT(txt::FollowingDoesNotExist), {UIT(txt::OutputFileFolder)})}),
                    QString(), path(QStringLiteral("out/")), QString(),
                    Format(UIT(txt::MustBeCreatedInOrder),
                           {UIT(txt::OutputFileFolder), UIT(txt::OutputFile_757)})};
    EXPECT_EQ(dialogue.shown.back().lines, expected);
    EXPECT_EQ(progress.shows, 0);
    // No CreateApplication call on the fake program: the run stopped before starting the
    // application.
    EXPECT_FALSE(fake::program().calls.contains(QStringLiteral("CreateApplication")));
}

TEST_F(OutputChecks, ReadOnlyOutputFileEndsTheRunBeforeAnyQuestion) {
    touch(path(QStringLiteral("result.xlsx")));
    // With the file scripted read-only, the only message is the failure one, so no question came
    // first.
    scriptFiles().readOnly = true;
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    EXPECT_TRUE(dialogue.shown.back().lines.contains(
        Format(UIT(txt::Details_1423),
               {Format(UIT(txt::FollowingExistsAndIsRead), {UIT(txt::OutputFile_757)})})));
    EXPECT_TRUE(dialogue.shown.back().lines.contains(
        Format(UIT(txt::UnableToOverwriteExisting), {UIT(txt::OutputFile_757)})));
}

TEST_F(OutputChecks, AnOutputThatIsNoRegularFileIsRefusedBeforeAnyQuestionAndLeft) {
    const QString fifo = path(QStringLiteral("pipe.xlsx"));
    // makeFifo gives an empty text on success, else the reason it failed.
    ASSERT_EQ(testsupport::makeFifo(fifo), "");
    const QString toFifo = path(QStringLiteral("link.xls"));
    // A link to the FIFO; its reason names the canonical path of the FIFO, not the link.
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString folder = path(QStringLiteral("folder.xlsx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString output;
        QString reason;
        mode_t type;
    } cases[] = {
        {fifo, QStringLiteral("It is a FIFO (named pipe), not a regular file."), S_IFIFO},
        {toFifo,
         QStringLiteral("It leads to %1, which is a FIFO (named pipe), not a regular file.")
             .arg(QFileInfo(fifo).canonicalFilePath()),
         S_IFLNK},
        {folder, QStringLiteral("It is a folder, not a regular file."), S_IFDIR},
    };
    for (const auto& c : cases) {
        ExpectOutputRefused(c.output, c.reason, c.type);
    }
}

TEST_F(OutputChecks, AnOutputThatIsADeviceIsRefusedBeforeAnyQuestionAndLeft) {
    const QString device = path(QStringLiteral("null.xlsx"));
    // An empty text means the device was made; anything else is why it could not be, and the test
    // is skipped with it.
    const std::string noDevice = testsupport::makeCharacterDevice(device);
    if (!noDevice.empty()) {
        GTEST_SKIP() << noDevice;
    }
    ExpectOutputRefused(device, QStringLiteral("It is a character device, not a regular file."),
                        S_IFCHR);
}

TEST_F(OutputChecks, OpenOutputFileAsksAgainAfterEveryYes) {
    touch(path(QStringLiteral("result.xlsx")));
    ScriptedFileAccess& files = scriptFiles();
    // Scripted so the output first reads as in use, and each Yes leads to another in-use test.
    files.inUseTests = 2;
    process.LoadRunSettings(1);
    dialogue.answers = {mrYes, mrYes};
    // Two in-use answers, each followed by Yes, then a third test: three tests, two questions, and
    // the result false.
    EXPECT_FALSE(process.OutputFileOpen());
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("UP013"), QStringLiteral("UP013")}));
    EXPECT_EQ(files.inUseCalls, 3);
    EXPECT_TRUE(dialogue.shown.front().checkBoxCaption.isEmpty());
    EXPECT_EQ(dialogue.shown.front().lines.at(6), UIT(txt::DoYouWishToContinue_1434));

    files.inUseCalls = 0;
    // With Yes then No, the check ends after two tests and returns true.
    dialogue.answers = {mrYes, mrNo};
    EXPECT_TRUE(process.OutputFileOpen());
    EXPECT_EQ(files.inUseCalls, 2);
}

// This machine as "desk-7" with the user "ann"; whether a LibreOffice program of hers runs is
// scripted.
class MachineFileAccess : public platform::FileAccess {
public:
    // Scripts whether the user has the office program running on this machine.
    bool officeRunning = false;

protected:
    QString hostName() override { return QStringLiteral("desk-7"); }
    QString userName() override { return QStringLiteral("ann"); }
    platform::FileAnswer officeProgramRunning() override {
        return officeRunning ? platform::FileAnswer::yes() : platform::FileAnswer::no();
    }
};

TEST_F(OutputChecks, ALockFileLeftBehindIsPassedAndALiveOneIsNamed) {
    const QString output = path(QStringLiteral("result.xlsx"));
    touch(output);
    const QString lock = path(QStringLiteral(".~lock.result.xlsx#"));
    QFile marker(lock);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    // The lock's user and host fields match the names the overrides return, so the lock reads as
    // made by this user on this machine.
    marker.write(",ann,desk-7,20.05.2026 16:40,file:///home/ann/.config/libreoffice/4;");
    marker.close();
    auto owned = std::make_unique<MachineFileAccess>();
    MachineFileAccess& files = *owned;
    platform::setFileAccess(std::move(owned));
    process.LoadRunSettings(1);

    // No LibreOffice of this user runs here: nobody can be editing the file through the lock.
    EXPECT_FALSE(process.OutputFileOpen());
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_TRUE(QFile::exists(lock));

    files.officeRunning = true;
    dialogue.answers = {mrNo};
    // With the program running, the question names the output and the lock file, and No makes the
    // check return true.
    EXPECT_TRUE(process.OutputFileOpen());
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP013")});
    const QString desc = UIT(txt::OutputFile_757);
    EXPECT_EQ(dialogue.shown.back().lines,
              (QStringList{Format(UIT(txt::FollowingAlreadyExistsAndIsOpen), {desc}), QString(),
                           output, QString(), Format(UIT(txt::IsMarkedAsOpen), {desc}), QString(),
                           lock, QString(), Format(UIT(txt::IfNoProgramHasOpen), {desc}), QString(),
                           Format(UIT(txt::PleaseCloseBeforeContinuing), {desc}), QString(),
                           UIT(txt::DoYouWishToContinue_1434)}));
}

TEST_F(OutputChecks, ALockFileThatCannotBeExaminedIsNamedWhenTheRunEnds) {
    const QString output = path(QStringLiteral("result.xlsx"));
    touch(output);
    const QString lock = path(QStringLiteral(".~lock.result.xlsx#"));
    // A link loop: the lock file's kind cannot be told.
    ASSERT_TRUE(QFile::link(lock, lock));
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    const QString details = QStringLiteral("The lock file %1 cannot be examined: %2.")
                                .arg(lock, qt_error_string(ELOOP));
    const QStringList expected =
        Heading() +
        QStringList{Format(UIT(txt::UnableToVerifyIfFollowingIsInUse), {UIT(txt::OutputFile_757)}),
                    QString(), output, QString(), Format(UIT(txt::Details_1423), {details})};
    EXPECT_EQ(dialogue.shown.back().lines, expected);
    EXPECT_EQ(progress.shows, 0);
    // The lock link is left in place after the failed run.
    EXPECT_TRUE(QFileInfo(lock).isSymLink()); // left as it is
}

TEST_F(OutputChecks, OverwriteDeclinedClearsTheConfirmationAndStoresTheBox) {
    touch(path(QStringLiteral("result.xlsx")));
    process.LoadRunSettings(1);
    // No with the box unticked: the confirmation is cleared and the stored prompt stays on.
    dialogue.answers = {mrNo};
    dialogue.checks = {false};
    EXPECT_FALSE(process.ConfirmOverwrite());
    EXPECT_FALSE(process.getOverwriteConfirmed());
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP014")});
    EXPECT_EQ(dialogue.shown.front().checkBoxCaption,
              UIT(txt::OverwriteOutputFileWithoutPrompting));
    EXPECT_TRUE(Stored().getPromptOnOverwriteOF());

    // Yes with the box ticked: no question the next time.
    dialogue.answers = {mrYes};
    dialogue.checks = {true};
    // Yes with the box ticked stores no prompting; the next call asks nothing, so two messages
    // were shown in all.
    EXPECT_TRUE(process.ConfirmOverwrite());
    EXPECT_FALSE(Stored().getPromptOnOverwriteOF());
    EXPECT_TRUE(process.ConfirmOverwrite());
    EXPECT_EQ(dialogue.shown.size(), 2u);
}

TEST_F(OutputChecks, OverwriteDeclinedInARunEndsItWithTheExistingFileMessage) {
    touch(path(QStringLiteral("result.xlsx")));
    // A declined overwrite in a run gives the question, then the failure message naming the
    // existing file.
    dialogue.answers = {mrNo};
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), (QStringList{QStringLiteral("UP014"), QStringLiteral("UP002")}));
    EXPECT_EQ(dialogue.shown.back().lines,
              (Heading() +
               QStringList{Format(UIT(txt::Details_1423), {Format(UIT(txt::FollowingAlreadyExists),
                                                                  {UIT(txt::OutputFile_757)})}),
                           QString(), path(QStringLiteral("result.xlsx"))}));
    EXPECT_EQ(progress.shows, 0);
}

TEST_F(OutputChecks, OutputFileNamingAnInputWorkbookIsRefusedBeforeAnyWork) {
    // The same workbooks spelled plainly, through "sub/..", and with "//./", so the comparison is
    // on the resolved path and not the raw text.
    const QString inputs[] = {
        path(QStringLiteral("plan.xlsx")),
        dir.path() + QStringLiteral("/sub/../template.xlsx"),
        dir.path() + QStringLiteral("//./plan.xlsx"),
    };
    for (const QString& output : inputs) {
        dialogue.shown.clear();
        sd().SCF->setOF_DrivePathFilenameExtnXL(output);
        EXPECT_FALSE(process.Run(1)) << output.toStdString();
        ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")}) << output.toStdString();
        const QStringList& lines = dialogue.shown.back().lines;
        ASSERT_GT(lines.size(), 4) << output.toStdString();
        // The details name the template for the template path, else the data source.
        const QString other = output.contains(QStringLiteral("template"))
                                  ? UIT(txt::TemplateFile_752)
                                  : UIT(txt::DataSourceFile_747);
        EXPECT_EQ(lines.at(4),
                  Format(UIT(txt::Details_1423),
                         {Format(UIT(txt::IsSame), {UIT(txt::OutputFile_757), other})}))
            << output.toStdString();
        EXPECT_EQ(progress.shows, 0);
        EXPECT_FALSE(fake::program().calls.contains(QStringLiteral("CreateApplication")));
    }
}

} // namespace
} // namespace enginetest
