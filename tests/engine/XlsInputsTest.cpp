// A run opens each input workbook twice (checked, then used): an .xls task list and an .xls
// template are each converted once, and what was kept of the conversions is gone with the run.
#include "RunFixture.h"
#include "support/StandInOffice.h"
#include "workbook/CompoundFileTestWriter.h"

#include <QDir>
#include <QFile>

namespace enginetest {
namespace {

class XlsInputs : public SampleProjectRun {
protected:
    void SetUp() override {
        SampleProjectRun::SetUp();
        previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override {
        qputenv("TMPDIR", previousTemp);
        SampleProjectRun::TearDown();
    }

    // An .xls workbook as the converter recognises one, told apart from another by its size;
    // the stand-in converts it to the package given.
    QString XlsStandingFor(const QString& name, int streamSize, const QString& package) {
        const QString xls = path(name);
        QFile file(xls);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::writeTestCompoundFile(
                       {{QStringLiteral("Workbook"), QByteArray(streamSize, 'x')}})
                       .bytes);
        file.close();
        office.prepare(xls, package);
        return xls;
    }

    testsupport::StandInOffice office;
    QTemporaryDir temp;
    QByteArray previousTemp;
};

TEST_F(XlsInputs, EachXlsInputIsConvertedOnceARun) {
    TovSCF& scf = *SDs->getItems(1)->SCF;
    scf.setDSF_DrivePathFilenameExtnXL(
        XlsStandingFor(QStringLiteral("tasks.xls"), 4096, scf.getDSF_DrivePathFilenameExtnXL()));
    scf.setTF_DrivePathFilenameExtnXL(
        XlsStandingFor(QStringLiteral("template.xls"), 8192,
                       QStringLiteral(KRV_SHARE_DIR "/Templates/Ovik_KRV_Tessel_Template.xlsx")));
    scf.setOF_DrivePathFilenameExtnXL(path(QStringLiteral("output.xlsx")));
    dialogue.shown.clear();

    EXPECT_TRUE(process.Run(1)) << dialogue.keys().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(office.startedCount(), 2) << "the task list and the template, once each";
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("output.xlsx"))));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // The next run converts them again: a workbook may have changed between runs.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("output.xlsx"))));
    EXPECT_TRUE(process.Run(1));
    EXPECT_EQ(office.startedCount(), 4);
}

} // namespace
} // namespace enginetest
