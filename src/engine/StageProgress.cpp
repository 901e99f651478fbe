/*
 * Carries out the stages' progress protocol over IProgress. countItem only records items.
 * showCount formats the counted line when some items are pending, and every method that writes a
 * new line or "Complete." calls it first. cancelCheck stamps the time from which pollCancel
 * measures its 50 ms slice.
 */
#include "StageProgress.h"

#include "platform/Format.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

namespace engine {

void StageProgress::cancelCheck() {
    lastCheck_ = std::chrono::steady_clock::now();
    progress_.ProcessMessages();
    if (progress_.getCancelled()) {
        // The line shows the item the user stopped at.
        showCount();
        // The flag is reset before the throw, so the next check does not abort again on the same
        // press.
        progress_.setCancelled(false);
        throw platform::EAbort();
    }
}

void StageProgress::pollCancel() {
    if (std::chrono::steady_clock::now() - lastCheck_ >= CancelSlice) {
        cancelCheck();
    }
}

void StageProgress::complete() {
    showCount();
    progress_.AppendToLastLine(UIT(txt::Complete));
}

void StageProgress::completeLine(int index) {
    showCount();
    progress_.AppendToLine(UIT(txt::Complete), index);
}

// The previous loop's pending count is shown before its format and totals are replaced.
void StageProgress::beginCount(int textId, int count, int first) {
    showCount();
    countFormat_ = UIT(textId);
    count_ = count;
    unshown_ = 0;
    progress_.StartStepProgress(count);
    progress_.AddStep(platform::Format(countFormat_, {first, count}));
}

void StageProgress::countItem(int i) {
    lastItem_ = i;
    ++unshown_;
    if (progress_.UpdateDue()) {
        showCount();
    }
    // Item 0 counts as a multiple, so a loop that starts at 0 checks on its first item.
    if (i % CancelCheckInterval == 0) {
        cancelCheck();
    }
}

void StageProgress::showCount() {
    if (unshown_ > 0) {
        const int items = unshown_;
        // The pending count is passed as the number of steps the bar advances at once, then starts
        // again from 0.
        unshown_ = 0;
        progress_.UpdateSteps(platform::Format(countFormat_, {lastItem_, count_}), items);
    }
}

void StageProgress::endCount() {
    complete();
    progress_.ShowStepProgress(false);
}

} // namespace engine
