#include "settings/SettingsPlace.h"
#include "settings/ConfigFile.h"
#include "userdirs/UserDirs.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

// Sets or clears one environment variable for a scope and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A settings file whose PLC port (file offset 349) marks where it came from.
void WriteSettings(const fs::path& path, std::uint32_t port) {
    Bytes bytes(665, 0);
    for (int i = 0; i < 4; ++i)
        bytes[349 + i] = static_cast<char>(port >> (8 * i));
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t PortIn(const fs::path& path) {
    const Bytes b = ReadBytes(path);
    if (b.size() != 665)
        return 0;
    std::uint32_t port = 0;
    for (int i = 0; i < 4; ++i)
        port |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[349 + i])) << (8 * i);
    return port;
}

constexpr std::uint32_t kBesidePort = 1111;
constexpr std::uint32_t kUserPort = 2222;
constexpr std::uint32_t kSavedPort = 3333;
constexpr std::uint32_t kNewFilePort = 47800; // what a new settings file starts with

enum class Where { Beside, XdgFolder, HomeConfig, Nowhere };

struct PlaceCase {
    const char* name;
    bool programFolderWritable;
    bool fileBeside;
    bool fileInUserFolder;                    // a file from an earlier save, in the folder the case saves to
    std::optional<std::string> xdgConfigHome; // "@" stands for the scratch XDG folder
    bool homeSet;
    std::optional<std::uint32_t> loadedPort; // nullopt: the load fails, the record stays
    Where savedTo;
};

const PlaceCase kPlaceCases[] = {
    {"writable, new", true, false, false, "@", true, kNewFilePort, Where::Beside},
    {"writable, file beside", true, true, false, "@", true, kBesidePort, Where::Beside},
    {"writable, a user file is not looked at", true, true, true, "@", true, kBesidePort, Where::Beside},
    {"read-only, new, XDG set", false, false, false, "@", true, kNewFilePort, Where::XdgFolder},
    {"read-only, file beside, XDG set", false, true, false, "@", true, kBesidePort, Where::XdgFolder},
    {"read-only, user file wins over beside", false, true, true, "@", true, kUserPort, Where::XdgFolder},
    {"read-only, user file alone", false, false, true, "@", true, kUserPort, Where::XdgFolder},
    {"read-only, new, XDG unset", false, false, false, std::nullopt, true, kNewFilePort, Where::HomeConfig},
    {"read-only, file beside, XDG unset", false, true, false, std::nullopt, true, kBesidePort,
     Where::HomeConfig},
    {"read-only, XDG empty", false, true, false, "", true, kBesidePort, Where::HomeConfig},
    {"read-only, XDG relative is ignored", false, true, false, "relative/config", true, kBesidePort,
     Where::HomeConfig},
    {"read-only, no user folder, file beside", false, true, false, std::nullopt, false, kBesidePort,
     Where::Nowhere},
    {"read-only, no user folder, no file", false, false, false, std::nullopt, false, std::nullopt,
     Where::Nowhere},
};

class SettingsPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vesk-place-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_ / "bin", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

TEST_F(SettingsPlaceTest, LoadsAndSavesWhereTheTableSays) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        const fs::path program = root_ / "bin";
        const fs::path xdg = root_ / "xdg";
        const fs::path home = root_ / "home";
        std::error_code ec;
        fs::permissions(program, fs::perms::owner_all, ec);
        fs::remove_all(program, ec);
        fs::remove_all(xdg, ec);
        fs::remove_all(home, ec);
        fs::create_directories(program);
        fs::create_directories(home);

        const fs::path beside = program / "VedAruConfig.cfg";
        const fs::path inXdg = xdg / "VeskVedAru" / "VedAruConfig.cfg";
        const fs::path inHome = home / ".config" / "VeskVedAru" / "VedAruConfig.cfg";
        const fs::path* target = c.savedTo == Where::Beside       ? &beside
                                 : c.savedTo == Where::XdgFolder  ? &inXdg
                                 : c.savedTo == Where::HomeConfig ? &inHome
                                                                  : nullptr;
        if (c.fileBeside)
            WriteSettings(beside, kBesidePort);
        if (c.fileInUserFolder)
            WriteSettings(c.xdgConfigHome == "@" ? inXdg : inHome, kUserPort);
        const Bytes besideBefore = ReadBytes(beside);
        const Bytes xdgBefore = ReadBytes(inXdg);
        const Bytes homeBefore = ReadBytes(inHome);
        // A read-only folder is read-only for real where the file system enforces it (not for
        // the administrator); the place is told either way.
        if (!c.programFolderWritable)
            fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);

        const std::optional<std::string> xdgValue = c.xdgConfigHome && *c.xdgConfigHome == "@"
                                                        ? std::optional<std::string>(xdg.string())
                                                        : c.xdgConfigHome;
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdgValue);
        ScopedEnv homeEnv("HOME", c.homeSet ? std::optional<std::string>(home.string()) : std::nullopt);

        const SettingsPlace place =
            SettingsPlace::For(program.string() + "/", c.programFolderWritable, userdirs::ConfigHome());
        {
            CConfigFile config(place);
            config.Record().plcPort = 9;
            EXPECT_EQ(config.Load(), c.loadedPort.has_value());
            EXPECT_EQ(+config.Record().plcPort, c.loadedPort.value_or(9));
            config.Record().plcPort = kSavedPort;
            EXPECT_EQ(config.Save(), target != nullptr);
            EXPECT_EQ(config.FilePath(), target ? target->string() : std::string());
        }
        if (target) {
            EXPECT_EQ(PortIn(*target), kSavedPort);
            // The next start reads what was saved.
            CConfigFile again(place);
            ASSERT_TRUE(again.Load());
            EXPECT_EQ(+again.Record().plcPort, kSavedPort);
        }
        // Nothing lands anywhere else: beside a read-only executable the file is as it was.
        if (c.savedTo != Where::Beside) {
            EXPECT_EQ(ReadBytes(beside), besideBefore);
            EXPECT_EQ(fs::exists(beside), c.fileBeside);
            const auto entries = std::distance(fs::directory_iterator(program), fs::directory_iterator());
            EXPECT_EQ(entries, c.fileBeside ? 1 : 0) << "nothing else lands beside it either";
        }
        if (c.savedTo != Where::XdgFolder) {
            EXPECT_EQ(ReadBytes(inXdg), xdgBefore);
            EXPECT_EQ(fs::exists(xdg), !xdgBefore.empty());
        }
        if (c.savedTo != Where::HomeConfig) {
            EXPECT_EQ(ReadBytes(inHome), homeBefore);
            EXPECT_EQ(fs::exists(home / ".config"), !homeBefore.empty());
        }
    }
}

TEST_F(SettingsPlaceTest, TheUsersNewFolderIsPrivate) {
    const fs::path config = root_ / "config";
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", config.string());
    CConfigFile file(SettingsPlace::For((root_ / "bin/").string(), false, userdirs::ConfigHome()));
    ASSERT_TRUE(file.Load());
    for (const fs::path& level : {config, config / "VeskVedAru"})
        EXPECT_EQ(fs::status(level).permissions() & fs::perms::all, fs::perms::owner_all) << level;
    EXPECT_EQ(fs::file_size(config / "VeskVedAru" / "VedAruConfig.cfg"), 665u);
}

TEST_F(SettingsPlaceTest, AFileOpenedAsDescriptorZeroIsReadAsAnyOther) {
    // A program started with its standard input closed gets descriptor 0 for the first file it
    // opens: that is an open file, not a failure that would recreate the settings with defaults.
    const fs::path program = root_ / "bin";
    const fs::path user = root_ / "user";
    WriteSettings(program / "VedAruConfig.cfg", kBesidePort);
    WriteSettings(user / "VedAruConfig.cfg", kUserPort);
    const fs::path fresh = root_ / "fresh";
    const SettingsPlace places[] = {{program.string() + "/", {}},
                                    {user.string() + "/", program.string() + "/"},
                                    {fresh.string() + "/", {}}}; // a first start
    const std::uint32_t expected[] = {kBesidePort, kUserPort, kNewFilePort};
    for (std::size_t i = 0; i < std::size(places); ++i) {
        SCOPED_TRACE(i);
        const int input = ::dup(0);
        ASSERT_GE(input, 0);
        ::close(0);
        CConfigFile config(places[i]);
        const bool loaded = config.Load();
        const bool closedAgain = ::fcntl(0, F_GETFD) == -1; // the load leaves no file open
        ::dup2(input, 0);
        ::close(input);
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(closedAgain);
        EXPECT_EQ(+config.Record().plcPort, expected[i]);
        EXPECT_EQ(PortIn(program / "VedAruConfig.cfg"), kBesidePort);
        EXPECT_EQ(PortIn(user / "VedAruConfig.cfg"), kUserPort);
    }
    EXPECT_EQ(PortIn(fresh / "VedAruConfig.cfg"), kNewFilePort);
}

TEST(SettingsPlaceOfThisProgram, IsBesideAWritableExecutable) {
    // The test binaries are built into a writable folder outside the system's.
    const SettingsPlace place = SettingsPlace::ForThisProgram();
    EXPECT_EQ(place.folder, CConfigFile::ProgramFolder());
    EXPECT_EQ(place.seedFolder, "");
}

} // namespace
