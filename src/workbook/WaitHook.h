#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace workbook {

// What the program does while the engine works for long (a large part inflated and scanned, the
// sheets of a workbook walked, LibreOffice converting an .xls workbook): it keeps the windows
// painted and lets the user cancel. An exception the hook raises ends that work and goes on to the
// caller; the engine raises it only where its own structures are whole, so the workbook can still
// be read, written or closed.
using WaitHook = std::function<void()>;

// How often long work calls the hook.
inline constexpr std::chrono::milliseconds kWaitSlice{50};

// Installs the hook of the calling thread: only work on that thread calls it (a part inflated on
// a thread beside its parse never does). It runs at most once a `slice`. Returns the hook it
// replaces.
WaitHook setWaitHook(WaitHook hook, std::chrono::milliseconds slice = kWaitSlice);

// A point of long work, cheap enough for each piece of a part or each few thousand items: runs the
// hook when a slice has passed since it last ran (or since it was installed).
void waitPoint();

// Whether the calling thread has a hook: a wait on another process then waits a slice at a time.
bool hasWaitHook();

// Counts the items of a long pass and passes a wait point every few thousand of them.
class WaitCounter {
public:
    void step() {
        if (++count_ == kItems) {
            count_ = 0;
            waitPoint();
        }
    }

private:
    static constexpr size_t kItems = 4096;
    size_t count_ = 0;
};

// Installs a hook for its own lifetime and puts the one before back when it ends. Every call of
// the program into the engine runs under one; one made while the thread's hook runs (from an event
// the hook let through, with the engine's work waiting beneath it, its structures part of the way
// through a change) is refused with workbook::Error.
class ScopedWaitHook {
public:
    explicit ScopedWaitHook(WaitHook hook, std::chrono::milliseconds slice = kWaitSlice);
    ~ScopedWaitHook();
    ScopedWaitHook(const ScopedWaitHook&) = delete;
    ScopedWaitHook& operator=(const ScopedWaitHook&) = delete;

private:
    WaitHook previous_;
    std::chrono::milliseconds previousSlice_;
};

} // namespace workbook
