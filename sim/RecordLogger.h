#pragma once
// The PLC's logging: the records it produces go into .szorv files in a folder under the data
// root, a new file when the next record would pass the maximum size, the last records of a file
// repeated at the start of the next.

#include "ruskel/ZorvFileWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesksim {

// An owned file descriptor.
class CUniqueFd {
public:
    CUniqueFd() = default;
    explicit CUniqueFd(int fd) : fd_(fd) {}
    CUniqueFd(CUniqueFd&& other) noexcept : fd_(other.Release()) {}
    CUniqueFd& operator=(CUniqueFd&& other) noexcept;
    CUniqueFd(const CUniqueFd&) = delete;
    CUniqueFd& operator=(const CUniqueFd&) = delete;
    ~CUniqueFd() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

class CRecordLogger {
public:
    static constexpr std::uint32_t kMaxOverlap = 1000;

    // bytesPerMB: what one megabyte of the file size limit is (1,048,576; tests use less).
    explicit CRecordLogger(std::string dataRoot, std::uint64_t bytesPerMB = 1'048'576);
    ~CRecordLogger();

    // Creates the data root (and its parents) when missing and opens it. Everything else is
    // reached from this open folder, never by a path from the network.
    bool OpenRoot(std::string* why);
    const std::string& Root() const { return root_; }

    // The folder for the next file, as the console names it (see MapRemoteFolder). The folder
    // is created at once; a component that exists as anything but a real folder (a symbolic
    // link above all) is refused. A file being written stays where it is.
    bool SetFolder(std::string_view remote, std::string* why);
    // The folder relative to the data root, "" for the root itself.
    const std::string& Folder() const { return folderText_; }

    // maxMB 0 is refused. Overlap above kMaxOverlap is held to it.
    bool Setup(std::uint32_t maxMB, std::uint32_t overlapRecords);
    std::uint64_t MaxFileBytes() const { return maxBytes_; }
    std::uint32_t Overlap() const { return overlap_; }

    bool Start(std::string* why);
    void Stop();
    bool IsLogging() const { return writer_.IsOpen(); }

    // Appends one encoded record, rolling over to a new file first when it would pass the size
    // limit. False (and logging stops) when the file cannot be written.
    bool Write(const std::uint8_t* record, std::uint32_t length, std::string* why);
    void Flush();

    // Name of the file being written, or of the last one written ("" before the first).
    const std::string& FileName() const { return fileName_; }
    std::uint64_t FileBytes() const { return writer_.IsOpen() ? writer_.BytesWritten() : lastBytes_; }
    // Path of the current or last file, for the operator's messages.
    std::string FilePath() const;
    std::uint32_t FilesStarted() const { return filesStarted_; }

private:
    bool OpenFolder(const std::vector<std::string>& components, CUniqueFd& out, std::string* why) const;
    bool OpenNextFile(std::string* why);
    void Remember(const std::uint8_t* record, std::uint32_t length);

    std::string root_;
    std::uint64_t bytesPerMB_;
    CUniqueFd rootFd_;
    CUniqueFd folderFd_;
    std::vector<std::string> folder_ = {"DatastoreVesk"};
    std::string folderText_ = "DatastoreVesk";
    std::string fileFolderText_; // folder of the file being written
    std::uint64_t maxBytes_;
    std::uint32_t overlap_ = 100;

    CZorvFileWriter writer_;
    std::string fileName_;
    std::uint64_t lastBytes_ = 0;
    std::uint32_t recordsInFile_ = 0;
    std::uint32_t filesStarted_ = 0;
    std::uint32_t nextNumber_ = 1;

    // The last records written, for the overlap: a ring of buffers that keep their capacity.
    std::vector<std::vector<std::uint8_t>> ring_;
    std::size_t ringNext_ = 0;
    std::size_t ringCount_ = 0;
};

} // namespace vesksim
