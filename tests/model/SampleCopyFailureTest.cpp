// A copy of the sample that cannot be made is told with its reason and leaves nothing behind; the
// installed sample opens instead and is never written: Save goes to Save As, and Save As onto it
// is refused as onto a read-only file.
#include "OpenSampleFixture.h"

#include "platform/FailingSync.h"
#include "services/StdDlg.h"
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace sampletest;

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class SampleCopyFailure : public OpenSampleCommand {
protected:
    QString documents() const { return Path(QStringLiteral("home/Documents")); }

    // The Documents folder is a file: no folder can be made in it.
    void blockDocuments() {
        ASSERT_TRUE(QDir(documents()).removeRecursively());
        writeFile(documents(), "not a folder");
    }
    void restoreDocuments() {
        if (QFileInfo(documents()).isFile()) {
            QFile::remove(documents());
        }
        QDir(UserSampleFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents()));
    }
};

TEST_F(SampleCopyFailure, AFailedCopyIsToldLeavesNothingAndTheInstalledSampleIsNotWritten) {
    const QString installed = AD->getSampleDPFE();
    const QStringList installedFolder = QDir(AD->getSamplePath()).entryList(QDir::Files);
    const QByteArray installedBytes = ReadAll(installed);
    const QString mine = inCopy(QStringLiteral("mine.xlsx"));
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::function<std::shared_ptr<void>()> fault;
        QString reason;
        QStringList left; // what the copy's folder holds afterwards; nothing: no folder
    } cases[] = {
        {"the folder cannot be made",
         [&] { blockDocuments(); },
         [] { return nullptr; },
         SystemText(ENOTDIR),
         {}},
        {"the workbook cannot be flushed",
         [] {},
         [] {
             return std::make_shared<testsupport::FailingSync>(
                 testsupport::FailingSync::What::Files, EIO);
         },
         SystemText(EIO),
         {}},
        {"the data file does not fit, in a folder of the user's",
         [&] {
             ASSERT_TRUE(QDir().mkpath(UserSampleFolder()));
             writeFile(mine, "the user's own");
         },
         [] { return std::make_shared<testsupport::FileSizeLimit>(100); },
         SystemText(EFBIG),
         {QStringLiteral("mine.xlsx")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        dlg.shown.clear();
        bool opened = false;
        {
            const std::shared_ptr<void> fault = c.fault();
            opened = DF->OpenSample();
        }
        ASSERT_TRUE(opened);
        EXPECT_EQ(DF->getDPFE(), installed);
        ASSERT_EQ(dlg.keys(), QStringList({QStringLiteral("UDF028")}));
        const QString message = dlg.shown[0].lines.join(QLatin1Char('|'));
        EXPECT_TRUE(message.contains(inCopy(QFileInfo(installed).fileName())))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        if (c.left.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(UserSampleFolder()));
        } else {
            EXPECT_EQ(QDir(UserSampleFolder())
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      c.left);
            EXPECT_EQ(ReadAll(mine), QByteArray("the user's own"));
        }

        // The installed sample is saved only through Save As, and not onto itself.
        EXPECT_TRUE(DF->getIsReadOnly());
        DF->setModified(true);
        dlg.shown.clear();
        EXPECT_FALSE(DF->Save());
        ASSERT_EQ(dialogs.saves.size(), 1u) << "Save did not go to Save As";
        dialogs.saves.clear();
        dialogs.answers = {installed};
        dlg.answers = {mrYes}; // overwrite it
        EXPECT_FALSE(DF->SaveAs());
        EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("UDF026"), QStringLiteral("UDF020")}));
        dialogs.saves.clear();
        EXPECT_EQ(ReadAll(installed), installedBytes);
        EXPECT_EQ(QDir(AD->getSamplePath()).entryList(QDir::Files), installedFolder);

        DF->setModified(false);
        ASSERT_TRUE(DF->Close());
        restoreDocuments();
    }

    // Without a fault the copy is made and opened, and nothing is said.
    dlg.shown.clear();
    ASSERT_TRUE(DF->OpenSample());
    EXPECT_EQ(DF->getDPFE(), inCopy(QFileInfo(installed).fileName()));
    EXPECT_EQ(dlg.keys(), QStringList());
    EXPECT_FALSE(DF->getIsReadOnly());
}

} // namespace
