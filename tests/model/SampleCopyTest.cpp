#include "OpenSampleFixture.h"

#include "model/SamplePaths.h"
#include "platform/ScopeGuard.h"

#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

using namespace sampletest;

// An installed sample folder as the installation lays it out: read-only data file and workbook,
// the data file naming the workbook beside it and the installed template.
class SampleCopyTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(installed()));
        TIniDocument ini;
        ini.WriteString(kFiles, kSourceKey, installed(QStringLiteral("Sample.xlsx")));
        ini.WriteString(kFiles, kTemplateKey, QStringLiteral("/opt/krv/Templates/T.xlsx"));
        ini.WriteString(kFiles, kOutputKey, installed(QStringLiteral("Sample_Output.xlsx")));
        writeFile(installed(QStringLiteral("Sample.krvc")), ini.ToBytes());
        writeFile(installed(QStringLiteral("Sample.xlsx")), "workbook");
        for (const QString& name : {QStringLiteral("Sample.krvc"), QStringLiteral("Sample.xlsx")}) {
            QFile::setPermissions(installed(name), QFileDevice::ReadOwner | QFileDevice::ReadOther);
        }
        // The user's documents folder of this test.
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        QDir().mkpath(root.filePath(QStringLiteral("home/Documents")));
    }

    QString installed(const QString& name = {}) const {
        return root.filePath(QStringLiteral("share/Samples/") + name);
    }

    QTemporaryDir root;
};

TEST_F(SampleCopyTest, FirstUseCopiesTheSampleIntoTheDocumentsFolderWithItsPathsMoved) {
    const QString copy = PrepareUserSample(installed(QStringLiteral("Sample.krvc")));
    const QDir folder(UserSampleFolder());
    EXPECT_TRUE(folder.path().startsWith(root.path()));
    EXPECT_EQ(copy, folder.filePath(QStringLiteral("Sample.krvc")));

    TIniDocument ini(copy);
    EXPECT_EQ(ini.ReadString(kFiles, kSourceKey, {}),
              folder.filePath(QStringLiteral("Sample.xlsx")));
    EXPECT_EQ(ini.ReadString(kFiles, kOutputKey, {}),
              folder.filePath(QStringLiteral("Sample_Output.xlsx")));
    EXPECT_EQ(ini.ReadString(kFiles, kTemplateKey, {}),
              QStringLiteral("/opt/krv/Templates/T.xlsx"));
    const QFileInfo workbook(folder.filePath(QStringLiteral("Sample.xlsx")));
    EXPECT_TRUE(workbook.isFile());
    EXPECT_TRUE(workbook.isWritable());
    EXPECT_TRUE(QFileInfo(copy).isWritable());
}

TEST_F(SampleCopyTest, LaterUsesOpenTheUsersCopyAsTheyLeftIt) {
    const QString copy = PrepareUserSample(installed(QStringLiteral("Sample.krvc")));
    TIniDocument edited(copy);
    edited.WriteString(kFiles, kOutputKey, QStringLiteral("/home/me/Mine.xlsx"));
    writeFile(copy, edited.ToBytes());

    EXPECT_EQ(PrepareUserSample(installed(QStringLiteral("Sample.krvc"))), copy);
    EXPECT_EQ(TIniDocument(copy).ReadString(kFiles, kOutputKey, {}),
              QStringLiteral("/home/me/Mine.xlsx"));
}

TEST_F(SampleCopyTest, AMissingSampleOrAFolderThatCannotBeMadeLeavesTheInstalledPath) {
    const QString missing = installed(QStringLiteral("Missing.krvc"));
    EXPECT_EQ(PrepareUserSample(missing), missing);
    EXPECT_FALSE(
        QFileInfo::exists(QDir(UserSampleFolder()).filePath(QStringLiteral("Missing.krvc"))));

    // The documents folder is a file: no copy can be made there.
    QDir(root.filePath(QStringLiteral("home/Documents"))).removeRecursively();
    writeFile(root.filePath(QStringLiteral("home/Documents")), "not a folder");
    const QString sample = installed(QStringLiteral("Sample.krvc"));
    EXPECT_EQ(PrepareUserSample(sample), sample);
}

TEST_F(OpenSampleCommand, TheUsersCopyReadsItsOwnWorkbook) {
    ASSERT_TRUE(DF->OpenSample());
    const QDir copy(UserSampleFolder());
    EXPECT_EQ(QFileInfo(DF->getDPFE()).absolutePath(), copy.absolutePath());
    const TovSCF& files = *SDs->getItems(1)->SCF;
    EXPECT_EQ(files.getDSF_DrivePathFilenameExtnXL(), copy.filePath(QStringLiteral("Tasks.xlsx")));
    EXPECT_TRUE(QFileInfo(files.getDSF_DrivePathFilenameExtnXL()).isFile());
    EXPECT_FALSE(DF->getModified());
    // The copy names its own folder for the output; the open moves it to the default output
    // folder as it moves the installed sample's.
    EXPECT_EQ(TIniDocument(DF->getDPFE()).ReadString(kFiles, kOutputKey, {}), inCopy(kOutputName));
    EXPECT_EQ(files.getOF_DrivePathFilenameExtnXL(), defaultOutput());
    const QString templateFile = files.getTF_DrivePathFilenameExtnXL();
    const QString outputFile = files.getOF_DrivePathFilenameExtnXL();

    // Without a copy (the documents folder cannot hold one) the installed sample reads the
    // installed workbook; the template and the output file are the same either way.
    QDir(UserSampleFolder()).removeRecursively();
    QDir(Path(QStringLiteral("home/Documents"))).removeRecursively();
    writeFile(Path(QStringLiteral("home/Documents")), "not a folder");
    ASSERT_TRUE(DF->OpenSample());
    EXPECT_EQ(DF->getDPFE(), AD->getSampleDPFE());
    const TovSCF& installed = *SDs->getItems(1)->SCF;
    EXPECT_EQ(installed.getDSF_DrivePathFilenameExtnXL(),
              QFileInfo(AD->getSampleDPFE()).absolutePath() + QStringLiteral("/Tasks.xlsx"));
    EXPECT_EQ(installed.getTF_DrivePathFilenameExtnXL(), templateFile);
    EXPECT_EQ(installed.getOF_DrivePathFilenameExtnXL(), outputFile);
}

// The user pointed their copy at a workbook and an output folder of their own and saved it: the
// next Open Sample Data File reads and writes those, as saved, without marking the file changed.
TEST_F(OpenSampleCommand, TheUsersOwnPathsInTheCopyAreKept) {
    const QString copy = PrepareUserSample(AD->getSampleDPFE());
    ASSERT_EQ(QFileInfo(copy).absolutePath(), QDir(UserSampleFolder()).absolutePath());
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("home/Projects"))));
    const QString tasks = Path(QStringLiteral("home/Projects/tasks.xlsx"));
    // A template the user put into the copy's folder is theirs too: the copy holds none of the
    // sample's.
    const QString templateFile = QDir(UserSampleFolder()).filePath(QStringLiteral("mine.xlsx"));
    const QString output = Path(QStringLiteral("home/Projects/out.xlsx"));
    writeFile(tasks, "workbook");
    writeFile(templateFile, "template");
    TIniDocument edited(copy);
    edited.WriteString(kFiles, kSourceKey, tasks);
    edited.WriteString(kFiles, kTemplateKey, templateFile);
    edited.WriteString(kFiles, kOutputKey, output);
    writeFile(copy, edited.ToBytes());
    const QByteArray saved = ReadAll(copy);

    ASSERT_TRUE(DF->OpenSample());
    EXPECT_EQ(DF->getDPFE(), copy);
    const TovSCF& files = *SDs->getItems(1)->SCF;
    EXPECT_EQ(files.getDSF_DrivePathFilenameExtnXL(), tasks);
    EXPECT_EQ(files.getTF_DrivePathFilenameExtnXL(), templateFile);
    EXPECT_EQ(files.getOF_DrivePathFilenameExtnXL(), output);
    EXPECT_FALSE(DF->getModified());
    EXPECT_EQ(ReadAll(copy), saved);
}

// A path the user set stays exactly as saved whether or not it names anything on this machine
// now; the paths the sample set move as before. Each case edits one path of a fresh copy, as a
// copy made by this version and as one an earlier version made (no record of what it was made
// with).
TEST_F(OpenSampleCommand, EveryPathTheUserSetIsKeptWhetherOrNotItExists) {
    struct Case {
        const char* what;
        QString key;
        QString saved;
    };
    const std::vector<Case> cases = {
        {"a workbook moved away for a moment", kSourceKey,
         Path(QStringLiteral("home/Projects/away/Plan.xlsx"))},
        {"a workbook on a drive not mounted, named as the sample's", kSourceKey,
         QStringLiteral("/media/usb-drive/Tasks.xlsx")},
        {"a relative workbook path", kSourceKey, QStringLiteral("../Tasks.xlsx")},
        {"a workbook path the user emptied", kSourceKey, QString()},
        {"a template of the user's on a drive not mounted", kTemplateKey,
         QStringLiteral("/media/usb-drive/Templates/Mine.xlsx")},
        {"a relative template path", kTemplateKey, QStringLiteral("Templates/") + kTemplateName},
        {"an output file in a folder not made yet", kOutputKey,
         Path(QStringLiteral("home/Reports/2026/Result.xlsx"))},
        {"an output file in a relative folder", kOutputKey, QStringLiteral("out/o1.xlsx")},
        {"a relative output file above the current folder", kOutputKey,
         QStringLiteral("../reports/") + kOutputName},
    };
    const QStringList keys = {kSourceKey, kTemplateKey, kOutputKey};
    for (const bool recorded : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (recorded ? "" : ", earlier copy"));
            QDir(UserSampleFolder()).removeRecursively();
            const QString copy = PrepareUserSample(AD->getSampleDPFE());
            if (!recorded) {
                QFile::remove(TSamplePathRecord::FileOf(copy));
            }
            saveInCopy(copy, c.key, c.saved);

            ASSERT_TRUE(openSample());
            QStringList want = {inCopy(QStringLiteral("Tasks.xlsx")), templateFile(),
                                defaultOutput()};
            want[keys.indexOf(c.key)] = c.saved;
            EXPECT_EQ(paths(), want);
            EXPECT_FALSE(DF->getModified());
        }
    }
}

// The sample always used the running installation's template: a copy made by the program run
// from its build tree takes the installed program's template once that opens it, and the build
// tree's again when that opens it next, whether the user saved in between or not.
TEST_F(OpenSampleCommand, TheSamplesTemplateIsTheRunningInstallations) {
    install(kBuildTree);
    const QString buildTemplate = templateFile();
    ASSERT_TRUE(openSample());
    const QString copy = DF->getDPFE();
    EXPECT_EQ(paths()[1], buildTemplate);

    install(kInstalled);
    ASSERT_TRUE(openSample());
    EXPECT_EQ(paths(),
              QStringList({inCopy(QStringLiteral("Tasks.xlsx")), templateFile(), defaultOutput()}));
    EXPECT_FALSE(DF->getModified());
    // Opened again unsaved by the build tree, and saved by the installed program.
    install(kBuildTree);
    ASSERT_TRUE(openSample());
    EXPECT_EQ(paths()[1], buildTemplate);
    install(kInstalled);
    ASSERT_TRUE(openSample());
    DF->setModified(true);
    ASSERT_TRUE(DF->Save());
    ASSERT_EQ(TIniDocument(copy).ReadString(kFiles, kTemplateKey, {}), templateFile());
    install(kBuildTree);
    ASSERT_TRUE(openSample());
    EXPECT_EQ(paths()[1], buildTemplate);

    // A copy an earlier version made in the build tree and saved after opening it there.
    QDir(UserSampleFolder()).removeRecursively();
    ASSERT_EQ(PrepareUserSample(AD->getSampleDPFE()), copy);
    QFile::remove(TSamplePathRecord::FileOf(copy));
    saveInCopy(copy, kOutputKey, defaultOutput());
    install(kInstalled);
    ASSERT_TRUE(openSample());
    EXPECT_EQ(paths(),
              QStringList({inCopy(QStringLiteral("Tasks.xlsx")), templateFile(), defaultOutput()}));
    // Its first opening recorded what it moved, the template and the output file it kept where
    // they were: another installation, with another default output folder, moves them again.
    TovModelPrefsDefault otherPrefs;
    otherPrefs.DefaultOFFolderDDLItemIndex = 3;
    otherPrefs.DefaultOFFolderOther = Path(QStringLiteral("home/Results/"));
    setModelPrefs(&otherPrefs);
    const platform::ScopeExit restorePrefs([] { setModelPrefs(nullptr); });
    install(kUserInstall);
    ASSERT_TRUE(openSample());
    EXPECT_EQ(paths(), QStringList({inCopy(QStringLiteral("Tasks.xlsx")), templateFile(),
                                    otherPrefs.DefaultOFFolderOther + kOutputName}));
}

// A definition the user made by copying one of the sample's holds the sample's own paths: they
// follow the running installation as the original's do, whichever definition they are in.
TEST_F(OpenSampleCommand, ADefinitionCopiedFromTheSamplesFollowsTheRunningInstallation) {
    install(kBuildTree);
    ASSERT_TRUE(openSample());
    const int copied = SDs->Add();
    ASSERT_TRUE(SDs->Copy(1, copied));
    SDs->getItems(copied)->setDescription(QStringLiteral("Copied"));
    DF->setModified(true);
    ASSERT_TRUE(DF->Save());

    install(kInstalled);
    ASSERT_TRUE(openSample());
    ASSERT_EQ(SDs->getCount(), copied);
    const TovSCF& files = *SDs->getItems(copied)->SCF;
    EXPECT_EQ(
        QStringList({files.getDSF_DrivePathFilenameExtnXL(), files.getTF_DrivePathFilenameExtnXL(),
                     files.getOF_DrivePathFilenameExtnXL()}),
        QStringList({inCopy(QStringLiteral("Tasks.xlsx")), templateFile(), defaultOutput()}));
    EXPECT_EQ(paths(),
              QStringList({inCopy(QStringLiteral("Tasks.xlsx")), templateFile(), defaultOutput()}));
}

// A record of the sample's own paths that is empty or cut short tells nothing: the copy opens
// by the rule for copies without one, and the sample's paths follow the running installation.
TEST_F(OpenSampleCommand, AnEmptyOrCutRecordCountsAsNone) {
    const struct {
        const char* what;
        std::function<QByteArray(const QByteArray&)> damage;
    } cases[] = {
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"cut inside the template's line",
         [](const QByteArray& whole) { return whole.left(whole.indexOf("TF_") + 40); }},
        {"cut at the end of a line",
         [](const QByteArray& whole) { return whole.left(whole.indexOf("TF_")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(UserSampleFolder()).removeRecursively();
        install(kBuildTree);
        const QString copy = PrepareUserSample(AD->getSampleDPFE());
        const QString record = TSamplePathRecord::FileOf(copy);
        const QByteArray whole = ReadAll(record);
        ASSERT_TRUE(whole.contains("TF_")) << whole.toStdString();
        writeFile(record, c.damage(whole));

        install(kInstalled);
        ASSERT_TRUE(openSample());
        EXPECT_EQ(paths(), QStringList({inCopy(QStringLiteral("Tasks.xlsx")), templateFile(),
                                        defaultOutput()}));
        EXPECT_FALSE(DF->getModified());
    }
}

// The record of what the sample wrote keeps every path exactly: characters outside Latin-1, an
// "=" inside, an empty path, several values for one path of one definition, and definitions
// apart.
TEST(SamplePathRecord, KeepsEveryPathExactly) {
    QTemporaryDir folder;
    const QString file = TSamplePathRecord::FileOf(folder.filePath(QStringLiteral("Sample.krvc")));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(folder.path()).absolutePath());
    const QStringList values = {QStringLiteral("/home/\u0416\u043a/Dok=umenty/Tasks.xlsx"),
                                QStringLiteral("/opt/a/Templates/T.xlsx"),
                                QStringLiteral("/opt/b/Templates/T.xlsx")};
    TSamplePathRecord record;
    EXPECT_TRUE(record.Add(1, TSamplePathKind::Source, values[0]));
    EXPECT_TRUE(record.Add(2, TSamplePathKind::Template, values[1]));
    EXPECT_TRUE(record.Add(2, TSamplePathKind::Template, values[2]));
    EXPECT_FALSE(record.Add(2, TSamplePathKind::Template, values[2]));
    EXPECT_TRUE(record.Add(3, TSamplePathKind::Output, QString()));
    record.Write(file);

    const TSamplePathRecord read = TSamplePathRecord::Read(file);
    EXPECT_TRUE(read.Contains(1, TSamplePathKind::Source, values[0]));
    EXPECT_TRUE(read.Contains(2, TSamplePathKind::Template, values[1]));
    EXPECT_TRUE(read.Contains(2, TSamplePathKind::Template, values[2]));
    EXPECT_FALSE(read.Contains(1, TSamplePathKind::Template, values[1]));
    EXPECT_FALSE(read.Contains(2, TSamplePathKind::Source, values[0]));
    EXPECT_TRUE(read.Contains(3, TSamplePathKind::Output, QString()));
    EXPECT_FALSE(read.Contains(3, TSamplePathKind::Source, QString()));
}

} // namespace
