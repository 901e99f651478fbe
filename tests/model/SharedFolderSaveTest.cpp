// Every save that writes, reads or replaces a name in a shared folder (sticky, everyone may write,
// as /tmp is) refuses another user's link there, whether the link is there when the save begins
// or is put there while it runs: nothing is written through it, nothing is read through it into
// a copy, and what the user is told names the link and its owner.
#include "OpenSampleFixture.h"

#include "model/DataFileBackup.h"
#include "platform/RegistryHive.h"
#include "platform/SaveHooks.h"
#include "services/REG_Utils.h"
#include "services/StdDlg.h"
#include "support/ForeignNames.h"
#include "support/NonRegularFiles.h"
#include "support/TempRegistry.h"

#include <functional>
#include <optional>

namespace {

using namespace sampletest;

const QByteArray kOwn = "the user's own";

class SharedFolderSave : public OpenSampleCommand {
protected:
    void SetUp() override {
        OpenSampleCommand::SetUp();
        if (!testsupport::canGiveNamesAway()) {
            GTEST_SKIP() << "giving a link to another user needs root";
        }
        ASSERT_EQ(testsupport::makeSharedFolder(Path(QStringLiteral("shared"))), "");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(UserSampleFolder()).path()));
        ASSERT_EQ(testsupport::makeSharedFolder(UserSampleFolder()), "");
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("private"))));
    }
    QString victim() const { return Path(QStringLiteral("private/victim")); }

    // The names of the regular files in folder that hold the victim's contents.
    static QStringList copiesOfTheVictim(const QString& folder) {
        QStringList copies;
        const QDir at(folder);
        for (const QFileInfo& file :
             at.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
            if (ReadAll(file.filePath()) == kOwn) {
                copies << file.fileName();
            }
        }
        return copies;
    }
    // What the standard dialogue showed last, its lines joined.
    QString lastMessage() const {
        return dlg.shown.empty() ? QString() : dlg.shown.back().lines.join(QLatin1Char('|'));
    }
    // Writes a value into the settings kept in folder: why it could not, or empty.
    static QString writeSettingsIn(const QString& folder) {
        const testsupport::ScopedEnv registry(platform::kRegistryFolderVariable, folder);
        try {
            RegWriteString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"),
                           QStringLiteral("Value"), QStringLiteral("new"));
        } catch (const platform::RegistryError& e) {
            return e.cause();
        }
        return QString();
    }
};

TEST_F(SharedFolderSave, NoSaveGoesThroughAnotherUsersLink) {
    const QString shared = Path(QStringLiteral("shared"));
    const QString data = shared + QStringLiteral("/a.krvc");
    struct Kind {
        const char* what;
        QString name; // where the link is planted
        std::function<void()> arrange;
        std::function<QString()> save; // what the user is told
    };
    const Kind kinds[] = {
        {"Save As", shared + QStringLiteral("/b.krvc"), [] {},
         [&] {
             dialogs.answers = {shared + QStringLiteral("/b.krvc")};
             dlg.answers = {mrYes}; // overwrite what is there
             EXPECT_FALSE(DF->SaveAs());
             return lastMessage();
         }},
        {"a numbered backup read", datafile::BackupPath(data, 5),
         [&] {
             prefs.BackupDF = true;
             prefs.IncBackup = true;
             for (int k = 0; k <= 9; ++k) {
                 QFile::remove(datafile::BackupPath(data, k));
                 WriteAll(datafile::BackupPath(data, k), "copy " + QByteArray::number(k));
             }
         },
         [&] {
             // Put there before, the link is left and the data file saved with a warning; put
             // there while the save reads the copy, the save stops. Either names the link.
             DF->setModified(true);
             (void)DF->Save();
             return lastMessage();
         }},
        {"the sample's copy", inCopy(QStringLiteral("Sample.krvc")), [] {},
         [&] {
             EXPECT_TRUE(DF->OpenSample()); // the installed sample, read-only, when refused
             EXPECT_NE(DF->getDPFE(), inCopy(QStringLiteral("Sample.krvc")));
             return dlg.shown.empty() ? QString() : dlg.shown.front().lines.join(QLatin1Char('|'));
         }},
        {"the sample's paths record", inCopy(QStringLiteral(".Sample.krvc.paths")), [] {},
         [&] {
             EXPECT_TRUE(DF->OpenSample());
             EXPECT_NE(DF->getDPFE(), inCopy(QStringLiteral("Sample.krvc")));
             return dlg.shown.empty() ? QString() : dlg.shown.front().lines.join(QLatin1Char('|'));
         }},
        {"the settings", shared + QStringLiteral("/user.reg"), [] {},
         [&] { return writeSettingsIn(shared); }},
    };
    for (const Kind& kind : kinds) {
        for (const bool duringSave : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind.what << ", the link put there "
                                            << (duringSave ? "while the save runs" : "before"));
            // The data file the saves of the document work on, in the shared folder.
            DF->setModified(false);
            ASSERT_TRUE(DF->Close());
            SDs->getItems(SDs->Add())->setDescription(QStringLiteral("One"));
            prefs.BackupDF = false;
            prefs.IncBackup = false;
            dialogs.answers = {data};
            dlg.answers = {mrYes};
            ASSERT_TRUE(DF->SaveAs());
            dlg.answers.clear();
            QDir(UserSampleFolder()).removeRecursively();
            ASSERT_EQ(testsupport::makeSharedFolder(UserSampleFolder()), "");
            WriteAll(victim(), kOwn);
            ASSERT_EQ(::chmod(QFile::encodeName(victim()).constData(), 0640), 0);
            kind.arrange();
            dlg.shown.clear();
            const auto plant = [&](const QString&) {
                QFile::remove(kind.name);
                ASSERT_EQ(testsupport::plantForeignLink(kind.name, victim()), "");
            };
            if (!duringSave) {
                plant(kind.name);
            }
            QString told;
            {
                // The copy ".~krvc6" is made from ".~krvc5" just after its temporary file.
                const QString made = kind.name == datafile::BackupPath(data, 5)
                                         ? datafile::BackupPath(data, 6)
                                         : kind.name;
                std::optional<testsupport::PlantDuringSave> planting;
                if (duringSave) {
                    planting.emplace(QLatin1Char('/') + QFileInfo(made).fileName(), plant);
                }
                told = kind.save();
                EXPECT_TRUE(!planting || planting->planted());
            }
            dlg.answers.clear();
            EXPECT_TRUE(testsupport::refusesForeignName(told, kind.name)) << told.toStdString();
            EXPECT_EQ(ReadAll(victim()), kOwn);
            EXPECT_EQ(testsupport::permissionsOf(victim()), 0640u);
            EXPECT_EQ(copiesOfTheVictim(shared), QStringList());
            EXPECT_EQ(copiesOfTheVictim(UserSampleFolder()), QStringList());
            EXPECT_EQ(QDir(Path(QStringLiteral("private"))).entryList(QDir::Files | QDir::Hidden),
                      QStringList({QStringLiteral("victim")}));
            QFile::remove(kind.name);
        }
    }
}

// A link of another user's as a folder of a save's path in a shared folder (shared/dir naming a
// private folder of the user's) is refused wherever it stands among the folders, as the last name
// is: each save through it stops naming the link and its owner, and nothing is written into the
// folder it names. Through the user's own link the same path saves.
TEST_F(SharedFolderSave, NoSaveGoesThroughAnotherUsersFolderLink) {
    const QString shared = Path(QStringLiteral("shared"));
    const QString dirLink = shared + QStringLiteral("/dir");
    const QString folder = Path(QStringLiteral("private/folder"));
    struct Kind {
        const char* what;
        QString link;
        std::function<QString()> save; // what the user is told; empty when saved
    };
    const Kind kinds[] = {
        {"the data file and its backups", dirLink,
         [&] {
             prefs.BackupDF = true;
             prefs.IncBackup = true;
             dialogs.answers = {dirLink + QStringLiteral("/a.krvc")};
             if (!DF->SaveAs()) {
                 return lastMessage();
             }
             DF->setModified(true);
             return DF->Save() ? QString() : lastMessage(); // with its backup copy
         }},
        {"the settings", dirLink,
         [&] { return writeSettingsIn(dirLink + QStringLiteral("/settings")); }},
        {"the sample's copy", UserSampleFolder(),
         [&] {
             EXPECT_TRUE(DF->OpenSample());
             const bool copied = DF->getDPFE() == inCopy(QStringLiteral("Sample.krvc"));
             return copied || dlg.shown.empty() ? QString()
                                                : dlg.shown.front().lines.join(QLatin1Char('|'));
         }},
    };
    const QString documents = QFileInfo(UserSampleFolder()).path();
    ASSERT_EQ(::chmod(QFile::encodeName(documents).constData(), 01777), 0);
    for (const Kind& kind : kinds) {
        for (const bool own : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind.what << (own ? ", the user's own link" : ""));
            DF->setModified(false);
            ASSERT_TRUE(DF->Close());
            SDs->getItems(SDs->Add())->setDescription(QStringLiteral("One"));
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
            QDir(UserSampleFolder()).removeRecursively();
            QFile::remove(UserSampleFolder());
            QFile::remove(dirLink);
            if (own) {
                ASSERT_TRUE(QFile::link(folder, kind.link));
            } else {
                ASSERT_EQ(testsupport::plantForeignLink(kind.link, folder), "");
            }
            dlg.shown.clear();
            const QString told = kind.save();
            const QStringList written =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            if (own) {
                EXPECT_EQ(told, QString());
                EXPECT_FALSE(written.isEmpty());
            } else {
                EXPECT_TRUE(testsupport::refusesForeignName(told, kind.link)) << told.toStdString();
                EXPECT_EQ(written, QStringList());
            }
        }
    }
}

} // namespace
