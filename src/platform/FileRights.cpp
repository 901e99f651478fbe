#include "FileRights.h"

#include "platform/Descriptor.h"
#include "platform/save/SaveCalls.h"
#include "platform/save/SharedFolder.h"

#include <QByteArray>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned kReadWrite = FileRights::Read | FileRights::Write;

// An access control list, freed when it goes.
struct List {
    acl_t acl = nullptr;
    explicit List(acl_t list) : acl(list) {}
    ~List() {
        if (acl != nullptr) {
            acl_free(acl);
        }
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
};

unsigned permsOf(acl_entry_t entry) {
    acl_permset_t set = nullptr;
    if (acl_get_permset(entry, &set) != 0) {
        return 0;
    }
    return (acl_get_perm(set, ACL_READ) == 1 ? FileRights::Read : 0u) |
           (acl_get_perm(set, ACL_WRITE) == 1 ? FileRights::Write : 0u) |
           (acl_get_perm(set, ACL_EXECUTE) == 1 ? FileRights::Search : 0u);
}

// The errors of a file system that keeps no lists, or of a descriptor that cannot be asked
// directly (opened only to name the file).
bool keepsNoList(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The list of the file open as fd (or only named by it), or none with errno set.
acl_t listOf(int fd) {
    acl_t acl = acl_get_fd(fd);
    if (acl == nullptr && errno == EBADF) {
        // A descriptor that only names the file: asked through its path in /proc.
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
        acl = acl_get_file(path.constData(), ACL_TYPE_ACCESS);
    }
    return acl;
}

bool addEntry(acl_t* acl, acl_tag_t tag, const std::uint32_t* id, unsigned perms) {
    acl_entry_t entry = nullptr;
    acl_permset_t set = nullptr;
    if (acl_create_entry(acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0 ||
        (id != nullptr && acl_set_qualifier(entry, id) != 0) || acl_get_permset(entry, &set) != 0 ||
        acl_clear_perms(set) != 0) {
        return false;
    }
    if (((perms & FileRights::Read) != 0 && acl_add_perm(set, ACL_READ) != 0) ||
        ((perms & FileRights::Write) != 0 && acl_add_perm(set, ACL_WRITE) != 0) ||
        ((perms & FileRights::Search) != 0 && acl_add_perm(set, ACL_EXECUTE) != 0)) {
        return false;
    }
    return acl_set_permset(entry, set) == 0;
}

std::vector<gid_t> groupsOfThisProcess() {
    std::vector<gid_t> groups{};
    groups.resize(size_t(std::max(0, ::getgroups(0, nullptr))));
    const int count = ::getgroups(int(groups.size()), groups.data());
    groups.resize(size_t(std::max(0, count)));
    groups.push_back(::getegid());
    return groups;
}

// Another user's groups, as the user database answers for that user (a directory service
// included), his primary group among them.
std::vector<gid_t> groupsOfUser(uid_t user) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return {};
    }
    int count = 64;
    std::vector<gid_t> groups{};
    groups.resize(size_t(count));
    while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        if (count <= int(groups.size())) {
            return {found->pw_gid};
        }
        groups.resize(size_t(count));
    }
    groups.resize(size_t(count));
    groups.push_back(found->pw_gid);
    return groups;
}

} // namespace

bool refusedByFileSystem(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EINVAL;
}

bool memberOf(uid_t user, gid_t group) {
    const std::vector<gid_t> groups =
        user == ::geteuid() ? groupsOfThisProcess() : groupsOfUser(user);
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

FileRights FileRights::fromStatus(const struct stat& info) {
    FileRights rights;
    rights.owner_ = info.st_uid;
    rights.group_ = info.st_gid;
    rights.special_ = info.st_mode & 07000;
    rights.ownerPerms_ = (info.st_mode >> 6) & 7;
    rights.groupPerms_ = (info.st_mode >> 3) & 7;
    rights.otherPerms_ = info.st_mode & 7;
    return rights;
}

FileRights FileRights::ofNewFile(mode_t mode) {
    struct stat made {};
    made.st_uid = ::geteuid();
    made.st_gid = gid_t(-1);
    made.st_mode = mode & 07777;
    return fromStatus(made);
}

void FileRights::readList(void* list) {
    const auto acl = static_cast<acl_t>(list);
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (acl_get_tag_type(entry, &tag) != 0) {
            continue;
        }
        const unsigned perms = permsOf(entry);
        switch (tag) {
        case ACL_USER_OBJ:
            ownerPerms_ = perms;
            break;
        case ACL_GROUP_OBJ:
            groupPerms_ = perms;
            break;
        case ACL_OTHER:
            otherPerms_ = perms;
            break;
        case ACL_MASK:
            mask_ = perms;
            break;
        case ACL_USER:
        case ACL_GROUP:
            if (auto* id = static_cast<std::uint32_t*>(acl_get_qualifier(entry))) {
                (tag == ACL_USER ? users_ : groups_).push_back({*id, perms});
                acl_free(id);
            }
            break;
        default:
            break;
        }
    }
    if (!mask_ && (!users_.empty() || !groups_.empty())) {
        mask_ = groupPerms_; // a list always has one; never wider than its entries
    }
}

std::optional<FileRights> FileRights::of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    FileRights rights = fromStatus(info);
    if (S_ISLNK(info.st_mode)) {
        return rights; // a link has no rights of its own
    }
    const List list(listOf(fd));
    if (list.acl == nullptr) {
        if (keepsNoList(errno) || errno == ENODATA) {
            return rights;
        }
        return std::nullopt;
    }
    mode_t equivalent = 0;
    if (acl_equiv_mode(list.acl, &equivalent) == 0) {
        return rights; // the mode says all
    }
    rights.readList(list.acl);
    if (!rights.mask_) {
        rights.mask_ = rights.groupPerms_;
    }
    return rights;
}

FileRights FileRights::ofNewFileIn(int folder, mode_t mode) {
    // As the system makes a file in the folder: the folder's default list where it has one, each
    // class within the mode asked (the group class by the list's mask), and the umask then left
    // out; else the mode asked less the umask.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(folder);
    const List list(acl_get_file(path.constData(), ACL_TYPE_DEFAULT));
    if (list.acl == nullptr || acl_entries(list.acl) <= 0) {
        return ofNewFile(mode & newFileMode());
    }
    FileRights rights = ofNewFile(0);
    rights.readList(list.acl);
    rights.ownerPerms_ &= (mode >> 6) & 7;
    if (rights.mask_) {
        *rights.mask_ &= (mode >> 3) & 7;
    } else {
        rights.groupPerms_ &= (mode >> 3) & 7;
    }
    rights.otherPerms_ &= mode & 7;
    return rights;
}

std::optional<FileRights> FileRights::at(int folder, const char* name, bool follow) {
    const Descriptor fd(::openat(folder, name, O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    return of(fd.get());
}

mode_t FileRights::mode() const {
    return special_ | (ownerPerms_ << 6) | ((mask_ ? *mask_ : groupPerms_) << 3) | otherPerms_;
}

bool FileRights::may(uid_t user, unsigned access) const {
    if (user == 0) {
        return true;
    }
    if (user == owner_) {
        return (ownerPerms_ & access) == access;
    }
    for (const Named& named : users_) {
        if (named.id == user) {
            return (masked(named.perms) & access) == access;
        }
    }
    bool inAGroup = false;
    if (memberOf(user, group_)) {
        if ((masked(groupPerms_) & access) == access) {
            return true;
        }
        inAGroup = true;
    }
    for (const Named& named : groups_) {
        if (memberOf(user, named.id)) {
            if ((masked(named.perms) & access) == access) {
                return true;
            }
            inAGroup = true;
        }
    }
    return !inAGroup && (otherPerms_ & access) == access;
}

bool FileRights::madeByWriter(uid_t maker) const {
    return maker == ::geteuid() || mayWrite(maker);
}

bool FileRights::groupMayWrite(gid_t group) const {
    if ((otherPerms_ & Write) != 0) {
        return true;
    }
    if (group == group_ && (masked(groupPerms_) & Write) != 0) {
        return true;
    }
    return std::any_of(groups_.begin(), groups_.end(), [&](const Named& named) {
        return named.id == group && (masked(named.perms) & Write) != 0;
    });
}

bool FileRights::grantsOnlyWritersOf(const FileRights& file) const {
    const auto grants = [](unsigned perms) { return (perms & kReadWrite) != 0; };
    if (grants(ownerPerms_) && !file.mayWrite(owner_)) {
        return false;
    }
    if (grants(otherPerms_) && (file.otherPerms_ & Write) == 0) {
        return false;
    }
    if (grants(masked(groupPerms_)) && !file.groupMayWrite(group_)) {
        return false;
    }
    for (const Named& named : users_) {
        if (grants(masked(named.perms)) && !file.mayWrite(named.id)) {
            return false;
        }
    }
    for (const Named& named : groups_) {
        if (grants(masked(named.perms)) && !file.groupMayWrite(named.id)) {
            return false;
        }
    }
    return true;
}

FileRights FileRights::effective() const {
    FileRights rights = *this;
    if (!mask_) {
        return rights;
    }
    unsigned all = 0;
    for (Named& named : rights.users_) {
        named.perms = masked(named.perms);
        all |= named.perms;
    }
    for (Named& named : rights.groups_) {
        named.perms = masked(named.perms);
        all |= named.perms;
    }
    rights.groupPerms_ = masked(groupPerms_);
    rights.mask_ = all | rights.groupPerms_;
    return rights;
}

void FileRights::setNamed(std::vector<Named>* list, std::uint32_t id, unsigned perms, bool unite) {
    auto found = std::find_if(list->begin(), list->end(),
                              [id](const Named& named) { return named.id == id; });
    if (found == list->end()) {
        list->push_back({id, perms});
    } else {
        found->perms = unite ? found->perms | perms : perms;
    }
    mask_ = mask_.value_or(groupPerms_) | perms;
}

FileRights FileRights::withoutOthersRead() const {
    FileRights rights = *this;
    rights.otherPerms_ &= ~unsigned(Read);
    return rights;
}

FileRights FileRights::readOnlyButOwner() const {
    FileRights rights = effective();
    for (Named& named : rights.users_) {
        named.perms &= ~unsigned(Write);
    }
    for (Named& named : rights.groups_) {
        named.perms &= ~unsigned(Write);
    }
    rights.groupPerms_ &= ~unsigned(Write);
    rights.otherPerms_ &= ~unsigned(Write);
    if (rights.mask_) {
        *rights.mask_ &= ~unsigned(Write);
    }
    return rights;
}

FileRights FileRights::forWriters() const {
    FileRights rights = effective();
    const auto writers = [](unsigned perms) { return (perms & Write) != 0 ? kReadWrite : 0u; };
    rights.special_ = 0;
    rights.ownerPerms_ = writers(rights.ownerPerms_);
    rights.groupPerms_ = writers(rights.groupPerms_);
    rights.otherPerms_ = writers(rights.otherPerms_);
    // An entry that may not write stays, with nothing: it is what keeps its user (or a member of
    // its group) from what the file's group or the others' bits would give him.
    unsigned all = rights.groupPerms_;
    for (auto* list : {&rights.users_, &rights.groups_}) {
        for (Named& named : *list) {
            named.perms = writers(named.perms);
            all |= named.perms;
        }
    }
    if (rights.mask_) {
        rights.mask_ = all;
    }
    return rights;
}

bool FileRights::applyTo(int fd, Applied* applied) const {
    Applied result;
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    // Nobody gains, for a moment, what the end gives him not: the list is set before the mode
    // (in one call, which sets the permission bits with it), and the mode then adds no more than
    // the set-id and sticky bits; a mode set first would give the group, for that moment, what
    // the list's mask gives its named entries. A file about to change group or owner is first
    // its owner's alone (within what he keeps), so that the new group (or owner) gets nothing
    // through the bits the file had for the old.
    const bool root = ::geteuid() == 0;
    const gid_t group = group_ == gid_t(-1) ? now.st_gid : group_;
    const bool givenAway = root && now.st_uid != owner_;
    const mode_t ownerAlone = (now.st_mode & 0700) & (givenAway ? ownerPerms_ << 6 : 0700);
    if ((now.st_gid != group || givenAway) && (now.st_mode & 07777) != ownerAlone) {
        if (calls::changeMode(fd, ownerAlone) != 0 && !refusedByFileSystem(errno)) {
            return false;
        }
    }
    // The owner and the group: a change of owner clears the set-id bits that the mode then gives
    // back. Only root may give a file away, and a user a group only of his own.
    if (now.st_gid != group || givenAway) {
        if (calls::changeOwner(fd, root ? owner_ : uid_t(-1), group) != 0 &&
            !refusedByFileSystem(errno)) {
            return false;
        }
    }
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    FileRights wanted = *this;
    wanted.group_ = group;
    if (now.st_gid != group) {
        // The group's access goes with the group the file could not take; its members keep
        // theirs through an entry of the list.
        wanted = wanted.effective();
        if (wanted.groupPerms_ != 0) {
            result.groupLost = true;
            // Any entry of a group grants: the group keeps what its entry gave as well.
            wanted.setNamed(&wanted.groups_, group, wanted.groupPerms_, true);
        }
        wanted.groupPerms_ = 0;
        wanted.group_ = now.st_gid;
    }
    if (now.st_uid != owner_ && owner_ != 0) {
        // A colleague's save makes the file his: the owner it had keeps his access. An entry of
        // the owner was of no effect while he owned the file: his bits replace it.
        wanted = wanted.effective();
        wanted.setNamed(&wanted.users_, owner_, ownerPerms_, false);
        wanted.owner_ = now.st_uid;
    }
    // The list is always set, a plain one included, so that no entry a folder's default list
    // gave the file when it was made stays.
    List list(acl_init(int(3 + wanted.users_.size() + wanted.groups_.size() + 1)));
    if (list.acl == nullptr) {
        return false;
    }
    bool built = addEntry(&list.acl, ACL_USER_OBJ, nullptr, wanted.ownerPerms_) &&
                 addEntry(&list.acl, ACL_GROUP_OBJ, nullptr, wanted.groupPerms_) &&
                 addEntry(&list.acl, ACL_OTHER, nullptr, wanted.otherPerms_);
    for (const Named& named : wanted.users_) {
        built = built && addEntry(&list.acl, ACL_USER, &named.id, named.perms);
    }
    for (const Named& named : wanted.groups_) {
        built = built && addEntry(&list.acl, ACL_GROUP, &named.id, named.perms);
    }
    if (wanted.mask_) {
        built = built && addEntry(&list.acl, ACL_MASK, nullptr, *wanted.mask_);
    }
    if (!built) {
        return false;
    }
    const bool listSet = calls::setList(fd, list.acl) == 0;
    if (!listSet && !keepsNoList(errno) && !refusedByFileSystem(errno)) {
        return false;
    }
    result.groupInList = result.groupLost && listSet;
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    // Always asked, also where the list set the same bits: a file system that keeps no lists
    // may still keep a mode, or show one of its own.
    if (calls::changeMode(fd, wanted.mode()) != 0 && !refusedByFileSystem(errno)) {
        return false;
    }
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    result.modeFound = now.st_mode & 07777;
    if (applied != nullptr) {
        *applied = result;
    }
    return true;
}

} // namespace platform
