#pragma once
// A raster of 8-bit side-scan echoes on the map's plane, in square cells of one size, cell (i, j)
// covering eastings [i, i + 1) x cellSize and northings [j, j + 1) x cellSize. Each cell also keeps
// the ground range from nadir of the sample that filled it: a sample nearer to nadir than the
// cell's replaces it (the better resolved, less shadowed look), a farther one does not.
//
// The grid is tiled (kTileCells square) and only tiles that were written exist. Tiles beyond the
// budget of raw tiles that were not used lately and lie outside the area last viewed are kept
// compressed (DEFLATE) and opened again when read or written, so memory follows what is in use.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct MapRect {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool Contains(double x, double y) const { return x >= minX && x < maxX && y >= minY && y < maxY; }
};

class CMosaicGrid {
public:
    static constexpr int kTileShift = 8;
    static constexpr int kTileCells = 1 << kTileShift;
    static constexpr std::uint16_t kEmpty = 0xFFFF;
    // Ground range is kept in 1/64 m steps up to 1023.98 m.
    static constexpr double kRangeSteps = 64.0;
    static constexpr std::size_t kDefaultRawTiles = 192;

    explicit CMosaicGrid(double cellSize, std::size_t rawTileBudget = kDefaultRawTiles);
    ~CMosaicGrid();
    CMosaicGrid(const CMosaicGrid&) = delete;
    CMosaicGrid& operator=(const CMosaicGrid&) = delete;

    double CellSize() const { return cellSize_; }
    void Clear();

    // Offers a sample at ground range `groundRange` from nadir to the cell at (x, y).
    void Put(double x, double y, std::uint8_t value, double groundRange);
    void PutCell(std::int64_t i, std::int64_t j, std::uint8_t value, double groundRange);

    // The cell's value; nothing when no sample filled it.
    std::optional<std::uint8_t> At(double x, double y);
    std::optional<std::uint8_t> AtCell(std::int64_t i, std::int64_t j);
    // The ground range the cell's sample was taken at (kEmpty steps when empty).
    double RangeAtCell(std::int64_t i, std::int64_t j);

    std::int64_t CellOf(double coordinate) const;

    // Filled cells' index bounds; false when nothing was written.
    bool CellBounds(std::int64_t& minI, std::int64_t& minJ, std::int64_t& maxI, std::int64_t& maxJ) const;

    // The area the operator looks at: its tiles stay raw. Compresses the least lately used tiles
    // outside it until the raw ones fit the budget.
    void SetViewed(const MapRect& viewed);
    void Trim();

    // The tiles that exist, as (ti, tj): tile (ti, tj) holds cells [ti, ti + 1) x kTileCells across.
    std::vector<std::pair<std::int64_t, std::int64_t>> Tiles() const;
    // One tile's values into out (kTileCells^2 bytes, row j then column i, southmost row first),
    // `empty` where no sample filled a cell, filled cells' values raised to `lowest`; false when the
    // tile does not exist.
    bool ReadTile(std::int64_t ti, std::int64_t tj, std::uint8_t* out, std::uint8_t empty,
                  std::uint8_t lowest = 0);

    std::size_t TileCount() const { return tiles_.size(); }
    std::size_t RawTileCount() const { return rawCount_; }
    std::size_t MemoryBytes() const;

private:
    struct Tile {
        std::unique_ptr<std::uint8_t[]> value;  // kTileCells^2, row j then column i
        std::unique_ptr<std::uint16_t[]> range; // ground range steps, kEmpty when unfilled
        std::vector<std::uint8_t> packed;       // both planes compressed while not raw
        std::uint64_t lastUse = 0;
        bool Raw() const { return value != nullptr; }
    };
    static std::uint64_t Key(std::int64_t ti, std::int64_t tj);
    Tile& Writable(std::int64_t ti, std::int64_t tj);
    Tile* Readable(std::int64_t ti, std::int64_t tj);
    void Unpack(Tile& tile);
    void Pack(Tile& tile);
    bool Viewed(std::uint64_t key) const;

    double cellSize_;
    double perCell_;
    std::size_t budget_;
    std::unordered_map<std::uint64_t, Tile> tiles_;
    std::size_t rawCount_ = 0;
    std::uint64_t clock_ = 0;
    std::uint64_t lastKey_ = ~0ull;
    Tile* lastTile_ = nullptr;
    bool any_ = false;
    std::int64_t minI_ = 0, minJ_ = 0, maxI_ = 0, maxJ_ = 0;
    MapRect viewed_{};
    bool hasViewed_ = false;
    std::vector<std::uint8_t> scratch_;
    struct Codec;
    std::unique_ptr<Codec> codec_;
};
