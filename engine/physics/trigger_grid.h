#pragma once
// Internal to engine/physics: the uniform grid that holds static trigger boxes and spheres.
//
// Each entry is listed in every cell its bounds touch; a query stamps the entries it has seen so
// one touching several cells is visited once. The cell size is picked from the entries' typical
// size (twice their mean largest extent, re-picked when that drifts by more than 2x as entries
// arrive) unless set. Cells are hashed, so the island needs no declared extent; an entry that
// would touch more than PhysicsWorld::kMaxCellsPerStaticTrigger cells goes to a short list that
// every query tests instead. Entries never move: the world re-inserts one to move it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/physics/shape_tests.h"

namespace engine::physics_detail {

class TriggerGrid {
public:
    struct Entry {
        WorldShape shape;
        uint32_t slot = 0;  // the collider's slot in the world
        bool live = false;
        bool oversized = false;
    };

    explicit TriggerGrid(int maxCellsPerEntry) : maxCellsPerEntry(maxCellsPerEntry) {}

    // 0 returns to the automatic size. Re-buckets every entry.
    void SetCellSize(float size);
    float CellSize() const { return cellSize; }

    uint32_t Insert(uint32_t slot, const WorldShape& shape);
    void Remove(uint32_t id);
    const Entry& Get(uint32_t id) const { return entries[id]; }
    size_t Count() const { return liveCount; }
    size_t CellCount() const { return cells.size(); }

    // Calls visit(id, entry) once for each entry listed in a cell the box touches (a superset of
    // the entries whose bounds meet the box: the caller runs the exact test).
    template <typename F>
    void QueryAabb(const Vector3& min, const Vector3& max, F&& visit);

    // Walks the cells along a ray (unit direction) over [0, tEnd], widened by `reach` for sphere
    // casts, calling visit(id, entry) for each entry first met. The walk stops once the next cell
    // begins beyond bestT, which visit may lower as it finds closer hits.
    template <typename F>
    void QueryRay(const Vector3& origin, const Vector3& direction, float tEnd, float reach, float& bestT,
                  F&& visit);

private:
    struct CellRange {
        int lo[3];
        int hi[3];
        int64_t Count() const {
            int64_t n = 1;
            for (int i = 0; i < 3; ++i) n *= int64_t(hi[i]) - lo[i] + 1;
            return n;
        }
    };
    static constexpr int kCoordLimit = (1 << 20) - 1;  // 21 bits per axis in a key

    int CellOf(float v) const {
        float c = std::floor(v * inverseCell);
        if (!(c > -kCoordLimit)) return -kCoordLimit;  // also catches NaN
        if (c > kCoordLimit) return kCoordLimit;
        return static_cast<int>(c);
    }
    static uint64_t Key(int x, int y, int z) {
        auto part = [](int v) { return static_cast<uint64_t>(v + kCoordLimit + 1) & 0x1FFFFF; };
        return (part(x) << 42) | (part(y) << 21) | part(z);
    }
    CellRange RangeOf(const Vector3& min, const Vector3& max) const {
        CellRange r;
        for (int i = 0; i < 3; ++i) {
            r.lo[i] = CellOf(min[i]);
            r.hi[i] = CellOf(max[i]);
        }
        return r;
    }
    // The range clipped to the cells any entry touches.
    bool Clip(CellRange& r) const {
        for (int i = 0; i < 3; ++i) {
            r.lo[i] = std::max(r.lo[i], occupied.lo[i]);
            r.hi[i] = std::min(r.hi[i], occupied.hi[i]);
            if (r.lo[i] > r.hi[i]) return false;
        }
        return true;
    }
    uint32_t NextStamp() {
        if (++stamp == 0) {
            std::fill(stamps.begin(), stamps.end(), 0u);
            stamp = 1;
        }
        return stamp;
    }
    template <typename F>
    void VisitCell(int x, int y, int z, uint32_t mark, F& visit) {
        auto it = cells.find(Key(x, y, z));
        if (it == cells.end()) return;
        for (uint32_t id : it->second) {
            if (stamps[id] == mark) continue;
            stamps[id] = mark;
            visit(id, entries[id]);
        }
    }
    template <typename F>
    void VisitOversized(uint32_t mark, F& visit) {
        for (uint32_t id : oversized) {
            if (stamps[id] == mark) continue;
            stamps[id] = mark;
            visit(id, entries[id]);
        }
    }
    void AddToCells(uint32_t id);
    void RemoveFromCells(uint32_t id);
    void Rebuild(float size);
    static float TypicalSize(const WorldShape& s);

    int maxCellsPerEntry;
    float cellSize = 0.f;
    float inverseCell = 0.f;
    bool automatic = true;
    double sizeSum = 0.0;  // of TypicalSize over live entries, for the automatic size
    size_t nextReview = 64;
    std::vector<Entry> entries;
    std::vector<uint32_t> stamps;
    std::vector<uint32_t> freeIds;
    std::vector<uint32_t> oversized;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    CellRange occupied{{0, 0, 0}, {-1, -1, -1}};  // grows as entries arrive
    Vector3 boundsMin{0.f}, boundsMax{0.f};
    size_t liveCount = 0;
    uint32_t stamp = 0;
};

template <typename F>
void TriggerGrid::QueryAabb(const Vector3& min, const Vector3& max, F&& visit) {
    if (liveCount == 0) return;
    uint32_t mark = NextStamp();
    VisitOversized(mark, visit);
    CellRange r = RangeOf(min, max);
    if (!Clip(r)) return;
    if (r.Count() > static_cast<int64_t>(cells.size())) {
        // A query wider than the populated cells: walking the cells themselves is cheaper.
        for (auto& [key, list] : cells) {
            int c[3] = {int((key >> 42) & 0x1FFFFF) - kCoordLimit - 1,
                        int((key >> 21) & 0x1FFFFF) - kCoordLimit - 1, int(key & 0x1FFFFF) - kCoordLimit - 1};
            bool inside = true;
            for (int i = 0; i < 3; ++i) inside &= c[i] >= r.lo[i] && c[i] <= r.hi[i];
            if (!inside) continue;
            for (uint32_t id : list) {
                if (stamps[id] == mark) continue;
                stamps[id] = mark;
                visit(id, entries[id]);
            }
        }
        return;
    }
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) VisitCell(x, y, z, mark, visit);
}

template <typename F>
void TriggerGrid::QueryRay(const Vector3& origin, const Vector3& direction, float tEnd, float reach,
                           float& bestT, F&& visit) {
    if (liveCount == 0) return;
    constexpr float kMaxReachCells = 3.f;
    float reachCells = reach > 0.f ? std::ceil(reach * inverseCell) : 0.f;
    if (!(reachCells <= kMaxReachCells)) {
        // A sphere wider than a few cells: its swept box is the cheaper walk.
        Vector3 end = origin + direction * std::min(tEnd, bestT);
        QueryAabb(glm::min(origin, end) - Vector3(reach), glm::max(origin, end) + Vector3(reach), visit);
        return;
    }
    int k = static_cast<int>(reachCells);
    uint32_t mark = NextStamp();
    VisitOversized(mark, visit);
    // Clip the ray to the populated bounds (grown by the reach) so an endless ray walks only them.
    float t0 = 0.f, t1 = tEnd;
    Vector3 lo = boundsMin - Vector3(reach + cellSize * 0.01f);
    Vector3 hi = boundsMax + Vector3(reach + cellSize * 0.01f);
    for (int i = 0; i < 3; ++i) {
        if (std::abs(direction[i]) < 1e-12f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return;
            continue;
        }
        float a = (lo[i] - origin[i]) / direction[i];
        float b = (hi[i] - origin[i]) / direction[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return;
    }
    Vector3 start = origin + direction * t0;
    int cell[3], step[3];
    float tMax[3], tDelta[3];
    for (int i = 0; i < 3; ++i) {
        cell[i] = std::clamp(CellOf(start[i]), occupied.lo[i] - k, occupied.hi[i] + k);
        if (direction[i] > 1e-12f) {
            step[i] = 1;
            tDelta[i] = cellSize / direction[i];
            tMax[i] = t0 + ((cell[i] + 1) * cellSize - start[i]) / direction[i];
        } else if (direction[i] < -1e-12f) {
            step[i] = -1;
            tDelta[i] = -cellSize / direction[i];
            tMax[i] = t0 + (cell[i] * cellSize - start[i]) / direction[i];
        } else {
            step[i] = 0;
            tDelta[i] = tMax[i] = std::numeric_limits<float>::infinity();
        }
    }
    float tCell = t0;
    // Bounded by the cells between the clipped ends; the guard only protects against rounding.
    for (int guard = 0; guard < (1 << 22); ++guard) {
        if (tCell > bestT) return;
        if (k == 0) {
            VisitCell(cell[0], cell[1], cell[2], mark, visit);
        } else {
            CellRange r{{cell[0] - k, cell[1] - k, cell[2] - k}, {cell[0] + k, cell[1] + k, cell[2] + k}};
            if (Clip(r))
                for (int x = r.lo[0]; x <= r.hi[0]; ++x)
                    for (int y = r.lo[1]; y <= r.hi[1]; ++y)
                        for (int z = r.lo[2]; z <= r.hi[2]; ++z) VisitCell(x, y, z, mark, visit);
        }
        int axis = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        if (tMax[axis] > t1) return;
        tCell = tMax[axis];
        cell[axis] += step[axis];
        tMax[axis] += tDelta[axis];
        if (cell[axis] < occupied.lo[axis] - k || cell[axis] > occupied.hi[axis] + k) return;
    }
}

}  // namespace engine::physics_detail
