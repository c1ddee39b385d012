#include "playback/XtfSampleScale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 warns of the 512-bit intrinsics' own undefined start values wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define VESK_X86_VECTORS 1
#endif

namespace {

constexpr std::uint32_t kTableSize = 65'536;
constexpr std::uint32_t kLastIndex = kTableSize - 1;
// Samples a vector kernel maps per step; the rest of a side goes through the table.
constexpr std::uint32_t kBlock = 32;

std::uint8_t FromTable(const std::uint8_t* table, unsigned shift, const std::uint8_t* sample,
                       std::uint16_t width) {
    return table[std::min<std::uint32_t>(CXtfSampleScale::Sample(sample, width) >> shift, kLastIndex)];
}

void MapByTable(const std::uint8_t* table, unsigned shift, const std::uint8_t* samples, std::uint32_t n,
                std::uint16_t width, std::uint8_t* out) {
    if (width == 2 && shift == 0) {
        static_assert(std::endian::native == std::endian::little); // samples are little-endian
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint16_t v;
            std::memcpy(&v, samples + 2 * i, sizeof v);
            out[i] = table[v];
        }
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = FromTable(table, shift, samples + i * width, width);
}

// How the 512-bit kernel takes the square root of each of a step's two vectors: the divider's
// square root, or the reciprocal estimate refined by one Newton step on the multipliers. Both at
// once keeps both units busy; either alone is used when the other misses the table somewhere.
enum class Root { Divider, Newton };
enum Variant { kBoth, kDividerOnly, kNewtonOnly };

// Lanes whose root lies within this of a whole number (and between 0 and 256) take the table's
// byte when the kernel is guarded: the float root is within about 1e-4 of the exact one.
constexpr float kGuard = 1.0f / 256;

#ifdef VESK_X86_VECTORS

// The guarded lanes' bytes from the table.
void FixLanes(std::uint32_t lanes, const std::uint8_t* table, unsigned shift, const std::uint8_t* samples,
              std::uint16_t width, std::uint8_t* out) {
    for (; lanes != 0; lanes &= lanes - 1) {
        const int lane = std::countr_zero(lanes);
        out[lane] = FromTable(table, shift, samples + lane * width, width);
    }
}

template <int Width>
__attribute__((target("avx512f"))) inline __m512i Indexes512(const std::uint8_t* p, __m128i shift) {
    if constexpr (Width == 2)
        return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    else
        return _mm512_min_epu32(_mm512_srl_epi32(_mm512_loadu_si512(p), shift),
                                _mm512_set1_epi32(static_cast<int>(kLastIndex)));
}

template <Root R> __attribute__((target("avx512f"))) inline __m512 Root512(__m512i index, __m512 factor) {
    const __m512 a = _mm512_mul_ps(_mm512_cvtepi32_ps(index), factor);
    if constexpr (R == Root::Divider) {
        return _mm512_sqrt_ps(a);
    } else {
        // sqrt(a) = a / sqrt(a) from the 14-bit estimate, then y += y * (1/2 - y * r / 2). The
        // floor keeps a = 0 away from 0 * infinity; its root is far below 1.
        const __m512 x = _mm512_max_ps(a, _mm512_set1_ps(1e-30f));
        const __m512 r = _mm512_rsqrt14_ps(x);
        const __m512 y = _mm512_mul_ps(x, r);
        const __m512 half = _mm512_set1_ps(0.5f);
        const __m512 e = _mm512_fnmadd_ps(y, _mm512_mul_ps(r, half), half);
        return _mm512_fmadd_ps(y, e, y);
    }
}

// Lanes near a whole number, as a mask.
__attribute__((target("avx512f"))) inline __mmask16 Close512(__m512 y) {
    const __mmask16 inRange = _mm512_cmp_ps_mask(y, _mm512_set1_ps(256.0f), _CMP_LT_OQ) &
                              _mm512_cmp_ps_mask(y, _mm512_setzero_ps(), _CMP_GT_OQ);
    const __m512 off = _mm512_abs_ps(_mm512_sub_ps(y, _mm512_roundscale_ps(y, _MM_FROUND_TO_NEAREST_INT)));
    return _mm512_mask_cmp_ps_mask(inRange, off, _mm512_set1_ps(kGuard), _CMP_LT_OQ);
}

// Maps whole steps of kBlock samples; returns how many it mapped.
template <int Width, Root R0, Root R1, bool Guard>
__attribute__((target("avx512f"))) std::uint32_t Map512(const std::uint8_t* table, unsigned shift,
                                                        float factor, const std::uint8_t* samples,
                                                        std::uint32_t n, std::uint8_t* out) {
    const __m512 f = _mm512_set1_ps(factor);
    const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
    std::uint32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const std::uint8_t* p = samples + static_cast<std::size_t>(i) * Width;
        const __m512 y0 = Root512<R0>(Indexes512<Width>(p, count), f);
        const __m512 y1 = Root512<R1>(Indexes512<Width>(p + 16 * Width, count), f);
        // Truncation is the floor of a root; the narrowing saturates at 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm512_cvtusepi32_epi8(_mm512_cvttps_epu32(y0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16),
                         _mm512_cvtusepi32_epi8(_mm512_cvttps_epu32(y1)));
        if constexpr (Guard) {
            const std::uint32_t close = Close512(y0) | (static_cast<std::uint32_t>(Close512(y1)) << 16);
            if (close != 0)
                FixLanes(close, table, shift, p, Width, out + i);
        }
    }
    return i;
}

template <int Width>
__attribute__((target("avx2"))) inline __m256i Indexes256(const std::uint8_t* p, __m128i shift) {
    if constexpr (Width == 2)
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    else
        return _mm256_min_epu32(
            _mm256_srl_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), shift),
            _mm256_set1_epi32(static_cast<int>(kLastIndex)));
}

template <int Width, bool Guard>
__attribute__((target("avx2"))) std::uint32_t Map256(const std::uint8_t* table, unsigned shift, float factor,
                                                     const std::uint8_t* samples, std::uint32_t n,
                                                     std::uint8_t* out) {
    const __m256 f = _mm256_set1_ps(factor);
    const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
    const __m256i top = _mm256_set1_epi32(255);
    // The two packs leave each vector's bytes as two groups of four, one per 128-bit half.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256 signless = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    std::uint32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const std::uint8_t* p = samples + static_cast<std::size_t>(i) * Width;
        __m256i k[4];
        std::uint32_t close = 0;
        for (int v = 0; v < 4; ++v) {
            const __m256i index = Indexes256<Width>(p + 8 * v * Width, count);
            const __m256 y = _mm256_sqrt_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(index), f));
            k[v] = _mm256_min_epi32(_mm256_cvttps_epi32(y), top);
            if constexpr (Guard) {
                const __m256 off = _mm256_and_ps(
                    _mm256_sub_ps(y, _mm256_round_ps(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)),
                    signless);
                const __m256 near =
                    _mm256_and_ps(_mm256_cmp_ps(off, _mm256_set1_ps(kGuard), _CMP_LT_OQ),
                                  _mm256_and_ps(_mm256_cmp_ps(y, _mm256_setzero_ps(), _CMP_GT_OQ),
                                                _mm256_cmp_ps(y, _mm256_set1_ps(256.0f), _CMP_LT_OQ)));
                close |= static_cast<std::uint32_t>(_mm256_movemask_ps(near)) << (8 * v);
            }
        }
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packus_epi32(k[0], k[1]), _mm256_packus_epi32(k[2], k[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(bytes, order));
        if constexpr (Guard)
            if (close != 0)
                FixLanes(close, table, shift, p, Width, out + i);
    }
    return i;
}

template <int Width>
std::uint32_t Map512Variant(int variant, bool guarded, const std::uint8_t* table, unsigned shift,
                            float factor, const std::uint8_t* samples, std::uint32_t n, std::uint8_t* out) {
    if (guarded)
        return Map512<Width, Root::Divider, Root::Divider, true>(table, shift, factor, samples, n, out);
    switch (variant) {
    case kBoth:
        return Map512<Width, Root::Divider, Root::Newton, false>(table, shift, factor, samples, n, out);
    case kDividerOnly:
        return Map512<Width, Root::Divider, Root::Divider, false>(table, shift, factor, samples, n, out);
    default:
        return Map512<Width, Root::Newton, Root::Newton, false>(table, shift, factor, samples, n, out);
    }
}

template <int Width>
std::uint32_t Map256Variant(bool guarded, const std::uint8_t* table, unsigned shift, float factor,
                            const std::uint8_t* samples, std::uint32_t n, std::uint8_t* out) {
    return guarded ? Map256<Width, true>(table, shift, factor, samples, n, out)
                   : Map256<Width, false>(table, shift, factor, samples, n, out);
}

#endif // VESK_X86_VECTORS

} // namespace

std::uint32_t CXtfSampleScale::Sample(const std::uint8_t* p, std::uint16_t width) {
    switch (width) {
    case 1:
        return p[0];
    case 2:
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    case 3:
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default:
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
}

std::uint8_t CXtfSampleScale::Scaled(std::uint64_t v, std::uint32_t reference) {
    // floor(255 * sqrt(v / P)) is the largest k with k^2 * P <= 255^2 * v: the double root gives
    // k or a neighbour, the integers decide (a double alone is one low at some exact squares, such
    // as v = 9 at P = 289, whose byte is 45).
    const std::uint64_t scaled = 65'025 * v; // v < 2^34, so below 2^50
    const std::uint64_t p = std::max<std::uint32_t>(reference, 1);
    const double root = std::sqrt(static_cast<double>(scaled) / static_cast<double>(p));
    std::uint64_t k = static_cast<std::uint64_t>(std::min(256.0, root));
    while (k > 0 && k * k * p > scaled)
        --k;
    while (k < 255 && (k + 1) * (k + 1) * p <= scaled)
        ++k;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(k, 255));
}

void CXtfSampleScale::SetReference(std::uint32_t reference) {
    reference_ = std::max<std::uint32_t>(reference, 1);
    // Up to a reference of 65,535 the table takes every 16-bit value as it is (anything above is
    // 255 anyway); a higher one (32-bit samples) indexes it by the top bits.
    shift_ = reference_ <= kLastIndex
                 ? 0
                 : static_cast<unsigned>(std::max(0, static_cast<int>(std::bit_width(reference_)) - 14));
    table_.clear();
}

void CXtfSampleScale::Limit(Kernel kernel) {
    limit_ = kernel;
    table_.clear();
}

bool CXtfSampleScale::Supported(Kernel kernel) {
#ifdef VESK_X86_VECTORS
    switch (kernel) {
    case Kernel::Avx512:
        return __builtin_cpu_supports("avx512f");
    case Kernel::Avx2:
        return __builtin_cpu_supports("avx2");
    default:
        return true;
    }
#else
    return kernel == Kernel::Table;
#endif
}

void CXtfSampleScale::Prepare() {
    table_.resize(kTableSize);
    for (std::uint32_t i = 0; i < kTableSize; ++i) {
        table_[i] = Scaled(static_cast<std::uint64_t>(i) << shift_, reference_);
    }
    used_ = Kernel::Table;
    guarded_ = false;
    variant_ = 0;
    factor_ = static_cast<float>(65'025.0 * std::ldexp(1.0, static_cast<int>(shift_)) / reference_);
#ifdef VESK_X86_VECTORS
    // Every index through each candidate, against the table.
    std::vector<std::uint16_t> every(kTableSize);
    for (std::uint32_t i = 0; i < kTableSize; ++i)
        every[i] = static_cast<std::uint16_t>(i);
    const auto* indexes = reinterpret_cast<const std::uint8_t*>(every.data());
    std::vector<std::uint8_t> got(kTableSize);
    const std::uint8_t* table = table_.data();
    const auto matches = [&](auto map) {
        map(indexes, got.data());
        return got == table_;
    };
    const auto is = [](Kernel k, Kernel limit) { return static_cast<int>(k) <= static_cast<int>(limit); };
    if (is(Kernel::Avx512, limit_) && Supported(Kernel::Avx512)) {
        const auto variant = [&](int v, bool guard) {
            return [&, v, guard](const std::uint8_t* s, std::uint8_t* o) {
                Map512Variant<2>(v, guard, table, 0, factor_, s, kTableSize, o);
            };
        };
        const bool divider = matches(variant(kDividerOnly, false));
        const bool newton = matches(variant(kNewtonOnly, false));
        if (divider || newton) {
            used_ = Kernel::Avx512;
            variant_ = divider && newton ? kBoth : divider ? kDividerOnly : kNewtonOnly;
            return;
        }
        if (matches(variant(kDividerOnly, true))) {
            used_ = Kernel::Avx512;
            guarded_ = true;
            return;
        }
    }
    if (is(Kernel::Avx2, limit_) && Supported(Kernel::Avx2)) {
        for (const bool guard : {false, true})
            if (matches([&](const std::uint8_t* s, std::uint8_t* o) {
                    Map256Variant<2>(guard, table, 0, factor_, s, kTableSize, o);
                })) {
                used_ = Kernel::Avx2;
                guarded_ = guard;
                return;
            }
    }
#endif
}

void CXtfSampleScale::Map(const std::uint8_t* samples, std::uint32_t n, std::uint16_t width,
                          std::uint8_t* out) {
    if (table_.empty())
        Prepare();
    const std::uint8_t* table = table_.data();
    std::uint32_t done = 0;
#ifdef VESK_X86_VECTORS
    // 2-byte samples with a shift (a 32-bit file's level with a 16-bit ping) are rare: the table.
    const bool vectors = used_ != Kernel::Table && (width == 4 || (width == 2 && shift_ == 0));
    mapped_ = vectors ? used_ : Kernel::Table;
    if (vectors && used_ == Kernel::Avx512)
        done = width == 2 ? Map512Variant<2>(variant_, guarded_, table, shift_, factor_, samples, n, out)
                          : Map512Variant<4>(variant_, guarded_, table, shift_, factor_, samples, n, out);
    else if (vectors)
        done = width == 2 ? Map256Variant<2>(guarded_, table, shift_, factor_, samples, n, out)
                          : Map256Variant<4>(guarded_, table, shift_, factor_, samples, n, out);
#else
    mapped_ = Kernel::Table;
#endif
    MapByTable(table, shift_, samples + static_cast<std::size_t>(done) * width, n - done, width, out + done);
}
