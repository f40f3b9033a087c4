/*
 * Supplies class ids from an atomic counter, starting at 1 because 0 means kUnknown, and stores
 * learnt cast offsets in the calling thread's table.
 */
#include "engine/core/component_type.h"

#include <atomic>

namespace engine {

ComponentType::Id ComponentType::NextId() {
    static std::atomic<Id> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void ComponentType::Learn(Id made, Id asked, int32_t offset) {
    std::vector<std::vector<int32_t>>& rows = Table();
    if (made >= rows.size()) rows.resize(made + 1);
    std::vector<int32_t>& row = rows[made];
    // Ids skipped over read as not learnt.
    if (asked >= row.size()) row.resize(asked + 1, kNotLearnt);
    row[asked] = offset;
}

}  // namespace engine
