#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace platform {

// Who may read and write a file, as the system decides it: the file's owner by the owner's bits;
// a user its access control list names by that entry; a user of its group or of a group the list
// names by those entries (any of them may grant, none then lets the others' bits grant); everyone
// else by the others' bits; every named entry and the group's within the list's mask. A user's
// groups are asked as the system grants them: the saving user's from its own process, another
// user's from the user database one user at a time (getgrouplist, which directory services
// answer without listing a group's members). Root may do anything.
//
// Read from the file as it is at each save (of), never remembered from an earlier look; what a
// save makes in the file's place is given these rights (applyTo), so that a save changes nobody's
// rights. Reads are judged by them too (FileAccess: whether a file is read-only to this user), so
// they stand beside FileAccess rather than among the save's parts (platform/save/), whose calls
// that change a file's mode, owner and list they make.
class FileRights {
public:
    enum Access : unsigned { Search = 1, Write = 2, Read = 4 };

    // The rights of the file open as fd: its status and its access control list (none where the
    // file system keeps none). Nothing, with errno set, when the file cannot be examined.
    static std::optional<FileRights> of(int fd);
    // The rights of the entry at name in the folder open as folder, following a link at name when
    // follow is set: opened (without being read) to be examined.
    static std::optional<FileRights> at(int folder, const char* name, bool follow);
    // The rights of a file that its status alone describes (no access control list).
    static FileRights fromStatus(const struct stat& info);
    // A file this user is about to make: this user alone may read and write it (or, with mode,
    // as those permission bits say), in whatever group the file is made.
    static FileRights ofNewFile(mode_t mode = S_IRUSR | S_IWUSR);
    // What the system gives a file made now with mode in the folder open as folder: the folder's
    // default access control list where it has one (the umask then does not apply), each class
    // within mode; else mode less the umask. This user owns it, in whatever group it is made.
    static FileRights ofNewFileIn(int folder, mode_t mode = 0666);

    uid_t owner() const { return owner_; }
    gid_t group() const { return group_; }
    // The permission bits (07777) as the file's status shows them: with a list, the group's bits
    // are its mask.
    mode_t mode() const;
    // Whether the list names users or groups beyond the owner, the group and the others.
    bool hasList() const { return mask_.has_value(); }
    // Whether the others' bits (a user neither the owner, nor named, nor in a group named) grant
    // every access of `access`.
    bool othersMay(unsigned access) const { return (otherPerms_ & access) == access; }

    // Whether user may have every access of `access` (Access bits).
    bool may(uid_t user, unsigned access) const;
    bool mayWrite(uid_t user) const { return may(user, Write); }
    bool mayRead(uid_t user) const { return may(user, Read); }
    // Whether what maker made beside the file is believed: this user's, or made by a user who may
    // write the file (anyone else could have put it there to mislead a save).
    bool madeByWriter(uid_t maker) const;
    // Whether every user and group these rights let read or write (a file beside another, such
    // as a save's lock) is one that may write file.
    bool grantsOnlyWritersOf(const FileRights& file) const;

    // The same rights without the others' read (a file that holds a secret).
    FileRights withoutOthersRead() const;
    // The same rights with write left to the owner alone (what a save writes, until it stands).
    FileRights readOnlyButOwner() const;
    // Read and write for every user and group that may write the file, nothing for the rest: the
    // rights of the file's save lock, which only a user who may write the file may take.
    FileRights forWriters() const;

    // What applyTo did not give a file as asked.
    struct Applied {
        bool groupLost = false;   // the file could not take the group, which had access to it
        bool groupInList = false; // that group keeps its access through an entry of the list
        mode_t modeFound = 0;     // the permission bits read back
    };
    // Gives the file open as fd (this user's, just made) these rights: its group, its mode and
    // its list, in an order that gives nobody for a moment what these rights do not (the file
    // its owner's alone first, the list and its bits in one call). Where this user may not give the
    // file the group, the group's access goes from the file (its members keep theirs through an
    // entry of the list where the file system keeps lists). Where this user is not the owner whose
    // rights these are (a colleague who may write the file saves it), that owner keeps his access
    // through an entry of the list. Root gives the file its owner too. A file system that ignores
    // or refuses modes, owners or lists (EPERM, ENOSYS, EOPNOTSUPP) is no failure: what it kept is
    // read back. Returns false with errno set on any other failure.
    bool applyTo(int fd, Applied* applied = nullptr) const;

private:
    struct Named {
        std::uint32_t id;
        unsigned perms;
    };

    // The access that the group class entry perms grants, within the mask.
    unsigned masked(unsigned perms) const { return mask_ ? perms & *mask_ : perms; }
    // The list with each entry as it takes effect (within the mask) and the mask of their union,
    // so that entries may be added without widening any.
    FileRights effective() const;
    // Sets the entry of id in list (users_ or groups_) to perms, or with unite adds perms to
    // those it has, widening the mask to them.
    void setNamed(std::vector<Named>* list, std::uint32_t id, unsigned perms, bool unite);
    // Reads the entries of the access control list `list` (an acl_t) into these rights.
    void readList(void* list);
    // Whether the group (as an entry names it) may write: its own entry, the file's group's, or
    // the others'.
    bool groupMayWrite(gid_t group) const;

    uid_t owner_ = 0;
    gid_t group_ = 0;    // gid_t(-1): the group the file was made in, whichever it is
    mode_t special_ = 0; // set-id and sticky bits
    unsigned ownerPerms_ = 0;
    unsigned groupPerms_ = 0;
    unsigned otherPerms_ = 0;
    std::optional<unsigned> mask_; // with a list only
    std::vector<Named> users_;
    std::vector<Named> groups_;
};

// Whether user belongs to group, as the system grants it (see FileRights).
bool memberOf(uid_t user, gid_t group);

// Whether a change of mode, owner or list failed as a file system that does not keep them refuses
// it (EPERM, ENOSYS, EOPNOTSUPP, EINVAL): no failure of a save.
bool refusedByFileSystem(int error);

} // namespace platform
