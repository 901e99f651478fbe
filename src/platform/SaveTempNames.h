#pragma once

// The names of the temporary files of saves (SaveTemp), shared by the saves and by the clean-up of
// what killed saves leave behind (SaveLeftovers.cpp). Inside the platform only.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace platform::savenames {

// ".NAME.krvsave-PID-RANDOM": the locked file of a save of NAME; RANDOM is kRandomDigits
// lowercase hexadecimal digits.
inline const QByteArray kTempMark = QByteArrayLiteral(".krvsave-");
inline constexpr int kRandomDigits = 8;
// What follows the locked file's name in the names of the files its save put aside, and of the
// marks of names it found empty.
inline const QByteArray kAsideMark = QByteArrayLiteral(".aside-");
inline const QByteArray kAbsentMark = QByteArrayLiteral(".absent-");

// ".NAME.krvsave-" for the target NAME: what every temporary file of its saves begins with.
inline QByteArray tempPrefix(const QString& target) {
    return '.' + QFile::encodeName(QFileInfo(target).fileName()) + kTempMark;
}

inline QByteArray nativeFolder(const QString& target) {
    return QFile::encodeName(QFileInfo(target).path());
}

// A descriptor closed when it goes (none: -1).
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace platform::savenames
