#pragma once

#include <QString>
#include <QStringList>

class TovSDs;

// The user's own copy of the sample. The installed sample data file and its workbook are not the
// user's to change (opening them would ask the read-only question every time, and the sample's
// output workbooks would be written beside them), so the sample opens from a copy in the user's
// documents folder, made on first use: the copied data file names the copied workbook and writes
// its output workbooks into the same folder; the template stays the installed one.
QString UserSampleFolder();

// The copy of the installed sample data file, made when it does not exist yet. Returns the
// installed path itself when the installed file is missing or the copy cannot be made, so that
// the open reports the missing file or falls back to the read-only sample.
QString PrepareUserSample(const QString& installedDataFile);

// Points the Data Source File of every definition that names the installed sample's folder at
// the workbook of that name in the copy's folder. Opening a sample moves its own paths there
// (IsSampleOwnFile); the copy's workbooks are the ones its user edits, and the run must read
// them. A workbook of the user's elsewhere, which the opening kept, stays.
void MoveSampleSourcesToCopy(TovSDs& list, const QString& copyFolder);

// Whether a file path of a sample's definition is the sample's own, to be moved when the sample
// opens: it names a file in one of the given folders, or no file here (the installed sample was
// written on another machine; an empty path or a bare name names none). An existing file
// elsewhere is the user's choice in their copy and stays.
bool IsSampleOwnFile(const QString& path, const QStringList& sampleFolders);

// The same for an Output File, which need not exist yet: its folder is one of the given folders
// or no folder here.
bool IsSampleOwnOutput(const QString& path, const QStringList& sampleFolders);

// True when the path names the installed sample data file (by its canonical path when both
// exist).
bool IsInstalledSample(const QString& path, const QString& installedDataFile);
