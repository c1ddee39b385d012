#include "userdirs/UserDirs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct BaseCase {
    const char* xdg;
    const char* home;
    const char* expected;
};

TEST(UserDirs, BaseFolderFollowsTheBaseDirectoryRules) {
    const BaseCase cases[] = {
        {"/x/config", "/home/op", "/x/config"},
        {"/x/config/", "/home/op", "/x/config"}, // no doubled separator later
        {"/x/config//", nullptr, "/x/config"},   // XDG alone is enough
        {nullptr, "/home/op", "/home/op/.cfg"},  // unset
        {"", "/home/op", "/home/op/.cfg"},       // empty counts as unset
        {"config", "/home/op", "/home/op/.cfg"}, // relative values are ignored
        {nullptr, "/home/op/", "/home/op/.cfg"}, // a home with its separator
        {nullptr, "/", "/.cfg"},                 // the root as home
        {nullptr, nullptr, ""},                  // nothing known
        {"rel", "home/op", ""},                  // nor from relative paths
    };
    for (const BaseCase& c : cases)
        EXPECT_EQ(userdirs::BaseFolder(c.xdg, c.home, ".cfg"), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(UserDirs, ConfigAndDataHomesComeFromTheirOwnVariables) {
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/op", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(userdirs::ConfigHome(), "/cfg");
    EXPECT_EQ(userdirs::DataHome(), "/data");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(userdirs::ConfigHome(), "/home/op/.config");
    EXPECT_EQ(userdirs::DataHome(), "/home/op/.local/share");
    ::setenv("HOME", oldHome.c_str(), 1);
}

class UserDirsFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vesk-userdirs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(UserDirsFolders, MakeFoldersMakesEveryMissingLevelPrivate) {
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const fs::path deep = root_ / "a" / "b" / "c";
    ASSERT_TRUE(userdirs::MakeFolders(deep.string()));
    for (const fs::path& level : {root_ / "a", root_ / "a" / "b", deep})
        EXPECT_EQ(fs::status(level).permissions() & fs::perms::all, fs::perms::owner_all) << level;
    // A level that was there keeps its mode; making it again is fine, with or without a separator.
    EXPECT_EQ(fs::status(root_).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(userdirs::MakeFolders(deep.string() + "/"));
    EXPECT_FALSE(userdirs::MakeFolders(""));
    // A file in the way is no folder.
    std::ofstream(root_ / "file") << "x";
    EXPECT_FALSE(userdirs::MakeFolders((root_ / "file").string()));
    EXPECT_FALSE(userdirs::MakeFolders((root_ / "file" / "below").string()));
}

TEST_F(UserDirsFolders, CanWriteOnlyAnExistingWritableFolder) {
    EXPECT_TRUE(userdirs::CanWrite(root_.string()));
    EXPECT_FALSE(userdirs::CanWrite((root_ / "missing").string()));
    EXPECT_FALSE(userdirs::CanWrite(""));
    if (::geteuid() != 0) { // the administrator writes anything not mounted read-only
        fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(userdirs::CanWrite(root_.string()));
        fs::permissions(root_, fs::perms::owner_all);
    }
}

TEST_F(UserDirsFolders, TheSystemsOwnFoldersTakeNoUsersFiles) {
    EXPECT_TRUE(userdirs::TakesUserFiles(root_.string()));
    EXPECT_TRUE(userdirs::TakesUserFiles(root_.string() + "/"));
    // Even for whoever may write them.
    for (const char* system : {"/", "/usr/bin/", "/usr/local/bin", "/usr", "/bin/", "/sbin", "/etc/", "//"})
        EXPECT_FALSE(userdirs::TakesUserFiles(system)) << system;
    EXPECT_FALSE(userdirs::TakesUserFiles((root_ / "missing").string()));
    // A folder named like a system one elsewhere is an ordinary folder.
    fs::create_directories(root_ / "usr" / "bin");
    EXPECT_TRUE(userdirs::TakesUserFiles((root_ / "usr" / "bin").string()));
    if (::geteuid() != 0) {
        fs::permissions(root_ / "usr" / "bin", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(userdirs::TakesUserFiles((root_ / "usr" / "bin").string()));
        fs::permissions(root_ / "usr" / "bin", fs::perms::owner_all);
    }
}

} // namespace
