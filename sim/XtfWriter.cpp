#include "sim/XtfWriter.h"

#include <algorithm>
#include <cstring>

namespace vesksim {

namespace {
constexpr std::size_t kFlushAt = 1 << 20;

// Day of the year, 1 on January 1st.
std::uint16_t JulianDay(int year, int month, int day) {
    static constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int m = std::clamp(month, 1, 12);
    return static_cast<std::uint16_t>(kBefore[m - 1] + day + (leap && m > 2 ? 1 : 0));
}
} // namespace

CXtfWriter::~CXtfWriter() {
    Close();
}

bool CXtfWriter::Open(const std::string& path) {
    Close();
    out_.clear();
    written_ = 0;
    failed_ = false;
    file_.reset(std::fopen(path.c_str(), "wb"));
    return file_ != nullptr;
}

bool CXtfWriter::Close() {
    if (file_ == nullptr)
        return !failed_;
    if (!out_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_.get()) != out_.size())
        failed_ = true;
    written_ += out_.size();
    out_.clear();
    if (std::fclose(file_.release()) != 0)
        failed_ = true;
    return !failed_;
}

void CXtfWriter::FlushIfLarge() {
    if (file_ == nullptr || out_.size() < kFlushAt)
        return;
    if (std::fwrite(out_.data(), 1, out_.size(), file_.get()) != out_.size())
        failed_ = true;
    written_ += out_.size();
    out_.clear();
}

void CXtfWriter::Put16(std::uint16_t v) {
    Put8(static_cast<std::uint8_t>(v));
    Put8(static_cast<std::uint8_t>(v >> 8));
}

void CXtfWriter::Put32(std::uint32_t v) {
    Put16(static_cast<std::uint16_t>(v));
    Put16(static_cast<std::uint16_t>(v >> 16));
}

void CXtfWriter::PutF32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(bits);
}

void CXtfWriter::PutF64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(static_cast<std::uint32_t>(bits));
    Put32(static_cast<std::uint32_t>(bits >> 32));
}

void CXtfWriter::PutText(const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        Put8(i + 1 < width && i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void CXtfWriter::PadTo(std::size_t start, std::size_t size) {
    if (out_.size() < start + size)
        out_.resize(start + size, 0);
}

void CXtfWriter::Patch32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void CXtfWriter::WriteFileHeader(const XtfFileOptions& o) {
    bytesPerSample_ = o.bytesPerSample;
    channels_ = o.channels;
    const std::size_t start = out_.size();
    Put8(xtf::kFileFormat);                // 0 FileFormat
    Put8(1);                               // 1 SystemType
    PutText("VESKSIM", 8);                 // 2 RecordingProgramName
    PutText("1.0", 8);                     // 10 RecordingProgramVersion
    PutText(o.sonarName, 16);              // 18 SonarName
    Put16(0);                              // 34 SonarType
    PutText("Simulated survey", 64);       // 36 NoteString
    PutText("", 64);                       // 100 ThisFileName
    Put16(3);                              // 164 NavUnits: latitude and longitude
    Put16(o.channels);                     // 166 NumberOfSonarChannels
    PadTo(start, xtf::kChannelInfoOffset); // bathymetry, offsets and the rest: 0
    for (std::uint16_t c = 0; c < 6; ++c) {
        const std::size_t info = start + xtf::kChannelInfoOffset + c * xtf::kChannelInfoSize;
        if (c < o.channels) {
            Put8(c == 0 ? 1 : (c == 1 ? 2 : 0));        // 0 TypeOfChannel: 1 port, 2 starboard
            Put8(static_cast<std::uint8_t>(c));         // 1 SubChannelNumber
            Put16(0);                                   // 2 CorrectionFlags: slant range
            Put16(1);                                   // 4 UniPolar
            Put16(o.bytesPerSample);                    // 6 BytesPerSample
            Put32(o.samplesPerChannel);                 // 8 SamplesPerChannel (reserved in newer files)
            PutText(c == 0 ? "Port" : "Starboard", 16); // 12 ChannelName
            PutF32(5.0f);                               // 28 VoltScale
            PutF32(o.frequencyKHz);                     // 32 Frequency
            PutF32(0.5f);                               // 36 HorizBeamAngle
            PutF32(20.0f);                              // 40 TiltAngle
            PutF32(50.0f);                              // 44 BeamWidth
        }
        PadTo(info, xtf::kChannelInfoSize);
    }
    PadTo(start, xtf::kFileHeaderSize);
    FlushIfLarge();
}

void CXtfWriter::WritePing(const XtfPing& p, std::span<const std::uint16_t> port,
                           std::span<const std::uint16_t> starboard) {
    const std::span<const std::uint16_t> sides[2] = {port, starboard};
    const std::size_t start = out_.size();
    Put16(p.magic);    // 0 MagicNumber
    Put8(xtf::kSonar); // 2 HeaderType
    Put8(0);           // 3 SubChannelNumber
    Put16(2);          // 4 NumChansToFollow
    Put16(0);
    Put16(0);      // 6 Reserved1
    Put32(0);      // 10 NumBytesThisRecord, patched below
    Put16(p.year); // 14
    Put8(p.month);
    Put8(p.day);
    Put8(p.hour);
    Put8(p.minute);
    Put8(p.second);
    Put8(p.hundredths);
    Put16(JulianDay(p.year, p.month, p.day)); // 22
    Put32(p.pingNumber);                      // 24 EventNumber
    Put32(p.pingNumber);                      // 28 PingNumber
    PutF32(750.0f);                           // 32 SoundVelocity, one way
    PadTo(start, 120);
    PutF32(p.speedKnots); // 120 ShipSpeed
    PutF32(p.heading);    // 124 ShipGyro
    PutF64(p.latitude);   // 128 ShipYcoordinate
    PutF64(p.longitude);  // 136 ShipXcoordinate
    PadTo(start, 152);
    PutF32(p.speedKnots); // 152 SensorSpeed
    PutF32(0);            // 156 KP
    PutF64(p.latitude);   // 160 SensorYcoordinate
    PutF64(p.longitude);  // 168 SensorXcoordinate
    PadTo(start, 192);
    PutF32(p.depth);    // 192 SensorDepth
    PutF32(p.altitude); // 196 SensorPrimaryAltitude
    PadTo(start, 212);
    PutF32(p.heading); // 212 SensorHeading
    PadTo(start, xtf::kPingHeaderSize);

    for (int c = 0; c < 2; ++c) {
        const std::span<const std::uint16_t> samples = sides[c];
        const std::size_t channel = out_.size();
        Put16(static_cast<std::uint16_t>(c)); // 0 ChannelNumber
        Put16(2);                             // 2 DownsampleMethod: average
        PutF32(p.slantRange);                 // 4 SlantRange
        PutF32(p.slantRange);                 // 8 GroundRange
        PutF32(0);                            // 12 TimeDelay
        PutF32(p.slantRange / 750.0f);        // 16 TimeDuration, seconds
        PutF32(0.1f);                         // 20 SecondsPerPing
        PadTo(channel, 42);
        const std::uint32_t declared = p.declaredSamples[c] >= 0
                                           ? static_cast<std::uint32_t>(p.declaredSamples[c])
                                           : static_cast<std::uint32_t>(samples.size());
        Put32(declared); // 42 NumSamples
        PadTo(channel, xtf::kChannelHeaderSize);
        // Recordings store port far range first, starboard near range first.
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const std::uint16_t v = samples[c == 0 ? samples.size() - 1 - k : k];
            if (bytesPerSample_ >= 4)
                Put32(v);
            else if (bytesPerSample_ == 2)
                Put16(v);
            else
                Put8(static_cast<std::uint8_t>(std::min<std::uint16_t>(v, 255)));
        }
    }
    const std::size_t size = out_.size() - start;
    PadTo(start, (size + xtf::kPacketAlignment - 1) / xtf::kPacketAlignment * xtf::kPacketAlignment);
    Patch32(start + 10,
            p.byteCountOverride != 0 ? p.byteCountOverride : static_cast<std::uint32_t>(out_.size() - start));
    FlushIfLarge();
}

void CXtfWriter::WritePacket(std::uint8_t headerType, std::span<const std::uint8_t> body) {
    const std::size_t start = out_.size();
    Put16(xtf::kMagic);
    Put8(headerType);
    Put8(0);
    Put16(1);
    Put16(0);
    Put16(0);
    Put32(0);
    out_.insert(out_.end(), body.begin(), body.end());
    const std::size_t size = out_.size() - start;
    PadTo(start, (size + xtf::kPacketAlignment - 1) / xtf::kPacketAlignment * xtf::kPacketAlignment);
    Patch32(start + 10, static_cast<std::uint32_t>(out_.size() - start));
    FlushIfLarge();
}

void CXtfWriter::WriteRaw(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    FlushIfLarge();
}

} // namespace vesksim
