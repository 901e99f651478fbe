#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

// The parts of a zip archive, by name, in archive order.
using ZipParts = std::vector<std::pair<std::string, std::string>>;

// Reads every part of the archive at `path`; false, with `error` set, when it cannot.
bool ReadZipParts(const QString& path, ZipParts& parts, QString& error);

// Writes the parts as a new archive at `path`, each deflated at `level` (zlib's levels; 0 for
// libzip's own default). False, with `error` set, when it cannot.
bool WriteZipParts(const QString& path,
                   const std::vector<std::pair<std::string, std::string_view>>& parts, int level,
                   QString& error);

} // namespace bench
