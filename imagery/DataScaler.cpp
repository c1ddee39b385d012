#include "imagery/DataScaler.h"

#include <cassert>
#include <cmath>
#include <cstring>

CDataScaler::CDataScaler(bool enabled) : enabled_(enabled) {
    Reset();
}

void CDataScaler::Reset() {
    ref_ = kResetValue;
    windowMin_ = kResetValue;
    lineCount_ = 0;
}

float CDataScaler::Factor(std::int32_t g) {
    if (!enabled_) {
        ref_ = g;
        return 1.0f;
    }
    if (g < ref_)
        ref_ = g;
    if (g < windowMin_)
        windowMin_ = g;
    const std::int32_t old = lineCount_;
    lineCount_ = old + 1;
    if (old > kWindowLines) {
        lineCount_ = 0;
        if (windowMin_ - ref_ >= 5)
            ref_ = windowMin_;
        windowMin_ = kResetValue;
    }
    // Computed in double, held in float: an exponent more than 149 above ref gives 0.
    return static_cast<float>(std::ldexp(1.0, ref_ - g));
}

namespace {

// GCC and Clang vector extensions: the -O2 build does not vectorise these loops by itself, and a
// line is scaled on every record.
using Lanes = std::int16_t __attribute__((vector_size(16)));
constexpr std::uint32_t kLanes = sizeof(Lanes) / sizeof(std::int16_t);

// s x 2^-k truncated toward zero and clamped to +-32767, for 0 <= k <= 15. Exactly what the
// double product gives for such a factor: the product is exact, and negative values are biased
// by 2^k - 1 so that the shift rounds toward zero.
// With a clip limit of 32767, only -32768 x 1 reaches the clamp.
static_assert(CDataScaler::kClipLimit == 32767.0f);
void ShiftDown(std::int16_t* samples, std::uint32_t count, int k) {
    const auto mask = static_cast<std::int16_t>((1 << k) - 1);
    std::uint32_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Lanes v;
        std::memcpy(&v, samples + i, sizeof v);
        v = (v + ((v >> 15) & mask)) >> k;
        v -= (v == -32768); // true lanes are -1
        std::memcpy(samples + i, &v, sizeof v);
    }
    for (; i < count; ++i) {
        const std::int32_t v = samples[i];
        const std::int32_t q = (v + ((v >> 15) & mask)) >> k;
        samples[i] = static_cast<std::int16_t>(q == -32768 ? -32767 : q);
    }
}

} // namespace

CDataScaler::LineScale CDataScaler::NextLine(std::int16_t gain) {
    const float factor = Factor(gain);
    if (!enabled_)
        return {false, 0};
    // Enabled, ref never exceeds g (it follows g down at once and is only raised to a window's
    // minimum, which includes this line), so the factor is 2^-k with k >= 0, or 0 where 2^-k is
    // below float's range. A 16-bit sample times such a factor is exact in double, so the
    // multiply, clamp and truncation come out the same as an exact shift.
    int exponent = 0;
    [[maybe_unused]] const float mantissa = std::frexp(factor, &exponent); // factor = mantissa x 2^exponent
    assert(factor == 0.0f || (mantissa == 0.5f && exponent <= 1));
    const int k = factor == 0.0f ? kZeroShift : 1 - exponent;
    return {true, k < kZeroShift ? k : kZeroShift}; // |s| x 2^-16 < 1: zero from there on
}

void CDataScaler::Scale(const std::int16_t* gain, std::int16_t* samples, std::uint32_t count) {
    const LineScale line = NextLine(*gain);
    if (!line.scaled)
        return;
    if (line.shift < kZeroShift)
        ShiftDown(samples, count, line.shift);
    else
        std::memset(samples, 0, std::size_t{count} * sizeof *samples);
}
