/*
 * Writes a file's new contents through SaveTemp and words the failures. replaceFileContents
 * resolves the target, refuses anything but a regular file, writes into the temporary file with
 * writeAll, closes it and commits it over the target, returning commit's text. saysNoSpace and
 * withNoSpaceCause recognise a full device or quota by the system's own error strings.
 * syncFolderOf flushes the folder at the end of the target's links.
 */
#include "FileWrite.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace platform {

QString replaceFileContents(const QString& path, const QByteArray& data) {
    const SaveTarget target = targetToSave(path);
    if (const QString notRegular = notRegularFileReason(target.path); !notRegular.isEmpty()) {
        throw Exception(target.path + QStringLiteral(": ") + notRegular);
    }
    SaveTemp temp(target);
    QFile file;
    // A failed open and a failed write share one message, taken from the file's errorString.
    if (!temp.openFile(file) || !writeAll(file, data)) {
        throw Exception(target.path + QStringLiteral(": ") + file.errorString());
    }
    file.close();
    return temp.commit(temp.path());
}

bool writeAll(QIODevice& device, const QByteArray& data) {
    Q_ASSERT(device.openMode() & QIODevice::Unbuffered);
    const char* next = data.constData();
    qint64 left = data.size();
    // Example: 10 bytes accepted as 6 and then 4 move next by 6, while left goes from 10 to 4 to
    // 0.
    while (left > 0) {
        const qint64 written = device.write(next, left);
        // A write of 0 or -1 bytes ends the loop; otherwise a device that accepts nothing would
        // keep it running forever.
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    auto* file = qobject_cast<QFileDevice*>(&device);
    // A device that is not a file has no flush here, and it counts as written once every byte is
    // accepted.
    return file == nullptr || file->flush();
}

bool saysNoSpace(const QString& message) {
    return message.contains(qt_error_string(ENOSPC)) || message.contains(qt_error_string(EDQUOT));
}

QString withNoSpaceCause(const QString& message, const QString& folder) {
    // The quota is checked first, so a message that names both causes is worded as a quota.
    if (message.contains(qt_error_string(EDQUOT))) {
        return QStringLiteral("This user's disk quota on the device that holds the folder %1 is "
                              "exceeded: files of his must be removed there (or his quota "
                              "raised) before the file can be saved.\r\n%2")
            .arg(folder, message);
    }
    // A message that names neither cause is returned unchanged.
    if (!message.contains(qt_error_string(ENOSPC))) {
        return message;
    }
    return QStringLiteral("No space is left on the device that holds the folder %1.\r\n%2")
        .arg(folder, message);
}

bool syncFolderOf(const QString& file, QString* reason) {
    // The folder that holds the file itself, at the end of any links (saves follow them); of a
    // file not there (yet), the folder its name is in.
    const SaveTarget target = resolveSaveTarget(QFileInfo(file).absoluteFilePath());
    // A target that cannot be resolved reports its path and error instead of attempting a flush.
    const QString failed = target.failed() ? target.path + QStringLiteral(": ") + target.errorText
                                           : target.folder->flush();
    // reason may be null when the caller needs only the outcome.
    if (!failed.isEmpty() && reason != nullptr) {
        *reason = failed;
    }
    return failed.isEmpty();
}

} // namespace platform
