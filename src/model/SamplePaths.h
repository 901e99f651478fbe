#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <utility>

class TIniDocument;
class TovSCF;

// The three paths of a definition that the sample sets.
enum class TSamplePathKind { Source, Template, Output };

// What the sample wrote into the paths of the user's copy of it: for each definition (by its
// number) and each path, the value the copy was made with and every value an opening of the
// sample moved the path to. A path holding one of them is the sample's own and follows the
// running installation; any other value is the user's and stays as it is, whether it names an
// existing file or not. The file system cannot tell the two apart: a workbook on a drive not
// mounted now and another installation's template look alike from there.
//
// The record is a file beside the copy, not keys of the data file: the data file is read by
// earlier versions and by other programs, and every save writes back what it holds. It ends in a
// mark that it is complete: a record without it (empty, or cut short) tells nothing.
class TSamplePathRecord {
public:
    // The record of the copy whose data file is copyDataFile.
    static QString FileOf(const QString& copyDataFile);

    // The paths a data file names, per definition: what a copy made from it holds.
    static TSamplePathRecord OfDataFile(const TIniDocument& dataFile);

    // Reads a record file; an absent file gives an empty record. Raises platform::Exception when
    // the file exists but cannot be read.
    static TSamplePathRecord Read(const QString& file);
    // Whether the file read ended in the mark that it is complete.
    bool IsComplete() const { return Complete; }
    // Writes the record through a temporary file, flushed to the disk before it replaces the old
    // one. Raises platform::Exception.
    void Write(const QString& file) const;

    // An empty path is recorded too: one the sample wrote empty moves as the sample's own did
    // (to the bare folder), one the user emptied stays empty.
    bool Contains(int n, TSamplePathKind kind, const QString& value) const;
    // Whether any definition holds the value for a path of this kind.
    bool ContainsOfKind(TSamplePathKind kind, const QString& value) const;
    // False when the value was recorded already.
    bool Add(int n, TSamplePathKind kind, const QString& value);
    void ForEach(const std::function<void(int, TSamplePathKind, const QString&)>& visit) const;

private:
    std::map<std::pair<int, TSamplePathKind>, QStringList> Values;
    std::set<std::pair<TSamplePathKind, QString>> ValuesOfKind;
    bool Complete = false;
};

// Records what a copy of the sample just made holds, its data file text being dataFileText. A
// record that cannot be written is left out: the copy then opens by the rule for copies that
// earlier versions made. False in that case. Another user's link or file under the record's name
// in a shared folder is a trap in the copy's folder, not a record left out: that raises
// (platform::ForeignName), so that the copy is not made and the user is told.
bool RecordSampleCopy(const QString& copyDataFile, const QByteArray& dataFileText);

// Where an opening of the sample moves its own paths, each folder ending in "/": the folder of
// its workbooks (the user's copy's, or the installed sample's), the running installation's
// Templates folder, and the default output folder (which may be empty).
struct TSamplePlaces {
    QString Workbooks;
    QString Templates;
    QString Output;

    // The installed sample's places in the running installation.
    static TSamplePlaces Installed();
};

// One opening of the user's copy of the sample. While it lives, the sample move of the post-load
// repair (MoveSamplePaths) moves only the copy's own paths, to the copy's folder, the running
// installation's Templates folder and the default output folder, and records where it moved
// them, so that the next opening, by another installation, knows them as the sample's again. A
// path is the sample's own when the sample set that value for a path of its kind in any
// definition: a definition the user copied from one of the sample's holds the sample's paths too.
//
// A copy without a complete record (made by an earlier version, or whose record cannot be read,
// is empty or was cut short) takes as the sample's own the paths that the installed sample names,
// as a copy of it holds them or an opening moved them: the installed path itself, the same file
// name in the copy's folder, in this installation's Templates folder (for the template) and in
// the default output folder (for the output), and, for the template, the same file name in the
// Templates folder of a data folder named as this installation's (another installation, which
// made the copy). Its first opening writes the record, unless a record exists that cannot be
// read: that one stays as it is.
class TSampleCopyOpening {
public:
    TSampleCopyOpening(const QString& copyDataFile, const QString& installedDataFile);
    ~TSampleCopyOpening();
    TSampleCopyOpening(const TSampleCopyOpening&) = delete;
    TSampleCopyOpening& operator=(const TSampleCopyOpening&) = delete;

    // Moves the own paths of definition n.
    void Move(TovSCF& files, int n);
    // After a successful load: writes the record when this opening added to it. Never raises: a
    // record that cannot be written leaves the one before.
    void Finish();

private:
    // The sample's own paths of a copy without a record, from the installed sample.
    void LearnEarlierCopies(const QString& installedDataFile);
    bool IsOwn(TSamplePathKind kind, const QString& value) const;

    TSamplePlaces Places;
    QString RecordFile;
    TSamplePathRecord Record;
    // Without a record: the installed sample's paths and where a copy or an opening put them.
    bool Legacy = false;
    TSamplePathRecord LegacyPaths;
    QStringList LegacyTemplateNames;
    QString InstallationFolderName;
    // The record file exists but could not be read: it is not replaced.
    bool Unreadable = false;
    bool Changed = false;
    TSampleCopyOpening* Previous = nullptr;
};

// The sample move of the post-load repair of definition n (the data file is the sample): within
// an opening of the user's copy, its own paths; otherwise (the installed sample, all of whose
// paths are the sample's) all three, to the installed sample's places.
void MoveSamplePaths(TovSCF& files, int n);
