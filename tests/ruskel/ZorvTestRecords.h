#pragma once
// Records built the way the PLC sends them, for the codec tests and the fuzz seed writer.

#include "ruskel/Crc32.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvFormat.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace zorvtest {

template <typename T> void Put(std::vector<std::uint8_t>& b, std::size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

template <typename T> T Get(const std::uint8_t* p, std::size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

inline tagRECORDTIME SampleTime() {
    return tagRECORDTIME{2024, 60, 56.25f, 12, 34};
}

// Side scan (3000): two sides of 16-bit samples, n and m of them, then intervals and exponents.
inline std::vector<std::uint8_t> SideScanPayload(std::uint32_t n, std::uint32_t m) {
    const std::size_t s = 2 * n;
    std::vector<std::uint8_t> b(264 + 2 * s + 2, 0);
    b[36] = 2;
    Put<std::uint32_t>(b, 40, n);
    for (std::uint32_t i = 0; i < n; ++i)
        Put<std::uint16_t>(b, 96 + 2 * i, static_cast<std::uint16_t>(16 * (i + 1)));
    b[100 + s] = 2;
    Put<std::uint32_t>(b, 104 + s, m);
    for (std::uint32_t i = 0; i < m; ++i)
        Put<std::uint16_t>(b, 160 + s + 2 * i, static_cast<std::uint16_t>(16 * (n + i + 1)));
    Put<std::uint32_t>(b, 176 + 2 * s, 21000);
    Put<std::int16_t>(b, 184 + 2 * s, 3);
    Put<std::uint32_t>(b, 256 + 2 * s, 10000);
    Put<std::int16_t>(b, 264 + 2 * s, -2);
    return b;
}

// Sub-bottom profiler (3001): n in-phase and quadrature pairs; 4 bytes per sample.
inline std::vector<std::uint8_t> SubBottomPayload(std::uint32_t n) {
    const std::size_t s = 4 * n;
    std::vector<std::uint8_t> b(264 + s + 2, 0);
    b[36] = 4;
    Put<std::uint32_t>(b, 40, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        Put<std::int16_t>(b, 96 + 4 * i, static_cast<std::int16_t>(3 * i));
        Put<std::int16_t>(b, 98 + 4 * i, static_cast<std::int16_t>(-4 * static_cast<int>(i)));
    }
    Put<std::int16_t>(b, 264 + s, 1);
    return b;
}

// Navigation (3100).
inline std::vector<std::uint8_t> NavigationPayload() {
    std::vector<std::uint8_t> b(144, 0);
    const tagRECORDTIME t = SampleTime();
    std::memcpy(b.data() + 48, &t, sizeof t);
    Put<double>(b, 68, 0.7);
    Put<double>(b, 76, -1.2);
    Put<float>(b, 84, 1.5f);
    Put<double>(b, 88, 120.0);
    Put<double>(b, 96, 8.5);
    Put<float>(b, 104, 1.0f);
    Put<float>(b, 108, -2.0f);
    Put<float>(b, 112, 271.0f);
    Put<float>(b, 140, 0.25f);
    return b;
}

inline std::vector<std::uint8_t> Record(std::uint32_t type, std::uint16_t sonar, std::uint32_t sequence,
                                        std::span<const std::uint8_t> payload,
                                        tagRECORDTIME time = SampleTime()) {
    std::vector<std::uint8_t> out;
    ruskel::EncodeRecord(ruskel::RecordFields{type, sonar, sequence, time}, payload, out);
    return out;
}

inline std::vector<std::uint8_t> Status(tagEMESSAGETYPE type, tagEMODE mode, std::int32_t value,
                                        std::string_view text, std::uint16_t sonar = 0,
                                        std::uint32_t sequence = 0) {
    std::vector<std::uint8_t> out;
    ruskel::EncodeStatus(ruskel::StatusMessage{type, mode, value, text, sonar, sequence, SampleTime()}, out);
    return out;
}

// After editing header bytes on purpose: a header CRC that agrees again, so only the edit is wrong.
inline void ResealHeader(std::vector<std::uint8_t>& record) {
    Put<std::uint32_t>(record, ruskel::kHeaderCrcOffset,
                       ruskel::Crc32(record.data(), ruskel::kHeaderCrcOffset));
}

inline std::vector<std::uint8_t> FileHeader() {
    std::vector<std::uint8_t> b(ruskel::kFileHeaderSize, 0);
    std::memcpy(b.data(), ruskel::kFileMagic, sizeof ruskel::kFileMagic);
    Put<std::uint16_t>(b, 8, ruskel::kFileVersion);
    Put<std::uint16_t>(b, 10, static_cast<std::uint16_t>(ruskel::kFileHeaderSize));
    return b;
}

inline void Append(std::vector<std::uint8_t>& to, std::span<const std::uint8_t> bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

} // namespace zorvtest
