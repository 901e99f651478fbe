#pragma once

#include "platform/save/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <utility>

namespace testsupport {

// While it lives, a save waits only briefly for another save of the same file.
class ShortLockWait {
public:
    ShortLockWait() : previous_(platform::replaceSaveLockWait(std::chrono::milliseconds(100))) {}
    ~ShortLockWait() { platform::replaceSaveLockWait(previous_); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    std::chrono::milliseconds previous_;
};

// While it lives, plant(target) runs once, the first time a save makes its temporary file beside
// a target whose path ends with `suffix`: after the save's checks of the target's name, before it
// examines or writes anything under it. What it plants is what another user could put there while
// the save runs, without a race in the test. planted() tells whether it ran.
class PlantDuringSave {
public:
    PlantDuringSave(QString suffix, std::function<void(const QString& target)> plant)
        : previous_(platform::replaceSaveTempMade(
              [this, suffix = std::move(suffix), plant = std::move(plant)](const QString& target) {
                  if (!planted_ && target.endsWith(suffix)) {
                      planted_ = true;
                      plant(target);
                  }
              })) {}
    ~PlantDuringSave() { platform::replaceSaveTempMade(std::move(previous_)); }
    PlantDuringSave(const PlantDuringSave&) = delete;
    PlantDuringSave& operator=(const PlantDuringSave&) = delete;

    bool planted() const { return planted_; }

private:
    bool planted_ = false;
    platform::SaveTempMade previous_;
};

// While it lives, act() runs just before the nth rename of a save (counted from 1), or just after
// it. happened() tells whether the save came to the nth rename.
class AtRename {
public:
    enum class When { Before, After };

    AtRename(int nth, When when, std::function<void()> act)
        : previous_(platform::replaceRenameCall(&call)) {
        state() = {nth, when, std::move(act), 0, false};
    }
    ~AtRename() {
        platform::replaceRenameCall(previous_);
        state().act = nullptr;
    }
    AtRename(const AtRename&) = delete;
    AtRename& operator=(const AtRename&) = delete;

    bool happened() const { return state().happened; }

private:
    struct State {
        int nth;
        When when;
        std::function<void()> act;
        int calls;
        bool happened;
    };
    static State& state() {
        static State current{};
        return current;
    }
    static int call(int fromFolder, const char* from, int toFolder, const char* to,
                    unsigned flags) {
        State& s = state();
        const bool nth = ++s.calls == s.nth;
        if (nth && s.when == When::Before) {
            s.happened = true;
            s.act();
        }
        const int result = ::renameat2(fromFolder, from, toFolder, to, flags);
        if (nth && s.when == When::After) {
            s.happened = true;
            s.act();
        }
        return result;
    }

    platform::RenameCall previous_;
};

// The files of a folder (hidden ones included, not its subfolders) as they are just before the
// nth rename of a save, or just after it: what a save killed at that moment leaves behind, with
// no lock held. `also` runs first at that moment (another save, started while this one runs).
// restore() puts the folder back in that state (contents and times) once the save is over; taken()
// tells whether the save came to the nth rename.
class SnapshotAtRename {
public:
    SnapshotAtRename(QString folder, int nth, AtRename::When when, std::function<void()> also = {})
        : folder_(std::move(folder)), also_(std::move(also)), at_(nth, when, [this] {
              if (also_) {
                  also_();
              }
              take();
          }) {}

    bool taken() const { return at_.happened(); }

    void restore() const {
        const QDir folder(folder_);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            QFile::remove(folder.filePath(name));
        }
        for (const auto& [name, bytes] : files_) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
                file.close();
                const struct timespec times[2] = {{0, UTIME_OMIT}, modified_.at(name)};
                (void)::utimensat(AT_FDCWD, QFile::encodeName(folder.filePath(name)).constData(),
                                  times, 0);
            }
        }
    }

private:
    void take() {
        const QDir folder(folder_);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            QFile file(folder.filePath(name));
            files_[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            struct stat info {};
            (void)::stat(QFile::encodeName(folder.filePath(name)).constData(), &info);
            modified_[name] = info.st_mtim;
        }
    }

    QString folder_;
    std::function<void()> also_;
    std::map<QString, QByteArray> files_;
    std::map<QString, struct timespec> modified_;
    AtRename at_;
};

} // namespace testsupport
