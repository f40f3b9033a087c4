/*
 * Spreads shapes over a hashed uniform grid by their world bounds and keeps the bookkeeping that
 * queries rely on. Insert stores the shape under a reusable id, then AddToCells lists that id in
 * its cells or in the oversized list; Remove undoes both. The cell size may change only through
 * Rebuild while entries are live, because RemoveFromCells recomputes an entry's cells from its
 * stored shape and must arrive at the same ones. The occupied range and the bounds grow with
 * inserts but don't shrink on a removal, so until a rebuild or an empty grid they may be larger
 * than needed.
 */
#include "engine/physics/trigger_grid.h"

namespace engine::physics_detail {

namespace {
// A cell about twice an entry's size keeps most entries in one to four cells and most cells
// holding a handful of entries, which measured best for a mower's blade over a field of blocks.
constexpr float kCellPerTypicalSize = 2.f;
constexpr float kMinCellSize = 1e-3f;
}  // namespace

float TriggerGrid::TypicalSize(const WorldShape& s) {
    Vector3 size = s.boundsMax - s.boundsMin;
    return std::max({size.x, size.y, size.z, kMinCellSize});
}

void TriggerGrid::SetCellSize(float size) {
    // Written as a negation so that NaN takes the automatic path along with zero and negatives.
    if (!(size > 0.f)) {
        automatic = true;
        if (liveCount > 0) Rebuild(static_cast<float>(kCellPerTypicalSize * sizeSum / double(liveCount)));
        return;
    }
    automatic = false;
    Rebuild(std::max(size, kMinCellSize));
}

uint32_t TriggerGrid::Insert(uint32_t slot, const WorldShape& shape) {
    uint32_t id;
    // A reused id keeps its old stamp, which is harmless because each query marks with a new
    // value.
    if (!freeIds.empty()) {
        id = freeIds.back();
        freeIds.pop_back();
    } else {
        id = static_cast<uint32_t>(entries.size());
        entries.emplace_back();
        stamps.push_back(0);
    }
    Entry& e = entries[id];
    e.shape = shape;
    e.slot = slot;
    e.live = true;
    e.oversized = false;
    ++liveCount;
    sizeSum += TypicalSize(shape);
    if (cellSize <= 0.f) {
        cellSize = std::max(kCellPerTypicalSize * TypicalSize(shape), kMinCellSize);
        inverseCell = 1.f / cellSize;
    }
    // The bounds left from before the grid emptied are stale, so the first entry replaces them
    // instead of merging.
    if (liveCount == 1) {
        boundsMin = shape.boundsMin;
        boundsMax = shape.boundsMax;
    } else {
        boundsMin = glm::min(boundsMin, shape.boundsMin);
        boundsMax = glm::max(boundsMax, shape.boundsMax);
    }
    AddToCells(id);
    // With cells of 2, a mean size of 3 gives an ideal of 6, which is over 4, so the grid is
    // rebuilt; a mean of 1.5 gives 3 and is left alone. The next check waits for four times as
    // many live entries, which keeps rebuilds rare.
    if (automatic && liveCount >= nextReview) {
        nextReview = liveCount * 4;
        float ideal = static_cast<float>(kCellPerTypicalSize * sizeSum / double(liveCount));
        if (ideal > cellSize * 2.f || ideal < cellSize * 0.5f) Rebuild(ideal);
    }
    return id;
}

void TriggerGrid::Remove(uint32_t id) {
    // Ignoring a dead id keeps a second removal from putting it on the free list twice, where two
    // entries would then share it.
    if (id >= entries.size() || !entries[id].live) return;
    RemoveFromCells(id);
    Entry& e = entries[id];
    sizeSum -= TypicalSize(e.shape);
    e.live = false;
    freeIds.push_back(id);
    if (--liveCount == 0) {
        cells.clear();
        oversized.clear();
        sizeSum = 0.0;
        occupied = CellRange{{0, 0, 0}, {-1, -1, -1}};
        nextReview = 64;
        // Zero makes the next Insert size the cells from its own shape.
        if (automatic) cellSize = inverseCell = 0.f;
    }
}

void TriggerGrid::AddToCells(uint32_t id) {
    Entry& e = entries[id];
    CellRange r = RangeOf(e.shape.boundsMin, e.shape.boundsMax);
    if (r.Count() > maxCellsPerEntry) {
        e.oversized = true;
        oversized.push_back(id);
        return;
    }
    // An inverted range means no cell is listed yet. Oversized entries have already returned, so
    // they never widen it.
    bool first = occupied.lo[0] > occupied.hi[0];
    for (int i = 0; i < 3; ++i) {
        occupied.lo[i] = first ? r.lo[i] : std::min(occupied.lo[i], r.lo[i]);
        occupied.hi[i] = first ? r.hi[i] : std::max(occupied.hi[i], r.hi[i]);
    }
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) cells[Key(x, y, z)].push_back(id);
}

void TriggerGrid::RemoveFromCells(uint32_t id) {
    Entry& e = entries[id];
    if (e.oversized) {
        oversized.erase(std::remove(oversized.begin(), oversized.end(), id), oversized.end());
        return;
    }
    CellRange r = RangeOf(e.shape.boundsMin, e.shape.boundsMax);
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
                auto it = cells.find(Key(x, y, z));
                if (it == cells.end()) continue;
                auto& list = it->second;
                auto at = std::find(list.begin(), list.end(), id);
                if (at != list.end()) {
                    *at = list.back();
                    list.pop_back();
                }
                if (list.empty()) cells.erase(it);
            }
}

void TriggerGrid::Rebuild(float size) {
    cellSize = std::max(size, kMinCellSize);
    inverseCell = 1.f / cellSize;
    cells.clear();
    oversized.clear();
    occupied = CellRange{{0, 0, 0}, {-1, -1, -1}};
    bool any = false;
    // Ids are kept, so those handed out by Insert stay valid.
    for (uint32_t id = 0; id < entries.size(); ++id) {
        if (!entries[id].live) continue;
        entries[id].oversized = false;
        AddToCells(id);
        const WorldShape& s = entries[id].shape;
        boundsMin = any ? glm::min(boundsMin, s.boundsMin) : s.boundsMin;
        boundsMax = any ? glm::max(boundsMax, s.boundsMax) : s.boundsMax;
        any = true;
    }
}

}  // namespace engine::physics_detail
