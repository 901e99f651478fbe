#pragma once

#include <QString>

// The user's own copy of the sample. The installed sample data file and its workbook are not the
// user's to change (opening them would ask the read-only question every time, and the sample's
// output workbooks would be written beside them), so the sample opens from a copy in the user's
// documents folder, made on first use: the copied data file names the copied workbook and writes
// its output workbooks into the same folder; the template stays the installed one. What the copy
// was made with is recorded beside it (TSamplePathRecord), so that its openings tell the sample's
// own paths from those its user set.
QString UserSampleFolder();
// The user's copy of the installed sample data file: the same name in UserSampleFolder.
QString UserSampleCopyOf(const QString& installedDataFile);

// The copy of the installed sample data file, made when it does not exist yet. Returns the
// installed path itself when the installed file is missing or the copy cannot be made, so that
// the open reports the missing file or falls back to the installed sample, which opens read-only.
// A copy that cannot be made leaves nothing of itself behind, and *failure says why.
QString PrepareUserSample(const QString& installedDataFile, QString* failure = nullptr);

// True when the path names the installed sample data file (by its canonical path when both
// exist).
bool IsInstalledSample(const QString& path, const QString& installedDataFile);
// The same for the sample of the running installation. Its sample is the installation's, not the
// user's: it is never written, as a read-only file is not.
bool IsInstalledSample(const QString& path);
