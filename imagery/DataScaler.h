#pragma once
// Gain normaliser for EdgeTech sample lines. Each line arrives with a signed 16-bit gain exponent
// g; with scaling on, the line is rescaled by 2^(ref - g) so that lines taken at different gain
// settings look alike in the waterfall. ref adapts slowly: it follows g down at once, and is
// raised to the smallest exponent of a window of 102 lines when that minimum stood at least 5
// above it for the whole window.

#include <cstdint>

class CDataScaler {
public:
    // Scaled samples are clamped to +-kClipLimit; a restart sets ref and windowMin to kResetValue.
    static constexpr float kClipLimit = 32767.0f;
    static constexpr std::int32_t kResetValue = 999'999;
    // A window closes on the line after lineCount has passed this, i.e. on every 102nd line.
    static constexpr std::int32_t kWindowLines = 100;

    explicit CDataScaler(bool enabled = false);

    // Restart: the next enabled line takes its own exponent as the reference.
    void Reset();
    // ref, windowMin and lineCount carry over, so enabling after a disabled stretch starts from
    // the exponent tracked meanwhile.
    void Enable(bool flag) { enabled_ = flag; }

    // Rewrites count samples in place with the factor for *gain; with scaling off the samples
    // are left alone but ref still follows the exponent.
    void Scale(const std::int16_t* gain, std::int16_t* samples, std::uint32_t count);

    // One line's factor. Enabled, ref never exceeds the line's exponent, so the factor is always
    // a power of two at most 1 and is given as a right shift.
    struct LineScale {
        bool scaled; // false with scaling off: the samples pass unchanged
        int shift;   // factor 2^-shift, 0 to kZeroShift; kZeroShift: every sample becomes 0
    };
    static constexpr int kZeroShift = 16;

    // Scale's first step on its own, for callers that fuse the sample pass with their own work:
    // moves ref, windowMin and lineCount on by one line of exponent gain and gives that line's
    // factor. Scale is exactly this followed by the multiply, clamp and truncation of each
    // sample: s x 2^-shift truncated toward zero, then clamped to +-32767.
    LineScale NextLine(std::int16_t gain);

    bool Enabled() const { return enabled_; }
    std::int32_t Ref() const { return ref_; }
    std::int32_t WindowMin() const { return windowMin_; }
    std::int32_t LineCount() const { return lineCount_; }

private:
    float Factor(std::int32_t g);

    bool enabled_ = false;
    std::int32_t ref_ = kResetValue;
    std::int32_t windowMin_ = kResetValue;
    std::int32_t lineCount_ = 0;
};
