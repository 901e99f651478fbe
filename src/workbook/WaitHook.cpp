#include "workbook/WaitHook.h"

#include "workbook/Error.h"

namespace workbook {

namespace {

using Clock = std::chrono::steady_clock;

struct WaitState {
    WaitHook hook;
    std::chrono::milliseconds slice = kWaitSlice;
    Clock::time_point last;
    bool running = false; // the hook runs, the engine's work beneath it
};

// Each thread its own: the hook pumps the events of the thread that installed it.
WaitState& waitState() {
    thread_local WaitState state;
    return state;
}

} // namespace

WaitHook setWaitHook(WaitHook hook, std::chrono::milliseconds slice) {
    WaitState& state = waitState();
    WaitHook previous = std::move(state.hook);
    state.hook = std::move(hook);
    state.slice = slice;
    state.last = Clock::now();
    return previous;
}

void waitPoint() {
    WaitState& state = waitState();
    if (!state.hook || state.running) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - state.last < state.slice) {
        return;
    }
    state.last = now;
    // A copy: the hook may install another one while it runs.
    const WaitHook hook = state.hook;
    struct Running {
        bool& running;
        explicit Running(bool& flag) : running(flag) { running = true; }
        ~Running() { running = false; }
    } running(state.running);
    hook();
}

bool hasWaitHook() {
    return bool(waitState().hook);
}

ScopedWaitHook::ScopedWaitHook(WaitHook hook, std::chrono::milliseconds slice)
    : previousSlice_(waitState().slice) {
    if (waitState().running) {
        throw Error(kGenericFailure,
                    QStringLiteral("The spreadsheet engine is busy with another operation; try "
                                   "again once it has finished."));
    }
    previous_ = setWaitHook(std::move(hook), slice);
}

ScopedWaitHook::~ScopedWaitHook() {
    setWaitHook(std::move(previous_), previousSlice_);
}

} // namespace workbook
