#include "platform/AvailableMemory.h"

#include <QFile>

namespace platform {

// Stand-in until the kernel's accounting is read: the system's MemAvailable only.
std::optional<uint64_t> availableMemory() {
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            const uint64_t kib = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
            return ok ? std::optional<uint64_t>(kib * 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace platform
