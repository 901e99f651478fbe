#pragma once

// What other users may do with a file, as the kernel answers a process of theirs, and the access
// control lists the tests of rights set up: shared by the tests of rights and of saves.

#include "support/WithoutRoot.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <string>
#include <sys/acl.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// What the user (uid, gid and groups) may do with the file at path, as the system answers a
// process of his: "rw", "r-", "-w" or "--". Needs root.
inline std::string accessOf(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                            const QString& path) {
    return runInChildAs(uid, gid, groups, [&] {
        const QByteArray native = QFile::encodeName(path);
        std::string access;
        for (const int flags : {O_RDONLY, O_WRONLY}) {
            const int fd = ::open(native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            access += fd >= 0 ? (flags == O_RDONLY ? "r" : "w") : "-";
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return access;
    });
}

// Sets the access control list written as text ("u::rw-,g::r--,...") on path (ACL_TYPE_DEFAULT:
// the folder's default list).
inline bool setAccessList(const QString& path, const char* text,
                          acl_type_t type = ACL_TYPE_ACCESS) {
    acl_t acl = acl_from_text(text);
    if (acl == nullptr) {
        return false;
    }
    const bool set = acl_set_file(QFile::encodeName(path).constData(), type, acl) == 0;
    acl_free(acl);
    return set;
}

} // namespace testsupport
