#pragma once

#include "platform/save/FileWrite.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// While it lives, records every flush to the disk (and does it): what was flushed, through what
// descriptor, and which file the watched name held then.
class RecordingSync {
public:
    struct Flush {
        ino_t inode;
        bool folder;
        ino_t watchedThen;
        int access;     // O_RDONLY, O_WRONLY or O_RDWR: how the descriptor was opened
        off_t position; // the descriptor's offset: the file's size when it wrote the file
        off_t size;
    };

    explicit RecordingSync(const QString& watched = QString())
        : previous_(platform::replaceSyncCall(&call)) {
        watched_() = watched;
        flushes_().clear();
    }
    ~RecordingSync() { platform::replaceSyncCall(previous_); }
    RecordingSync(const RecordingSync&) = delete;
    RecordingSync& operator=(const RecordingSync&) = delete;

    const std::vector<Flush>& flushes() const { return flushes_(); }
    int folderFlushes() const {
        int n = 0;
        for (const Flush& f : flushes_()) {
            n += f.folder ? 1 : 0;
        }
        return n;
    }
    // The index of the first flush of the file inode, or -1.
    int indexOf(ino_t inode) const {
        for (size_t i = 0; i < flushes_().size(); ++i) {
            if (!flushes_()[i].folder && flushes_()[i].inode == inode) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    static QString& watched_() {
        static QString path;
        return path;
    }
    static std::vector<Flush>& flushes_() {
        static std::vector<Flush> list;
        return list;
    }
    static int call(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            return -1;
        }
        const ino_t watched = watched_().isEmpty() ? 0 : inodeOf(watched_());
        flushes_().push_back({info.st_ino, S_ISDIR(info.st_mode), watched,
                              ::fcntl(fd, F_GETFL) & O_ACCMODE, ::lseek(fd, 0, SEEK_CUR),
                              info.st_size});
        return ::fsync(fd);
    }

    platform::SyncCall previous_;
};

} // namespace testsupport
