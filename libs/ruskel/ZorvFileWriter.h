#pragma once
// Writes a .szorv file: the file header, then whole records back to back.

#include <cstdint>
#include <cstdio>
#include <memory>

class CZorvFileWriter {
public:
    CZorvFileWriter() = default;
    ~CZorvFileWriter();
    CZorvFileWriter(const CZorvFileWriter&) = delete;
    CZorvFileWriter& operator=(const CZorvFileWriter&) = delete;

    // Creates or truncates the file and writes its header. A file already open is closed first.
    bool Open(const char* path);

    // Appends one record as encoded (ruskel::EncodeRecord, EncodeStatus). Its framing is checked
    // (magic, version, lengths that account for exactly these bytes) but not its CRCs, which the
    // encoder made; false writes nothing.
    bool Write(const std::uint8_t* record, std::uint32_t length);

    // Hands the buffered bytes to the operating system, so readers of the file see them.
    bool Flush();

    // True when the file was written out and closed, also when none was open.
    bool Close();

    bool IsOpen() const { return file_ != nullptr; }
    // Bytes written since Open, file header included: the size the file will have.
    std::uint64_t BytesWritten() const { return written_; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::uint64_t written_ = 0;
    bool failed_ = false; // a write that failed part-way leaves the file short; Close reports it
};
