/*
 * Tracks which workbook, template and output paths of a user's sample copy are the sample's own,
 * so that openings can move them to the current places. TSamplePathRecord keeps values by
 * definition number and kind, plus a lookup by kind alone. It is filled from a data file's "\SCF"
 * sections or from a hidden record INI beside the copy, which carries a Complete marker.
 * TSampleCopyOpening reads that record, or derives one from the installed sample when it is
 * missing or incomplete. While it lives, it becomes the active opening that MoveSamplePaths routes
 * to, and Finish writes back what it added.
 */
#include "SamplePaths.h"

#include "model/DataFileSections.h"
#include "model/ModelPrefs.h"
#include "model/ovSCF.h"
#include "platform/save/SharedFolder.h"
#include "services/INI_Utils.h"
#include "services/PathUtils.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {

// Openings nest: each one saves the previous pointer and restores it when destroyed.
TSampleCopyOpening* activeOpening = nullptr;

// A path of a definition: its data file key (the record's keys are the same), its accessors and
// the place it moves to.
struct PathAccess {
    TSamplePathKind Kind;
    const char* Key;
    QString (TovSCF::*Get)() const;
    void (TovSCF::*Set)(const QString&);
    QString TSamplePlaces::*Folder;
};

// Each entry ties a data-file key to the TovSCF getter and setter and to the TSamplePlaces member
// that the path moves into.
const PathAccess kPaths[] = {
    {TSamplePathKind::Source, "DSF_DrivePathFilenameExtnXL",
     &TovSCF::getDSF_DrivePathFilenameExtnXL, &TovSCF::setDSF_DrivePathFilenameExtnXL,
     &TSamplePlaces::Workbooks},
    {TSamplePathKind::Template, "TF_DrivePathFilenameExtnXL",
     &TovSCF::getTF_DrivePathFilenameExtnXL, &TovSCF::setTF_DrivePathFilenameExtnXL,
     &TSamplePlaces::Templates},
    {TSamplePathKind::Output, "OF_DrivePathFilenameExtnXL", &TovSCF::getOF_DrivePathFilenameExtnXL,
     &TovSCF::setOF_DrivePathFilenameExtnXL, &TSamplePlaces::Output},
};

// A kind that is not in the table yields the Source entry.
const PathAccess& pathOf(TSamplePathKind kind) {
    for (const PathAccess& path : kPaths) {
        if (path.Kind == kind) {
            return path;
        }
    }
    return kPaths[0];
}

const QLatin1String kRecordSection("SD_");
// The last key of a record: it is complete.
const QLatin1String kCompleteSection("Record");
const QLatin1String kCompleteKey("Complete");

// For example, the Output path with k = 2 gives "OF_DrivePathFilenameExtnXL_2".
QString recordKey(const PathAccess& path, int k) {
    return QString::fromLatin1(path.Key) + QLatin1Char('_') + QString::number(k);
}

// The file name of a path as a definition's file name getters give it.
QString fileNameOf(const QString& path) {
    return TrimControl(ExtractFileName(TrimControl(path)));
}

// The definition number of a record section "SD_n", or 0.
int definitionOf(const QString& section) {
    // "SD_3" and "sd_3" both give 3. "SD_0" and "SD_x" give 0, and Read skips those sections.
    if (!section.startsWith(kRecordSection, Qt::CaseInsensitive)) {
        return 0;
    }
    bool ok = false;
    const int n = section.mid(kRecordSection.size()).toInt(&ok);
    return ok && n >= 1 ? n : 0;
}

} // namespace

QString TSamplePathRecord::FileOf(const QString& copyDataFile) {
    const QFileInfo copy(copyDataFile);
    // For example, "/home/u/S/a.krv" gives "/home/u/S/.a.krv.paths". The leading dot hides the
    // file on POSIX systems.
    return copy.dir().filePath(QLatin1Char('.') + copy.fileName() + QStringLiteral(".paths"));
}

TSamplePathRecord TSamplePathRecord::OfDataFile(const TIniDocument& dataFile) {
    TSamplePathRecord record;
    // A key that is present is recorded even when its value is empty.
    for (int n = 1; n <= datafile::MaxDefinitions; ++n) {
        const QString section =
            datafile::DefinitionSection(datafile::TesselRoot(), n) + QStringLiteral("\\SCF");
        for (const PathAccess& path : kPaths) {
            const QString key = QString::fromLatin1(path.Key);
            if (dataFile.ValueExists(section, key)) {
                record.Add(n, path.Kind, TrimControl(dataFile.ReadString(section, key, {})));
            }
        }
    }
    return record;
}

TSamplePathRecord TSamplePathRecord::Read(const QString& file) {
    const TIniDocument ini(file);
    TSamplePathRecord record;
    const QStringList sections = ini.SectionNames();
    for (const QString& section : sections) {
        const int n = definitionOf(section);
        if (n == 0) {
            continue;
        }
        for (const PathAccess& path : kPaths) {
            // Keys are read from _1 upward and reading stops at the first gap. If _1 and _3 exist
            // but _2 does not, only _1 is read.
            for (int k = 1; ini.ValueExists(section, recordKey(path, k)); ++k) {
                record.Add(n, path.Kind,
                           TrimControl(ini.ReadString(section, recordKey(path, k), {})));
            }
        }
    }
    // A record without Complete=1 counts as incomplete, so the opening falls back to the legacy
    // derivation.
    record.Complete = ini.ReadInteger(kCompleteSection, kCompleteKey, 0) == 1;
    return record;
}

void TSamplePathRecord::Write(const QString& file) const {
    // Opening the file first refuses what is no regular file, as every INI write does.
    TIniDocument ini(file);
    // The existing text is cleared so that stale keys vanish. Values are renumbered from 1 for
    // each definition and kind.
    ini.SetText(QString());
    for (const auto& [where, values] : Values) {
        const PathAccess& path = pathOf(where.second);
        for (qsizetype k = 0; k < values.size(); ++k) {
            ini.WriteString(kRecordSection + QString::number(where.first),
                            recordKey(path, static_cast<int>(k) + 1), values[k]);
        }
    }
    ini.WriteInteger(kCompleteSection, kCompleteKey, 1);
    ini.UpdateFile();
}

// A value found under another definition or kind does not count here.
bool TSamplePathRecord::Contains(int n, TSamplePathKind kind, const QString& value) const {
    const auto found = Values.find({n, kind});
    return found != Values.end() && found->second.contains(value);
}

// The definition number is ignored, so a path recorded under any definition matches.
bool TSamplePathRecord::ContainsOfKind(TSamplePathKind kind, const QString& value) const {
    return ValuesOfKind.count({kind, value}) != 0;
}

// A duplicate under the same definition and kind is refused and returns false, which is how Move
// tells whether anything new was added.
bool TSamplePathRecord::Add(int n, TSamplePathKind kind, const QString& value) {
    if (Contains(n, kind, value)) {
        return false;
    }
    Values[{n, kind}].append(value);
    ValuesOfKind.insert({kind, value});
    return true;
}

void TSamplePathRecord::ForEach(
    const std::function<void(int, TSamplePathKind, const QString&)>& visit) const {
    for (const auto& [where, values] : Values) {
        for (const QString& value : values) {
            visit(where.first, where.second, value);
        }
    }
}

// ForeignName propagates so that the copy attempt fails. Any other failure only returns false, and
// the copy proceeds without a record.
bool RecordSampleCopy(const QString& copyDataFile, const QByteArray& dataFileText) {
    try {
        TIniDocument text;
        text.LoadFromBytes(dataFileText);
        TSamplePathRecord::OfDataFile(text).Write(TSamplePathRecord::FileOf(copyDataFile));
        return true;
    } catch (const platform::ForeignName&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

TSamplePlaces TSamplePlaces::Installed() {
    // Without AD, the sample folder is empty and templates come from the default program folder.
    const QString exePath = AD != nullptr ? AD->getExePath() : TovAD::DefaultProgramFolder();
    return {AD != nullptr ? AD->getSamplePath() : QString(), exePath + QStringLiteral("Templates/"),
            ModelPrefs()->getDefaultOFFolder()};
}

TSampleCopyOpening::TSampleCopyOpening(const QString& copyDataFile,
                                       const QString& installedDataFile)
    : Places(TSamplePlaces::Installed()), RecordFile(TSamplePathRecord::FileOf(copyDataFile)),
      Previous(activeOpening) {
    // Workbooks move into the copy's own folder instead of the installed sample folder.
    Places.Workbooks = QFileInfo(copyDataFile).absolutePath() + QLatin1Char('/');
    try {
        Record = TSamplePathRecord::Read(RecordFile);
        // Legacy is set when the record is missing, cut short or unreadable. Unreadable also stops
        // Finish from overwriting the file.
        Legacy = !Record.IsComplete();
    } catch (const std::exception&) {
        Unreadable = true;
        Legacy = true;
    }
    if (Legacy) {
        // A partial record is discarded and relearned from the installed sample.
        Record = TSamplePathRecord();
        LearnEarlierCopies(installedDataFile);
    }
    // From here until destruction, MoveSamplePaths calls go to this opening.
    activeOpening = this;
}

TSampleCopyOpening::~TSampleCopyOpening() {
    activeOpening = Previous;
}

void TSampleCopyOpening::LearnEarlierCopies(const QString& installedDataFile) {
    // For example, a Templates place "/opt/app/Templates/" gives "app".
    InstallationFolderName = QFileInfo(QDir::cleanPath(Places.Templates)).dir().dirName();
    try {
        TSamplePathRecord::OfDataFile(TIniDocument(installedDataFile))
            .ForEach([this](int n, TSamplePathKind kind, const QString& value) {
                LegacyPaths.Add(n, kind, value);
                const QString name = fileNameOf(value);
                if (name.isEmpty()) {
                    return;
                }
                // Besides the path as written, each name is recorded where it could have pointed.
                // For example, template "t.xltx" also becomes Places.Templates + "t.xltx".
                switch (kind) {
                case TSamplePathKind::Source:
                    LegacyPaths.Add(n, kind, Places.Workbooks + name);
                    break;
                case TSamplePathKind::Template:
                    LegacyPaths.Add(n, kind, Places.Templates + name);
                    LegacyTemplateNames << name;
                    break;
                case TSamplePathKind::Output:
                    LegacyPaths.Add(n, kind, Places.Workbooks + name);
                    LegacyPaths.Add(n, kind, Places.Output + name);
                    break;
                }
            });
    } catch (const std::exception&) {
        // Without the installed sample nothing is known as the sample's: every path stays.
    }
}

bool TSampleCopyOpening::IsOwn(TSamplePathKind kind, const QString& value) const {
    if (!Legacy) {
        // With a complete record, the value must appear for this kind under any definition.
        return Record.ContainsOfKind(kind, value);
    }
    if (LegacyPaths.ContainsOfKind(kind, value)) {
        return true;
    }
    // The template of the installation that made the copy: the sample's template by name, in the
    // Templates folder of a data folder named as this installation's.
    if (kind != TSamplePathKind::Template || InstallationFolderName.isEmpty() ||
        !QDir::isAbsolutePath(value) || !LegacyTemplateNames.contains(fileNameOf(value))) {
        return false;
    }
    // For example, "/old/app/Templates/t.xltx" with InstallationFolderName "app" has a folder
    // ending in "/app/Templates", so it counts as the sample's own.
    return QDir::cleanPath(ExtractFilePath(value))
        .endsWith(QLatin1Char('/') + InstallationFolderName + QStringLiteral("/Templates"));
}

void TSampleCopyOpening::Move(TovSCF& files, int n) {
    for (const PathAccess& path : kPaths) {
        const QString value = (files.*path.Get)();
        if (!IsOwn(path.Kind, value)) {
            continue;
        }
        // For example, an own output "/x/out.xlsx" with Places.Output "/home/u/Out/" becomes
        // "/home/u/Out/out.xlsx".
        const QString moved = Places.*path.Folder + fileNameOf(value);
        (files.*path.Set)(moved);
        // Both stay the sample's: the file keeps the old value until the user saves the new one.
        const bool addedOld = Record.Add(n, path.Kind, value);
        const bool addedMoved = Record.Add(n, path.Kind, moved);
        // Changed turns true only when something new was added, so reopening a copy that was
        // already moved writes nothing.
        Changed = Changed || addedOld || addedMoved;
    }
}

void TSampleCopyOpening::Finish() {
    // An unreadable record is left as it is rather than replaced.
    if (!Changed || Unreadable) {
        return;
    }
    try {
        Record.Write(RecordFile);
        // Changed is cleared only after a successful write, so a failed write can be retried by a
        // later Finish.
        Changed = false;
    } catch (const std::exception&) {
        // The copy opens as it is; the next opening judges by the record before this one.
    }
}

void MoveSamplePaths(TovSCF& files, int n) {
    if (activeOpening != nullptr) {
        activeOpening->Move(files, n);
        return;
    }
    // Without an opening, every path, whether the sample's own or not, is moved to the installed
    // places under its file name.
    const TSamplePlaces places = TSamplePlaces::Installed();
    for (const PathAccess& path : kPaths) {
        (files.*path.Set)(places.*path.Folder + fileNameOf((files.*path.Get)()));
    }
}
