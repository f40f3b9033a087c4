/*
 * Sorts grass blades into a flat grid over X and Z so that cells out of view can be skipped. Build
 * buckets the positions, then lays them cell by cell into one array with a table of start offsets.
 * CollectVisibleCells lists the cells that pass the plane test, and BuildRuns turns such a list
 * into ranges of that array. Cells are numbered column + row * cellCountX throughout, so indices
 * and runs hold only until the next Build.
 */
#include "game/world/grass_cell_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/bounds.h"
#include "engine/core/debug.h"
#include "engine/render/geometry_utility.h"

void GrassCellGrid::Pad(std::vector<engine::Vector3>& positions) {
    const size_t remainder = positions.size() % kThreadGroupSize;
    // Without this exit an exact multiple would gain a whole extra group. With a group size of 64,
    // 100 positions would get 28 padding entries.
    if (remainder == 0) return;
    positions.resize(positions.size() + (kThreadGroupSize - remainder), engine::Vector3(0.f, kPaddingY, 0.f));
}

void GrassCellGrid::Build(std::span<const engine::Vector3> positions, float cellSizeX, float cellSizeZ) {
    cellPosWSsList.clear();
    sorted.clear();
    // The table has one entry more than there are cells: cell i covers cellStart[i] up to, not
    // including, cellStart[i + 1].
    cellStart.assign(1, 0);
    cellMin.clear();
    cellMax.clear();
    if (positions.empty()) {
        cellCountX = cellCountZ = 0;
        minX = minZ = maxX = maxZ = 0.f;
        return;
    }
    minX = minZ = std::numeric_limits<float>::max();
    // Negated max, because min() of a float is the smallest positive normal value, not the lowest
    // one.
    maxX = maxZ = -std::numeric_limits<float>::max();
    for (const engine::Vector3& p : positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // A cell size that is not positive, or an extent of zero, still gives one column or row.
    auto count = [](float extent, float size) {
        // Written as a negation so that a NaN size also ends here.
        if (!(size > 0.f)) return 1;
        // An extent of 25 with size 10 gives 3 cells. They share the extent evenly, so each is
        // about 8.33 wide, not 10.
        const double cells = std::ceil(static_cast<double>(extent) / size);
        // Clamped while still a double, since converting a value outside the int range is
        // undefined.
        return static_cast<int>(std::clamp(cells, 1.0, 65536.0));
    };
    cellCountX = count(maxX - minX, cellSizeX);
    cellCountZ = count(maxZ - minZ, cellSizeZ);
    // Each axis is capped, but blades spread over huge distances (a damaged island at 1e38) would
    // still ask for billions of cells: the product is capped too, the cells growing to fit.
    if (static_cast<std::int64_t>(cellCountX) * cellCountZ > kMaxCells) {
        // The square root spreads the reduction over both axes and roughly keeps their ratio: with
        // a cap of 10000, 400 x 100 would shrink by 0.5 to 200 x 50.
        const double shrink =
            std::sqrt(static_cast<double>(kMaxCells) / (static_cast<double>(cellCountX) * cellCountZ));
        const int x = std::max(1, static_cast<int>(cellCountX * shrink));
        const int z = std::max(1, std::min(static_cast<int>(cellCountZ * shrink), kMaxCells / x));
        engine::Debug::LogWarning("Grass blades span " + std::to_string(cellCountX) + " x " +
                                  std::to_string(cellCountZ) + " cells; the grid is capped at " +
                                  std::to_string(x) + " x " + std::to_string(z));
        cellCountX = x;
        cellCountZ = z;
    }
    cellPosWSsList.assign(static_cast<size_t>(cellCountX) * cellCountZ, {});
    auto cellOf = [](float value, float lo, float hi, int cells) {
        // The blade at the upper edge gives t = 1 and would land one past the end, hence the min
        // below: over 0 to 30 with 3 cells, 30 gives index 3, lowered to 2.
        const float t = engine::Mathf::InverseLerp(lo, hi, value);
        if (std::isfinite(t))
            return std::min(cells - 1, engine::Mathf::FloorToInt(t * static_cast<float>(cells)));
        // Over a span near the float range the float arithmetic overflows: in double instead.
        const double span = static_cast<double>(hi) - lo;
        const double d = span > 0.0 ? (static_cast<double>(value) - lo) / span : 0.0;
        return std::clamp(static_cast<int>(std::floor(std::clamp(d, 0.0, 1.0) * cells)), 0, cells - 1);
    };
    for (const engine::Vector3& p : positions) {
        const int column = cellOf(p.x, minX, maxX, cellCountX);
        const int row = cellOf(p.z, minZ, maxZ, cellCountZ);
        cellPosWSsList[static_cast<size_t>(column + row * cellCountX)].push_back(p);
    }
    sorted.reserve(positions.size());
    cellStart.reserve(cellPosWSsList.size() + 1);
    cellMin.reserve(cellPosWSsList.size());
    cellMax.reserve(cellPosWSsList.size());
    for (const auto& cell : cellPosWSsList) {
        // Appending in index order makes neighbouring cells adjacent in the array, which BuildRuns
        // relies on to merge them.
        sorted.insert(sorted.end(), cell.begin(), cell.end());
        cellStart.push_back(static_cast<int>(sorted.size()));
        // An empty cell keeps this inverted box, lo above hi, and its two cellStart entries are
        // equal.
        engine::Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const engine::Vector3& p : cell) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        cellMin.push_back(lo);
        cellMax.push_back(hi);
    }
}

engine::Vector3 GrassCellGrid::CellCenter(int cell) const {
    // Undoes the numbering: the remainder is the column, the quotient the row, and 0.5 picks the
    // middle. With 3 columns over 0 to 30, cell 4 is column 1, row 1, at x = 15. The grid must
    // have cells, as both counts are divisors.
    const float x =
        engine::Mathf::Lerp(minX, maxX, (static_cast<float>(cell % cellCountX) + 0.5f) / cellCountX);
    const float z =
        engine::Mathf::Lerp(minZ, maxZ, (static_cast<float>(cell / cellCountX) + 0.5f) / cellCountZ);
    return {x, 0.f, z};
}

engine::Vector3 GrassCellGrid::CellTestSize() const {
    const float s = std::abs(maxX - minX) / static_cast<float>(cellCountX);
    return {s, 0.f, s};
}

void GrassCellGrid::CollectVisibleCells(std::span<const engine::Plane> planes, std::vector<int>& out) const {
    out.clear();
    if (CellCount() <= 0) return;
    const engine::Vector3 size = CellTestSize();
    // Indices come out in rising order; BuildRuns merges only a cell that directly follows its
    // predecessor in the list.
    for (int i = 0; i < CellCount(); ++i)
        if (engine::GeometryUtility::TestPlanesAABB(planes, engine::Bounds(CellCenter(i), size)))
            out.push_back(i);
}

void GrassCellGrid::BuildRuns(std::span<const int> visibleCells, bool batch, std::vector<Run>& out) const {
    out.clear();
    for (size_t i = 0; i < visibleCells.size(); ++i) {
        const int first = visibleCells[i];
        if (first < 0 || first >= CellCount()) continue;
        int last = first;
        // Visible cells 4, 5, 6, 9 become two runs, 4 to 6 and 9. Moving i along with last keeps
        // merged cells from starting runs of their own.
        if (batch)
            while (i + 1 < visibleCells.size() && visibleCells[i + 1] == last + 1 && last + 1 < CellCount()) {
                ++i;
                ++last;
            }
        const int start = cellStart[first];
        // With starts 0, 3, 3, 8, cells 0 to 2 give start 0 and count 8; the empty middle cell
        // does not break the run.
        const int count = cellStart[last + 1] - start;
        if (count <= 0) continue;
        // The group count rounds up, so a partly filled last group is still included.
        out.push_back({start, count, (count + kThreadGroupSize - 1) / kThreadGroupSize});
    }
}
