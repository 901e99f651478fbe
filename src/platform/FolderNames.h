#pragma once

#include <functional>

namespace platform {

// Calls `take` with each name in the folder open as `folder` (any descriptor of it, one opened
// with O_PATH too) but "." and "..", in the order the system lists them. False when the folder
// cannot be listed. A name added or removed while the listing runs may be missed: a caller that
// changes the folder collects the names first.
bool forEachNameIn(int folder, const std::function<void(const char* name)>& take);

} // namespace platform
