#include "FolderNames.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool forEachNameIn(int folder, const std::function<void(const char* name)>& take) {
    // Opened anew for reading: a descriptor held to walk a path may not list.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return false;
    }
    DIR* stream = ::fdopendir(listing);
    if (stream == nullptr) {
        ::close(listing);
        return false;
    }
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            take(entry->d_name);
        }
    }
    ::closedir(stream);
    return true;
}

} // namespace platform
