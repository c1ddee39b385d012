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
// - Layout: XTF stores both channels in time order, nearest range first. The port channel is
//   laid out reversed, its far range at the left edge, and the starboard channel as it stands
//   from the middle to the right edge, so that the picture reads across like the live one.
// - Sample width: every sample is read at the file header's bytes per sample (0 counts as 1).
//   8-bit samples are used as they are. Wider samples are mapped to 8 bits by a square root of
//   their top 16 bits (out = floor(sqrt(v)), 0..65535 to 0..255): the compression keeps the weak
//   seabed returns of a 16-bit survey apart while strong targets still stand out, with contrast
//   close to an 8-bit file's.
// - Damage: a packet whose magic is not 0xFACE, whose byte count is smaller than its header or
//   reaches past the end of the file, or whose channel samples reach past the packet, is not
//   trusted. The reader searches forward from the byte after that packet's start for the next
//   magic that begins a plausible packet header and goes on from there (Resyncs() counts these);
//   when none follows, the file has ended. Reading only ever moves forward, never past a buffer.
// - End of the file: the end notice is called, again on every further call, until Reopen.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CXtfReader {
public:
    static constexpr std::size_t kFileHeaderSize = 1024;
    static constexpr std::size_t kPacketHeaderSize = 14;
    static constexpr std::size_t kPingHeaderSize = 256;
    static constexpr std::size_t kChannelHeaderSize = 64;
    static constexpr std::size_t kLineCapacity = 500'000;
    static constexpr std::uint16_t kMagic = 0xFACE;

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

    std::uint16_t BytesPerSample() const { return bytesPerSample_; }
    std::uint32_t HeaderSamplesPerChannel() const { return headerSamples_; }
    std::uint64_t Position() const { return position_; }
    // Damaged packets stepped over by searching for the next magic, since Open.
    std::uint64_t Resyncs() const { return resyncs_; }
    // True once the end was reached because no packet followed damage.
    bool EndedAtDamage() const { return endedAtDamage_; }
    const std::string& Path() const { return path_; }

private:
    bool Begin();
    // count bytes at offset, or nullptr when the file has fewer. Valid until the next call.
    const std::uint8_t* View(std::uint64_t offset, std::size_t count);
    bool PlausibleHeader(std::uint64_t offset);
    // Steps over damage at packetStart: true when a packet follows.
    bool Resync(std::uint64_t packetStart);
    const std::uint8_t* End();
    void PlaceSide(int side, const std::uint8_t* samples, std::uint32_t n, std::uint32_t width);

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
};
