#include "platform/WindowCascade.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using platform::CascadeBeside;

// Frames of the console's display windows as they open on a first start: two side scans, the
// profiler, attitudes, depth, heading, positions, data table, and two more of waterfall size.
const std::vector<QSize> kDisplays = {{640, 480}, {640, 480}, {360, 600}, {451, 328}, {400, 323},
                                      {403, 88},  {440, 273}, {230, 349}, {500, 400}, {640, 480}};

constexpr int kStep = 30;

struct Case {
    const char* what;
    QRect screen;
    QRect console;
    std::vector<QSize> sizes;
    QPoint first; // where the first window goes
    bool roomy;   // room enough: no window over the console or another's title bar
};

std::string Where(const Case& c, std::size_t i) {
    return std::string(c.what) + ", window " + std::to_string(i);
}

TEST(WindowCascade, WindowsOpenBesideTheConsoleWhollyOnTheScreenTitlesClear) {
    const QRect fullHd(0, 0, 1920, 1080);
    const Case cases[] = {
        {"console at its first place", fullHd, QRect(100, 100, 518, 738), kDisplays, {618, 0}, true},
        {"console at the right", fullHd, QRect(1300, 100, 518, 738), kDisplays, {0, 0}, true},
        {"console across the top", fullHd, QRect(0, 0, 1920, 300), kDisplays, {0, 300}, false},
        {"screen with a panel at the top",
         QRect(0, 32, 1920, 1048),
         QRect(100, 100, 518, 738),
         kDisplays,
         {618, 32},
         true},
        {"second screen on the left",
         QRect(-1280, 0, 1280, 1024),
         QRect(-1200, 50, 518, 738),
         {{640, 480}, {400, 323}},
         {-682, 0},
         true},
        // Too narrow beside the console: the window moves over it, to stay on the screen.
        {"small screen", QRect(0, 0, 1024, 768), QRect(100, 0, 518, 738), kDisplays, {384, 0}, false},
        {"console covering the screen",
         QRect(0, 0, 800, 600),
         QRect(-10, -10, 900, 700),
         kDisplays,
         {0, 0},
         false},
        {"console off this screen", fullHd, QRect(3000, 0, 518, 738), {{640, 480}}, {0, 0}, true},
        {"window larger than the screen",
         QRect(0, 0, 800, 600),
         QRect(0, 0, 300, 600),
         {{2000, 2000}},
         {0, 0},
         false},
    };
    for (const Case& c : cases) {
        const std::vector<QRect> frames = CascadeBeside(c.screen, c.console, c.sizes, kStep);
        ASSERT_EQ(frames.size(), c.sizes.size()) << c.what;
        EXPECT_EQ(frames.front().topLeft(), c.first) << c.what;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_TRUE(c.screen.contains(frames[i])) << Where(c, i);
            EXPECT_EQ(frames[i].size(), c.sizes[i].boundedTo(c.screen.size())) << Where(c, i);
            if (!c.roomy)
                continue;
            EXPECT_FALSE(frames[i].intersects(c.console)) << Where(c, i);
            const QRect title(frames[i].topLeft(), QSize(frames[i].width(), kStep));
            for (std::size_t later = i + 1; later < frames.size(); ++later)
                EXPECT_FALSE(title.intersects(frames[later])) << Where(c, i) << " under " << later;
        }
    }
}

TEST(WindowCascade, EachWindowStepsFromTheOneBeforeAndANewRunStartsAtTheTop) {
    // A screen of 650 rows holds three windows of 400 rows stepped by 100: the fourth starts a
    // run of its own at the top, beside the first run.
    const std::vector<QRect> frames = CascadeBeside(QRect(0, 0, 2000, 650), QRect(0, 0, 100, 650),
                                                    std::vector<QSize>(5, QSize(300, 400)), 100);
    const std::vector<QRect> expected = {QRect(100, 0, 300, 400), QRect(200, 100, 300, 400),
                                         QRect(300, 200, 300, 400), QRect(600, 0, 300, 400),
                                         QRect(700, 100, 300, 400)};
    EXPECT_EQ(frames, expected);
    // Without room beside it, the next run starts a step into the last.
    const std::vector<QRect> narrow = CascadeBeside(QRect(0, 0, 700, 650), QRect(0, 0, 100, 650),
                                                    std::vector<QSize>(4, QSize(300, 400)), 100);
    EXPECT_EQ(narrow[3], QRect(200, 0, 300, 400));
    EXPECT_TRUE(CascadeBeside(QRect(0, 0, 700, 700), QRect(), {}).empty());
    EXPECT_TRUE(CascadeBeside(QRect(), QRect(), {QSize(10, 10)}).empty());
}

TEST(WindowCascade, ADialogOpensBesideItsWindowWhereThereIsRoom) {
    using platform::PlaceBeside;
    const QRect screen(0, 0, 1000, 800);
    const QSize dialog(300, 200);
    const struct {
        const char* what;
        QRect window;
        QRect expected;
    } cases[] = {
        {"right", QRect(100, 100, 400, 300), QRect(500, 100, 300, 200)},
        {"right, kept above the bottom", QRect(100, 700, 400, 50), QRect(500, 600, 300, 200)},
        {"left, no room on the right", QRect(500, 100, 400, 300), QRect(200, 100, 300, 200)},
        {"below, no room at either side", QRect(100, 100, 800, 300), QRect(100, 400, 300, 200)},
        {"above", QRect(100, 500, 800, 300), QRect(100, 300, 300, 200)},
        {"nowhere: on the screen at the right", QRect(50, 50, 900, 700), QRect(700, 50, 300, 200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceBeside(screen, c.window, dialog), c.expected) << c.what;
}

} // namespace
