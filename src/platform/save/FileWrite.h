#pragma once

// Saving a file: through a locked temporary file beside it, flushed and renamed into place.
#include "platform/save/HeldFolder.h"
#include "platform/save/SaveCalls.h"
#include "platform/save/SaveLeftovers.h"
#include "platform/save/SaveLock.h"
#include "platform/save/SaveTemp.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace platform {

// Writes all of data to the device and flushes it. A write cut short (a full disk) is retried, so
// that the device's errorString() gives the reason rather than "Unknown error". False when the
// data did not all reach the device. The device must be open Unbuffered: a buffered file device
// loses the reason of a short write in its flush.
bool writeAll(QIODevice& device, const QByteArray& data);

// Saves data as the whole contents of the file at path, as a save of a workbook does: through the
// user's own links to the file they name (resolveSaveTarget), into a temporary file beside it
// (SaveTemp, under the file's SaveLock) that is flushed and renamed over it; only a regular file
// is replaced. Returns why a power cut may undo the save (empty when it cannot); raises
// platform::Exception naming the file.
[[nodiscard]] QString replaceFileContents(const QString& path, const QByteArray& data);

// Whether a failure's message gives the system's words for a full device or an exhausted quota
// (ENOSPC, EDQUOT), which the user mends by making room, not by changing the save.
bool saysNoSpace(const QString& message);
// message with its cause as its first line when it says so (saysNoSpace): "No space is left on the
// device that holds the folder X." for a full device, "This user's disk quota on the device that
// holds the folder X is exceeded." for a quota; the standard dialogue shows a failure's first
// line first.
QString withNoSpaceCause(const QString& message, const QString& folder);

// Flushes the folder that holds file to the disk, so that a file renamed into it keeps its new
// name after a power cut. False with the reason in *reason when it could not. A folder this
// process may not read cannot be opened to be flushed and is left as it is.
bool syncFolderOf(const QString& file, QString* reason = nullptr);

} // namespace platform
