#include "workbook/WaitHook.h"

namespace workbook {

namespace {

using Clock = std::chrono::steady_clock;

struct WaitState {
    WaitHook hook;
    std::chrono::milliseconds slice = kWaitSlice;
    Clock::time_point last;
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
    if (!state.hook) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - state.last < state.slice) {
        return;
    }
    state.last = now;
    // A copy: the hook may install another one while it runs.
    const WaitHook hook = state.hook;
    hook();
}

bool hasWaitHook() {
    return bool(waitState().hook);
}

ScopedWaitHook::ScopedWaitHook(WaitHook hook, std::chrono::milliseconds slice)
    : previousSlice_(waitState().slice) {
    previous_ = setWaitHook(std::move(hook), slice);
}

ScopedWaitHook::~ScopedWaitHook() {
    setWaitHook(std::move(previous_), previousSlice_);
}

} // namespace workbook
