#pragma once
// Reads side-scan pings from an XTF file (the published eXtended Triton Format), one packet per
// call, and hands each sonar ping out as one line of 8-bit samples for the high-frequency
// waterfall: port on the left, starboard on the right, the track in the middle.
//
//     CXtfReader xtf;
//     if (xtf.Open(path, [&] { PostMessage(console, WM_PLAYBACK_DONE); }))
//         while (...) if (const std::uint8_t* line = xtf.ReadNextPing()) Show(line, xtf.LineLength());
//
// What real recordings need, and how it is read:
// - Line length: each side of the line is as wide as the larger of the file header's samples per
//   channel and the two channels' own sample counts in that ping, so a header that stores 0 (as
//   many programs do) or a count other than the pings' never gives a zero-length or short line.
//   Positions a channel does not fill are 0.
// - Layout: recordings store the port channel far range first (its nadir and water column at the
//   end of the array) and the starboard channel near range first. Both are laid out in file
//   order, port then starboard, so the line reads across like the live one: port's far range at
//   the left edge, the water column in the middle. A side shorter than the line's half keeps its
//   nadir against the middle.
// - Sample width: every ping is read at the file header's bytes per sample (0 counts as 1), unless
//   its packet contradicts it. Read at the right width, the channels fill the packet up to its
//   padding (less than 64 bytes left) and the second channel header declares as many samples as
//   the first; read at a wrong one, the second header is looked for among the samples. When the
//   header's width does not hold up that way and another width of 1, 2 or 4 bytes does, the ping
//   is read at that width (WidthMismatches() counts them); when none does, at the header's.
// - Scale: 8-bit samples are used as they are. Wider samples are mapped to 8 bits by a square
//   root against the file's own level, out = floor(255 * sqrt(v / P)) clipped to 255, where P is
//   the 99.5th percentile of the samples of the file's first 300 pings (found on Open, fixed for
//   the file so nothing jumps while playing): the seabed sits mid-grey and targets stand out
//   whether a survey spreads over the 16-bit range or stays far below it.
//   CXtfSampleScale maps the samples (by vectors where the processor has them, to the same bytes).
// - Damage: a packet whose magic is not 0xFACE, whose byte count is smaller than its header or
//   reaches past the end of the file, or whose channel samples reach past the packet, is not
//   trusted. The reader searches forward from the byte after that packet's start for the next
//   magic that begins a plausible packet header and goes on from there (Resyncs() counts these);
//   when none follows, the file has ended. A ping whose byte count points past the start of the
//   next packet (a count a little too large) is read, and the next packet is looked for from the
//   end of its samples before anything further. Reading only ever moves forward, never past a
//   buffer.
// - End of the file: the end notice is called, again on every further call, until Reopen.
// - Seeking: Seek(offset) goes on at a packet start found earlier (Index() walks the file without
//   making lines and gives every ping's start, time and number).

#include "playback/XtfSampleScale.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One ping as found in the file: where its packet starts, its time and number.
struct XtfPingInfo {
    std::uint64_t offset = 0;
    std::int64_t timeMs = 0; // UTC milliseconds since 1970 from the ping header
    std::uint32_t pingNumber = 0;
};

// Where the sensor was at a ping, from its ping header: sensor latitude and longitude (offsets
// 160 and 168, 64-bit, degrees when the file header's navigation units at 164 are 3), sensor
// depth, primary altitude and heading (192, 196, 212, 32-bit, metres and degrees).
struct XtfPingNav {
    bool latLong = false; // the coordinates are latitude and longitude
    double latitude = 0;
    double longitude = 0;
    float depth = 0;
    float altitude = 0;
    float heading = 0;
};

class CXtfReader {
public:
    static constexpr std::size_t kFileHeaderSize = 1024;
    static constexpr std::size_t kPacketHeaderSize = 14;
    static constexpr std::size_t kPingHeaderSize = 256;
    static constexpr std::size_t kChannelHeaderSize = 64;
    static constexpr std::size_t kLineCapacity = 500'000;
    static constexpr std::uint16_t kMagic = 0xFACE;
    static constexpr std::size_t kPadding = 64;
    static constexpr std::uint32_t kScalePings = 300;
    static constexpr double kScalePercentile = 0.995;

    CXtfReader() = default;
    ~CXtfReader();
    CXtfReader(const CXtfReader&) = delete;
    CXtfReader& operator=(const CXtfReader&) = delete;

    // False for an empty path, a file that cannot be opened for reading or one shorter than the
    // 1024-byte file header. A file still open is closed first. endNotice, when given, replaces
    // the one kept; it is called at the end of the data.
    bool Open(const std::string& path, std::function<void()> endNotice = {});
    // Reads an XTF image held in memory as from a file; the bytes are borrowed.
    bool OpenMemory(const std::uint8_t* bytes, std::size_t size, std::function<void()> endNotice = {});
    void Close();
    // Releases the read buffer and the line (an open file stays open; the next read makes them).
    void ReleaseBuffers();
    // Close, ReleaseBuffers and Open again with the kept path and notice: the next read starts at
    // the first packet.
    bool Reopen();

    bool IsOpen() const { return open_; }
    // Samples in the line of the last ReadNextPing that returned one; before any, twice the file
    // header's samples per channel.
    std::uint32_t LineLength() const { return lineLength_; }
    // The next packet's line, or nullptr when the packet is not a sonar ping, does not fit the
    // line, is damaged, or the file has ended (then the notice is called). The line stays valid
    // until the next ReadNextPing, ReleaseBuffers, Reopen or Close.
    const std::uint8_t* ReadNextPing();

    // Reads the next ping's facts without making its line: true with info filled for a ping that
    // checks out, false at the end of the data (no notice is called). Other packets and damage
    // are stepped over as ReadNextPing does.
    bool NextPingInfo(XtfPingInfo& info);
    // Goes on at offset, the start of a packet (from NextPingInfo); the end is forgotten.
    void Seek(std::uint64_t offset);

    // The facts of the last ping ReadNextPing or NextPingInfo returned.
    const XtfPingInfo& LastPing() const { return last_; }
    // The sensor's navigation in the last ping's header.
    const XtfPingNav& LastNav() const { return lastNav_; }
    // The slant range of the last ping's channels, metres (0 when the file stores none).
    float LastSlantRange() const { return lastRange_; }
    // The level P that the square-root scale maps to 255 (see above); 0 for an 8-bit file.
    std::uint32_t ScaleReference() const { return scaleReference_; }
    // Limits how wide samples are mapped (CXtfSampleScale::Limit); the bytes are the same.
    void LimitScale(CXtfSampleScale::Kernel kernel) { scale_.Limit(kernel); }
    // Pings read at a width other than the file header's, since Open.
    std::uint64_t WidthMismatches() const { return widthMismatches_; }
    // The width the last ping was read at.
    std::uint16_t PingBytesPerSample() const { return pingWidth_; }

    std::uint16_t BytesPerSample() const { return bytesPerSample_; }
    std::uint32_t HeaderSamplesPerChannel() const { return headerSamples_; }
    std::uint64_t Position() const { return position_; }
    // Damaged packets stepped over by searching for the next magic, since Open.
    std::uint64_t Resyncs() const { return resyncs_; }
    // True once the end was reached because no packet followed damage.
    bool EndedAtDamage() const { return endedAtDamage_; }
    const std::string& Path() const { return path_; }

private:
    // Where a ping's channels lie, at one sample width.
    struct Layout {
        bool fits = false;
        bool single = false;        // one channel only
        bool consistent = false;    // fits, at most the padding left over, both channels alike
        std::uint64_t leftover = 0; // bytes of the packet after the last channel's samples
        std::uint64_t sampleAt[2] = {0, 0};
        std::uint32_t counts[2] = {0, 0};
        std::uint16_t width = 1;
    };
    enum class Step { Ping, Other, Damage, End };

    bool Begin();
    Layout Walk(std::uint64_t start, std::uint64_t next, std::uint16_t width);
    // One packet: Ping with layout_ and last_ set, Other (position moved past it), Damage (a
    // resync found another packet) or End.
    Step NextPacket();
    void FindScale();
    // count bytes at offset, or nullptr when the file has fewer. Valid until the next call.
    const std::uint8_t* View(std::uint64_t offset, std::size_t count);
    // pread to the end of count bytes or the file: the bytes read.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count);
    // A packet header at offset, read without moving the window (the packet before it is still
    // being read from there).
    bool PlausibleHeader(std::uint64_t offset);
    // Steps over damage at packetStart: true when a packet follows.
    bool Resync(std::uint64_t packetStart);
    const std::uint8_t* End();
    void PlaceSide(int side, const std::uint8_t* samples, std::uint32_t n, std::uint32_t width,
                   std::uint16_t w);

    int fd_ = -1;
    const std::uint8_t* memory_ = nullptr;
    std::size_t memorySize_ = 0;
    bool fromMemory_ = false;
    bool open_ = false;
    std::string path_;
    std::function<void()> endNotice_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t position_ = 0;

    std::unique_ptr<std::uint8_t[]> buffer_; // read buffer, a window of the file
    std::uint64_t bufferOffset_ = 0;
    std::size_t bufferFill_ = 0;
    std::unique_ptr<std::uint8_t[]> line_;
    std::uint32_t lineLength_ = 0;

    std::uint16_t bytesPerSample_ = 1;
    std::uint32_t headerSamples_ = 0;
    std::uint64_t resyncs_ = 0;
    bool endedAtDamage_ = false;
    Layout layout_;
    XtfPingInfo last_;
    float lastRange_ = 0;
    XtfPingNav lastNav_;
    bool navLatLong_ = false;
    std::uint16_t pingWidth_ = 1;
    std::uint64_t widthMismatches_ = 0;
    std::uint32_t scaleReference_ = 0;
    CXtfSampleScale scale_;
};
