#pragma once
// Small XTF files for the playback tests, written with the simulator's XTF writer into a folder
// of the test's own.

#include "sim/XtfWriter.h"

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace playback_test {

using Samples = std::vector<std::uint16_t>;

// A ping whose number is also its first sample on both sides, so a line tells which ping it is.
inline void WriteNumberedPing(vesksim::CXtfWriter& xtf, std::uint32_t number, std::size_t samples = 4) {
    Samples side(samples, 7);
    side[0] = static_cast<std::uint16_t>(number);
    vesksim::XtfPing ping;
    ping.pingNumber = number;
    xtf.WritePing(ping, side, side);
}

inline std::vector<std::uint8_t> XtfWith(std::uint32_t pings, std::uint16_t bytesPerSample = 1) {
    vesksim::CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = bytesPerSample, .samplesPerChannel = 4});
    for (std::uint32_t i = 1; i <= pings; ++i)
        WriteNumberedPing(xtf, i);
    return xtf.Bytes();
}

class TempFiles {
public:
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir_.path().toStdString() + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good());
        return path;
    }
    std::string Folder() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
};

} // namespace playback_test
