#include "ruskel/ZorvFileWriter.h"

#include "ruskel/ZorvProtocol.h"

#include <cstring>

namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

} // namespace

CZorvFileWriter::~CZorvFileWriter() {
    Close();
}

bool CZorvFileWriter::Open(const char* path) {
    Close();
    if (path == nullptr)
        return false;
    file_.reset(std::fopen(path, "wbe")); // "e": close on exec
    if (!file_)
        return false;
    std::setvbuf(file_.get(), nullptr, _IOFBF, kWriteBuffer);
    written_ = 0;
    failed_ = false;

    std::uint8_t header[ruskel::kFileHeaderSize] = {};
    std::memcpy(header, ruskel::kFileMagic, sizeof ruskel::kFileMagic);
    const std::uint16_t version = ruskel::kFileVersion;
    const std::uint16_t headerLength = ruskel::kFileHeaderSize;
    std::memcpy(header + 8, &version, 2);
    std::memcpy(header + 10, &headerLength, 2);
    if (std::fwrite(header, 1, sizeof header, file_.get()) != sizeof header) {
        file_.reset();
        return false;
    }
    written_ = sizeof header;
    return true;
}

bool CZorvFileWriter::Write(const std::uint8_t* record, std::uint32_t length) {
    // Framing only: the encoder made both CRCs, and the reader checks them.
    std::uint32_t payloadLength = 0;
    if (!file_ || failed_ || record == nullptr || length < ruskel::kHeaderSize ||
        !CZorvProtocol::CheckHeader(record, true, &payloadLength) ||
        length - ruskel::kHeaderSize != payloadLength)
        return false;
    const std::size_t n = std::fwrite(record, 1, length, file_.get());
    written_ += n;
    if (n != length) {
        failed_ = true;
        return false;
    }
    return true;
}

bool CZorvFileWriter::Flush() {
    return file_ && !failed_ && std::fflush(file_.get()) == 0;
}

bool CZorvFileWriter::Close() {
    if (!file_)
        return true;
    const bool flushed = std::fflush(file_.get()) == 0;
    const bool closed = std::fclose(file_.release()) == 0;
    return flushed && closed && !failed_;
}
