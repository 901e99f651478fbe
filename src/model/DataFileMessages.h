#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// The standard dialogues of the data file commands: Yes/No questions (Yes in the middle, No on
// the right), Yes/No/Cancel questions (left to right) and warnings with one Close button.
namespace datafile {

// Asks with Yes and No; returns the modal result.
int AskYesNo(const QString& key, const QStringList& lines, int yesHint, int noHint);
// Asks with Yes, No and Cancel; returns the modal result.
int AskYesNoCancel(const QString& key, const QStringList& lines, int yesHint, int noHint,
                   int cancelHint);
// Warns with one Close button.
void WarnClose(const QString& key, const QStringList& lines, int closeHint);
// The line "Details: %s" of a failure's message and an empty line; nothing when it has none.
QStringList DetailsLines(const QString& message);
// "UDF020": the data file could not be saved to path, with the details.
void WarnNotSaved(const QString& path, const QString& details);
// WarnNotSaved with the failure e (if any) as the details, a full disk named as the cause (folder:
// the one that holds the file, when known); with memory too short even for that, at least that it
// was not saved. Raises nothing.
void TellNotSaved(const QString& path, const std::exception* e, const QString& folder) noexcept;
// "UDF027": the data file was saved to path, but a power cut may undo the save, with the reason.
void WarnSavedNotFlushed(const QString& path, const QString& details);
// "UDF030": the data file was saved to path, but not every backup copy was kept (a name of the
// copies is held by a user who may not write the data file), with what and why as the details.
void WarnSavedCopiesNotKept(const QString& path, const QString& details);
// "UDF032": the data file was saved to path, but it (or a copy the save made) could not keep its
// rights as asked (its group, or a mode that keeps a password from every user), with what and why
// as the details.
void WarnSavedRightsNotKept(const QString& path, const QString& details);
// "UDF033": the data file was saved as a new file under its name; the other names of the file it
// replaced (hard links: which, and how many, as the details) keep the version before the save.
void WarnSavedOtherNamesKept(const QString& path, int others);
// Saves in folder are not kept apart from other programs' saves of the same files (its file system
// offers no lock): said once in a run for each such folder, why as the details.
void WarnSavesNotKeptApart(const QString& folder, const QString& why);
// "UDF028": the user's copy of the sample (its data file being copy) could not be made, with the
// reason; the installed sample opens instead.
void WarnSampleNotCopied(const QString& copy, const QString& details);

} // namespace datafile
