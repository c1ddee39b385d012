#pragma once
// The simulator's own random numbers. Everything it generates is a pure function of the seed and
// of integer coordinates (ping numbers, lattice cells), never of the time of day or of the order
// in which things were asked for, so a seed always gives the same data.

#include <cmath>
#include <cstdint>

namespace vesksim {

// SplitMix64 finaliser: a strong 64-bit mixer, the basis of every hash below.
constexpr std::uint64_t Mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr std::uint64_t Hash(std::uint64_t seed, std::uint64_t a) {
    return Mix64(seed ^ Mix64(a));
}
constexpr std::uint64_t Hash(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    return Mix64(Hash(seed, a) ^ Mix64(b + 0x632BE59BD9B4E019ull));
}
constexpr std::uint64_t Hash(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return Mix64(Hash(seed, a, b) ^ Mix64(c + 0x8CB92BA72F3D8DD7ull));
}

// Uniform in [0, 1) from the top 53 bits.
constexpr double ToUnit(std::uint64_t h) {
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

// A sequential generator (xoshiro256**), for things drawn one after another from one seed.
class CRandom {
public:
    explicit CRandom(std::uint64_t seed) {
        std::uint64_t x = seed;
        for (auto& s : s_) {
            x += 0x9E3779B97F4A7C15ull;
            s = Mix64(x);
        }
    }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    double Unit() { return ToUnit(Next()); }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Whole number in [lo, hi].
    int Between(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    static constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

// Smooth value noise on the unit lattice: continuous, values in [0, 1), one lattice value per
// integer cell corner. Coordinates are world metres divided by the feature size.
inline double ValueNoise(std::uint64_t seed, double x, double y) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const double tx = x - fx;
    const double ty = y - fy;
    // Quintic fade: no visible lattice creases in the imagery.
    const double sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    const double sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    auto corner = [seed](std::int64_t cx, std::int64_t cy) {
        return ToUnit(Hash(seed, static_cast<std::uint64_t>(cx), static_cast<std::uint64_t>(cy)));
    };
    const double v00 = corner(ix, iy);
    const double v10 = corner(ix + 1, iy);
    const double v01 = corner(ix, iy + 1);
    const double v11 = corner(ix + 1, iy + 1);
    const double a = v00 + (v10 - v00) * sx;
    const double b = v01 + (v11 - v01) * sx;
    return a + (b - a) * sy;
}

// Fractal sum of value noise, normalised to [0, 1).
inline double FractalNoise(std::uint64_t seed, double x, double y, int octaves) {
    double sum = 0;
    double weight = 1;
    double total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * ValueNoise(seed + static_cast<std::uint64_t>(o) * 0x51ED27ull, x, y);
        total += weight;
        weight *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / total;
}

} // namespace vesksim
