// The save of a run's Output File through the built-in spreadsheet engine: once the new file is in
// place the run has saved it, also when the folder could not be flushed after the rename.
#include "RunFixture.h"
#include "platform/FailingSync.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace enginetest {
namespace {

using OutputSave = SampleProjectRun;

// The run ends as a run that saved its output (the Summary follows), after one warning that a
// power cut may undo the save, naming the Output File, its folder and the reason.
TEST_F(OutputSave, AnOutputWhoseFolderCannotBeFlushedIsSavedAndTheRunWarnsOnce) {
    const QString output = path(QStringLiteral("output.xlsx"));
    SDs->getItems(1)->SCF->setOF_DrivePathFilenameExtnXL(output);
    dialogue.shown.clear();
    bool done = false;
    {
        const testsupport::FailingSync failing(testsupport::FailingSync::What::Folders);
        done = process.Run(1);
        EXPECT_GE(failing.failures(), 1);
    }
    const QString shown =
        dialogue.shown.empty() ? QString() : dialogue.shown.back().lines.join(QLatin1Char('|'));
    EXPECT_TRUE(done) << shown.toStdString();
    ASSERT_EQ(keys(), QStringList({QStringLiteral("UP026")})) << shown.toStdString();
    const QStringList& lines = dialogue.shown[0].lines;
    EXPECT_TRUE(lines.value(0).contains(UIT(txt::OutputFile_757))) << shown.toStdString();
    EXPECT_EQ(lines.value(2), output);
    EXPECT_TRUE(lines.value(4).contains(dir.path())) << shown.toStdString();
    EXPECT_TRUE(lines.value(4).contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << shown.toStdString();
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_EQ(XL->getFilePath(), output);
}

} // namespace
} // namespace enginetest
