#include "model/DataFileIdentity.h"

#include "model/DataFileBackup.h"
#include "platform/Descriptor.h"
#include "platform/FileAccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace datafile {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Times that tell writes apart: FAT keeps two seconds, exFAT ten milliseconds, and some network
// file systems whole seconds; a time without its fraction may hide a write within its second.
bool FineTime(const struct timespec& time) {
    return time.tv_nsec % 10000000 != 0;
}

// The digest of what fd holds from its start; empty when it cannot be read.
QByteArray ContentsDigest(int fd) {
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        return {};
    }
    try {
        return DigestOf(platform::readOpenRegularFile(fd, MaxDataFileBytes));
    } catch (const std::exception&) {
        return {};
    }
}

// The entry of folder (open on at) that is the file known, if any: one pass over its names.
QString FindIn(int at, const TFileIdentity& known) {
    const int listed = ::dup(at);
    if (listed < 0) {
        return {};
    }
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return {};
    }
    QString found;
    while (const struct dirent* entry = ::readdir(dir)) {
        // Every regular file is examined: some file systems (overlays) list other inode numbers
        // than their files have.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        struct stat info {};
        if (::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && known.SameFile(info)) {
            found = QFile::decodeName(entry->d_name);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The topmost folder above folder on the same device: where the trash of a removable medium is.
QString TopOfDevice(const QString& folder, dev_t device) {
    QString top = QFileInfo(folder).absoluteFilePath();
    for (;;) {
        const QString parent = QFileInfo(top).absolutePath();
        struct stat info {};
        if (parent == top || ::stat(QFile::encodeName(parent).constData(), &info) != 0 ||
            info.st_dev != device) {
            return top;
        }
        top = parent;
    }
}

} // namespace

TFileIdentity TFileIdentity::Of(const struct stat& info, QByteArray digest) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, std::move(digest)};
}

QByteArray DigestOf(const QByteArray& contents) {
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha256);
}

std::optional<TFileIdentity> IdentityOf(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    QByteArray digest = ContentsDigest(fd);
    // What was read is what the file held when it was examined, or it is known by no contents.
    struct stat after {};
    if (::fstat(fd, &after) != 0 || after.st_size != info.st_size ||
        !SameTime(after.st_mtim, info.st_mtim) || !SameTime(after.st_ctim, info.st_ctim)) {
        digest.clear();
    }
    return TFileIdentity::Of(info, std::move(digest));
}

bool StillHolds(const TFileIdentity& known, int fd, const struct stat& now) {
    if (!known.SameFile(now) || known.Size != now.st_size) {
        return false;
    }
    const bool sameTimes =
        SameTime(known.Modified, now.st_mtim) && SameTime(known.Changed, now.st_ctim);
    if (sameTimes && FineTime(now.st_mtim)) {
        return true;
    }
    if (known.Digest.isEmpty()) {
        return sameTimes;
    }
    const QByteArray digest = ContentsDigest(fd);
    return digest.isEmpty() ? sameTimes : digest == known.Digest;
}

QString WhereItWent(const TFileIdentity& known, const QString& folder) {
    const QString uid = QString::number(::getuid());
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    const QString top = TopOfDevice(folder, known.Device);
    const QStringList places = {folder, data + QStringLiteral("/Trash/files"),
                                top + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files"),
                                top + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files")};
    for (const QString& place : places) {
        const platform::Descriptor at(
            ::open(QFile::encodeName(place).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        // A file moved keeps its inode on its own device only.
        if (at.get() < 0 || ::fstat(at.get(), &info) != 0 || info.st_dev != known.Device) {
            continue;
        }
        if (const QString name = FindIn(at.get(), known); !name.isEmpty()) {
            return QDir(place).filePath(name);
        }
    }
    return {};
}

} // namespace datafile
