#pragma once
// Which seabed a side scan has covered, as one bit per square metre-sized cell on the map's plane,
// tiled, only written tiles kept. A line covers its footprint from port's far end to starboard's;
// the strip between two lines in a row is covered too, so a low ping rate leaves no false gaps.

#include "map/LineFootprint.h"

#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CCoverageGrid {
public:
    static constexpr double kDefaultCell = 1.0; // m
    explicit CCoverageGrid(double cellSize = kDefaultCell) : cellSize_(cellSize) {}

    double CellSize() const { return cellSize_; }
    void Clear() { tiles_.clear(); }

    void MarkCell(std::int64_t i, std::int64_t j);
    bool CoveredCell(std::int64_t i, std::int64_t j) const;
    bool Covered(double x, double y) const;
    std::int64_t CellOf(double c) const;

    // Covers the line from one far end to the other, and the quadrilateral between it and the
    // previous line when that is given.
    void MarkLine(const LineFootprint& line, const LineFootprint* previous);

    // The share (0 to 1) of the cells whose middles lie inside the polygon (map metres, closed
    // implicitly; even-odd rule) that are covered; 0 for an area without cells.
    double Share(const std::vector<MapPoint>& polygon) const;

    std::size_t MemoryBytes() const { return tiles_.size() * (sizeof(Tile) + 32); }

private:
    static constexpr int kShift = 8;
    static constexpr int kSide = 1 << kShift;
    using Tile = std::bitset<kSide * kSide>;
    void MarkSegment(const MapPoint& a, const MapPoint& b);
    void FillPolygon(const std::vector<MapPoint>& polygon);

    double cellSize_;
    std::unordered_map<std::uint64_t, Tile> tiles_;
};
