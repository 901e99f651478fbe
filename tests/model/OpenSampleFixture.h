#pragma once

// An installation of the program in a test's folder, with its sample, and the user's documents
// folder there too.
#include "DataFileFixture.h"

#include "model/ModelPrefs.h"
#include "model/SampleCopy.h"
#include "model/ovSCF.h"
#include "services/INI_Utils.h"
#include "services/ovAD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace sampletest {

inline const QString kFiles = QStringLiteral("Ovik KRV Tessel\\SD_1\\SCF");
inline const QString kSourceKey = QStringLiteral("DSF_DrivePathFilenameExtnXL");
inline const QString kTemplateKey = QStringLiteral("TF_DrivePathFilenameExtnXL");
inline const QString kOutputKey = QStringLiteral("OF_DrivePathFilenameExtnXL");

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The Open Sample Data File command over an installation in the test's folder, with the
// user's documents folder there too.
class OpenSampleCommand : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(Path(QStringLiteral("home"))));
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("home/Documents"))));
        install(kInstalled);
    }
    void TearDown() override {
        ad.reset();
        qputenv("HOME", home);
        DataFileFixture::TearDown();
    }

    // Runs the program of the installation in folder (under the test's folder). Its sample, as
    // the installation writes it, names the workbook beside it, the installation's template and
    // output workbooks in its own folder.
    void install(const QString& folder) {
        ad.reset();
        TGlobalObjectsSetup setup;
        setup.ProgramFolder = Path(folder);
        ad = std::make_unique<TGlobalObjects>(
            std::initializer_list<TGlobalObject>{TGlobalObject::goAD}, setup);
        const QString samples = AD->getSamplePath();
        ASSERT_TRUE(QDir().mkpath(samples));
        ASSERT_TRUE(QDir().mkpath(templates()));
        TIniDocument ini(DataPath(QStringLiteral("example.krvc")));
        ini.WriteString(kFiles, kSourceKey, samples + QStringLiteral("Tasks.xlsx"));
        ini.WriteString(kFiles, kTemplateKey, templateFile());
        ini.WriteString(kFiles, kOutputKey, samples + kOutputName);
        writeFile(AD->getSampleDPFE(), ini.ToBytes());
        writeFile(samples + QStringLiteral("Tasks.xlsx"), "workbook");
        writeFile(templateFile(), "template");
    }

    QString templates() const { return AD->getExePath() + QStringLiteral("Templates/"); }
    QString templateFile() const { return templates() + kTemplateName; }
    static QString inCopy(const QString& name) { return QDir(UserSampleFolder()).filePath(name); }
    static QString defaultOutput() { return ModelPrefs()->getDefaultOFFolder() + kOutputName; }

    // Edits the first definition's paths in the copy as the user would have saved them.
    static void saveInCopy(const QString& copy, const QString& key, const QString& value) {
        TIniDocument edited(copy);
        edited.WriteString(kFiles, key, value);
        writeFile(copy, edited.ToBytes());
    }

    // Open Sample Data File; Yes when it asks whether to open the copy that is open again.
    bool openSample() {
        dlg.answers = {mrYes};
        const bool opened = DF->OpenSample();
        dlg.answers.clear();
        return opened;
    }

    static QStringList paths() {
        const TovSCF& files = *SDs->getItems(1)->SCF;
        return {files.getDSF_DrivePathFilenameExtnXL(), files.getTF_DrivePathFilenameExtnXL(),
                files.getOF_DrivePathFilenameExtnXL()};
    }

    static inline const QString kInstalled = QStringLiteral("usr/share/ovik-krv-tessel");
    static inline const QString kBuildTree = QStringLiteral("src/build/share/ovik-krv-tessel");
    static inline const QString kUserInstall = QStringLiteral("home/.local/share/ovik-krv-tessel");
    static inline const QString kTemplateName = QStringLiteral("Ovik_KRV_Tessel_Template.xlsx");
    static inline const QString kOutputName = QStringLiteral("Sample_Output.xlsx");

    QByteArray home;
    std::unique_ptr<TGlobalObjects> ad;
};

} // namespace sampletest
