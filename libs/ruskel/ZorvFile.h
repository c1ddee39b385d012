#pragma once
// Reads the records of a .szorv file one after another, stepping over damage.

#include "ruskel/ZorvFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CZorvFile {
public:
    CZorvFile() = default;
    ~CZorvFile();
    CZorvFile(const CZorvFile&) = delete;
    CZorvFile& operator=(const CZorvFile&) = delete;

    // Opens a .szorv file for reading (ZORV_FILE_READ is the only mode) and checks its file
    // header; false for anything else, including a path that is not a regular file. A file
    // already open is closed first. Reading starts at the first record.
    bool Open(const char* path, tagZorvFILEMODE mode);

    // Reads a whole .szorv image held in memory, exactly as from a file. The bytes are borrowed
    // and must outlive the reading.
    bool OpenMemory(const std::uint8_t* bytes, std::size_t size);

    // Copies the next valid record, header and payload, into buffer and stores its size in
    // *length. Damaged bytes (a bad header or payload CRC, a broken header, a record cut off by
    // the end of the file) are stepped over by searching forward for the next record that
    // checks out; SkippedBytes() counts them. False with *length 0 at the end of the file, on a
    // read error, or when nothing valid follows. A valid record larger than capacity is refused:
    // false with *length set to its size, and the next Read goes on after it.
    //
    // skipChecksum false (what the playback reader passes) verifies both CRCs, header and
    // payload, of every record returned: this is where corruption at rest is caught, and why
    // whoever decodes the returned bytes need not check the payload CRC again. true leaves both
    // CRCs out and checks only the framing. Note the polarity: DecodeRecord's flag is
    // verifyChecksums, the other way round.
    bool Read(std::uint8_t* buffer, std::uint32_t* length, std::uint32_t capacity, bool skipChecksum);

    // Goes on reading at offset, a record's start (from an index of the file). False when no file
    // is open or offset lies inside the file header. A read error is forgotten: the next Read
    // tries again.
    bool Seek(std::uint64_t offset);

    // True once no file is open, also when none was.
    bool Close();

    bool IsOpen() const { return open_; }
    // Byte offset in the file of the next Read.
    std::uint64_t Position() const { return position_; }
    // Bytes stepped over as damage since Open.
    std::uint64_t SkippedBytes() const { return skipped_; }

private:
    enum class Outcome { End, Record, TooLarge, Damaged };

    bool Begin();
    Outcome TryRecord(std::uint8_t* buffer, std::uint32_t capacity, bool skipChecksum, std::uint32_t* size);
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t count);
    std::uint64_t FindMagic(std::uint64_t from);
    bool PayloadChecksOut(std::uint64_t offset, std::uint32_t payloadLength, std::uint32_t crc,
                          bool skipChecksum);

    int fd_ = -1;
    const std::uint8_t* memory_ = nullptr;
    std::size_t memorySize_ = 0;
    bool open_ = false;
    bool failed_ = false; // a read error ends the file
    std::uint64_t position_ = 0;
    std::uint64_t skipped_ = 0;
    std::vector<std::uint8_t> scan_; // made once per reader, for searching and for refused records
};
