#include "PutAside.h"

#include "SaveCalls.h"
#include "SaveNames.h"
#include "platform/Descriptor.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using savenames::native;

PutAside::PutAside(std::shared_ptr<const HeldFolder> folder, QString temp,
                   std::vector<Entry> entries, FileRights rights)
    : folder_(std::move(folder)), temp_(std::move(temp)), entries_(std::move(entries)),
      rights_(std::move(rights)) {}

void PutAside::add(const QString& name, const QString& tag) {
    const int at = folder_->fd();
    struct stat info {};
    if (::fstatat(at, native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        // What is moved is what was examined: another user's name is neither moved nor kept.
        if (const QString refusal = folder_->foreignEntry(name, info, rights_);
            !refusal.isEmpty()) {
            throw ForeignName(refusal);
        }
    }
    // A name someone made first where the save keeps what it moves is left alone: another is
    // drawn.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (keep(name, tag)) {
            return;
        }
    }
    throw Exception(folder_->failureText(EEXIST));
}

bool PutAside::keep(const QString& name, const QString& tag) {
    const int at = folder_->fd();
    const quint32 random = QRandomGenerator::global()->generate();
    // Recorded before it is made: whatever fails from here on (an allocation among them), the
    // record has every name that may have moved, and putting back one that did not is no fault.
    entries_.push_back({name, tag, true, savenames::asideName(temp_, tag, random)});
    const QByteArray aside = native(entries_.back().kept);
    int error = calls::rename(at, native(name).constData(), aside.constData(), RENAME_NOREPLACE);
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        // No such rename on this file system: the name drawn is one nobody could know.
        struct stat taken {};
        error = ::fstatat(at, aside.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0
                    ? EEXIST
                    : calls::rename(at, native(name).constData(), aside.constData());
    }
    if (error == 0) {
        return true;
    }
    entries_.pop_back();
    if (error == EEXIST) {
        return false;
    }
    if (error != ENOENT) {
        throw Exception(folder_->shown(name) + QStringLiteral(": ") + qt_error_string(error));
    }
    entries_.push_back({name, tag, false, savenames::absentMarkName(temp_, tag, random)});
    const Descriptor made(::openat(at, native(entries_.back().kept).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made.get() < 0) {
        const int cause = errno;
        entries_.pop_back();
        if (cause == EEXIST) {
            return false;
        }
        throw Exception(folder_->failureText(cause));
    }
    return true;
}

QString PutAside::back(const Entry& entry) const {
    const int at = folder_->fd();
    // ENOENT: an earlier attempt did this step.
    if (entry.file) {
        const QString& aside = entry.kept;
        const int error =
            calls::rename(at, native(aside).constData(), native(entry.name).constData());
        if (error == 0 || error == ENOENT) {
            return {};
        }
        return QStringLiteral("The file %1 could not be put back (%2): it is kept as %3 until the "
                              "next save puts it back.")
            .arg(folder_->shown(entry.name), qt_error_string(error), folder_->shown(aside));
    }
    if (const int error = calls::unlink(at, native(entry.name).constData());
        error != 0 && error != ENOENT) {
        return QStringLiteral("The file %1, which a save moved there, could not be removed (%2): "
                              "the next save removes it.")
            .arg(folder_->shown(entry.name), qt_error_string(error));
    }
    const QString& mark = entry.kept;
    if (const int error = calls::unlink(at, native(mark).constData());
        error != 0 && error != ENOENT) {
        return QStringLiteral("The mark %1, which says that %2 had no file before a save, could "
                              "not be removed (%3): the next save removes it.")
            .arg(folder_->shown(mark), folder_->shown(entry.name), qt_error_string(error));
    }
    return {};
}

QString PutAside::putBack() {
    QStringList failures;
    std::vector<Entry> left;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (QString failure = back(*entry); !failure.isEmpty()) {
            failures << failure;
            left.insert(left.begin(), *entry);
        }
    }
    entries_ = std::move(left);
    return failures.join(QLatin1Char(' '));
}

void PutAside::stand() noexcept {
    if (standing_.empty()) {
        standing_ = std::move(entries_);
    } else {
        // Never the case in one save (it stands once); kept whole rather than lost.
        for (Entry& entry : entries_) {
            try {
                standing_.push_back(std::move(entry));
            } catch (...) {
            }
        }
    }
    entries_.clear();
}

void PutAside::drop() noexcept {
    stand();
    for (const Entry& entry : standing_) {
        try {
            (void)calls::unlink(folder_->fd(), native(entry.kept).constData());
        } catch (...) {
            // Left for the next save's clean-up.
        }
    }
    standing_.clear();
}

void PutAside::restore() {
    for (const Entry& entry : entries_) {
        struct stat info {};
        if (::fstatat(folder_->fd(), native(entry.name).constData(), &info, AT_SYMLINK_NOFOLLOW) ==
                0 &&
            !rights_.madeByWriter(info.st_uid)) {
            if (entry.file) {
                throw Exception(
                    QStringLiteral("An interrupted save kept the file %3 as %1, and a file of "
                                   "another user, %2, now holds the name %3, so this save put "
                                   "nothing back over it and stopped before it changed anything. "
                                   "Once he (or the owner of the folder) has removed it, the next "
                                   "save puts the kept file back.")
                        .arg(folder_->shown(entry.kept), userText(info.st_uid),
                             folder_->shown(entry.name)));
            }
            // The name the save found empty holds his file, not the one the save moved there.
            const QString& mark = entry.kept;
            if (const int error = calls::unlink(folder_->fd(), native(mark).constData());
                error != 0 && error != ENOENT) {
                throw Exception(folder_->shown(mark) + QStringLiteral(": ") +
                                qt_error_string(error));
            }
            continue;
        }
        if (const QString failure = back(entry); !failure.isEmpty()) {
            throw Exception(QStringLiteral("An interrupted save left files in %1 that this save "
                                           "puts back before it changes anything. %2")
                                .arg(folder_->path(), failure));
        }
    }
    entries_.clear();
    const int error = calls::unlink(folder_->fd(), native(temp_).constData());
    if (error != 0 && error != ENOENT) {
        throw Exception(QStringLiteral("The file %1, which an interrupted save left, could not be "
                                       "removed (%2): the next save removes it.")
                            .arg(folder_->shown(temp_), qt_error_string(error)));
    }
    // The owner record of a save on a file system without locks, which says whose the temporary
    // file was: a record alone is a finished save's, which the next clean-up removes.
    // Another user's file under the record's name is his, and stays.
    const QByteArray record = native(savenames::ownerName(temp_));
    struct stat info {};
    if (::fstatat(folder_->fd(), record.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        rights_.madeByWriter(info.st_uid)) {
        (void)calls::unlink(folder_->fd(), record.constData());
    }
}

} // namespace platform
