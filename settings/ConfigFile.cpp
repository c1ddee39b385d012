#include "settings/ConfigFile.h"

#include "platform/ProgramFolder.h"
#include "settings/UsableValues.h"
#include "userdirs/UserDirs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr unsigned char kLeadingWord[4] = {0xC0, 0xB1, 0x42, 0x00};

std::string TempPath(const std::string& path) {
    return path + ".saving";
}

bool ReadFully(int fd, unsigned char* to, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, to + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const unsigned char* from, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, from + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

CConfigFile::CConfigFile(std::string folder)
    : CConfigFile(folder.empty() ? SettingsPlace::ForThisProgram() : SettingsPlace{std::move(folder), {}}) {}

CConfigFile::CConfigFile(SettingsPlace place) : place_(std::move(place)), sync_(::fsync) {}

CConfigFile::~CConfigFile() {
    CloseFile();
}

std::string CConfigFile::ProgramFolder() {
    return platform::ProgramFolder().toStdString();
}

std::string CConfigFile::FilePath() const {
    return place_.folder.empty() ? std::string() : place_.folder + kFileName;
}

bool CConfigFile::OpenFile(int mode) {
    CloseFile();
    const std::string path = FilePath();
    if (mode == 0) {
        if (path.empty())
            return false;
        // The user's folder may not exist yet on a first start; a program folder always does.
        userdirs::MakeFolders(place_.folder);
        fd_ = ::open(TempPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0)
            return false;
        mode_ = OpenMode::Write;
        wholeBlockWritten_ = false;
        replaced_ = false;
        return true;
    }
    if (mode == 1) {
        fd_ = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0 && !place_.seedFolder.empty())
            fd_ = ::open((place_.seedFolder + kFileName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            // First run: create the file with the defaults, then read it back.
            if (!OpenFile(0))
                return false;
            SetDefaults();
            WriteRecord();
            CloseFile();
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0)
                return false;
        }
        mode_ = OpenMode::Read;
        return true;
    }
    return false;
}

bool CConfigFile::ReadRecord() {
    unsigned char block[kFileSize];
    if (mode_ == OpenMode::Read && ReadFully(fd_, block, sizeof block)) {
        std::memcpy(&record_, block + sizeof kLeadingWord, sizeof record_);
        usable::MakeUsable(record_);
        return true;
    }
    std::memset(&record_, 0, sizeof record_);
    return false;
}

bool CConfigFile::WriteRecord() {
    if (mode_ != OpenMode::Write)
        return false;
    unsigned char block[kFileSize];
    std::memcpy(block, kLeadingWord, sizeof kLeadingWord);
    std::memcpy(block + sizeof kLeadingWord, &record_, sizeof record_);
    const bool ok = WriteFully(fd_, block, sizeof block);
    wholeBlockWritten_ = wholeBlockWritten_ || ok;
    return ok;
}

bool CConfigFile::CloseFile() {
    if (mode_ == OpenMode::Write) {
        const std::string path = FilePath();
        // The block reaches the disk before the rename, or a crash could leave an empty file
        // under the settings file's name.
        const bool durable = wholeBlockWritten_ && (sync_ ? sync_(fd_) : ::fsync(fd_)) == 0;
        CloseHandle();
        // Only a whole block replaces the settings file; anything less leaves the old one.
        replaced_ = durable && ::rename(TempPath(path).c_str(), path.c_str()) == 0;
        if (!replaced_)
            ::unlink(TempPath(path).c_str());
        return true;
    }
    CloseHandle();
    return true;
}

void CConfigFile::CloseHandle() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    mode_ = OpenMode::None;
    wholeBlockWritten_ = false;
}

void CConfigFile::SetDefaults() {
    record_ = DefaultRecord();
}

VedAruConfig CConfigFile::DefaultRecord() {
    VedAruConfig r{};
    r.consoleLeft = 100;
    r.consoleTop = 100;
    const std::uint32_t colours1[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0};
    std::copy(std::begin(colours1), std::end(colours1), r.attitudeColours1);
    const std::uint32_t colours2[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    std::copy(std::begin(colours2), std::end(colours2), r.attitudeColours2);
    r.graph1Background = r.graph2Background = 0x373737;
    r.graph1Axes = r.graph2Axes = 0x00E2E7;
    r.reserved212 = r.reserved228 = 0xFFFFFF;
    r.graph1Text = r.graph2Text = 0xFFFFFF;
    r.graph1Scale = r.graph2Scale = 15;
    r.reserved252[0] = 400;
    r.reserved252[1] = 300;
    r.depthLeft = 200;
    r.depthTop = 200;
    const std::uint32_t depth[6] = {0xC81919, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0xBEBEBE, 0x82C814};
    std::copy(std::begin(depth), std::end(depth), r.depthColours);
    r.healthCheckInterval = 10;
    r.plcAddress = 0x7F000001;
    r.plcPort = kDefaultPlcPort;
    r.reportRefreshSeconds = 10;
    r.maxFileSizeMB = 200;
    r.loggingOverlap = 100;
    const char folder[] = "C:\\DatastoreVesk";
    std::memcpy(r.recordFolder, folder, sizeof folder);
    return r;
}

bool CConfigFile::Load() {
    if (!OpenFile(1))
        return false;
    const bool ok = ReadRecord();
    CloseFile();
    return ok;
}

bool CConfigFile::LoadCopy(VedAruConfig& into) {
    const VedAruConfig kept = record_;
    record_ = into;
    const bool ok = Load();
    into = record_;
    record_ = kept;
    return ok;
}

bool CConfigFile::Save() {
    if (!OpenFile(0))
        return false;
    const bool written = WriteRecord();
    CloseFile();
    return written && replaced_;
}

std::string CConfigFile::RecordFolder() const {
    const char* text = record_.recordFolder;
    return std::string(text, ::strnlen(text, sizeof record_.recordFolder));
}

void CConfigFile::SetRecordFolder(const std::string& folder) {
    const std::size_t n = std::min(folder.size(), kRecordFolderMax);
    std::memcpy(record_.recordFolder, folder.data(), n);
    std::memset(record_.recordFolder + n, 0, sizeof record_.recordFolder - n);
}
