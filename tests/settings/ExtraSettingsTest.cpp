#include "settings/ExtraSettings.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

class ExtraSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vesk-extras-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ + "/";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string Path() const { return folder_ + CExtraSettings::kFileName; }
    void WriteFile(const std::string& path, const std::string& text) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string ReadFile() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root_;
    std::string folder_;
};

TEST_F(ExtraSettingsTest, EntriesSurviveASaveAndALoadAndNoTemporaryFileStays) {
    CExtraSettings settings(folder_);
    EXPECT_FALSE(settings.Load()); // no file yet
    ASSERT_TRUE(settings.SetText("contacts.classes", "Wreck;Rock;Pipe = old"));
    ASSERT_TRUE(settings.SetInteger("map.zoom", -12));
    ASSERT_TRUE(settings.SetNumber("detect.threshold", 0.1));
    ASSERT_TRUE(settings.SetFlag("contacts.marks", true));
    settings.SetPlace("contacts.window", {-40, 300, 640, 480, true});
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(std::filesystem::exists(Path() + ".saving"));

    CExtraSettings again(folder_);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Text("contacts.classes", ""), "Wreck;Rock;Pipe = old");
    EXPECT_EQ(again.Integer("map.zoom", 0, -100, 100), -12);
    EXPECT_EQ(again.Number("detect.threshold", 0, 0, 1), 0.1); // exactly: the shortest exact text
    EXPECT_TRUE(again.Flag("contacts.marks", false));
    const auto place = again.Place("contacts.window");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->left, -40);
    EXPECT_EQ(place->top, 300);
    EXPECT_EQ(place->width, 640);
    EXPECT_EQ(place->height, 480);
    EXPECT_TRUE(place->open);
}

TEST_F(ExtraSettingsTest, ADamagedFileCostsOnlyItsDamagedLines) {
    WriteFile(Path(), "good.one=1\n"
                      "no equals sign\n"
                      "bad key=2\n"
                      "=3\n"
                      "ctl.value=a\x01z\n"
                      "utf8.bad=\xC3\x28\n"
                      "utf8.good=M\xC3\xA5l\xC3\xB8y\r\n"
                      "good.two=x=y\n"
                      "good.one=4\n" // a later line wins
                          + std::string(CExtraSettings::kMaxKey + 1, 'k') + "=5\n" + "long.value=" +
                          std::string(CExtraSettings::kMaxValue + 1, 'v') + "\n" + "last.line=no newline");
    CExtraSettings settings(folder_);
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.Text("good.one", ""), "4");
    EXPECT_EQ(settings.Text("good.two", ""), "x=y");
    EXPECT_EQ(settings.Text("utf8.good", ""), "M\xC3\xA5l\xC3\xB8y");
    EXPECT_EQ(settings.Text("last.line", ""), "no newline");
    for (const char* gone : {"bad key", "ctl.value", "utf8.bad", "long.value"})
        EXPECT_FALSE(settings.Text(gone).has_value()) << gone;
    EXPECT_EQ(settings.Count(), 4u);
}

TEST_F(ExtraSettingsTest, AHugeFileIsReadOnlyToItsLimitAndEntriesStopAtTheirCap) {
    std::string text;
    for (int i = 0; text.size() < 2 * CExtraSettings::kMaxFileBytes; ++i)
        text += "k" + std::to_string(i) + "=" + std::string(40, 'v') + "\n";
    WriteFile(Path(), text);
    CExtraSettings settings(folder_);
    ASSERT_TRUE(settings.Load());
    EXPECT_LE(settings.Count(), CExtraSettings::kMaxEntries);
    EXPECT_TRUE(settings.Text("k0").has_value());
    // The line cut at the limit is no entry: every value kept is whole.
    for (int i = 0; i < 2000; ++i) {
        if (const auto v = settings.Text("k" + std::to_string(i))) {
            EXPECT_EQ(*v, std::string(40, 'v'));
        }
    }
    EXPECT_FALSE(settings.SetText("one.more", "x")); // the cap holds for new keys
    EXPECT_TRUE(settings.SetText("k0", "changed"));  // not for existing ones
}

TEST_F(ExtraSettingsTest, TypedGettersGiveTheFallbackForAnythingUnusable) {
    CExtraSettings settings(folder_);
    struct Case {
        const char* stored;
        long long integer; // with fallback 7, limits 0..100
        double number;     // with fallback 0.5, limits -1..1
        bool flag;         // with fallback true
    };
    const Case cases[] = {
        {"42", 42, 0.5, true}, {"-1", 7, -1.0, true}, {"101", 7, 0.5, true},   {"0", 0, 0.0, false},
        {"1", 1, 1.0, true},   {"4x", 7, 0.5, true},  {" 5", 7, 0.5, true},    {"", 7, 0.5, true},
        {"nan", 7, 0.5, true}, {"inf", 7, 0.5, true}, {"0.25", 7, 0.25, true}, {"1e400", 7, 0.5, true},
        {"yes", 7, 0.5, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(settings.SetText("v", c.stored)) << c.stored;
        EXPECT_EQ(settings.Integer("v", 7, 0, 100), c.integer) << c.stored;
        EXPECT_EQ(settings.Number("v", 0.5, -1, 1), c.number) << c.stored;
        EXPECT_EQ(settings.Flag("v", true), c.flag) << c.stored;
    }
    EXPECT_EQ(settings.Integer("missing", 7, 0, 100), 7);
    EXPECT_FALSE(settings.SetNumber("v", std::nan("")));
    EXPECT_FALSE(settings.SetText("v", "two\nlines"));
    EXPECT_FALSE(settings.SetText("with space", "x"));
    for (const char* key : {"a", "z", "A", "Z", "0", "9", ".", "_", "-"})
        EXPECT_TRUE(settings.SetText(key, "x")) << key;
    for (const char* key : {"/", ":", "@", "[", "`", "{", "="})
        EXPECT_FALSE(settings.SetText(key, "x")) << key;
}

TEST_F(ExtraSettingsTest, APlaceWithAnyUnusableNumberIsNoPlace) {
    CExtraSettings settings(folder_);
    settings.SetPlace("w", {10, 20, 300, 200, false});
    ASSERT_TRUE(settings.Place("w").has_value());
    for (const auto& [key, value] :
         {std::pair{"w.width", "0"}, {"w.height", "-5"}, {"w.left", "40000"}, {"w.top", "x"}}) {
        CExtraSettings copy = settings;
        copy.SetText(key, value);
        EXPECT_FALSE(copy.Place("w").has_value()) << key << "=" << value;
    }
    settings.Remove("w.top");
    EXPECT_FALSE(settings.Place("w").has_value());
}

TEST_F(ExtraSettingsTest, TheSeedFileIsReadUntilTheOwnFolderHasOneAndSavesGoToTheOwnFolder) {
    const std::string seed = root_ + "/seed/";
    const std::string own = root_ + "/own/deeper/";
    std::filesystem::create_directories(seed);
    WriteFile(seed + CExtraSettings::kFileName, "from.seed=1\n");
    CExtraSettings settings(SettingsPlace{own, seed});
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.Text("from.seed", ""), "1");
    settings.SetText("mine", "2");
    ASSERT_TRUE(settings.Save());
    EXPECT_TRUE(std::filesystem::exists(own + CExtraSettings::kFileName));
    WriteFile(seed + CExtraSettings::kFileName, "from.seed=changed\n");
    CExtraSettings again(SettingsPlace{own, seed});
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Text("from.seed", ""), "1");
    EXPECT_EQ(again.Text("mine", ""), "2");
}

TEST_F(ExtraSettingsTest, AFailedSaveLeavesTheOldFile) {
    WriteFile(Path(), "old=1\n");
    // A folder in the temporary file's way makes the save fail before any rename.
    std::filesystem::create_directory(Path() + ".saving");
    CExtraSettings settings(folder_);
    settings.SetText("new", "2");
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(ReadFile(), "old=1\n");
    EXPECT_FALSE(CExtraSettings(std::string()).Save()); // no folder, nowhere to save
}

} // namespace
