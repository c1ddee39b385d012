#include "map/MosaicGrid.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::size_t kCells = std::size_t{CMosaicGrid::kTileCells} * CMosaicGrid::kTileCells;
constexpr std::size_t kPlaneBytes = kCells * 3; // value byte and range steps of every cell
constexpr std::size_t kTileMask = CMosaicGrid::kTileCells - 1;
} // namespace

struct CMosaicGrid::Codec {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    ~Codec() {
        libdeflate_free_compressor(compressor);
        libdeflate_free_decompressor(decompressor);
    }
};

CMosaicGrid::CMosaicGrid(double cellSize, std::size_t rawTileBudget)
    : cellSize_(cellSize), perCell_(1.0 / cellSize), budget_(std::max<std::size_t>(rawTileBudget, 4)),
      codec_(std::make_unique<Codec>()) {}

CMosaicGrid::~CMosaicGrid() = default;

void CMosaicGrid::Clear() {
    tiles_.clear();
    rawCount_ = 0;
    lastKey_ = ~0ull;
    lastTile_ = nullptr;
    any_ = false;
}

std::uint64_t CMosaicGrid::Key(std::int64_t ti, std::int64_t tj) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ti)) << 32) |
           static_cast<std::uint32_t>(tj);
}

std::int64_t CMosaicGrid::CellOf(double coordinate) const {
    return static_cast<std::int64_t>(std::floor(coordinate * perCell_));
}

void CMosaicGrid::Put(double x, double y, std::uint8_t value, double groundRange) {
    PutCell(CellOf(x), CellOf(y), value, groundRange);
}

void CMosaicGrid::PutCell(std::int64_t i, std::int64_t j, std::uint8_t value, double groundRange) {
    if (!(groundRange >= 0)) {
        return;
    }
    const double stepsD = groundRange * kRangeSteps;
    const auto steps = static_cast<std::uint16_t>(stepsD < kEmpty - 1 ? stepsD : kEmpty - 1);
    Tile& tile = Writable(i >> kTileShift, j >> kTileShift);
    const std::size_t at =
        (static_cast<std::size_t>(j) & kTileMask) * kTileCells + (static_cast<std::size_t>(i) & kTileMask);
    if (steps <= tile.range[at]) {
        tile.range[at] = steps;
        tile.value[at] = value;
    }
    if (!any_) {
        any_ = true;
        minI_ = maxI_ = i;
        minJ_ = maxJ_ = j;
    } else {
        minI_ = std::min(minI_, i);
        maxI_ = std::max(maxI_, i);
        minJ_ = std::min(minJ_, j);
        maxJ_ = std::max(maxJ_, j);
    }
}

std::optional<std::uint8_t> CMosaicGrid::At(double x, double y) {
    return AtCell(CellOf(x), CellOf(y));
}

std::optional<std::uint8_t> CMosaicGrid::AtCell(std::int64_t i, std::int64_t j) {
    Tile* tile = Readable(i >> kTileShift, j >> kTileShift);
    if (!tile) {
        return std::nullopt;
    }
    const std::size_t at =
        (static_cast<std::size_t>(j) & kTileMask) * kTileCells + (static_cast<std::size_t>(i) & kTileMask);
    if (tile->range[at] == kEmpty) {
        return std::nullopt;
    }
    return tile->value[at];
}

double CMosaicGrid::RangeAtCell(std::int64_t i, std::int64_t j) {
    Tile* tile = Readable(i >> kTileShift, j >> kTileShift);
    if (!tile) {
        return kEmpty / kRangeSteps;
    }
    const std::size_t at =
        (static_cast<std::size_t>(j) & kTileMask) * kTileCells + (static_cast<std::size_t>(i) & kTileMask);
    return tile->range[at] / kRangeSteps;
}

bool CMosaicGrid::CellBounds(std::int64_t& minI, std::int64_t& minJ, std::int64_t& maxI,
                             std::int64_t& maxJ) const {
    if (!any_) {
        return false;
    }
    minI = minI_;
    minJ = minJ_;
    maxI = maxI_;
    maxJ = maxJ_;
    return true;
}

CMosaicGrid::Tile& CMosaicGrid::Writable(std::int64_t ti, std::int64_t tj) {
    const std::uint64_t key = Key(ti, tj);
    if (lastTile_ && key == lastKey_) {
        return *lastTile_;
    }
    auto [it, made] = tiles_.try_emplace(key);
    Tile& tile = it->second;
    if (made) {
        tile.value = std::make_unique<std::uint8_t[]>(kCells);
        tile.range = std::make_unique<std::uint16_t[]>(kCells);
        std::fill_n(tile.range.get(), kCells, kEmpty);
        ++rawCount_;
    } else if (!tile.Raw()) {
        Unpack(tile);
    }
    tile.lastUse = ++clock_;
    if (rawCount_ > budget_ + budget_ / 4) {
        lastKey_ = ~0ull;
        lastTile_ = nullptr;
        Trim();
        if (!tile.Raw()) {
            Unpack(tile);
        }
    }
    lastKey_ = key;
    lastTile_ = &tile;
    return tile;
}

CMosaicGrid::Tile* CMosaicGrid::Readable(std::int64_t ti, std::int64_t tj) {
    const std::uint64_t key = Key(ti, tj);
    if (lastTile_ && key == lastKey_) {
        return lastTile_;
    }
    auto it = tiles_.find(key);
    if (it == tiles_.end()) {
        return nullptr;
    }
    return &Writable(ti, tj);
}

void CMosaicGrid::Unpack(Tile& tile) {
    scratch_.resize(kPlaneBytes);
    std::size_t got = 0;
    const auto result = libdeflate_deflate_decompress(codec_->decompressor, tile.packed.data(),
                                                      tile.packed.size(), scratch_.data(), kPlaneBytes, &got);
    tile.value = std::make_unique<std::uint8_t[]>(kCells);
    tile.range = std::make_unique<std::uint16_t[]>(kCells);
    if (result == LIBDEFLATE_SUCCESS && got == kPlaneBytes) {
        std::memcpy(tile.value.get(), scratch_.data(), kCells);
        std::memcpy(tile.range.get(), scratch_.data() + kCells, kCells * 2);
    } else {
        // Our own bytes in memory: cannot fail short of a fault; an empty tile is the safe answer.
        std::fill_n(tile.range.get(), kCells, kEmpty);
    }
    tile.packed.clear();
    tile.packed.shrink_to_fit();
    ++rawCount_;
}

void CMosaicGrid::Pack(Tile& tile) {
    scratch_.resize(kPlaneBytes);
    std::memcpy(scratch_.data(), tile.value.get(), kCells);
    std::memcpy(scratch_.data() + kCells, tile.range.get(), kCells * 2);
    tile.packed.resize(libdeflate_deflate_compress_bound(codec_->compressor, kPlaneBytes));
    const std::size_t size = libdeflate_deflate_compress(codec_->compressor, scratch_.data(), kPlaneBytes,
                                                         tile.packed.data(), tile.packed.size());
    tile.packed.resize(size);
    tile.packed.shrink_to_fit();
    tile.value.reset();
    tile.range.reset();
    --rawCount_;
}

bool CMosaicGrid::Viewed(std::uint64_t key) const {
    if (!hasViewed_) {
        return false;
    }
    const auto ti = static_cast<std::int32_t>(key >> 32);
    const auto tj = static_cast<std::int32_t>(key & 0xFFFFFFFFu);
    const double size = cellSize_ * kTileCells;
    return ti * size < viewed_.maxX && (ti + 1) * size > viewed_.minX && tj * size < viewed_.maxY &&
           (tj + 1) * size > viewed_.minY;
}

void CMosaicGrid::SetViewed(const MapRect& viewed) {
    viewed_ = viewed;
    hasViewed_ = true;
}

void CMosaicGrid::Trim() {
    if (rawCount_ <= budget_) {
        return;
    }
    std::vector<std::pair<std::uint64_t, Tile*>> candidates;
    for (auto& [key, tile] : tiles_) {
        if (tile.Raw() && !Viewed(key)) {
            candidates.emplace_back(tile.lastUse, &tile);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [use, tile] : candidates) {
        if (rawCount_ <= budget_) {
            break;
        }
        Pack(*tile);
    }
    lastKey_ = ~0ull;
    lastTile_ = nullptr;
}

std::size_t CMosaicGrid::MemoryBytes() const {
    std::size_t bytes = rawCount_ * kPlaneBytes + tiles_.size() * (sizeof(Tile) + 32);
    for (const auto& [key, tile] : tiles_) {
        bytes += tile.packed.capacity();
    }
    return bytes;
}

std::vector<std::pair<std::int64_t, std::int64_t>> CMosaicGrid::Tiles() const {
    std::vector<std::pair<std::int64_t, std::int64_t>> keys;
    keys.reserve(tiles_.size());
    for (const auto& [key, tile] : tiles_) {
        keys.emplace_back(static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key & 0xFFFFFFFFu));
    }
    return keys;
}

bool CMosaicGrid::ReadTile(std::int64_t ti, std::int64_t tj, std::uint8_t* out, std::uint8_t empty,
                           std::uint8_t lowest) {
    Tile* tile = Readable(ti, tj);
    if (!tile) {
        return false;
    }
    for (std::size_t k = 0; k < kCells; ++k) {
        out[k] = tile->range[k] == kEmpty ? empty : std::max(tile->value[k], lowest);
    }
    return true;
}
