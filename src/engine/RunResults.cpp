/*
 * Sizes and frees a run's per-day series, and empties a run's per-task and per-day arrays while
 * dropping the memory charges made for them.
 */
#include "RunResults.h"

#include <algorithm>

namespace engine {

void SeriesStore::reset(int days, platform::MemoryUse* use) {
    clear();
    const std::size_t count =
        static_cast<std::size_t>(RowCount) * (std::size_t(std::max(days, 0)) + 1);
    charge_ = platform::MemoryCharge(use, count * sizeof(double));
    days_ = days < 0 ? 0 : days;
    values_.assign(count, 0.0);
}

void SeriesStore::clear() {
    days_ = 0;
    values_.clear();
    values_.shrink_to_fit();
    charge_ = platform::MemoryCharge();
}

void RunResults::freeArrays() {
    Tasks.clear();
    Tasks.shrink_to_fit();
    for (DataSetResult& s : Sets) {
        s.Tasks.clear();
        s.Tasks.shrink_to_fit();
    }
    DateTexts = DateTextCache();
    Days.clear();
    Days.shrink_to_fit();
    Series.clear();
    DaysCharge = platform::MemoryCharge();
    TasksCharge = platform::MemoryCharge();
    SetTasksCharges = {};
}

} // namespace engine
