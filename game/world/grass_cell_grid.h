#pragma once
// The grass renderer's grid of cells. The blade positions are padded to whole thread groups of
// 64 (with points far below the ground), sorted cell by cell into one array so that each cell,
// and each run of neighbouring cells, is one contiguous range of it; then, per frame, the cells
// are tested against the camera's frustum and the visible ones merged into runs, one culling
// dispatch each.
//
// The grid spans the padded positions' extent in x and z, so the padding's origin widens it.
// Cell id = column + row * cellCountX; a blade on the maximum x or z falls into the last column
// or row.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/plane.h"

class GrassCellGrid {
public:
    static constexpr int kThreadGroupSize = 64;
    static constexpr float kPaddingY = -1000.f;
    // Columns times rows at most: a grid spread wider gets bigger cells.
    static constexpr int kMaxCells = 65536;

    // One culling dispatch: `count` blades from `start` of the sorted array, in `groups` groups.
    struct Run {
        int start = 0;
        int count = 0;
        int groups = 0;
        bool operator==(const Run&) const = default;
    };

    // Pads `positions` with (0, kPaddingY, 0) up to the next multiple of 64.
    static void Pad(std::vector<engine::Vector3>& positions);

    // Sorts `positions` (padded already) into cells of about cellSizeX x cellSizeZ. An empty list
    // gives a grid without cells.
    void Build(std::span<const engine::Vector3> positions, float cellSizeX, float cellSizeZ);

    // The cells whose test box meets the frustum, in id order. The box of a cell stands at its
    // centre at height 0 and is flat, as wide in z as in x (the x extent over the columns).
    void CollectVisibleCells(std::span<const engine::Plane> planes, std::vector<int>& out) const;
    // The dispatches for visible cells (ascending ids): with batching, neighbouring ids share one.
    // Cells without blades give no dispatch.
    void BuildRuns(std::span<const int> visibleCells, bool batch, std::vector<Run>& out) const;

    int CellCount() const { return cellCountX * cellCountZ; }
    int CellBladeCount(int cell) const { return cellStart[cell + 1] - cellStart[cell]; }
    // Index in the sorted array of the cell's first blade.
    int CellStart(int cell) const { return cellStart[cell]; }
    engine::Vector3 CellCenter(int cell) const;
    // The box of the cell's blade positions, y included (empty cells: an inverted box).
    const engine::Vector3& CellMin(int cell) const { return cellMin[static_cast<size_t>(cell)]; }
    const engine::Vector3& CellMax(int cell) const { return cellMax[static_cast<size_t>(cell)]; }
    engine::Vector3 CellTestSize() const;

    int cellCountX = -1;
    int cellCountZ = -1;
    float minX = 0.f, minZ = 0.f, maxX = 0.f, maxZ = 0.f;
    // The blade positions of each cell, in list order within a cell.
    std::vector<std::vector<engine::Vector3>> cellPosWSsList;
    // Every cell's positions, in id order: what the position buffer holds.
    std::vector<engine::Vector3> sorted;

private:
    std::vector<int> cellStart;  // prefix sums of the cells' counts, one more than the cells
    std::vector<engine::Vector3> cellMin, cellMax;
};
