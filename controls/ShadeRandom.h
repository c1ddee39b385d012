#pragma once
// The shaded button's own noise source: values 0..32767 as the face formulas expect, from a
// seedable 64-bit linear congruential generator (high bits only), so a face is reproducible and
// no global state is shared with anything else.

#include <cstdint>

class ShadeRandom {
public:
    static constexpr int kMax = 32767;

    explicit ShadeRandom(std::uint64_t seed = 1) : state_(seed) {}
    void Seed(std::uint64_t seed) { state_ = seed; }

    int operator()() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state_ >> 33) & 0x7FFF);
    }

private:
    std::uint64_t state_;
};
