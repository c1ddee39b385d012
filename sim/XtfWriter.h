#pragma once
// Writes side-scan data in the published eXtended Triton Format (XTF): the 1024-byte file header
// with its channel information blocks, then packets. A sonar packet (header type 0) is a 256-byte
// ping header followed, for each channel, by a 64-byte channel header and that channel's samples;
// other packet kinds (notes, attitude, ...) can be put between the pings. Every packet starts with
// the magic number 0xFACE and is padded to a multiple of 64 bytes, as recording programs do.
//
// Samples are given as 16-bit values in time order (nearest range first) for each channel and
// written at the file's bytes per sample: 1 (values clipped to 255), 2, or 4 (the value as a
// 32-bit integer). As recordings do, the port channel is stored far range first (reversed) and the
// starboard channel near range first, so the file reads across from port's far edge to
// starboard's in file order.
//
// The writer can also make the damaged files a reader must survive: a wrong byte count or magic
// in a packet, channel sample counts that disagree with the file header, junk, a cut-off end.
//
//     CXtfWriter xtf;
//     xtf.Open("/tmp/line1.xtf");
//     xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = 8192});
//     xtf.WritePing(ping, port, starboard);
//     xtf.Close();

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vesksim {

namespace xtf {
inline constexpr std::size_t kFileHeaderSize = 1024;
inline constexpr std::size_t kChannelInfoOffset = 256;
inline constexpr std::size_t kChannelInfoSize = 128;
inline constexpr std::size_t kPingHeaderSize = 256;
inline constexpr std::size_t kChannelHeaderSize = 64;
inline constexpr std::size_t kPacketAlignment = 64;
inline constexpr std::uint16_t kMagic = 0xFACE;
inline constexpr std::uint8_t kFileFormat = 123;
// Header types.
inline constexpr std::uint8_t kSonar = 0;
inline constexpr std::uint8_t kNotes = 1;
inline constexpr std::uint8_t kAttitude = 3;
inline constexpr std::uint8_t kPosition = 107;
} // namespace xtf

struct XtfFileOptions {
    std::uint16_t bytesPerSample = 1;
    // Stored in each channel information block; many recording programs leave it 0.
    std::uint32_t samplesPerChannel = 0;
    std::uint16_t channels = 2; // port and starboard
    std::string sonarName = "Vesk simulator";
    float frequencyKHz = 400;
};

struct XtfPing {
    std::uint32_t pingNumber = 0;
    // UTC time of the ping.
    std::uint16_t year = 2024;
    std::uint8_t month = 3, day = 1, hour = 12, minute = 0, second = 0, hundredths = 0;
    double latitude = 0, longitude = 0; // degrees
    float heading = 0;                  // degrees
    float depth = 0, altitude = 0;      // metres
    float speedKnots = 0;
    float slantRange = 100; // metres, each side
    // Damage for test files: a magic other than 0xFACE, a byte count other than the packet's
    // size (0 keeps the true one), channel sample counts other than the samples written
    // (negative keeps the true one).
    std::uint16_t magic = xtf::kMagic;
    std::uint32_t byteCountOverride = 0;
    std::int64_t declaredSamples[2] = {-1, -1};
};

class CXtfWriter {
public:
    CXtfWriter() = default;
    ~CXtfWriter();
    CXtfWriter(const CXtfWriter&) = delete;
    CXtfWriter& operator=(const CXtfWriter&) = delete;

    // Writes to a file (created or truncated). Without Open the bytes collect in Bytes().
    bool Open(const std::string& path);
    // Writes out what is pending and closes the file; true when every byte was written.
    bool Close();

    void WriteFileHeader(const XtfFileOptions& options);
    // One sonar packet with a channel for each non-empty span given (at most two here: port,
    // starboard; an empty span still writes its channel header with 0 samples).
    void WritePing(const XtfPing& ping, std::span<const std::uint16_t> port,
                   std::span<const std::uint16_t> starboard);
    // A packet of another kind: the 14-byte packet header, then body, padded.
    void WritePacket(std::uint8_t headerType, std::span<const std::uint8_t> body);
    // Bytes as they stand: junk between packets.
    void WriteRaw(std::span<const std::uint8_t> bytes);

    // The bytes written so far when no file is open (pending bytes when one is).
    const std::vector<std::uint8_t>& Bytes() const { return out_; }
    std::uint64_t BytesWritten() const { return written_ + out_.size(); }
    std::uint16_t BytesPerSample() const { return bytesPerSample_; }

private:
    void Put8(std::uint8_t v) { out_.push_back(v); }
    void Put16(std::uint16_t v);
    void Put32(std::uint32_t v);
    void PutF32(float v);
    void PutF64(double v);
    void PutText(const std::string& text, std::size_t width);
    void PadTo(std::size_t start, std::size_t size);
    void Patch32(std::size_t at, std::uint32_t v);
    void FlushIfLarge();

    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::vector<std::uint8_t> out_;
    std::uint64_t written_ = 0;
    bool failed_ = false;
    std::uint16_t bytesPerSample_ = 1;
    std::uint16_t channels_ = 2;
};

} // namespace vesksim
